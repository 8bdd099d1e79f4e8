// The raster road from a rendered image to the saved file: row order, the
// resolution stamp, the pixel format of each file kind, the auto-trim rule
// and failed saves. The rendered image is a small fake with known pixels;
// the saved files are decoded with libpng, libjpeg and giflib.
#include "Converter.h"
#include "OdGiRasterImage.h"
#include "ReadFile.h"
#include "ScratchDir.h"
#include "libgfl.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rgb {
  OdUInt8 r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// A rendered image as the bitmap device hands it over: 24-bit blue, green,
// red scan lines, padded to four bytes, the first scan line at the bottom.
class FakeImage : public OdGiRasterImage {
 public:
  FakeImage(OdUInt32 w, OdUInt32 h) : m_w(w), m_h(h), m_pixels(std::size_t(w) * h, kWhite) {}
  // (x, y) with y counted from the top of the picture.
  void set(OdUInt32 x, OdUInt32 y, Rgb c) { m_pixels[std::size_t(y) * m_w + x] = c; }
  void fill(OdUInt32 x0, OdUInt32 y0, OdUInt32 w, OdUInt32 h, Rgb c) {
    for (OdUInt32 y = y0; y < y0 + h; ++y)
      for (OdUInt32 x = x0; x < x0 + w; ++x) set(x, y, c);
  }
  OdUInt32 pixelWidth() const override { return m_w; }
  OdUInt32 pixelHeight() const override { return m_h; }
  OdUInt32 colorDepth() const override { return 24; }
  OdUInt32 scanLineSize() const override { return (m_w * 3 + 3) / 4 * 4; }
  void scanLines(OdUInt8* buffer, OdUInt32 firstLine, OdUInt32 numLines) const override {
    for (OdUInt32 n = 0; n < numLines && firstLine + n < m_h; ++n) {
      const OdUInt32 row = m_h - 1 - (firstLine + n);  // scan line 0 is the bottom row
      OdUInt8* out = buffer + std::size_t(n) * scanLineSize();
      for (OdUInt32 x = 0; x < m_w; ++x) {
        const Rgb& c = m_pixels[std::size_t(row) * m_w + x];
        out[x * 3] = c.b;
        out[x * 3 + 1] = c.g;
        out[x * 3 + 2] = c.r;
      }
    }
  }

 private:
  OdUInt32 m_w, m_h;
  std::vector<Rgb> m_pixels;
};

struct Decoded {
  int width = 0, height = 0;
  int colorType = -1, bitDepth = 0;
  double dpiX = 0, dpiY = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

Decoded decodePng(const fs::path& file) {
  Decoded d;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.string().c_str(), "rb"));
  if (!f) return d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Decoded{};
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  d.width = int(png_get_image_width(png, info));
  d.height = int(png_get_image_height(png, info));
  d.colorType = png_get_color_type(png, info);
  d.bitDepth = png_get_bit_depth(png, info);
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
    d.dpiX = rx / 39.3700787;
    d.dpiY = ry / 39.3700787;
  }
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_strip_16(png);
  png_read_update_info(png, info);
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  for (int y = 0; y < d.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < d.width; ++x) d.pixels.push_back({row[x * 3], row[x * 3 + 1], row[x * 3 + 2]});
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

Decoded decodeGif(const fs::path& file) {
  Decoded d;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.string().c_str(), &error);
  if (!gif) return d;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    d.width = image.ImageDesc.Width;
    d.height = image.ImageDesc.Height;
    d.bitDepth = map ? map->BitsPerPixel : 0;
    for (int i = 0; map && i < d.width * d.height; ++i) {
      const GifColorType& c = map->Colors[image.RasterBits[i] % map->ColorCount];
      d.pixels.push_back({c.Red, c.Green, c.Blue});
    }
  }
  DGifCloseFile(gif, &error);
  return d;
}

class RasterRoadTest : public ::testing::Test {
 protected:
  // Saves the image through the raster road; the road's result.
  int save(const FakeImage& image, const fs::path& out, int format, bool autoTrim = false) {
    Converter c;
    c.SetOutputFormat(format);
    c.SetOutputName(OdString(out.string()));
    c.SetBackground(1);
    c.SetAutoTrim(autoTrim ? 1 : 0);
    testing::internal::CaptureStdout();
    const int result = c.ConvertRasterUsingGfl(image, 0xFFFFFF);
    printed = testing::internal::GetCapturedStdout();
    return result;
  }
  cvntest::ScratchDir scratch{"cvn_raster_road"};
  std::string printed;
};

