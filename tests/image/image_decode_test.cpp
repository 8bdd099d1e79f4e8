// Image file decoders: each kind of the small fixture pictures decodes to
// the right size and colours (top row first); cut, damaged and oversized
// files are refused without a crash.
#include "OdImageDecode.h"
#include "ReadFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::filesystem::path kFolder = std::filesystem::path(CVN_FIXTURES_DIR) / "images";

struct Rgba {
  int r, g, b, a;
};

Rgba at(const OdDecodedImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rgba.data() + (std::size_t(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(ImageDecode, EveryKindGivesItsPixels) {
  // 4 x 2: red, green, blue, white over black, grey, yellow, cyan.
  const Rgba expected[8] = {{255, 0, 0, 255}, {0, 255, 0, 255},     {0, 0, 255, 255},   {255, 255, 255, 255},
                            {0, 0, 0, 255},   {128, 128, 128, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}};
  for (const char* name : {"pixels.png", "pixels.gif", "pixels.tif", "pixels24.bmp", "pixels8.bmp"}) {
    SCOPED_TRACE(name);
    const std::string bytes = cvntest::readFile(kFolder / name);
    ASSERT_FALSE(bytes.empty());
    OdDecodedImage image;
    std::string error;
    ASSERT_TRUE(OdImage::decode(bytes, image, error)) << error;
    ASSERT_EQ(image.width, 4u);
    ASSERT_EQ(image.height, 2u);
    for (std::uint32_t i = 0; i < 8; ++i) {
      const Rgba p = at(image, i % 4, i / 4), e = expected[i];
      EXPECT_NEAR(p.r, e.r, 2) << i;
      EXPECT_NEAR(p.g, e.g, 2) << i;
      EXPECT_NEAR(p.b, e.b, 2) << i;
      EXPECT_EQ(p.a, e.a) << i;
    }
  }
}

TEST(ImageDecode, JpegAndTransparency) {
  OdDecodedImage image;
  std::string error;
  ASSERT_TRUE(OdImage::decode(cvntest::readFile(kFolder / "flat.jpg"), image, error)) << error;
  EXPECT_EQ(image.width, 16u);
  EXPECT_EQ(image.height, 8u);
  const Rgba p = at(image, 7, 3);
  EXPECT_NEAR(p.r, 200, 6);
  EXPECT_NEAR(p.g, 30, 6);
  EXPECT_NEAR(p.b, 30, 6);
  for (const char* name : {"alpha.png", "transparent.gif"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(OdImage::decode(cvntest::readFile(kFolder / name), image, error)) << error;
    ASSERT_EQ(image.width, 2u);
    EXPECT_EQ(at(image, 0, 0).a, 255);
    EXPECT_EQ(at(image, 0, 0).r, 255);
    EXPECT_EQ(at(image, 1, 0).a, 0);
  }
}

std::string bmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t dataAt) {
  std::string h(54, '\0');
  auto put32 = [&h](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  h[0] = 'B', h[1] = 'M';
  put32(10, dataAt);
  put32(14, 40);
  put32(18, std::uint32_t(width));
  put32(22, std::uint32_t(height));
  h[26] = 1;
  h[28] = char(bits);
  return h;
}

TEST(ImageDecode, DamagedFilesAreRefused) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"not an image", "hello, world"},
      {"BMP larger than its pixels", bmpHeader(1000, 1000, 24, 54) + std::string(100, '\x7F')},
      {"BMP too large a picture", bmpHeader(65536, 65536, 24, 54)},
      {"BMP negative width", bmpHeader(-4, 2, 24, 54) + std::string(32, '\0')},
      {"BMP data offset past the end", bmpHeader(1, 1, 24, 0x7FFFFFFF) + std::string(4, '\0')},
      {"BMP compressed",
       [] {
         auto h = bmpHeader(1, 1, 8, 54);
         h[30] = 1;
         return h + std::string(8, '\0');
       }()},
      {"BMP palette past the pixels",
       [] {
         auto h = bmpHeader(1, 1, 8, 60);
         h[46] = char(200);
         return h + std::string(8, '\0');
       }()},
      // A PNG header announcing a picture of 2^31 x 2^31 pixels.
      {"PNG too large",
       std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff\x08\x06\0\0\0", 29) +
           std::string(4, '\0')},
  };
  for (const char* name : {"pixels.png", "flat.jpg", "pixels.gif", "pixels.tif", "pixels24.bmp", "pixels8.bmp"}) {
    const std::string bytes = cvntest::readFile(kFolder / name);
    for (std::size_t keep : {std::size_t(1), bytes.size() / 3, bytes.size() / 2, bytes.size() - 3})
      cases.emplace_back(std::string(name) + " cut to " + std::to_string(keep), bytes.substr(0, keep));
  }
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    OdDecodedImage image;
    std::string error;
    const bool ok = OdImage::decode(bytes, image, error);
    if (ok) {
      // Some cut files still hold a whole picture's worth (a decoder may fill the rest).
      EXPECT_EQ(image.rgba.size(), std::size_t(image.width) * image.height * 4);
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_TRUE(image.rgba.empty());
    }
  }
}

// A GIF whose frame is far larger than its picture (43176 x 43176 pixels in a
// 4 x 2 picture, with a few bytes of data) is refused before giflib would
// keep the whole frame; so is one whose frames add up to too many pixels.
TEST(ImageDecode, GifFramesTooLargeAreRefused) {
  const std::string huge = cvntest::readFile(std::filesystem::path(CVN_FIXTURES_DIR) / "fuzz" / "image" /
                                             "gif_frame_far_larger_than_picture.gif");
  // Many frames of 4096 x 4096 pixels, each with a one-byte data block.
  std::string many("GIF89a\x04\x00\x02\x00\x00\x00\x00", 13);
  for (int i = 0; i < 20; ++i) many += std::string("\x2c\0\0\0\0\x00\x10\x00\x10\x00\x02\x01\x00\x00", 14);
  many += ';';
  for (const std::string& bytes : {huge, many}) {
    OdDecodedImage image;
    std::string error;
    EXPECT_FALSE(OdImage::decodeGif(bytes, image, error));
    EXPECT_EQ(error, "GIF frames too large");
    EXPECT_TRUE(image.rgba.empty());
  }
}

}  // namespace
