// What W2D streams carry beyond plain shapes: raster images of every stored
// kind, compressed runs of opcodes (zlib, and the history-buffer coding of
// older streams), clip rectangles and viewport
// outlines (read, then applied to the shapes); the import of images and
// clipped shapes into a drawing; and damaged variants, which end in OdError.
// The tables of this file are laid out by hand.
// clang-format off
#include "DwfDbBuilder.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbHatch.h"
#include "OdDbLayout.h"
#include "OdDbPolylines.h"
#include "OdDbRasterImage.h"
#include "OdDbTexts.h"
#include "OdError.h"
#include "ReadFile.h"
#include "W2dBytes.h"
#include "W2dClipper.h"
#include "W2dImages.h"
#include "W2dReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>

namespace {

const std::filesystem::path kImages = std::filesystem::path(CVN_FIXTURES_DIR) / "images";

W2dGraphics readStream(const std::string& s, W2dLimits limits = {}) { return W2dReader(s, limits).read(); }

std::string deflate(const std::string& s) {
  uLongf size = compressBound(uLong(s.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()));
  out.resize(size);
  return out;
}

// One code of the history-buffer coding: literal bytes, then `repeat` bytes
// (none, or 4 and more) taken from `back` bytes behind the youngest.
std::string historyCode(const std::string& literal, std::size_t repeat = 0, unsigned back = 0) {
  W2dBytes w;
  const std::size_t lit = literal.size(), rep = repeat == 0 ? 0 : repeat - 3;
  w.b(unsigned((std::min<std::size_t>(rep, 15) << 4) | std::min<std::size_t>(lit, 15)));
  if (lit >= 15) w.b(unsigned(lit - 15));
  w.text(literal);
  if (rep >= 15) w.b(unsigned(rep - 15));
  if (repeat != 0) w.u16(back);
  return w.s;
}

// An image opcode: columns, rows, corners (relative), identifier, the
// image's own colour map when given, the data size and the data.
std::string imageOpcode(unsigned format, int columns, int rows, const std::string& map, const std::string& data) {
  W2dBytes w;
  w.u16(unsigned(columns)).u16(unsigned(rows)).s32(100).s32(200).s32(columns * 10).s32(rows * 10).u32(7);
  w.text(map).u32(std::uint32_t(data.size())).text(data);
  return W2dBytes().extended(format, w.s).s;
}

std::string twoColours() { return W2dBytes().b(2).b(255).b(255).b(255).b(255).b(200).b(0).b(0).b(255).s; }

struct Pixel {
  int r, g, b, a;
};

struct ImageCase {
  const char* name;
  std::function<std::string()> stream;
  int columns, rows;
  Pixel topLeft, bottomRight;
};

class W2dImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(W2dImages, DecodesThePixels) {
  const ImageCase& c = GetParam();
  const W2dGraphics g = readStream(c.stream());
  ASSERT_EQ(g.shapes.size(), 1u);
  const W2dShape& s = g.shapes[0];
  ASSERT_EQ(s.kind, W2dShapeKind::Image);
  EXPECT_EQ(s.columns, c.columns);
  EXPECT_EQ(s.rows, c.rows);
  ASSERT_EQ(s.pixels.size(), std::size_t(c.columns * c.rows * 4));
  auto expectPixel = [&](std::size_t at, const Pixel& p) {
    EXPECT_NEAR(s.pixels[4 * at], p.r, 6) << at;
    EXPECT_NEAR(s.pixels[4 * at + 1], p.g, 6) << at;
    EXPECT_NEAR(s.pixels[4 * at + 2], p.b, 6) << at;
    EXPECT_EQ(s.pixels[4 * at + 3], p.a) << at;
  };
  expectPixel(0, c.topLeft);
  expectPixel(std::size_t(c.columns * c.rows - 1), c.bottomRight);
  // Corners: relative to the current point, which was at the origin.
  EXPECT_DOUBLE_EQ(s.points[0].x, 100);
  EXPECT_DOUBLE_EQ(s.points[0].y, 200);
  EXPECT_TRUE(g.skipped.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, W2dImages,
    ::testing::Values(
        ImageCase{"Bitonal", [] { return imageOpcode(0x0002, 10, 2, twoColours(), std::string("\x80\x00\x00\x40", 4)); }, 10, 2,
                  {200, 0, 0, 255}, {200, 0, 0, 255}},
        ImageCase{"Indexed", [] { return "(ColorMap 2 1,2,3,255 9,8,7,128)" + imageOpcode(0x0004, 2, 1, "", std::string("\x00\x01", 2)); },
                  2, 1, {1, 2, 3, 255}, {9, 8, 7, 128}},
        ImageCase{"Mapped", [] { return imageOpcode(0x0005, 2, 2, twoColours(), std::string("\x01\x00\x00\x00", 4)); }, 2, 2,
                  {200, 0, 0, 255}, {255, 255, 255, 255}},
        ImageCase{"Rgb", [] { return imageOpcode(0x0006, 2, 1, "", "\x0a\x14\x1e\x28\x32\x3c"); }, 2, 1, {10, 20, 30, 255},
                  {40, 50, 60, 255}},
        ImageCase{"Rgba", [] { return imageOpcode(0x0007, 1, 2, "", "\x0a\x14\x1e\x80\x28\x32\x3c\xff"); }, 1, 2,
                  {10, 20, 30, 128}, {40, 50, 60, 255}},
        ImageCase{"Png", [] { return imageOpcode(0x000C, 4, 2, "", cvntest::readFile(kImages / "pixels.png")); }, 4, 2,
                  {255, 0, 0, 255}, {0, 255, 255, 255}},
        ImageCase{"Jpeg", [] { return imageOpcode(0x0008, 16, 8, "", cvntest::readFile(kImages / "flat.jpg")); }, 16, 8,
                  {200, 30, 30, 255}, {200, 30, 30, 255}},
        // CCITT group 4, 8 x 2: four black pixels, then four white, on both rows.
        ImageCase{"Group4", [] { return imageOpcode(0x0009, 8, 2, "", std::string("\x26\xaf\xc0\x04\x00\x40", 6)); }, 8, 2,
                  {0, 0, 0, 255}, {255, 255, 255, 255}},
        // CCITT group 3, one-dimensional, 8 x 2, each row after an end-of-line
        // code: four pixels of the second colour, then four of the first.
        ImageCase{"Group3X", [] { return imageOpcode(0x0003, 8, 2, twoColours(), std::string("\x00\x13\x57\x60\x02\x6a\xec", 7)); },
                  8, 2, {200, 0, 0, 255}, {255, 255, 255, 255}}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

TEST(W2dImages, FormatsNotDecodedArePassedOverAndTheStreamGoesOn) {
  // Group 3X data the decoder does not take (here: none) keeps the image's
  // frame; a kind of image that is not decoded at all is passed over.
  W2dBytes w;
  w.text(imageOpcode(0x0003, 8, 1, twoColours(), ""));
  w.text(imageOpcode(0x000B, 8, 1, "", "\x01\x02"));
  w.op('l').s32(0).s32(0).s32(5).s32(5);
  const W2dGraphics g = readStream(w.s);
  ASSERT_EQ(g.shapes.size(), 2u);
  const W2dShape& frame = g.shapes[0];
  EXPECT_EQ(frame.kind, W2dShapeKind::Polygon);
  EXPECT_FALSE(frame.filled);
  ASSERT_EQ(frame.points.size(), 4u);
  EXPECT_DOUBLE_EQ(frame.points[0].x, 100);
  EXPECT_DOUBLE_EQ(frame.points[2].x, 180);
  EXPECT_DOUBLE_EQ(frame.points[2].y, 210);
  EXPECT_EQ(g.shapes[1].kind, W2dShapeKind::Polyline);
  EXPECT_EQ(g.skipped.at("image 0x0003 (frame kept)"), 1);
  EXPECT_EQ(g.skipped.at("image"), 1);
}

TEST(W2dCompressed, TheRunContinuesTheStreamWithItsStateAndCurrentPoint) {
  W2dBytes inner;
  inner.text("(Layer 4 Inside)").op('l').s32(10).s32(10).s32(5).s32(5);
  W2dBytes w;
  w.op('l').s32(100).s32(100).s32(1).s32(1);
  w.extended(0x0011, deflate(inner.s));
  w.op('l').s32(1).s32(1).s32(1).s32(1);  // after the run: the layer and the point carry on
  const W2dGraphics g = readStream(w.s);
  ASSERT_EQ(g.shapes.size(), 3u);
  EXPECT_DOUBLE_EQ(g.shapes[1].points[0].x, 111);
  EXPECT_DOUBLE_EQ(g.shapes[2].points[1].x, 118);
  EXPECT_EQ(g.attributes[std::size_t(g.shapes[2].attributes)].layer, 4);
  EXPECT_EQ(g.layerNames.at(4), "Inside");
}

TEST(W2dCompressed, HistoryCodedRunsContinueTheStreamLikeZlibRuns) {
  // The run: a layer and a line as literal bytes, then the line again as a
  // repeat of its 17 bytes (the youngest byte is its last, so the line
  // starts 16 bytes back).
  W2dBytes line;
  line.op('l').s32(10).s32(10).s32(5).s32(5);
  const std::string run = historyCode("(Layer 4 Inside)") + historyCode(line.s, 17, 16) + std::string(1, '\0');
  for (unsigned opcode : {0x0010u, 0x0123u}) {
    W2dBytes w;
    w.op('l').s32(100).s32(100).s32(1).s32(1);
    w.extended(opcode, run);
    w.op('l').s32(1).s32(1).s32(1).s32(1);
    const W2dGraphics g = readStream(w.s);
    ASSERT_EQ(g.shapes.size(), 4u) << opcode;
    EXPECT_DOUBLE_EQ(g.shapes[1].points[0].x, 111);
    EXPECT_DOUBLE_EQ(g.shapes[2].points[0].x, 126);  // the repeated line goes on from the first
    EXPECT_DOUBLE_EQ(g.shapes[3].points[1].x, 133);
    EXPECT_EQ(g.attributes[std::size_t(g.shapes[3].attributes)].layer, 4);
    EXPECT_EQ(g.layerNames.at(4), "Inside");
    EXPECT_TRUE(g.skipped.empty());
  }
}

TEST(W2dCompressed, HistoryCodingExpandsLiteralsAndRepeats) {
  struct Case {
    std::string coded, expanded;
  };
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const Case cases[] = {
      {historyCode("ab") + std::string(1, '\0'), "ab"},
      {historyCode("ab", 6, 1) + std::string(1, '\0'), "abababab"},  // a repeat overlapping what it adds
      {historyCode("xyz", 4, 0), "xyzzzzz"},                         // the data may end without a zero code
      {historyCode(thirty) + std::string(1, '\0'), thirty},           // an extended literal count
      {historyCode("q", 30, 0) + std::string(1, '\0'), std::string(31, 'q')},  // an extended repeat count
      {historyCode("abc") + historyCode("", 4, 2) + std::string(1, '\0') + "ignored", "abcabca"},
  };
  for (const Case& c : cases) EXPECT_EQ(w2dExpandHistory(c.coded, 1 << 20), c.expanded);
  EXPECT_EQ(w2dExpandHistory(std::string(1, '\0'), 0), "");
}

TEST(W2dClipRegions, BinaryViewportsClipAndEnd) {
  // Name, one contour of four points in relative coordinates, then the
  // units, which are passed over; an empty viewport opcode ends it.
  W2dBytes outline;
  outline.text("'frame'").b(1).b(4).s32(10).s32(10).s32(90).s32(0).s32(0).s32(40).s32(-90).s32(0).text("(Units m)");
  W2dBytes w;
  w.op('l').s32(1).s32(1).s32(1).s32(1);
  w.extended(0x0131, outline.s);
  w.op('l').s32(0).s32(0).s32(1).s32(1);
  w.extended(0x0131, "'named'");
  w.op('l').s32(0).s32(0).s32(1).s32(1);
  w.extended(0x0131, outline.s).extended(0x0131, "");
  w.op('l').s32(0).s32(0).s32(1).s32(1);
  const W2dGraphics g = readStream(w.s);
  ASSERT_EQ(g.shapes.size(), 4u);
  ASSERT_EQ(g.clips.size(), 2u);
  auto viewport = [&](std::size_t i) { return g.attributes[std::size_t(g.shapes[i].attributes)].viewport; };
  EXPECT_EQ(viewport(0), -1);
  EXPECT_EQ(viewport(1), 0);
  EXPECT_EQ(viewport(2), -1);
  EXPECT_EQ(viewport(3), -1);
  EXPECT_EQ(g.clips[0].counts, std::vector<int>{4});
  ASSERT_EQ(g.clips[0].points.size(), 4u);
  EXPECT_DOUBLE_EQ(g.clips[0].points[0].x, 12);  // from the line's end point
  EXPECT_DOUBLE_EQ(g.clips[0].points[2].y, 52);
  // The outline moves the current point but is not part of the extents:
  // the last outline reaches x = 114, the last line ends at 25.
  EXPECT_DOUBLE_EQ(g.shapes[1].points[0].x, 12);
  EXPECT_DOUBLE_EQ(g.maxX, 25);
  EXPECT_TRUE(g.skipped.empty());
}

TEST(W2dClipRegions, DamagedBinaryViewportsArePassedOver) {
  // Operands that do not fit the opcode: the viewport is passed over like an
  // opcode not understood, the current point stays where it was, and the
  // shapes around it read as if it were not there.
  const std::string damaged[] = {
      W2dBytes().text("'v'").b(1).b(200).s32(1).s32(1).s,  // points beyond the opcode
      W2dBytes().text("'v'").b(9).b(1).s,                  // counts beyond the opcode
      W2dBytes().text("'v'").b(0).s,                       // extended count cut
      "'frame",                                            // name not closed
  };
  auto stream = [](const std::string* viewport) {
    W2dBytes w;
    w.op('l').s32(5).s32(5).s32(1).s32(1);
    if (viewport) w.extended(0x0131, *viewport);
    w.op('l').s32(2).s32(2).s32(1).s32(1);
    return w.s;
  };
  const W2dGraphics plain = readStream(stream(nullptr));
  for (const std::string& v : damaged) {
    const W2dGraphics g = readStream(stream(&v));
    ASSERT_EQ(g.shapes.size(), 2u);
    EXPECT_TRUE(g.clips.empty());
    EXPECT_EQ(g.skipped.count("{0x0131} (damaged viewport)"), 1u);
    EXPECT_DOUBLE_EQ(g.shapes[1].points[0].x, plain.shapes[1].points[0].x);
    EXPECT_DOUBLE_EQ(g.shapes[1].points[1].y, plain.shapes[1].points[1].y);
  }
}

TEST(W2dClipRegions, ClipAndViewportAreReadAndEnded) {
  const W2dGraphics g = readStream(
      "(Clip 0,0 100,50)L 1,1 2,2(Viewport 'v' (Contour 1 3 0,0 10,0 0,10)(Units m))L 3,3 4,4(Clip)L 5,5 6,6"
      "(Viewport 'old' 4 0,0 9,0 9,9 0,9 m ((1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))L 7,7 8,8(Viewport)L 1,1 0,0");
  ASSERT_EQ(g.shapes.size(), 5u);
  ASSERT_EQ(g.clips.size(), 3u);
  auto attr = [&](std::size_t i) { return g.attributes[std::size_t(g.shapes[i].attributes)]; };
  EXPECT_EQ(attr(0).clip, 0);
  EXPECT_EQ(attr(0).viewport, -1);
  EXPECT_EQ(attr(1).viewport, 1);
  EXPECT_EQ(attr(2).clip, -1);
  EXPECT_EQ(attr(3).viewport, 2);
  EXPECT_EQ(attr(4).viewport, -1);
  EXPECT_EQ(g.clips[0].points.size(), 4u);
  EXPECT_DOUBLE_EQ(g.clips[0].points[2].x, 100);
  EXPECT_EQ(g.clips[1].counts, std::vector<int>{3});
  EXPECT_EQ(g.clips[2].counts, std::vector<int>{4});
  // Clip corners do not move the current point nor count for the extents.
  EXPECT_DOUBLE_EQ(g.maxX, 8);
}

W2dClip square(double lo, double hi) { return {{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}, {4}}; }

W2dShape shape(W2dShapeKind kind, std::vector<W2dPoint> points, bool filled = false) {
  W2dShape s;
  s.kind = kind;
  s.points = std::move(points);
  s.filled = filled;
  return s;
}

TEST(W2dClipperTest, LinesKeepThePiecesInside) {
  const W2dClipper clipper(square(0, 10));
  auto pieces = clipper.clip(shape(W2dShapeKind::Polyline, {{-5, 5}, {15, 5}, {15, 8}, {5, 8}}));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_DOUBLE_EQ(pieces[0].points[0].x, 0);
  EXPECT_DOUBLE_EQ(pieces[0].points[1].x, 10);
  EXPECT_DOUBLE_EQ(pieces[1].points[0].x, 10);
  EXPECT_DOUBLE_EQ(pieces[1].points[1].x, 5);
  EXPECT_TRUE(clipper.clip(shape(W2dShapeKind::Polyline, {{20, 20}, {30, 30}})).empty());
  EXPECT_EQ(clipper.clip(shape(W2dShapeKind::Polyline, {{1, 1}, {2, 2}})).size(), 1u);
}

TEST(W2dClipperTest, AreasAreCutToTheRegion) {
  const W2dClipper clipper(square(0, 10));
  auto cut = clipper.clip(shape(W2dShapeKind::Polygon, {{5, 5}, {20, 5}, {20, 20}, {5, 20}}, true));
  ASSERT_EQ(cut.size(), 1u);
  double minX = 1e9, maxX = -1e9;
  for (const W2dPoint& p : cut[0].points) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  EXPECT_DOUBLE_EQ(minX, 5);
  EXPECT_DOUBLE_EQ(maxX, 10);
  // An area around the whole region shows the region.
  auto around = clipper.clip(shape(W2dShapeKind::Polygon, {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}}, true));
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0].points.size(), 4u);
}

TEST(W2dClipperTest, ArcsCrossingTheEdgeBecomeLinesTextsFollowTheirPoint) {
  const W2dClipper clipper(square(0, 10));
  W2dShape arc = shape(W2dShapeKind::Arc, {{10, 5}});
  arc.radiusMajor = arc.radiusMinor = 2;
  auto pieces = clipper.clip(arc);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, W2dShapeKind::Polyline);
  for (const W2dPoint& p : pieces[0].points) EXPECT_LE(p.x, 10 + 1e-9);
  arc.points[0] = {5, 5};
  EXPECT_EQ(clipper.clip(arc)[0].kind, W2dShapeKind::Arc);
  EXPECT_EQ(clipper.clip(shape(W2dShapeKind::Text, {{3, 3}})).size(), 1u);
  EXPECT_TRUE(clipper.clip(shape(W2dShapeKind::Text, {{30, 3}})).empty());
}

