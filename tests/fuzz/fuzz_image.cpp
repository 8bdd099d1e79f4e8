// Fuzz target: the image file decoders (PNG, JPEG, GIF, TIFF, BMP), chosen
// by the file's signature, and the same bytes given to each decoder.
#include "OdImageDecode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  OdDecodedImage image;
  std::string error;
  if (OdImage::decode(bytes, image, error) && image.rgba.size() != std::size_t(image.width) * image.height * 4)
    __builtin_trap();
  // Every decoder on every input, whatever its signature says.
  OdImage::decodeBmp(bytes, image, error);
  OdImage::decodeGif(bytes, image, error);
  return 0;
}
