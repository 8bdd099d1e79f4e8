// GIF through giflib (first frame, its transparent colour), TIFF through
// libtiff's RGBA reader on memory, and uncompressed BMP from its header.
#include "OdImageDecode.h"

#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace OdImage {

namespace {

struct Memory {
  std::string_view bytes;
  std::size_t at = 0;
};

int gifRead(GifFileType* gif, GifByteType* buffer, int size) {
  auto* m = static_cast<Memory*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(size_t(std::max(size, 0)), m->bytes.size() - m->at);
  std::memcpy(buffer, m->bytes.data() + m->at, n);
  m->at += n;
  return int(n);
}

struct GifCloser {
  void operator()(GifFileType* g) const {
    int e = 0;
    DGifCloseFile(g, &e);
  }
};

// Whether the frames of the GIF stream, found by walking its blocks, are
// small enough to decode: giflib keeps every frame whole, at the frame's own
// size, which may be far larger than the picture and than the data could
// fill. A stream that cannot be walked is left to giflib, which fails on it.
bool gifFramesAllowed(std::string_view b) {
  constexpr std::size_t kHeader = 13, kDescriptor = 10;
  auto byte = [&b](std::size_t at) { return std::uint8_t(b[at]); };
  auto colourTable = [&](std::uint8_t flags) { return flags & 0x80 ? std::size_t(3) << ((flags & 7) + 1) : 0; };
  // Sub-blocks, each its size and bytes, up to an empty one; the offset after it.
  auto skipBlocks = [&](std::size_t at) {
    while (at < b.size() && byte(at) != 0) at += 1 + std::size_t(byte(at));
    return at + 1;
  };
  if (b.size() < kHeader) return true;
  std::size_t at = kHeader + colourTable(byte(10));
  std::uint64_t pixels = 0;
  while (at < b.size()) {
    const std::uint8_t kind = byte(at);
    if (kind == 0x21 && at + 1 < b.size()) {
      at = skipBlocks(at + 2);
    } else if (kind == 0x2C && b.size() - at >= kDescriptor) {
      const std::uint64_t w = byte(at + 5) | std::uint64_t(byte(at + 6)) << 8;
      const std::uint64_t h = byte(at + 7) | std::uint64_t(byte(at + 8)) << 8;
      // Each frame as large as a picture may be; all of them together a
      // few times that (animations of many frames).
      pixels += w * h;
      if (w * h > kMaxPixels || pixels > 4 * kMaxPixels) return false;
      at += kDescriptor + colourTable(byte(at + 9)) + 1;  // and the code size
      at = skipBlocks(at);
    } else {
      return true;  // the trailer, or what giflib will not take
    }
  }
  return true;
}

}  // namespace

bool decodeGif(std::string_view bytes, OdDecodedImage& out, std::string& error) {
  Memory m{bytes};
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&m, gifRead, &err));
  if (!gif) {
    error = GifErrorString(err) ? GifErrorString(err) : "damaged GIF";
    return false;
  }
  if (!sizeAllowed(std::uint64_t(std::max(gif->SWidth, 0)), std::uint64_t(std::max(gif->SHeight, 0)))) {
    error = "picture too large";
    return false;
  }
  if (!gifFramesAllowed(bytes)) {
    error = "GIF frames too large";
    return false;
  }
  if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1) {
    error = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "damaged GIF";
    return false;
  }
  const SavedImage& frame = gif->SavedImages[0];
  const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
  if (!map || !frame.RasterBits) {
    error = "GIF without colours";
    return false;
  }
  int transparent = -1;
  GraphicsControlBlock gcb;
  if (DGifSavedExtensionToGCB(gif.get(), 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  out.width = std::uint32_t(gif->SWidth);
  out.height = std::uint32_t(gif->SHeight);
  out.rgba.assign(std::size_t(out.width) * out.height * 4, 0);
  const GifImageDesc& d = frame.ImageDesc;
  for (int y = 0; y < d.Height; ++y) {
    for (int x = 0; x < d.Width; ++x) {
      const int px = d.Left + x, py = d.Top + y;
      if (px < 0 || py < 0 || px >= gif->SWidth || py >= gif->SHeight) continue;
      const int index = frame.RasterBits[std::size_t(y) * d.Width + x];
      if (index == transparent || index >= map->ColorCount) continue;
      std::uint8_t* p = out.rgba.data() + (std::size_t(py) * out.width + px) * 4;
      p[0] = map->Colors[index].Red;
      p[1] = map->Colors[index].Green;
      p[2] = map->Colors[index].Blue;
      p[3] = 255;
    }
  }
  return true;
}

namespace {

tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t size) {
  auto* m = static_cast<Memory*>(h);
  const std::size_t n = std::min<std::size_t>(std::size_t(std::max<tsize_t>(size, 0)), m->bytes.size() - m->at);
  std::memcpy(buf, m->bytes.data() + m->at, n);
  m->at += n;
  return tsize_t(n);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<Memory*>(h);
  std::size_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes.size() : 0;
  if (off > m->bytes.size() || base + off > m->bytes.size()) return toff_t(-1);
  m->at = std::size_t(base + off);
  return m->at;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<Memory*>(h)->bytes.size(); }
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}
void tiffQuiet(const char*, const char*, va_list) {}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

}  // namespace

