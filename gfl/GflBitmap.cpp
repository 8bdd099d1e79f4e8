// Bitmap allocation, pixel access, cropping and colour-depth reduction.
#include <libimagequant.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "libgfl.h"

namespace {

// Largest pixel buffer a bitmap may take; larger requests fail cleanly.
constexpr std::uint64_t kMaxBitmapBytes = std::uint64_t(1) << 31;

GFL_UINT8 clamp8(GFL_UINT16 v) { return static_cast<GFL_UINT8>(std::min<GFL_UINT16>(v, 255)); }

GFL_UINT8 luminance(GFL_UINT8 r, GFL_UINT8 g, GFL_UINT8 b) {
  return static_cast<GFL_UINT8>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

int bitsPerPixel(GFL_BITMAP_TYPE type) {
  switch (type) {
    case GFL_BINARY: return 1;
    case GFL_GREY:
    case GFL_COLORS: return 8;
    case GFL_RGB: return 24;
    default: return 0;
  }
}

// Fills in the layout fields of a bitmap and allocates its pixels (zeroed).
bool layoutBitmap(GFL_BITMAP& bm, GFL_BITMAP_TYPE type, GFL_INT32 width, GFL_INT32 height, GFL_UINT32 alignment) {
  const int bpp = bitsPerPixel(type);
  if (bpp == 0 || width <= 0 || height <= 0) return false;
  if (alignment == 0) alignment = 1;
  if (alignment > 64) return false;
  std::uint64_t rowBytes = (std::uint64_t(width) * std::uint64_t(bpp) + 7) / 8;
  rowBytes = (rowBytes + alignment - 1) / alignment * alignment;
  const std::uint64_t total = rowBytes * std::uint64_t(height);
  if (rowBytes > 0xFFFFFFFFu || total > kMaxBitmapBytes) return false;
  auto* data = new (std::nothrow) GFL_UINT8[std::size_t(total)]();
  if (!data) return false;
  bm.Type = type;
  bm.Width = width;
  bm.Height = height;
  bm.BytesPerLine = GFL_UINT32(rowBytes);
  bm.LinePadding = GFL_UINT16(alignment);
  bm.BitsPerComponent = type == GFL_BINARY ? 1 : 8;
  bm.ComponentsPerPixel = type == GFL_RGB ? 3 : 1;
  bm.BytesPerPixel = type == GFL_RGB ? 3 : 1;
  bm.Data = data;
  return true;
}

void writePixel(GFL_BITMAP& bm, GFL_INT32 x, GFL_INT32 y, GFL_UINT8 r, GFL_UINT8 g, GFL_UINT8 b) {
  GFL_UINT8* row = bm.Data + std::size_t(y) * bm.BytesPerLine;
  switch (bm.Type) {
    case GFL_RGB: {
      GFL_UINT8* p = row + std::size_t(x) * 3;
      p[0] = r;
      p[1] = g;
      p[2] = b;
      break;
    }
    case GFL_GREY: row[x] = luminance(r, g, b); break;
    case GFL_BINARY: {
      const GFL_UINT8 mask = GFL_UINT8(0x80 >> (x & 7));
      if (luminance(r, g, b) >= 128) row[x >> 3] |= mask;
      else row[x >> 3] &= GFL_UINT8(~mask);
      break;
    }
    case GFL_COLORS: {
      // Nearest palette entry.
      int best = 0;
      long bestDist = -1;
      for (int i = 0; i < std::max(1, int(bm.ColorUsed)); ++i) {
        long dr = long(bm.ColorMap->Red[i]) - r, dg = long(bm.ColorMap->Green[i]) - g,
             db = long(bm.ColorMap->Blue[i]) - b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
          bestDist = d;
          best = i;
        }
      }
      row[x] = GFL_UINT8(best);
      break;
    }
  }
}

void readPixel(const GFL_BITMAP& bm, GFL_INT32 x, GFL_INT32 y, GFL_UINT8& r, GFL_UINT8& g, GFL_UINT8& b) {
  const GFL_UINT8* row = bm.Data + std::size_t(y) * bm.BytesPerLine;
  switch (bm.Type) {
    case GFL_RGB: {
      const GFL_UINT8* p = row + std::size_t(x) * 3;
      r = p[0];
      g = p[1];
      b = p[2];
      return;
    }
    case GFL_GREY: r = g = b = row[x]; return;
    case GFL_BINARY: r = g = b = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0; return;
    case GFL_COLORS:
      r = bm.ColorMap->Red[row[x]];
      g = bm.ColorMap->Green[row[x]];
      b = bm.ColorMap->Blue[row[x]];
      return;
  }
  r = g = b = 0;
}

bool validBitmap(const GFL_BITMAP* bm) {
  return bm && bm->Data && bm->Width > 0 && bm->Height > 0 && bitsPerPixel(bm->Type) != 0 &&
         (bm->Type != GFL_COLORS || bm->ColorMap);
}

struct BitmapDeleter {
  void operator()(GFL_BITMAP* bm) const { gflFreeBitmap(bm); }
};
using BitmapPtr = std::unique_ptr<GFL_BITMAP, BitmapDeleter>;

BitmapPtr newEmptyBitmap() {
  auto* bm = new (std::nothrow) GFL_BITMAP{};
  if (bm) bm->Xdpi = bm->Ydpi = 72;
  return BitmapPtr(bm);
}

// Replaces the contents of `target` with those of `source` and frees the old pixels.
void moveBitmap(GFL_BITMAP* target, BitmapPtr source) {
  gflFreeBitmapData(target);
  *target = *source;
  source->Data = nullptr;
  source->ColorMap = nullptr;
}

GFL_ERROR deliver(GFL_BITMAP* src, GFL_BITMAP** dst, BitmapPtr result) {
  result->Xdpi = src->Xdpi;
  result->Ydpi = src->Ydpi;
  if (dst) *dst = result.release();
  else moveBitmap(src, std::move(result));
  return GFL_NO_ERROR;
}

}  // namespace

