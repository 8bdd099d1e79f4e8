#include "W2dImages.h"

#include "OdError.h"
#include "OdImageDecode.h"

#include <zlib.h>

#include <algorithm>

namespace {

void put16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A one-strip TIFF around CCITT data (compression 3: group 3, coded one
// row at a time; 4: group 4), so that the TIFF decoder reads it.
std::string ccittTiff(std::string_view data, int columns, int rows, unsigned compression) {
  struct Field {
    unsigned tag, type;
    std::uint32_t value;
  };
  constexpr unsigned kShort = 3, kLong = 4;
  std::vector<Field> fields = {{256, kLong, std::uint32_t(columns)},
                               {257, kLong, std::uint32_t(rows)},
                               {258, kShort, 1},
                               {259, kShort, compression},
                               {262, kShort, 0 /* white is zero */},
                               {273, kLong, 0 /* set below */},
                               {277, kShort, 1},
                               {278, kLong, std::uint32_t(rows)},
                               {279, kLong, std::uint32_t(data.size())}};
  if (compression == 3) fields.push_back({292, kLong, 0 /* one-dimensional coding */});
  const std::uint32_t dataAt = std::uint32_t(8 + 2 + fields.size() * 12 + 4);
  fields[5].value = dataAt;
  std::string tiff = "II*";
  tiff += '\0';
  put32(tiff, 8);
  put16(tiff, unsigned(fields.size()));
  for (const Field& f : fields) {
    put16(tiff, f.tag);
    put16(tiff, f.type);
    put32(tiff, 1);
    put32(tiff, f.value);
  }
  put32(tiff, 0);
  tiff.append(data);
  return tiff;
}

W2dColor mapped(const std::vector<W2dColor>& map, std::size_t i) {
  return i < map.size() ? map[i] : W2dColor{0, 0, 0, 255, -1};
}

void setPixel(std::vector<std::uint8_t>& px, std::size_t at, const W2dColor& c) {
  px[4 * at] = c.r;
  px[4 * at + 1] = c.g;
  px[4 * at + 2] = c.b;
  px[4 * at + 3] = c.a;
}

W2dImageResult fromFile(const W2dImageData& image, std::size_t maxPixels, W2dShape& out, std::string& reason) {
  OdDecodedImage decoded;
  std::string error;
  const bool ok = image.format == std::uint16_t(W2dImageFormat::Jpeg) ? OdImage::decodeJpeg(image.data, decoded, error)
                                                                      : OdImage::decode(image.data, decoded, error);
  if (!ok) {
    reason = "damaged image data (" + error + ")";
    return W2dImageResult::Damaged;
  }
  if (std::uint64_t(decoded.width) * decoded.height > maxPixels) {
    reason = "image too large";
    return W2dImageResult::TooLarge;
  }
  out.columns = int(decoded.width);
  out.rows = int(decoded.height);
  out.pixels = std::move(decoded.rgba);
  return W2dImageResult::Decoded;
}

// CCITT coded bitonal pixels. Group 3X data that the decoder does not take
// is not decoded (the stream goes on); damaged group 4 data is damage.
W2dImageResult bitonalCcitt(const W2dImageData& image, W2dShape& out, std::string& reason) {
  const bool group3 = image.format == std::uint16_t(W2dImageFormat::Group3XMapped);
  OdDecodedImage decoded;
  std::string error;
  if (!OdImage::decodeTiff(ccittTiff(image.data, image.columns, image.rows, group3 ? 3 : 4), decoded, error) ||
      decoded.width != std::uint32_t(image.columns) || decoded.height != std::uint32_t(image.rows)) {
    reason = group3 ? "group 3X data not decoded" : "damaged group 4 data";
    return group3 ? W2dImageResult::NotDecoded : W2dImageResult::Damaged;
  }
  // Black on white, or the image's two colours.
  const bool ownMap = image.format != std::uint16_t(W2dImageFormat::Group4) && image.map.size() >= 2;
  const W2dColor white = ownMap ? image.map[0] : W2dColor{255, 255, 255, 255, -1};
  const W2dColor black = ownMap ? image.map[1] : W2dColor{0, 0, 0, 255, -1};
  const std::size_t n = std::size_t(image.columns) * std::size_t(image.rows);
  out.pixels.assign(4 * n, 0);
  for (std::size_t i = 0; i < n; ++i) setPixel(out.pixels, i, decoded.rgba[4 * i] >= 128 ? white : black);
  return W2dImageResult::Decoded;
}

}  // namespace

W2dImageResult w2dDecodeImage(const W2dImageData& image, const std::vector<W2dColor>& streamMap, std::size_t maxPixels,
                              W2dShape& out, std::string& reason) {
  const std::size_t columns = std::size_t(std::max(image.columns, 0)), rows = std::size_t(std::max(image.rows, 0));
  out.columns = image.columns;
  out.rows = image.rows;
  const auto format = W2dImageFormat(image.format);
  if (format == W2dImageFormat::Jpeg || format == W2dImageFormat::Png) return fromFile(image, maxPixels, out, reason);
  if (columns == 0 || rows == 0) {
    reason = "image without pixels";
    return W2dImageResult::Damaged;
  }
  if (columns * rows > maxPixels || !OdImage::sizeAllowed(columns, rows)) {
    reason = "image too large";
    return W2dImageResult::TooLarge;
  }
  if (format == W2dImageFormat::Group3XMapped || format == W2dImageFormat::Group4 ||
      format == W2dImageFormat::Group4XMapped)
    return bitonalCcitt(image, out, reason);
  std::size_t need = 0;
  switch (format) {
    case W2dImageFormat::BitonalMapped: need = (columns + 7) / 8 * rows; break;
    case W2dImageFormat::Indexed:
    case W2dImageFormat::Mapped: need = columns * rows; break;
    case W2dImageFormat::Rgb: need = 3 * columns * rows; break;
    case W2dImageFormat::Rgba: need = 4 * columns * rows; break;
    default: reason = "image format not decoded"; return W2dImageResult::NotDecoded;
  }
  if (image.data.size() < need) {
    reason = "image data cut short";
    return W2dImageResult::Damaged;
  }
  const auto* d = reinterpret_cast<const std::uint8_t*>(image.data.data());
  out.pixels.assign(4 * columns * rows, 255);
  for (std::size_t y = 0; y < rows; ++y) {
    for (std::size_t x = 0; x < columns; ++x) {
      const std::size_t at = y * columns + x;
      switch (format) {
        case W2dImageFormat::BitonalMapped: {
          const std::uint8_t byte = d[y * ((columns + 7) / 8) + x / 8];
          setPixel(out.pixels, at, mapped(image.map, (byte >> (7 - x % 8)) & 1));
          break;
        }
        case W2dImageFormat::Indexed: setPixel(out.pixels, at, mapped(streamMap, d[at])); break;
        case W2dImageFormat::Mapped: setPixel(out.pixels, at, mapped(image.map, d[at])); break;
        case W2dImageFormat::Rgb: setPixel(out.pixels, at, {d[3 * at], d[3 * at + 1], d[3 * at + 2], 255, -1}); break;
        default: setPixel(out.pixels, at, {d[4 * at], d[4 * at + 1], d[4 * at + 2], d[4 * at + 3], -1}); break;
      }
    }
  }
  return W2dImageResult::Decoded;
}

std::string w2dInflate(std::string_view compressed, std::size_t maxBytes) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw OdError(eOutOfMemory, OdString("W2D stream: zlib cannot start"));
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};
  std::string out;
  char chunk[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = uInt(std::min<std::size_t>(compressed.size(), 0x7FFFFFFF));
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
      throw OdError(eCorruptedFile, OdString("W2D stream: compressed data damaged"));
    const std::size_t got = sizeof chunk - z.avail_out;
    if (got > maxBytes - out.size())
      throw OdError(eLimitExceeded, OdString("W2D stream: compressed data expands beyond the limit"));
    out.append(chunk, got);
    if (rc == Z_STREAM_END) return out;
    if (got == 0) throw OdError(eCorruptedFile, OdString("W2D stream: compressed data cut short"));
  }
}