class W2dImport : public ::testing::Test {
 protected:
  void SetUp() override {
    db = OdDbDatabasePtr(new OdDbDatabase);
    db->createDefaultObjects();
  }
  std::vector<OdDbEntityPtr> importStream(const std::string& stream) {
    DwfDbBuilder builder(db.get(), false, 297, 210);
    DwfSheet sheet;
    sheet.name = "Page";
    sheet.paperWidth = 297;
    sheet.paperHeight = 210;
    sheet.hasTransform = true;
    sheet.m[0] = sheet.m[5] = 0.1;  // 0.1 mm per logical unit
    const auto layout = odOpen<OdDbLayout>(builder.addPage(sheet, readStream(stream)));
    std::vector<OdDbEntityPtr> out;
    for (OdDbObjectId id : odOpen<OdDbBlockTableRecord>(layout->getBlockTableRecordId())->entityIds())
      out.push_back(odOpen<OdDbEntity>(id));
    return out;
  }
  OdDbDatabasePtr db;
};

TEST_F(W2dImport, ImagesBecomeImageEntitiesThatHoldTheirPixels) {
  const auto ents = importStream(imageOpcode(0x0006, 2, 1, "", "\x0a\x14\x1e\x28\x32\x3c"));
  ASSERT_EQ(ents.size(), 2u);  // the sheet's viewport and the image
  auto image = OdDbRasterImage::cast(ents[1].get());
  ASSERT_TRUE(image);
  EXPECT_NEAR(image->origin().x, 10, 1e-9);
  EXPECT_NEAR(image->origin().y, 20, 1e-9);
  EXPECT_NEAR(image->uVector().x, 1, 1e-9);  // 20 units over 2 columns at 0.1 mm
  EXPECT_NEAR(image->vVector().y, 1, 1e-9);
  auto def = odOpen<OdDbRasterImageDef>(image->imageDefId());
  ASSERT_TRUE(def);
  ASSERT_TRUE(def->hasEmbeddedPixels());
  EXPECT_EQ(def->embeddedWidth(), 2u);
  EXPECT_EQ(def->embeddedPixels()[4], 40);
}

