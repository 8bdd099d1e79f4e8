// Bitmaps, cropping, colour reduction and the three savers, checked by
// decoding the written files with the reference libraries.
#include <gtest/gtest.h>

#include "ScratchDir.h"
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "libgfl.h"

namespace fs = std::filesystem;

namespace {

struct BitmapDeleter {
  void operator()(GFL_BITMAP* b) const { gflFreeBitmap(b); }
};
using Bitmap = std::unique_ptr<GFL_BITMAP, BitmapDeleter>;

constexpr GFL_COLOR kWhite{255, 255, 255, 255};
constexpr GFL_COLOR kRed{255, 0, 0, 255};
constexpr GFL_COLOR kBlack{0, 0, 0, 255};

GFL_COLOR colorAt(const GFL_BITMAP* b, int x, int y) {
  GFL_COLOR c{};
  EXPECT_EQ(gflGetColorAt(b, x, y, &c), GFL_NO_ERROR);
  return c;
}

// A white 40x30 picture with a red 10x5 box at (12, 7).
Bitmap redBox(GFL_BITMAP_TYPE type = GFL_RGB) {
  Bitmap b(gflAllockBitmap(type, 40, 30, 4, &kWhite));
  for (int y = 7; y < 12; ++y)
    for (int x = 12; x < 22; ++x) EXPECT_EQ(gflSetColorAt(b.get(), x, y, &kRed), GFL_NO_ERROR);
  return b;
}

fs::path scratch(const char* name) {
  static const cvntest::ScratchDir dir("cvn_gfl_test");
  return dir / name;
}

GFL_SAVE_PARAMS saveParams(const char* format) {
  GFL_SAVE_PARAMS p;
  gflGetDefaultSaveParams(&p);
  p.FormatIndex = gflGetFormatIndexByName(format);
  return p;
}

}  // namespace

TEST(GflBitmap, AllocationFillsAndRejectsUnusableSizes) {
  Bitmap b(gflAllockBitmap(GFL_RGB, 5, 3, 4, &kWhite));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->BytesPerLine, 16u);  // 15 bytes padded to 4
  EXPECT_EQ(colorAt(b.get(), 4, 2).Blue, 255);
  struct {
    GFL_INT32 w, h;
  } bad[] = {{0, 10}, {10, -1}, {100000, 100000}};
  for (auto s : bad) EXPECT_EQ(gflAllockBitmap(GFL_RGB, s.w, s.h, 4, &kWhite), nullptr) << s.w << "x" << s.h;
  EXPECT_NE(gflSetColorAt(b.get(), 5, 0, &kRed), GFL_NO_ERROR);  // outside the bitmap
}

TEST(GflBitmap, GreyBitmapTakesLuminance) {
  Bitmap b(gflAllockBitmap(GFL_GREY, 2, 1, 4, &kWhite));
  gflSetColorAt(b.get(), 0, 0, &kRed);
  EXPECT_EQ(colorAt(b.get(), 0, 0).Red, 76);  // 0.299 * 255
  EXPECT_EQ(colorAt(b.get(), 1, 0).Green, 255);
}

TEST(GflAutoCrop, CropsToTheContentOrReportsNothingToCrop) {
  Bitmap b = redBox();
  Bitmap copy(gflCloneBitmap(b.get()));
  ASSERT_EQ(gflAutoCrop(copy.get(), nullptr, &kWhite, 0), GFL_NO_ERROR);
  EXPECT_EQ(copy->Width, 10);
  EXPECT_EQ(copy->Height, 5);
  EXPECT_EQ(colorAt(copy.get(), 0, 0).Green, 0);
  // The original is untouched by cropping its clone.
  EXPECT_EQ(b->Width, 40);

  Bitmap blank(gflAllockBitmap(GFL_RGB, 8, 8, 4, &kWhite));
  EXPECT_EQ(gflAutoCrop(blank.get(), nullptr, &kWhite, 0), GFL_ERROR_NOTHING_TO_CROP);
  EXPECT_EQ(blank->Width, 8);
  // Cropping against another colour keeps the whole picture.
  EXPECT_EQ(gflAutoCrop(b.get(), nullptr, &kBlack, 0), GFL_NO_ERROR);
  EXPECT_EQ(b->Width, 40);
}

