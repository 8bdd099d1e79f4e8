// Encoding of one object of a DWG file: its type, handle, extended data,
// the common entity or object part, its own fields through the field lists
// and the handle stream, framed by its size and followed by its CRC.
#pragma once
#include "DwgModel.h"

#include <string>

// The object's record as the objects section keeps it: size (modular
// short; 2010+ also the handle stream size), the bytes, the CRC.
std::string dwgEncodeObject(DwgObject& o, DwgVersion version, int codePage);