// The bitmap's first scan line is the bottom row: the saved picture has the
// top-left marker at its top left and the bottom row at its bottom, in PNG
// (RGB, 8 bits a channel, stamped 300 dpi) and GIF (a palette of 8 bits) alike.
TEST_F(RasterRoadTest, RowsKeepTheirOrderAndFilesTheirFormat) {
  FakeImage image(40, 30);
  image.fill(0, 29, 40, 1, kRed);  // bottom row
  image.set(0, 0, kBlue);          // top-left corner
  const fs::path png = scratch / "plan.png";
  ASSERT_EQ(save(image, png, 2001), 0) << printed;
  const Decoded p = decodePng(png);
  ASSERT_EQ(p.width, 40);
  ASSERT_EQ(p.height, 30);
  EXPECT_EQ(p.colorType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(p.bitDepth, 8);
  EXPECT_NEAR(p.dpiX, 300.0, 0.5);
  EXPECT_NEAR(p.dpiY, 300.0, 0.5);
  EXPECT_EQ(p.at(0, 0), kBlue);
  EXPECT_EQ(p.at(20, 29), kRed);
  EXPECT_EQ(p.at(20, 0), kWhite);
  EXPECT_EQ(p.at(39, 28), kWhite);

  const fs::path gif = scratch / "plan.gif";
  ASSERT_EQ(save(image, gif, 2002), 0) << printed;
  const Decoded g = decodeGif(gif);
  ASSERT_EQ(g.width, 40);
  ASSERT_EQ(g.height, 30);
  EXPECT_EQ(g.bitDepth, 8);
  EXPECT_EQ(g.at(0, 0), kBlue);
  EXPECT_EQ(g.at(20, 29), kRed);
  EXPECT_EQ(g.at(20, 0), kWhite);
}

// Auto-trim crops to the drawn pixels only when both sides of the result
// are over 10 pixels; a smaller result keeps the whole picture.
TEST_F(RasterRoadTest, AutoTrimKeepsOnlyResultsOverTenPixels) {
  struct Case {
    OdUInt32 x, y, w, h;
    int expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {5, 4, 20, 15, 20, 15},  // trimmed to the drawing
      {5, 4, 11, 11, 11, 11},  // just over the limit
      {5, 4, 10, 10, 60, 40},  // at the limit: kept whole
      {5, 4, 30, 5, 60, 40},   // one side too small: kept whole
  };
  for (const Case& c : cases) {
    FakeImage image(60, 40);
    image.fill(c.x, c.y, c.w, c.h, kRed);
    const fs::path out = scratch / "trim.png";
    ASSERT_EQ(save(image, out, 2001, true), 0) << printed;
    const Decoded d = decodePng(out);
    EXPECT_EQ(d.width, c.expectedWidth) << c.w << "x" << c.h;
    EXPECT_EQ(d.height, c.expectedHeight) << c.w << "x" << c.h;
    if (d.width == c.expectedWidth && d.width == int(c.w)) { EXPECT_EQ(d.at(0, 0), kRed); }
  }
}

// A save that cannot happen fails with the file named, leaves no file behind
// and never replaces what is not a regular file.
#ifdef _WIN32
// The Windows road saves in the system's temporary folder and moves the file
// over the output: a move that fails names the output, changes nothing there
// and leaves no temporary file behind.
TEST_F(RasterRoadTest, FailedSavesNameTheFileAndLeaveNothing) {
  FakeImage image(20, 20);
  auto temporaries = [] {
    std::error_code ec;
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec))
      if (e.path().filename().string().rfind("qvx", 0) == 0) ++n;
    return n;
  };
  const int before = temporaries();
  const fs::path missing = scratch / "missing" / "plan.png";
  EXPECT_EQ(save(image, missing, 2001), -2000 - GFL_ERROR_FILE_WRITE);
  EXPECT_NE(printed.find("Error: Cannot write the output file : " + missing.string()), std::string::npos) << printed;
  EXPECT_FALSE(fs::exists(scratch / "missing"));

  fs::create_directory(scratch / "folder.png");
  EXPECT_LT(save(image, scratch / "folder.png", 2001), 0);
  EXPECT_TRUE(fs::is_directory(scratch / "folder.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(temporaries(), before);
}
#else
TEST_F(RasterRoadTest, FailedSavesNameTheFileAndLeaveNothing) {
  FakeImage image(20, 20);
  const fs::path missing = scratch / "missing" / "plan.png";
  EXPECT_EQ(save(image, missing, 2001), -2003);
  EXPECT_NE(printed.find("cannot create " + missing.string() + ": No such file or directory"), std::string::npos)
      << printed;
  EXPECT_FALSE(fs::exists(scratch / "missing"));

  fs::create_directory(scratch / "folder.png");
  EXPECT_LT(save(image, scratch / "folder.png", 2001), 0);
  EXPECT_NE(printed.find("it is a folder"), std::string::npos) << printed;
  EXPECT_TRUE(fs::is_directory(scratch / "folder.png"));

  EXPECT_LT(save(image, "/dev/full", 2001), 0);
  EXPECT_NE(printed.find("will not replace /dev/full"), std::string::npos) << printed;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}
#endif

}  // namespace
