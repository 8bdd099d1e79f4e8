// PNG, JPEG and GIF savers. libpng and libjpeg report errors by a long jump
// back into the function that set it up; those functions keep only trivially
// destructible objects between the jump point and the library calls.
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "GflFormats.h"

void gflRowToRgb(const GFL_BITMAP& bm, GFL_INT32 y, std::vector<GFL_UINT8>& out) {
  out.resize(std::size_t(bm.Width) * 3);
  for (GFL_INT32 x = 0; x < bm.Width; ++x) {
    GFL_COLOR c{};
    gflGetColorAt(&bm, x, y, &c);
    out[std::size_t(x) * 3] = GFL_UINT8(c.Red);
    out[std::size_t(x) * 3 + 1] = GFL_UINT8(c.Green);
    out[std::size_t(x) * 3 + 2] = GFL_UINT8(c.Blue);
  }
}

void gflRowToGrey(const GFL_BITMAP& bm, GFL_INT32 y, std::vector<GFL_UINT8>& out) {
  out.resize(std::size_t(bm.Width));
  for (GFL_INT32 x = 0; x < bm.Width; ++x) {
    GFL_COLOR c{};
    gflGetColorAt(&bm, x, y, &c);
    out[std::size_t(x)] = GFL_UINT8(c.Red);
  }
}

namespace {

constexpr double kInchesPerMetre = 39.3700787;

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

void pngError(png_structp png, png_const_charp) {
  std::longjmp(*static_cast<std::jmp_buf*>(png_get_error_ptr(png)), 1);
}
void pngWarning(png_structp, png_const_charp) {}

// A run of rows, filtered and compressed on its own as raw deflate data
// that the next run's data continues (the last one ends the stream).
struct CompressedRows {
  std::vector<unsigned char> data;
  uLong adler = 1;   // Adler-32 of the filtered rows
  uLong length = 0;  // bytes of filtered rows
  bool ok = false;
};

// Rows of about this many bytes are compressed together; the runs depend
// only on the picture, so the file is the same however many threads there are.
constexpr std::size_t kCompressedRunBytes = std::size_t(1) << 20;

// Bytes of one PNG row of the bitmap.
std::size_t pngRowBytes(const GFL_BITMAP& bm) {
  if (bm.Type == GFL_RGB) return std::size_t(bm.Width) * 3;
  if (bm.Type == GFL_BINARY) return (std::size_t(bm.Width) + 7) / 8;
  return std::size_t(bm.Width);
}

void compressRows(const GFL_BITMAP& bm, int level, bool last, GFL_INT32 first, GFL_INT32 end, CompressedRows& out) {
  const std::size_t rowBytes = pngRowBytes(bm);
  // The Sub filter for RGB and grey rows (it looks one pixel back), none
  // for palette and 1-bit rows, as the libpng settings below choose.
  const bool sub = bm.Type == GFL_RGB || bm.Type == GFL_GREY;
  const std::size_t back = bm.Type == GFL_RGB ? 3 : 1;
  std::vector<unsigned char> filtered(std::size_t(end - first) * (rowBytes + 1));
  unsigned char* dst = filtered.data();
  for (GFL_INT32 y = first; y < end; ++y) {
    const GFL_UINT8* src = bm.Data + std::size_t(y) * bm.BytesPerLine;
    *dst++ = sub ? 1 : 0;  // filter type: Sub or None
    if (sub) {
      for (std::size_t i = 0; i < rowBytes; ++i)
        dst[i] = static_cast<unsigned char>(src[i] - (i >= back ? src[i - back] : 0));
    } else {
      std::memcpy(dst, src, rowBytes);
    }
    dst += rowBytes;
  }
  out.length = uLong(filtered.size());
  out.adler = adler32(1L, filtered.data(), uInt(filtered.size()));
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
  out.data.resize(deflateBound(&z, uLong(filtered.size())) + 64);
  z.next_in = filtered.data();
  z.avail_in = uInt(filtered.size());
  z.next_out = out.data.data();
  z.avail_out = uInt(out.data.size());
  const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = last ? status == Z_STREAM_END : (status == Z_OK && z.avail_in == 0 && z.avail_out > 0);
  out.data.resize(out.data.size() - z.avail_out);
  out.data.shrink_to_fit();  // the runs are kept until all are written
  deflateEnd(&z);
  out.ok = done;
}

// The picture's rows filtered and compressed in runs on several threads.
bool compressPicture(const GFL_BITMAP& bm, int level, std::vector<CompressedRows>& runs) {
  const std::size_t rowBytes = pngRowBytes(bm) + 1;
  const auto rowsPerRun = GFL_INT32(std::max<std::size_t>(1, kCompressedRunBytes / rowBytes));
  const std::size_t count = (std::size_t(bm.Height) + std::size_t(rowsPerRun) - 1) / std::size_t(rowsPerRun);
  runs.assign(count, CompressedRows{});
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t r = next++; r < count; r = next++) {
      const GFL_INT32 first = GFL_INT32(r) * rowsPerRun;
      compressRows(bm, level, r + 1 == count, first, std::min(bm.Height, first + rowsPerRun), runs[r]);
    }
  };
  const unsigned threads =
      unsigned(std::min<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u), count));
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the runs left are compressed by the threads there are
    }
  }
  work();
  for (std::thread& h : helpers) h.join();
  return std::all_of(runs.begin(), runs.end(), [](const CompressedRows& r) { return r.ok; });
}