std::string w2dExpandHistory(std::string_view compressed, std::size_t maxBytes) {
  // Layout of one code: the code byte; when its literal count is 15, a byte
  // adding to it; the literal bytes; when its repeat count is 15, a byte
  // adding to it; when it repeats anything, the offset (two bytes, low byte
  // first). A repeat count n stands for n + 3 bytes.
  std::string out;
  std::size_t pos = 0;
  auto next = [&]() -> std::size_t {
    if (pos >= compressed.size()) throw OdError(eCorruptedFile, OdString("W2D stream: compressed data cut short"));
    return static_cast<unsigned char>(compressed[pos++]);
  };
  auto room = [&](std::size_t n) {
    if (n > maxBytes - out.size())
      throw OdError(eLimitExceeded, OdString("W2D stream: compressed data expands beyond the limit"));
  };
  // Data that ends between two codes without the closing zero code is taken
  // as ended.
  while (pos < compressed.size()) {
    const std::size_t code = next();
    if (code == 0) break;
    std::size_t literal = code & 0x0F;
    if (literal == 15) literal += next();
    if (literal > compressed.size() - pos)
      throw OdError(eCorruptedFile, OdString("W2D stream: compressed data cut short"));
    room(literal);
    out.append(compressed.substr(pos, literal));
    pos += literal;
    std::size_t repeat = code >> 4;
    if (repeat == 0) continue;
    if (repeat == 15) repeat += next();
    repeat += 3;
    const std::size_t offset = next();
    const std::size_t back = offset | (next() << 8);
    if (back >= out.size())
      throw OdError(eCorruptedFile, OdString("W2D stream: compressed data refers before its start"));
    room(repeat);
    // Byte by byte: a repeat may overlap the bytes it adds.
    const std::size_t from = out.size() - 1 - back;
    for (std::size_t i = 0; i < repeat; ++i) {
      const char c = out[from + i];
      out.push_back(c);
    }
  }
  return out;
}
