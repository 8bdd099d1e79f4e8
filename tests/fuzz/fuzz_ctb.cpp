// Fuzz target: the plot style table reader, on the whole file (header and
// zlib body) and on the bytes taken as the text body alone.
#include "OdGiPlotStyleTable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OdGiPlotStyleTable file;
  if (file.load(std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size))) {
    for (int i = 0; i <= 256; ++i) (void)file.style(i);
  }
  OdGiPlotStyleTable text;
  if (text.parseText(std::string_view(reinterpret_cast<const char*>(data), size))) {
    for (int i = 0; i <= 256; ++i) (void)text.style(i);
  }
  return 0;
}
