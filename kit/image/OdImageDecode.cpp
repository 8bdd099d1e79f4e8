#include "OdImageDecode.h"

#include <cstring>

namespace OdImage {

bool sizeAllowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

bool decode(std::string_view b, OdDecodedImage& out, std::string& error) {
  out = OdDecodedImage();
  auto starts = [&b](std::string_view sig) { return b.substr(0, sig.size()) == sig; };
  bool ok = false;
  if (starts("\x89PNG\r\n\x1a\n")) ok = decodePng(b, out, error);
  else if (starts("\xFF\xD8\xFF")) ok = decodeJpeg(b, out, error);
  else if (starts("GIF87a") || starts("GIF89a")) ok = decodeGif(b, out, error);
  else if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) ok = decodeTiff(b, out, error);
  else if (starts("BM")) ok = decodeBmp(b, out, error);
  else error = "not an image of a known kind";
  if (!ok) out = OdDecodedImage();
  return ok;
}

}  // namespace OdImage
