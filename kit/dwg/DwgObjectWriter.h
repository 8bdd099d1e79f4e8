// Encoding of one object of a DWG file: its type, handle, extended data,
// the common entity or object part, its own fields through the field lists
// and the handle stream, framed by its size and followed by its CRC.
#pragma once
#include "DwgFieldWriter.h"
#include "DwgModel.h"

#include <string>

// The object's record as the objects section keeps it: size (modular
// short; 2010+ also the handle stream size), the bytes, the CRC.
std::string dwgEncodeObject(DwgObject& o, DwgVersion version, int codePage);

// Encodes objects one after the other as dwgEncodeObject does, with the
// room its streams took kept from one object to the next: many objects are
// encoded with few allocations.
class DwgObjectEncoder {
 public:
  DwgObjectEncoder(DwgVersion version, int codePage) : m_s(version, codePage), m_sizes(version, codePage) {}
  std::string encode(DwgObject& o);

 private:
  DwgObjectStreamsOut m_s;
  DwgBitWriter m_sizes;
};
