// File and drawing-file routines of the common library.
#pragma once
#include "OdString.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// True when the file can be opened for reading.
bool fileExists(const std::string& name);
// True when the path exists and is not a folder.
bool isFile(const std::string& path);

// Copies the whole source into the destination (emptied first). True only
// when every byte was written and the destination closed cleanly; on failure
// a partial destination is removed.
bool copyFile(const std::string& source, const std::string& destination);
// copyFile, then deletes the source only after a complete copy.
bool moveFile(const std::string& source, const std::string& destination);
bool moveFile(const OdString& source, const OdString& destination);

// Position of the last / first '/' or backslash; npos when none.
std::size_t lastSeparatorPtr(std::string_view s);
bool firstSeparator(std::string_view s, char& separator);

// Release number of a DWG or DXF file (2000 for AC1015 ...); -2 when the name
// ends in neither "dwg" nor "dxf", -10 when the file cannot be opened, -999
// for an unknown version code. versionCode receives the code read.
int getDrawingVersion(const std::string& fileName, std::string& versionCode);

// Applies a layer list file ("[on]", "[off]", "[part on]", "[part off]"
// marker, then one wildcard pattern per line) to the flags, one per layer
// name. Names and patterns are compared without regard to case. Returns 0.
int readLayerListFile(const std::string& listFile, const std::vector<std::string>& layerNames,
                      std::vector<bool>& layerOn);
