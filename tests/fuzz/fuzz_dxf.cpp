// Fuzz target: the DXF reader (text and binary) on arbitrary bytes, both the
// strict read and the recovering read with an audit object.
#include "FuzzDxfRead.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cvntest::readDxfBothWays(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
