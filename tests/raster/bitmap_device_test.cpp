// The bitmap device renders a small drawing built in code; the picture is
// checked pixel by pixel through the raster image interface.
#include <gtest/gtest.h>

#include <vector>

#include "../gi/DrawingBuilder.h"
#include "OdDbCurves.h"
#include "OdDbPolylines.h"
#include "OdDbTexts.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsBitmapDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdGsPalette.h"
#include "OdRxDictionary.h"

namespace {

struct Picture {
  OdUInt32 width = 0, height = 0, depth = 0, lineSize = 0;
  std::vector<OdUInt8> rows;  // bottom row first, as the image gives them
  // Blue, green, red of pixel (x, y) counted from the top-left corner.
  std::array<int, 3> at(OdUInt32 x, OdUInt32 y) const {
    const OdUInt8* p = &rows[std::size_t(height - 1 - y) * lineSize + x * (depth / 8)];
    return {p[0], p[1], p[2]};
  }
};

Picture render(DrawingBuilder& b, OdUInt32 bitsPerPixel, ODCOLORREF background, long w = 200, long h = 100,
               unsigned threads = 0) {
  OdSmartPtr<OdGiContextForDbDatabase> ctx(new OdGiContextForDbDatabase);
  ctx->setDatabase(b.db.get());
  OdGsBitmapModulePtr module(new OdGsBitmapModule(OdString(L"WinBitmap.txv")));
  OdGsDevicePtr device = module->createDevice();
  if (threads > 0) dynamic_cast<OdGsBitmapDevice&>(*device).setThreads(threads);
  OdGsLayoutHelperPtr helper = setupActiveLayoutViews(device.get(), ctx.get());
  helper->setLogicalPalette(odcmAcadPalette(background), 256);
  helper->setBackgroundColor(background);
  helper->onSize(OdGsDCRect(OdGsDCPoint(0, h), OdGsDCPoint(w, 0)));
  device->properties()->putAt(L"BitPerPixel", odVariant(bitsPerPixel));
  helper->update();
  OdRxObjectPtr obj = device->properties()->getAt(L"RasterImage");
  auto* image = dynamic_cast<OdGiRasterImage*>(obj.get());
  Picture pic;
  if (!image) return pic;
  pic.width = image->pixelWidth();
  pic.height = image->pixelHeight();
  pic.depth = image->colorDepth();
  pic.lineSize = image->scanLineSize();
  pic.rows.resize(std::size_t(pic.lineSize) * pic.height);
  for (OdUInt32 r = 0; r < pic.height; ++r) image->scanLines(&pic.rows[std::size_t(r) * pic.lineSize], r, 1);
  return pic;
}

}  // namespace

TEST(BitmapDevice, DrawsALineInItsColourOnTheBackground) {
  for (OdUInt32 bpp : {24u, 32u}) {
    DrawingBuilder b;
    b.setModelView(OdGePoint3d(50, 25, 0), 100, 50);  // world 100 x 50 on 200 x 100 pixels
    OdSmartPtr<OdDbLine> line(new OdDbLine);
    line->setStartPoint(OdGePoint3d(10, 25, 0));
    line->setEndPoint(OdGePoint3d(90, 25, 0));
    line->setColorIndex(1);  // red
    b.add(line);
    Picture pic = render(b, bpp, ODRGB(255, 255, 255));
    ASSERT_EQ(pic.width, 200u) << bpp;
    ASSERT_EQ(pic.height, 100u);
    EXPECT_EQ(pic.depth, bpp);
    EXPECT_EQ(pic.lineSize % 4, 0u);
    EXPECT_GE(pic.lineSize, pic.width * bpp / 8);
    auto mid = pic.at(100, 50);
    EXPECT_LT(mid[0], 100) << "blue";
    EXPECT_GT(mid[2], 200) << "red";
    auto corner = pic.at(5, 5);
    EXPECT_EQ(corner, (std::array<int, 3>{255, 255, 255}));
    auto below = pic.at(100, 80);
    EXPECT_EQ(below, (std::array<int, 3>{255, 255, 255}));
  }
}

