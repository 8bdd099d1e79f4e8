// Fuzz target: a text DXF read with helper threads tokenizing ahead in small
// runs (every run taken from a helper) must be the reading one thread makes:
// the same error, the same damage reports in order and the same drawing,
// strictly and recovering. A difference stops the run.
#include "DxfReading.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (odIsBinaryDxf(bytes)) return 0;  // binary files are read by one thread
  for (bool recover : {false, true}) {
    const cvntest::DxfReading alone = cvntest::readDxfWith(bytes, recover, DxfReadAheadSettings{0, 1 << 17, false});
    for (const DxfReadAheadSettings ahead : {DxfReadAheadSettings{2, 64, true}, DxfReadAheadSettings{1, 300, false}})
      if (!(cvntest::readDxfWith(bytes, recover, ahead) == alone)) __builtin_trap();
  }
  return 0;
}
