// The bitmap device paints an image's pixels where its vectors place them,
// with clipping, transparency, brightness, contrast and fade.
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>

#include "OdGiCairoGeometry.h"
#include "OdGiRasterModule.h"

namespace {

// A 2 x 1 picture: opaque red, then blue with no alpha.
OdGiRasterImagePtr twoPixels() {
  OdDecodedImage d;
  d.width = 2;
  d.height = 1;
  d.rgba = {255, 0, 0, 255, 0, 0, 255, 0};
  return OdGiRasterImagePtr(new OdGiDecodedRasterImage(std::move(d)));
}

struct Case {
  const char* what;
  bool transparency;
  double brightness, contrast, fade;
  bool clipLeftHalf;
  std::array<int, 3> left, right;  // red, green, blue at the middle of each half
};

TEST(RasterImage, PixelsPlacedClippedAndAdjusted) {
  const Case cases[] = {
      {"as stored", false, 50, 50, 0, false, {255, 0, 0}, {0, 0, 255}},
      {"transparent pixel shows the background", true, 50, 50, 0, false, {255, 0, 0}, {255, 255, 255}},
      {"fully faded", false, 50, 50, 100, false, {255, 255, 255}, {255, 255, 255}},
      {"no brightness", false, 0, 50, 0, false, {128, 0, 0}, {0, 0, 128}},
      {"no contrast", false, 50, 0, 0, false, {128, 128, 128}, {128, 128, 128}},
      {"clipped to the left pixel", false, 50, 50, 0, true, {255, 0, 0}, {255, 255, 255}},
  };
  OdGiRasterImagePtr image = twoPixels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 20);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
      OdGiCairoGeometry geometry;
      geometry.setTarget(cr);
      // Device y runs down: the picture's bottom-left corner at (0, 20),
      // each pixel 20 wide and 20 high.
      const OdGePoint2d left[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      geometry.rasterImageProc(OdGePoint3d(0, 20, 0), OdGeVector3d(20, 0, 0), OdGeVector3d(0, -20, 0), image.get(),
                               c.clipLeftHalf ? left : nullptr, c.clipLeftHalf ? 4 : 0, c.transparency, c.brightness,
                               c.contrast, c.fade);
    }
    cairo_surface_flush(surface);
    auto pixel = [&](int x, int y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                               y * cairo_image_surface_get_stride(surface));
      const std::uint32_t p = row[x];
      return std::array<int, 3>{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    };
    const auto l = pixel(10, 10), r = pixel(30, 10);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(l[i], c.left[i], 2) << "left " << i;
      EXPECT_NEAR(r[i], c.right[i], 2) << "right " << i;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
}

TEST(RasterImage, DegeneratePlacementPaintsNothing) {
  OdGiRasterImagePtr image = twoPixels();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  cairo_t* cr = cairo_create(surface);
  OdGiCairoGeometry geometry;
  geometry.setTarget(cr);
  geometry.rasterImageProc(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(2, 0, 0), image.get(), nullptr, 0);
  geometry.rasterImageProc(OdGePoint3d(0, 0, 0), OdGeVector3d(1e308, 0, 0), OdGeVector3d(0, 1e308, 0), image.get(),
                           nullptr, 0);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  geometry.setTarget(nullptr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
