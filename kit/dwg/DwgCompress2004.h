// Compression for the pages of 2004-family files, the inverse of
// dwgDecompress2004.
#pragma once
#include <string>
#include <string_view>

// Encodes `data` in the page compression of 2004+ files. The data are stored
// as one literal run followed by the end code, which every reader of the
// format decodes. The encoding cannot express 1 to 3 bytes on their own, so
// such input throws OdError(eInvalidInput); empty input gives the end code
// alone.
std::string dwgCompress2004(std::string_view data);