bool decodeTiff(std::string_view bytes, OdDecodedImage& out, std::string& error) {
  TIFFSetErrorHandler(tiffQuiet);
  TIFFSetWarningHandler(tiffQuiet);
  Memory m{bytes};
  std::unique_ptr<TIFF, TiffCloser> tif(
      TIFFClientOpen("image", "rm", &m, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap));
  if (!tif) {
    error = "damaged TIFF";
    return false;
  }
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  if (!sizeAllowed(w, h)) {
    error = "picture too large";
    return false;
  }
  std::vector<std::uint32_t> raster(std::size_t(w) * h);
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    error = "damaged TIFF";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.resize(raster.size() * 4);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    out.rgba[4 * i] = std::uint8_t(TIFFGetR(raster[i]));
    out.rgba[4 * i + 1] = std::uint8_t(TIFFGetG(raster[i]));
    out.rgba[4 * i + 2] = std::uint8_t(TIFFGetB(raster[i]));
    out.rgba[4 * i + 3] = std::uint8_t(TIFFGetA(raster[i]));
  }
  return true;
}

namespace {

std::uint32_t le32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
  return v;
}
std::uint16_t le16(std::string_view b, std::size_t at) {
  return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

}  // namespace

// Uncompressed BMP: 8-bit with a palette, 24- and 32-bit; rows bottom up
// unless the height is negative.
bool decodeBmp(std::string_view b, OdDecodedImage& out, std::string& error) {
  if (b.size() < 54) {
    error = "cut BMP header";
    return false;
  }
  const std::uint32_t dataAt = le32(b, 10), headerSize = le32(b, 14);
  const std::int32_t width = std::int32_t(le32(b, 18)), rawHeight = std::int32_t(le32(b, 22));
  const std::uint16_t bits = le16(b, 28);
  const std::uint32_t compression = le32(b, 30);
  if (headerSize < 40 || (compression != 0 && !(compression == 3 && bits == 32)) ||
      (bits != 8 && bits != 24 && bits != 32) || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
    error = "BMP of an unsupported kind";
    return false;
  }
  const bool topDown = rawHeight < 0;
  const std::uint32_t height = std::uint32_t(topDown ? -std::int64_t(rawHeight) : rawHeight);
  if (!sizeAllowed(std::uint32_t(width), height)) {
    error = "picture too large";
    return false;
  }
  const std::uint64_t stride = (std::uint64_t(width) * bits / 8 + 3) & ~std::uint64_t(3);
  if (dataAt > b.size() || stride * height > b.size() - dataAt) {
    error = "cut BMP pixels";
    return false;
  }
  std::uint32_t paletteCount = bits == 8 ? le32(b, 46) : 0;
  if (bits == 8 && paletteCount == 0) paletteCount = 256;
  const std::uint64_t paletteAt = 14ull + headerSize;
  if (bits == 8 && (paletteCount > 256 || paletteAt + 4ull * paletteCount > dataAt)) {
    error = "damaged BMP palette";
    return false;
  }
  out.width = std::uint32_t(width);
  out.height = height;
  out.rgba.assign(std::size_t(width) * height * 4, 255);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::size_t row = dataAt + std::size_t(stride) * (topDown ? y : height - 1 - y);
    std::uint8_t* dst = out.rgba.data() + std::size_t(y) * out.width * 4;
    for (std::uint32_t x = 0; x < out.width; ++x) {
      std::uint8_t r = 0, g = 0, bl = 0;
      if (bits == 8) {
        const std::uint8_t index = std::uint8_t(b[row + x]);
        if (index < paletteCount) {
          const std::size_t p = std::size_t(paletteAt) + 4u * index;
          bl = std::uint8_t(b[p]), g = std::uint8_t(b[p + 1]), r = std::uint8_t(b[p + 2]);
        }
      } else {
        const std::size_t p = row + std::size_t(x) * (bits / 8);
        bl = std::uint8_t(b[p]), g = std::uint8_t(b[p + 1]), r = std::uint8_t(b[p + 2]);
      }
      dst[4 * x] = r, dst[4 * x + 1] = g, dst[4 * x + 2] = bl;
    }
  }
  return true;
}

}  // namespace OdImage