// Runs the libpng calls; returns false when libpng reported an error.
bool writePngRows(PngWriter& w, std::FILE* f, const GFL_BITMAP& bm, const GFL_SAVE_PARAMS& params,
                  std::vector<png_bytep>& rowPtrs, png_colorp palette, const std::vector<CompressedRows>& runs) {
  std::jmp_buf jump;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &jump, pngError, pngWarning);
  if (!w.png) return false;
  w.info = png_create_info_struct(w.png);
  if (!w.info) return false;
  if (setjmp(jump)) return false;
  png_init_io(w.png, f);
  // Drawings are large areas of one colour crossed by thin lines. The Sub
  // filter turns a run of one colour into a run of zero bytes whatever the
  // pixel size, and run-length matching finds those runs at a small part of
  // the cost of the full match search; any compression value above zero
  // asks for this pairing, zero stores the rows uncompressed.
  png_set_compression_level(w.png, std::clamp<int>(params.Compression, 0, 9));
  if (params.Compression > 0) {
    png_set_compression_strategy(w.png, Z_RLE);
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE,
                   bm.Type == GFL_COLORS || bm.Type == GFL_BINARY ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  }
  int colorType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  if (bm.Type == GFL_GREY) colorType = PNG_COLOR_TYPE_GRAY;
  else if (bm.Type == GFL_BINARY) {
    colorType = PNG_COLOR_TYPE_GRAY;
    depth = 1;
  } else if (bm.Type == GFL_COLORS) colorType = PNG_COLOR_TYPE_PALETTE;
  png_set_IHDR(w.png, w.info, png_uint_32(bm.Width), png_uint_32(bm.Height), depth, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (bm.Type == GFL_COLORS) png_set_PLTE(w.png, w.info, palette, std::max(1, int(bm.ColorUsed)));
  png_set_pHYs(w.png, w.info, png_uint_32(bm.Xdpi * kInchesPerMetre + 0.5),
               png_uint_32(bm.Ydpi * kInchesPerMetre + 0.5), PNG_RESOLUTION_METER);
  png_write_info(w.png, w.info);
  if (runs.empty()) {
    png_write_image(w.png, rowPtrs.data());
    png_write_end(w.png, w.info);
    return true;
  }
  // The image data: a zlib header (no preset dictionary, fastest-level
  // flag, as zlib writes it for run-length matching), the runs one after the
  // other, and the Adler-32 of all filtered rows.
  static const png_byte kIdat[5] = {'I', 'D', 'A', 'T', 0};
  static const png_byte kIend[5] = {'I', 'E', 'N', 'D', 0};
  const png_byte header[2] = {0x78, 0x01};
  png_write_chunk(w.png, kIdat, header, 2);
  uLong adler = adler32(0L, nullptr, 0);
  for (const CompressedRows& run : runs) {
    if (!run.data.empty()) png_write_chunk(w.png, kIdat, run.data.data(), run.data.size());
    adler = adler32_combine(adler, run.adler, z_off_t(run.length));
  }
  const png_byte trailer[4] = {png_byte(adler >> 24), png_byte(adler >> 16), png_byte(adler >> 8), png_byte(adler)};
  png_write_chunk(w.png, kIdat, trailer, 4);
  png_write_chunk(w.png, kIend, nullptr, 0);
  return true;
}

}  // namespace

