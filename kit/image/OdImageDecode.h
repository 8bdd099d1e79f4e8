// Decoding of the image files drawings refer to (PNG, JPEG, GIF, TIFF and
// uncompressed BMP) into 8-bit RGBA pixels, top row first. The file's bytes
// are untrusted: sizes are checked before anything is allocated.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct OdDecodedImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

namespace OdImage {
// Largest picture decoded: 64 megapixels (256 MiB of RGBA).
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;
constexpr std::uint32_t kMaxSide = 65535;

// Decodes by the file's signature; false with a reason when the bytes are
// no image of a known kind or are damaged.
bool decode(std::string_view bytes, OdDecodedImage& out, std::string& error);
bool decodePng(std::string_view bytes, OdDecodedImage& out, std::string& error);
bool decodeJpeg(std::string_view bytes, OdDecodedImage& out, std::string& error);
bool decodeGif(std::string_view bytes, OdDecodedImage& out, std::string& error);
bool decodeTiff(std::string_view bytes, OdDecodedImage& out, std::string& error);
bool decodeBmp(std::string_view bytes, OdDecodedImage& out, std::string& error);
// Whether a picture of that size may be decoded.
bool sizeAllowed(std::uint64_t width, std::uint64_t height);
}  // namespace OdImage