TEST(GflChangeColorDepth, BinaryAndPalette) {
  Bitmap b = redBox();
  ASSERT_EQ(gflChangeColorDepth(b.get(), nullptr, GFL_MODE_TO_BINARY, GFL_MODE_NO_DITHER), GFL_NO_ERROR);
  EXPECT_EQ(b->Type, GFL_BINARY);
  EXPECT_EQ(colorAt(b.get(), 0, 0).Red, 255);
  EXPECT_EQ(colorAt(b.get(), 15, 9).Red, 0);  // red is dark

  Bitmap p = redBox();
  ASSERT_EQ(gflChangeColorDepth(p.get(), nullptr, GFL_MODE_TO_256COLORS, GFL_MODE_ADAPTIVE), GFL_NO_ERROR);
  EXPECT_EQ(p->Type, GFL_COLORS);
  EXPECT_LE(p->ColorUsed, 256);
  GFL_COLOR c = colorAt(p.get(), 15, 9);
  EXPECT_GT(c.Red, 200);
  EXPECT_LT(c.Green, 50);
}

namespace {

// A PNG file decoded by libpng into RGB pixels, row after row.
struct DecodedPng {
  bool read = false;
  std::string message;
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

DecodedPng decodePng(const fs::path& path) {
  DecodedPng d;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&img, path.string().c_str())) {
    img.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(img));
    d.read = png_image_finish_read(&img, nullptr, d.rgb.data(), 0, nullptr) != 0;
  }
  d.message = img.message;
  d.width = img.width;
  d.height = img.height;
  png_image_free(&img);
  return d;
}

}  // namespace

TEST(GflSave, PngDecodesWithSizePixelsAndResolution) {
  Bitmap b = redBox();
  b->Xdpi = b->Ydpi = 300;
  auto path = scratch("box.png");
  GFL_SAVE_PARAMS p = saveParams("png");
  p.Compression = 9;
  ASSERT_EQ(gflSaveBitmap(path.string().c_str(), b.get(), &p), GFL_NO_ERROR);

  const DecodedPng img = decodePng(path);
  ASSERT_TRUE(img.read) << img.message;
  const std::vector<unsigned char>& px = img.rgb;
  EXPECT_EQ(img.width, 40u);
  EXPECT_EQ(img.height, 30u);
  const unsigned char* red = &px[(8 * 40 + 13) * 3];
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(px[0], 255);

  // The resolution is in the pHYs chunk: 300 dpi is 11811 pixels per metre.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.string().c_str(), "rb"), std::fclose);
  png_structp rd = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(rd);
  png_init_io(rd, f.get());
  png_read_info(rd, info);
  EXPECT_EQ(png_get_x_pixels_per_meter(rd, info), 11811u);
  png_destroy_read_struct(&rd, &info, nullptr);
}