GFL_ERROR gflSavePng(const char* filename, const GFL_BITMAP& bm, const GFL_SAVE_PARAMS& params) {
  // The bitmap's rows are already laid out as PNG rows of its colour type
  // (1-bit rows with the first pixel in the high bit): libpng reads them in place.
  std::vector<png_bytep> rowPtrs(std::size_t(bm.Height));
  std::vector<png_color> palette(256);
  for (GFL_INT32 y = 0; y < bm.Height; ++y) rowPtrs[std::size_t(y)] = bm.Data + std::size_t(y) * bm.BytesPerLine;
  if (bm.Type == GFL_COLORS)
    for (int i = 0; i < 256; ++i)
      palette[std::size_t(i)] = png_color{bm.ColorMap->Red[i], bm.ColorMap->Green[i], bm.ColorMap->Blue[i]};
  // Compressed pictures are filtered and compressed on several threads
  // before libpng writes the file around them.
  std::vector<CompressedRows> runs;
  if (params.Compression > 0 && !compressPicture(bm, std::clamp<int>(params.Compression, 1, 9), runs))
    return GFL_ERROR_NO_MEMORY;
  GflFile f(std::fopen(filename, "wb"));
  if (!f) return GFL_ERROR_FILE_CREATE;
  PngWriter w;
  if (!writePngRows(w, f.get(), bm, params, rowPtrs, palette.data(), runs)) return GFL_ERROR_FILE_WRITE;
  if (std::fflush(f.get()) != 0 || std::ferror(f.get())) return GFL_ERROR_FILE_WRITE;
  if (std::fclose(f.release()) != 0) return GFL_ERROR_FILE_WRITE;
  return GFL_NO_ERROR;
}

namespace {

struct JpegErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1); }

struct JpegCompressor {
  jpeg_compress_struct cinfo{};
  bool created = false;
  ~JpegCompressor() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

bool writeJpegRows(JpegCompressor& jc, JpegErrorManager& err, std::FILE* f, const GFL_BITMAP& bm,
                   const GFL_SAVE_PARAMS& params, std::vector<std::vector<GFL_UINT8>>& rows, bool grey) {
  jc.cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&jc.cinfo);
  jc.created = true;
  jpeg_stdio_dest(&jc.cinfo, f);
  jc.cinfo.image_width = JDIMENSION(bm.Width);
  jc.cinfo.image_height = JDIMENSION(bm.Height);
  jc.cinfo.input_components = grey ? 1 : 3;
  jc.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&jc.cinfo);
  jpeg_set_quality(&jc.cinfo, std::clamp<int>(params.Quality, 1, 100), TRUE);
  jc.cinfo.density_unit = 1;  // dots per inch
  jc.cinfo.X_density = bm.Xdpi;
  jc.cinfo.Y_density = bm.Ydpi;
  jpeg_start_compress(&jc.cinfo, TRUE);
  for (auto& row : rows) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&jc.cinfo, &p, 1);
  }
  jpeg_finish_compress(&jc.cinfo);
  return true;
}

}  // namespace