TEST_F(W2dImport, ClippedShapesArePutInAsTheirVisibleParts) {
  const auto ents = importStream("(Clip 0,0 100,100)L -50,50 150,50 (Text 200,200 'Away')(Text 50,50 'Here')"
                                 "(Viewport 'v' 4 0,0 50,0 50,50 0,50)P 4 25,25 75,25 75,75 25,75 (Viewport)(Clip)L 0,0 500,0");
  ASSERT_EQ(ents.size(), 5u);
  auto line = OdDbPolyline::cast(ents[1].get());
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->pointAt(0).x, 0, 1e-9);
  EXPECT_NEAR(line->pointAt(1).x, 10, 1e-9);
  EXPECT_EQ(OdDbText::cast(ents[2].get())->textString().toUtf8(), "Here");
  auto corner = OdDbPolyline::cast(ents[3].get());  // the open outline's one piece in the viewport
  ASSERT_TRUE(corner);
  ASSERT_EQ(corner->numVerts(), 2u);
  EXPECT_NEAR(corner->pointAt(0).x, 2.5, 1e-9);
  EXPECT_NEAR(corner->pointAt(1).x, 5, 1e-9);
  auto last = OdDbPolyline::cast(ents[4].get());
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->pointAt(1).x, 50, 1e-9);  // after the clips end, nothing is cut
}