GFL_BITMAP* gflAllockBitmap(GFL_BITMAP_TYPE type, GFL_INT32 width, GFL_INT32 height, GFL_UINT32 lineAlignment,
                            const GFL_COLOR* color) {
  if (type == GFL_COLORS) return nullptr;  // palette bitmaps come only from colour reduction
  BitmapPtr bm = newEmptyBitmap();
  if (!bm || !layoutBitmap(*bm, type, width, height, lineAlignment)) return nullptr;
  if (color) {
    // Fill the first row pixel by pixel, then copy it down.
    for (GFL_INT32 x = 0; x < width; ++x)
      writePixel(*bm, x, 0, clamp8(color->Red), clamp8(color->Green), clamp8(color->Blue));
    for (GFL_INT32 y = 1; y < height; ++y)
      std::memcpy(bm->Data + std::size_t(y) * bm->BytesPerLine, bm->Data, bm->BytesPerLine);
  }
  return bm.release();
}

GFL_BITMAP* gflCloneBitmap(const GFL_BITMAP* src) {
  if (!validBitmap(src)) return nullptr;
  BitmapPtr bm = newEmptyBitmap();
  if (!bm) return nullptr;
  *bm = *src;
  bm->Data = nullptr;
  bm->ColorMap = nullptr;
  const std::size_t bytes = std::size_t(src->BytesPerLine) * std::size_t(src->Height);
  bm->Data = new (std::nothrow) GFL_UINT8[bytes];
  if (!bm->Data) return nullptr;
  std::memcpy(bm->Data, src->Data, bytes);
  if (src->ColorMap) {
    bm->ColorMap = new (std::nothrow) GFL_COLORMAP(*src->ColorMap);
    if (!bm->ColorMap) return nullptr;
  }
  return bm.release();
}

void gflFreeBitmapData(GFL_BITMAP* bitmap) {
  if (!bitmap) return;
  delete[] bitmap->Data;
  delete bitmap->ColorMap;
  bitmap->Data = nullptr;
  bitmap->ColorMap = nullptr;
}

void gflFreeBitmap(GFL_BITMAP* bitmap) {
  gflFreeBitmapData(bitmap);
  delete bitmap;
}