// A picture larger than the runs of rows the saver compresses apart, of
// RGB, grey and 1-bit bitmaps, with runs of one colour, noise and odd widths: the
// decoded pixels are the bitmap's, compressed or stored.
TEST(GflSave, LargePngDecodesToTheBitmapsPixels) {
  struct Case {
    const char* what;
    GFL_BITMAP_TYPE type;
  };
  const Case cases[] = {{"rgb", GFL_RGB}, {"grey", GFL_GREY}, {"binary", GFL_BINARY}};
  const int width = 1501, height = 800;
  for (const Case& c : cases) {
    Bitmap b(gflAllockBitmap(c.type, width, height, 4, &kWhite));
    ASSERT_TRUE(b) << c.what;
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        seed = seed * 1103515245u + 12345u;
        if ((x / 50 + y / 40) % 3 == 0) continue;  // blank runs
        const GFL_COLOR color{GFL_UINT16((seed >> 8) & 255), GFL_UINT16((x * 7) & 255), GFL_UINT16(y & 255), 255};
        ASSERT_EQ(gflSetColorAt(b.get(), x, y, &color), GFL_NO_ERROR);
      }
    for (int compression : {0, 9}) {
      SCOPED_TRACE(std::string(c.what) + " compression " + std::to_string(compression));
      auto path = scratch("large.png");
      GFL_SAVE_PARAMS p = saveParams("png");
      p.Compression = GFL_UINT16(compression);
      ASSERT_EQ(gflSaveBitmap(path.string().c_str(), b.get(), &p), GFL_NO_ERROR);
      const DecodedPng img = decodePng(path);
      ASSERT_TRUE(img.read) << img.message;
      const std::vector<unsigned char>& px = img.rgb;
      ASSERT_EQ(img.width, unsigned(width));
      ASSERT_EQ(img.height, unsigned(height));
      int wrong = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const GFL_COLOR want = colorAt(b.get(), x, y);
          const unsigned char* got = &px[(std::size_t(y) * width + x) * 3];
          wrong += got[0] != want.Red || got[1] != want.Green || got[2] != want.Blue;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(GflSave, JpegDecodesWithSizeAndDensity) {
  Bitmap b = redBox();
  b->Xdpi = b->Ydpi = 300;
  auto path = scratch("box.jpg");
  GFL_SAVE_PARAMS p = saveParams("jpeg");
  ASSERT_EQ(gflSaveBitmap(path.string().c_str(), b.get(), &p), GFL_NO_ERROR);

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.string().c_str(), "rb"), std::fclose);
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f.get());
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  EXPECT_EQ(cinfo.image_width, 40u);
  EXPECT_EQ(cinfo.image_height, 30u);
  EXPECT_EQ(cinfo.X_density, 300);
  EXPECT_EQ(cinfo.density_unit, 1);
  jpeg_start_decompress(&cinfo);
  std::vector<unsigned char> row(40 * 3);
  for (int y = 0; y <= 9; ++y) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
  }
  EXPECT_GT(row[16 * 3], 200);  // red in the box
  EXPECT_LT(row[16 * 3 + 1], 60);
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

TEST(GflSave, GifNeedsPaletteAndLzw) {
  Bitmap b = redBox();
  auto path = scratch("box.gif");
  GFL_SAVE_PARAMS p = saveParams("gif");
  gflEnableLZW(GFL_FALSE);
  ASSERT_EQ(gflChangeColorDepth(b.get(), nullptr, GFL_MODE_TO_256COLORS, GFL_MODE_ADAPTIVE), GFL_NO_ERROR);
  EXPECT_EQ(gflSaveBitmap(path.string().c_str(), b.get(), &p), GFL_ERROR_LZW_DISABLED);
  gflEnableLZW(GFL_TRUE);
  ASSERT_EQ(gflSaveBitmap(path.string().c_str(), b.get(), &p), GFL_NO_ERROR);

  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.string().c_str(), &err);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, 40);
  EXPECT_EQ(gif->SHeight, 30);
  const SavedImage& img = gif->SavedImages[0];
  GifColorType c = gif->SColorMap->Colors[img.RasterBits[8 * 40 + 13]];
  EXPECT_GT(c.Red, 200);
  EXPECT_LT(c.Blue, 50);
  DGifCloseFile(gif, &err);
}

TEST(GflSave, ErrorsForBadFormatsAndPaths) {
  Bitmap b = redBox();
  GFL_SAVE_PARAMS p = saveParams("tiff");
  EXPECT_EQ(p.FormatIndex, -1);
  EXPECT_EQ(gflSaveBitmap(scratch("x.tif").string().c_str(), b.get(), &p), GFL_ERROR_BAD_FORMAT_INDEX);
  p = saveParams("png");
  EXPECT_EQ(gflSaveBitmap("/nonexistent-dir/x.png", b.get(), &p), GFL_ERROR_FILE_CREATE);
  EXPECT_STRNE(gflGetErrorString(GFL_ERROR_FILE_CREATE), gflGetErrorString(GFL_NO_ERROR));
}
