#include "DwgChecksum.h"

#include <zlib.h>

std::uint32_t dwgPageChecksum(std::string_view data, std::uint32_t seed) {
  return std::uint32_t(adler32_z(seed, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

void dwgXorFileHeader2004(std::string& bytes) {
  std::uint32_t seed = 1;
  for (char& c : bytes) {
    seed = seed * 0x343FD + 0x269EC3;
    c = char(std::uint8_t(c) ^ std::uint8_t(seed >> 16));
  }
}