GFL_ERROR gflSaveJpeg(const char* filename, const GFL_BITMAP& bm, const GFL_SAVE_PARAMS& params) {
  const bool grey = bm.Type == GFL_GREY || bm.Type == GFL_BINARY;
  std::vector<std::vector<GFL_UINT8>> rows(std::size_t(bm.Height));
  for (GFL_INT32 y = 0; y < bm.Height; ++y) {
    if (grey) gflRowToGrey(bm, y, rows[std::size_t(y)]);
    else gflRowToRgb(bm, y, rows[std::size_t(y)]);
  }
  GflFile f(std::fopen(filename, "wb"));
  if (!f) return GFL_ERROR_FILE_CREATE;
  JpegErrorManager err{};
  JpegCompressor jc;
  if (!writeJpegRows(jc, err, f.get(), bm, params, rows, grey)) return GFL_ERROR_FILE_WRITE;
  if (std::fflush(f.get()) != 0 || std::ferror(f.get())) return GFL_ERROR_FILE_WRITE;
  if (std::fclose(f.release()) != 0) return GFL_ERROR_FILE_WRITE;
  return GFL_NO_ERROR;
}

namespace {

struct GifFileCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    if (g) EGifCloseFile(g, &err);
  }
};
struct GifMapDeleter {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

}  // namespace

GFL_ERROR gflSaveGif(const char* filename, const GFL_BITMAP& bm, const GFL_SAVE_PARAMS&) {
  // GIF holds at most 256 colours: palette and grey bitmaps are written as
  // they are, 1-bit bitmaps with a two-entry map; RGB must be reduced first.
  if (bm.Type == GFL_RGB) return GFL_ERROR_BAD_BITMAP;
  std::unique_ptr<ColorMapObject, GifMapDeleter> map(GifMakeMapObject(bm.Type == GFL_BINARY ? 2 : 256, nullptr));
  if (!map) return GFL_ERROR_NO_MEMORY;
  for (int i = 0; i < map->ColorCount; ++i) {
    GifColorType& c = map->Colors[i];
    if (bm.Type == GFL_COLORS) c = GifColorType{bm.ColorMap->Red[i], bm.ColorMap->Green[i], bm.ColorMap->Blue[i]};
    else if (bm.Type == GFL_BINARY) c = i ? GifColorType{255, 255, 255} : GifColorType{0, 0, 0};
    else c = GifColorType{GifByteType(i), GifByteType(i), GifByteType(i)};
  }
  int err = 0;
  std::unique_ptr<GifFileType, GifFileCloser> gif(EGifOpenFileName(filename, false, &err));
  if (!gif) return GFL_ERROR_FILE_CREATE;
  if (EGifPutScreenDesc(gif.get(), bm.Width, bm.Height, 8, 0, map.get()) == GIF_ERROR) return GFL_ERROR_FILE_WRITE;
  if (EGifPutImageDesc(gif.get(), 0, 0, bm.Width, bm.Height, false, nullptr) == GIF_ERROR) return GFL_ERROR_FILE_WRITE;
  std::vector<GifPixelType> line(std::size_t(bm.Width));
  for (GFL_INT32 y = 0; y < bm.Height; ++y) {
    const GFL_UINT8* src = bm.Data + std::size_t(y) * bm.BytesPerLine;
    for (GFL_INT32 x = 0; x < bm.Width; ++x)
      line[std::size_t(x)] = bm.Type == GFL_BINARY ? GifPixelType((src[x >> 3] >> (7 - (x & 7))) & 1) : src[x];
    if (EGifPutLine(gif.get(), line.data(), bm.Width) == GIF_ERROR) return GFL_ERROR_FILE_WRITE;
  }
  GifFileType* raw = gif.release();
  if (EGifCloseFile(raw, &err) == GIF_ERROR) return GFL_ERROR_FILE_WRITE;
  return GFL_NO_ERROR;
}