struct DamageCase {
  const char* name;
  std::function<std::string()> stream;
};

class W2dContentDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(W2dContentDamage, ThrowsOdError) {
  W2dLimits limits;
  limits.maxImagePixels = 1000;
  limits.maxInflatedBytes = 1 << 16;
  EXPECT_THROW(readStream(GetParam().stream(), limits), OdError);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, W2dContentDamage,
    ::testing::Values(
        DamageCase{"ImageDataCut", [] { return imageOpcode(0x0006, 4, 4, "", "\x01\x02\x03"); }},
        DamageCase{"ImageSizeBeyondOpcode", [] {
                     W2dBytes w;
                     w.u16(1).u16(1).s32(0).s32(0).s32(1).s32(1).u32(0).u32(0x7FFFFFF0).text("abc");
                     return W2dBytes().extended(0x0006, w.s).s;
                   }},
        DamageCase{"ImageOpcodeTooShort", [] { return W2dBytes().extended(0x0006, "abc").op('l').s32(0).s32(0).s32(1).s32(1).s; }},
        DamageCase{"ImageColourMapBeyondOpcode", [] { return imageOpcode(0x0005, 1, 1, "\x00", ""); }},
        DamageCase{"ImageTooLarge", [] { return imageOpcode(0x0007, 65535, 65535, "", "abcd"); }},
        DamageCase{"ImagesTogetherTooLarge", [] {
                     std::string s;
                     for (int i = 0; i < 3; ++i) s += imageOpcode(0x0004, 20, 20, "", std::string(400, '\1'));
                     return s;
                   }},
        DamageCase{"DamagedPng", [] { return imageOpcode(0x000C, 4, 2, "", cvntest::readFile(kImages / "pixels.png").substr(0, 40)); }},
        DamageCase{"CompressionBomb", [] { return W2dBytes().extended(0x0011, deflate(std::string(1 << 20, ' '))).s; }},
        DamageCase{"CompressedDataDamaged", [] { return W2dBytes().extended(0x0011, "\x78\x9c\xff\xff\xff").s; }},
        DamageCase{"CompressedDataCut", [] { return W2dBytes().extended(0x0011, deflate("(Layer 1 Walls)").substr(0, 6)).s; }},
        DamageCase{"CompressedOpcodeCut", [] { return W2dBytes().extended(0x0011, deflate(std::string("l\x01\x02", 3))).s; }},
        DamageCase{"CompressedNestedTooDeeply", [] {
                     std::string s = "(Layer 1 Walls)";
                     for (int i = 0; i < 6; ++i) s = W2dBytes().extended(0x0011, deflate(s)).s;
                     return s;
                   }},
        DamageCase{"ViewportCut", [] { return std::string("(Viewport 'v' 4 0,0 1,"); }},
        DamageCase{"HistoryRefersBeforeStart", [] { return W2dBytes().extended(0x0010, historyCode("ab", 4, 2)).s; }},
        DamageCase{"HistoryLiteralsCut", [] { return W2dBytes().extended(0x0010, historyCode("abcdef").substr(0, 4)).s; }},
        DamageCase{"HistoryExtendedCountCut", [] { return W2dBytes().extended(0x0010, std::string(1, '\x0f')).s; }},
        DamageCase{"HistoryOffsetCut", [] { return W2dBytes().extended(0x0010, historyCode("ab", 4, 1).substr(0, 4)).s; }},
        DamageCase{"HistoryBomb", [] {
                     // Each code repeats 273 bytes: 300 of them pass the limit of 64 KiB.
                     std::string s = historyCode("a");
                     for (int i = 0; i < 300; ++i) s += historyCode("", 273, 0);
                     return W2dBytes().extended(0x0010, s).s;
                   }},
        DamageCase{"HistoryOpcodeCut", [] { return W2dBytes().extended(0x0010, historyCode(std::string("l\x01\x02", 3))).s; }},
        DamageCase{"ClipNotClosed", [] { return std::string("(Clip 0,0 5,5"); }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(W2dClipRegions, RegionsOfTooManyPointsAreNotApplied) {
  std::string s = "(Viewport 'big' 2000";
  for (int i = 0; i < 2000; ++i) s.append(" ").append(std::to_string(i)).append(",").append(std::to_string(i % 7));
  s += ")L 1,1 2,2";
  const W2dGraphics g = readStream(s);
  ASSERT_EQ(g.shapes.size(), 1u);
  EXPECT_EQ(g.attributes[std::size_t(g.shapes[0].attributes)].viewport, -1);
  EXPECT_EQ(g.skipped.size(), 1u);
}

}  // namespace
// clang-format on