GFL_ERROR gflSetColorAt(GFL_BITMAP* bitmap, GFL_INT32 x, GFL_INT32 y, const GFL_COLOR* color) {
  if (!validBitmap(bitmap) || !color) return GFL_ERROR_BAD_BITMAP;
  if (x < 0 || y < 0 || x >= bitmap->Width || y >= bitmap->Height) return GFL_ERROR_BAD_PARAMETERS;
  writePixel(*bitmap, x, y, clamp8(color->Red), clamp8(color->Green), clamp8(color->Blue));
  return GFL_NO_ERROR;
}

GFL_ERROR gflGetColorAt(const GFL_BITMAP* bitmap, GFL_INT32 x, GFL_INT32 y, GFL_COLOR* color) {
  if (!validBitmap(bitmap) || !color) return GFL_ERROR_BAD_BITMAP;
  if (x < 0 || y < 0 || x >= bitmap->Width || y >= bitmap->Height) return GFL_ERROR_BAD_PARAMETERS;
  GFL_UINT8 r, g, b;
  readPixel(*bitmap, x, y, r, g, b);
  *color = GFL_COLOR{r, g, b, 255};
  return GFL_NO_ERROR;
}

GFL_ERROR gflAutoCrop(GFL_BITMAP* src, GFL_BITMAP** dst, const GFL_COLOR* color, GFL_INT32 tolerance) {
  if (!validBitmap(src) || !color) return GFL_ERROR_BAD_BITMAP;
  const int tol = std::max(0, int(tolerance));
  const int cr = clamp8(color->Red), cg = clamp8(color->Green), cb = clamp8(color->Blue);
  auto differs = [&](GFL_INT32 x, GFL_INT32 y) {
    GFL_UINT8 r, g, b;
    readPixel(*src, x, y, r, g, b);
    return std::abs(r - cr) > tol || std::abs(g - cg) > tol || std::abs(b - cb) > tol;
  };
  GFL_INT32 left = src->Width, right = -1, top = src->Height, bottom = -1;
  for (GFL_INT32 y = 0; y < src->Height; ++y)
    for (GFL_INT32 x = 0; x < src->Width; ++x)
      if (differs(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return GFL_ERROR_NOTHING_TO_CROP;  // every pixel is the crop colour

  BitmapPtr out = newEmptyBitmap();
  if (!out || !layoutBitmap(*out, src->Type, right - left + 1, bottom - top + 1, src->LinePadding))
    return GFL_ERROR_NO_MEMORY;
  if (src->ColorMap) {
    out->ColorMap = new (std::nothrow) GFL_COLORMAP(*src->ColorMap);
    if (!out->ColorMap) return GFL_ERROR_NO_MEMORY;
    out->ColorUsed = src->ColorUsed;
  }
  for (GFL_INT32 y = top; y <= bottom; ++y)
    for (GFL_INT32 x = left; x <= right; ++x) {
      GFL_UINT8 r, g, b;
      readPixel(*src, x, y, r, g, b);
      if (src->Type == GFL_COLORS)
        out->Data[std::size_t(y - top) * out->BytesPerLine + std::size_t(x - left)] =
            src->Data[std::size_t(y) * src->BytesPerLine + std::size_t(x)];
      else writePixel(*out, x - left, y - top, r, g, b);
    }
  return deliver(src, dst, std::move(out));
}

namespace {

GFL_ERROR toBinary(GFL_BITMAP* src, GFL_BITMAP** dst) {
  BitmapPtr out = newEmptyBitmap();
  if (!out || !layoutBitmap(*out, GFL_BINARY, src->Width, src->Height, src->LinePadding)) return GFL_ERROR_NO_MEMORY;
  for (GFL_INT32 y = 0; y < src->Height; ++y)
    for (GFL_INT32 x = 0; x < src->Width; ++x) {
      GFL_UINT8 r, g, b;
      readPixel(*src, x, y, r, g, b);
      writePixel(*out, x, y, r, g, b);
    }
  return deliver(src, dst, std::move(out));
}

struct LiqAttr {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct LiqImage {
  void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct LiqResult {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

// Keeps the OpenMP parallel regions this thread starts on one thread while
// it lives. libimagequant's idle OpenMP threads spin while they wait and
// take the processors its serial remapping needs; on one thread the palette
// and the indices are the same and come sooner.
class OneOpenMpThread {
 public:
#ifdef _OPENMP
  OneOpenMpThread() : m_previous(omp_get_max_threads()) { omp_set_num_threads(1); }
  ~OneOpenMpThread() { omp_set_num_threads(m_previous); }
#else
  OneOpenMpThread() = default;
#endif
  OneOpenMpThread(const OneOpenMpThread&) = delete;
  OneOpenMpThread& operator=(const OneOpenMpThread&) = delete;

 private:
#ifdef _OPENMP
  int m_previous;
#endif
};

// Adaptive palette of at most 256 colours, chosen by libimagequant.
GFL_ERROR toPalette(GFL_BITMAP* src, GFL_BITMAP** dst, GFL_MODE_PARAMS params) {
  if (src->Type == GFL_GREY || src->Type == GFL_COLORS) {
    // A grey bitmap already has 8 bits per pixel and its own natural palette.
    if (dst) {
      *dst = gflCloneBitmap(src);
      return *dst ? GFL_NO_ERROR : GFL_ERROR_NO_MEMORY;
    }
    return GFL_NO_ERROR;
  }
  const std::size_t w = std::size_t(src->Width), h = std::size_t(src->Height);
  std::vector<unsigned char> rgba;
  try {
    rgba.resize(w * h * 4);
  } catch (const std::bad_alloc&) { return GFL_ERROR_NO_MEMORY; }
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      GFL_UINT8 r, g, b;
      readPixel(*src, GFL_INT32(x), GFL_INT32(y), r, g, b);
      unsigned char* p = &rgba[(y * w + x) * 4];
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = 255;
    }
  const OneOpenMpThread oneThread;
  std::unique_ptr<liq_attr, LiqAttr> attr(liq_attr_create());
  if (!attr) return GFL_ERROR_NO_MEMORY;
  liq_set_max_colors(attr.get(), 256);
  std::unique_ptr<liq_image, LiqImage> img(liq_image_create_rgba(attr.get(), rgba.data(), int(w), int(h), 0));
  if (!img) return GFL_ERROR_NO_MEMORY;
  liq_result* rawResult = nullptr;
  if (liq_image_quantize(img.get(), attr.get(), &rawResult) != LIQ_OK) return GFL_UNKNOWN_ERROR;
  std::unique_ptr<liq_result, LiqResult> result(rawResult);
  liq_set_dithering_level(result.get(), params == GFL_MODE_NO_DITHER ? 0.0f : 1.0f);

  BitmapPtr out = newEmptyBitmap();
  if (!out || !layoutBitmap(*out, GFL_COLORS, src->Width, src->Height, src->LinePadding)) return GFL_ERROR_NO_MEMORY;
  out->ColorMap = new (std::nothrow) GFL_COLORMAP{};
  if (!out->ColorMap) return GFL_ERROR_NO_MEMORY;
  std::vector<unsigned char> indices(w * h);
  if (liq_write_remapped_image(result.get(), img.get(), indices.data(), indices.size()) != LIQ_OK)
    return GFL_UNKNOWN_ERROR;
  const liq_palette* pal = liq_get_palette(result.get());
  out->ColorUsed = GFL_INT32(pal->count);
  for (unsigned i = 0; i < pal->count && i < 256; ++i) {
    out->ColorMap->Red[i] = pal->entries[i].r;
    out->ColorMap->Green[i] = pal->entries[i].g;
    out->ColorMap->Blue[i] = pal->entries[i].b;
  }
  for (std::size_t y = 0; y < h; ++y) std::memcpy(out->Data + y * out->BytesPerLine, &indices[y * w], w);
  return deliver(src, dst, std::move(out));
}

}  // namespace

GFL_ERROR gflChangeColorDepth(GFL_BITMAP* src, GFL_BITMAP** dst, GFL_MODE mode, GFL_MODE_PARAMS params) {
  if (!validBitmap(src)) return GFL_ERROR_BAD_BITMAP;
  switch (mode) {
    case GFL_MODE_TO_BINARY: return toBinary(src, dst);
    case GFL_MODE_TO_256COLORS: return toPalette(src, dst, params);
    default: return GFL_ERROR_BAD_PARAMETERS;
  }
}