TEST(BitmapDevice, ColourSevenFollowsADarkBackground) {
  DrawingBuilder b;
  b.setModelView(OdGePoint3d(50, 25, 0), 100, 50);
  OdSmartPtr<OdDbCircle> circle(new OdDbCircle);
  circle->setCenter(OdGePoint3d(50, 25, 0));
  circle->setRadius(20);
  circle->setColorIndex(7);
  b.add(circle);
  Picture pic = render(b, 24, ODRGB(0, 0, 0));
  ASSERT_EQ(pic.width, 200u);
  EXPECT_EQ(pic.at(100, 50), (std::array<int, 3>{0, 0, 0}));  // inside stays background
  auto edge = pic.at(140, 50);                                // right side of the circle
  EXPECT_GT(edge[0] + edge[1] + edge[2], 300);
}

TEST(BitmapDevice, UnusableSizesGiveNoImage) {
  DrawingBuilder b;
  EXPECT_EQ(render(b, 24, ODRGB(255, 255, 255), 0, 100).width, 0u);
  EXPECT_EQ(render(b, 24, ODRGB(255, 255, 255), 100000, 100000).width, 0u);
}

// Primitives of every kind crossing the bands the picture is drawn in, and
// texts whose glyphs straddle them: the picture is the same byte for byte
// however many threads draw it.
TEST(BitmapDevice, PictureIsTheSameForAnyNumberOfThreads) {
  DrawingBuilder b;
  b.setModelView(OdGePoint3d(50, 40, 0), 100, 80);  // world 100 x 80 on 300 x 240 pixels
  unsigned seed = 12345;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * double((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int i = 0; i < 60; ++i) {
    const OdGePoint3d at(next(0, 100), next(0, 80), 0);
    switch (i % 4) {
      case 0: {
        OdSmartPtr<OdDbLine> line(new OdDbLine);
        line->setStartPoint(at);
        line->setEndPoint(OdGePoint3d(next(0, 100), next(0, 80), 0));
        line->setLineWeight(i % 8 == 0 ? OdDb::kLnWt200 : OdDb::kLnWt000);
        line->setColorIndex(OdInt16(1 + i % 7));
        b.add(line);
        break;
      }
      case 1: {
        OdSmartPtr<OdDbCircle> circle(new OdDbCircle);
        circle->setCenter(at);
        circle->setRadius(next(0.1, 25));
        circle->setColorIndex(OdInt16(1 + i % 7));
        b.add(circle);
        break;
      }
      case 2: {
        OdSmartPtr<OdDbPolyline> pline(new OdDbPolyline);
        for (unsigned v = 0; v < 4; ++v)
          pline->addVertexAt(v, OdGePoint2d(at.x + next(-20, 20), at.y + next(-20, 20)), v == 1 ? 0.5 : 0.0);
        pline->setConstantWidth(i % 8 == 2 ? 2.0 : 0.0);
        pline->setClosed(true);
        pline->setColorIndex(OdInt16(1 + i % 7));
        b.add(pline);
        break;
      }
      default: {
        OdSmartPtr<OdDbText> text(new OdDbText);
        text->setPosition(at);
        text->setHeight(next(0.3, 12));
        text->setRotation(next(0, 6.28));
        text->setTextString(OdString(L"Band text \u00e9\u00df 42"));
        text->setColorIndex(OdInt16(1 + i % 7));
        b.add(text);
        break;
      }
    }
  }
  const Picture one = render(b, 24, ODRGB(255, 255, 255), 300, 240, 1);
  ASSERT_EQ(one.width, 300u);
  std::size_t inked = 0;
  for (OdUInt32 y = 0; y < one.height; ++y)
    for (OdUInt32 x = 0; x < one.width; ++x) inked += one.at(x, y) != std::array<int, 3>{255, 255, 255};
  EXPECT_GT(inked, std::size_t(one.width) * one.height / 20) << "the drawing covers the picture";
  for (unsigned threads : {2u, 3u, 8u}) {
    const Picture many = render(b, 24, ODRGB(255, 255, 255), 300, 240, threads);
    ASSERT_EQ(many.rows.size(), one.rows.size()) << threads;
    EXPECT_TRUE(many.rows == one.rows) << threads << " threads";
  }
}
