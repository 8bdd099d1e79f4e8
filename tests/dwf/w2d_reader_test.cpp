// The W2D stream reader: one case per opcode family (binary 16- and 32-bit,
// relative and absolute, single-byte ASCII, extended ASCII and binary), the
// drawing state shapes carry, and damaged streams.
// The tables of this file are laid out by hand.
// clang-format off
#include "OdError.h"
#include "W2dBytes.h"
#include "W2dReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kQuarter = std::numbers::pi / 2;

W2dGraphics readStream(const std::string& s, W2dLimits limits = {}) { return W2dReader(s, limits).read(); }

struct ShapeCase {
  const char* name;
  std::function<std::string()> stream;
  W2dShapeKind kind;
  std::size_t points;
  W2dPoint first;
  W2dPoint last;
  bool filled;
};

class W2dShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(W2dShapes, ReadsTheShape) {
  const ShapeCase& c = GetParam();
  const W2dGraphics g = readStream(c.stream());
  ASSERT_EQ(g.shapes.size(), 1u);
  const W2dShape& s = g.shapes[0];
  EXPECT_EQ(s.kind, c.kind);
  EXPECT_EQ(s.points.size(), c.points);
  EXPECT_DOUBLE_EQ(s.points.front().x, c.first.x);
  EXPECT_DOUBLE_EQ(s.points.front().y, c.first.y);
  EXPECT_DOUBLE_EQ(s.points.back().x, c.last.x);
  EXPECT_DOUBLE_EQ(s.points.back().y, c.last.y);
  EXPECT_EQ(s.filled, c.filled);
  EXPECT_TRUE(g.skipped.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Opcodes, W2dShapes,
    ::testing::Values(
        // Relative coordinates add up from the last point of the stream.
        ShapeCase{"Polyline16", [] { return W2dBytes().op(0x10).b(3).s16(100).s16(200).s16(10).s16(-20).s16(-5).s16(0).s; },
                  W2dShapeKind::Polyline, 3, {100, 200}, {105, 180}, false},
        ShapeCase{"Polyline32", [] { return W2dBytes().op('p').b(2).s32(2147480000).s32(5).s32(-1000).s32(7).s; },
                  W2dShapeKind::Polyline, 2, {2147480000, 5}, {2147479000, 12}, false},
        ShapeCase{"ExtendedCount", [] {
                    W2dBytes w;
                    w.op(0x10).b(0).u16(44);  // 256 + 44 points
                    for (int i = 0; i < 300; ++i) w.s16(1).s16(2);
                    return w.s;
                  }, W2dShapeKind::Polyline, 300, {1, 2}, {300, 600}, false},
        ShapeCase{"Line16", [] { return W2dBytes().op(0x0C).s16(10).s16(10).s16(5).s16(5).s; },
                  W2dShapeKind::Polyline, 2, {10, 10}, {15, 15}, false},
        ShapeCase{"Line32", [] { return W2dBytes().op('l').s32(-10).s32(10).s32(20).s32(0).s; },
                  W2dShapeKind::Polyline, 2, {-10, 10}, {10, 10}, false},
        ShapeCase{"LineAscii", [] { return W2dBytes().text("L 1,2 30,40").s; }, W2dShapeKind::Polyline, 2, {1, 2},
                  {30, 40}, false},
        ShapeCase{"PolylineAscii", [] { return W2dBytes().text("P 3 0,0 10,0 10,10").s; }, W2dShapeKind::Polyline, 3,
                  {0, 0}, {10, 10}, false},
        ShapeCase{"FilledPolyline", [] { return W2dBytes().op('F').op(0x10).b(3).s16(0).s16(0).s16(9).s16(0).s16(0).s16(9).s; },
                  W2dShapeKind::Polygon, 3, {0, 0}, {9, 9}, true},
        ShapeCase{"Polytriangle16", [] { return W2dBytes().op(0x14).b(4).s16(0).s16(0).s16(4).s16(0).s16(-4).s16(4).s16(4).s16(0).s; },
                  W2dShapeKind::Triangles, 4, {0, 0}, {4, 4}, true},
        ShapeCase{"PolytriangleAscii", [] { return W2dBytes().text("T 3 0,0 5,0 0,5").s; }, W2dShapeKind::Triangles, 3,
                  {0, 0}, {0, 5}, true},
        ShapeCase{"ContourSet32", [] { return W2dBytes().op('k').b(2).b(3).b(3).s32(0).s32(0).s32(10).s32(0).s32(0).s32(10)
                                            .s32(2).s32(-8).s32(1).s32(0).s32(0).s32(1).s; },
                  W2dShapeKind::Contours, 6, {0, 0}, {13, 3}, true},
        ShapeCase{"ContourAscii", [] { return W2dBytes().text("(Contour 1 3 0,0 4,0 4,4)").s; }, W2dShapeKind::Contours, 3,
                  {0, 0}, {4, 4}, true},
        ShapeCase{"Circle16", [] { return W2dBytes().op(0x12).s16(50).s16(60).u16(7).s; }, W2dShapeKind::Arc, 1, {50, 60},
                  {50, 60}, false},
        ShapeCase{"CircleAscii", [] { return W2dBytes().text("R 5,6 7").s; }, W2dShapeKind::Arc, 1, {5, 6}, {5, 6}, false},
        ShapeCase{"Bezier32", [] { return W2dBytes().op('b').b(1).s32(0).s32(0).s32(0).s32(10).s32(10).s32(0).s32(0).s32(-10).s; },
                  W2dShapeKind::Polyline, 17, {0, 0}, {10, 0}, false},
        ShapeCase{"TextBasic", [] { return W2dBytes().op('x').s32(100).s32(50).text("'Hello world'").s; },
                  W2dShapeKind::Text, 1, {100, 50}, {100, 50}, false},
        ShapeCase{"TextAdvanced", [] {
                    W2dBytes w;
                    w.op(0x18).s32(7).s32(8).text("'ABC'").b(1).b(2).b(3);  // no overscore, one underscore at 3
                    for (int i = 0; i < 8; ++i) w.s32(i);                   // bounds
                    return w.b(1).s;                                        // no reserved values
                  }, W2dShapeKind::Text, 1, {7, 8}, {7, 8}, false},
        ShapeCase{"TextAscii", [] { return W2dBytes().text("(Text 3,4 'Hi there' (Bounds 0,0 1,0 1,1 0,1))").s; },
                  W2dShapeKind::Text, 1, {3, 4}, {3, 4}, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(W2dReader, ArcsAndEllipsesKeepTheirAnglesAndRadii) {
  const W2dGraphics g = readStream(W2dBytes()
                                       .op(0x92).s32(100).s32(100).u32(30).u16(0x4000).u16(0x8000)
                                       .op('e').s32(0).s32(0).u32(40).u32(20).u16(0).u16(0).u16(0x2000)
                                       .text("(Ellipse 5,5 8,4 0,16384 0)").s);
  ASSERT_EQ(g.shapes.size(), 3u);
  EXPECT_NEAR(g.shapes[0].start, kQuarter, 1e-12);
  EXPECT_NEAR(g.shapes[0].end, 2 * kQuarter, 1e-12);
  EXPECT_DOUBLE_EQ(g.shapes[0].radiusMajor, 30);
  EXPECT_DOUBLE_EQ(g.shapes[1].points[0].x, 100);  // relative to the arc's centre
  EXPECT_DOUBLE_EQ(g.shapes[1].radiusMajor, 40);
  EXPECT_DOUBLE_EQ(g.shapes[1].radiusMinor, 20);
  EXPECT_NEAR(g.shapes[1].tilt, kQuarter / 2, 1e-12);
  EXPECT_EQ(g.shapes[1].start, g.shapes[1].end);  // a whole ellipse
  EXPECT_NEAR(g.shapes[2].end, kQuarter, 1e-12);
  EXPECT_DOUBLE_EQ(g.shapes[2].points[0].x, 5);   // ASCII coordinates are absolute
}

TEST(W2dReader, ShapesCarryTheDrawingState) {
  W2dBytes w;
  w.text("(W2D V06.00)(Layer 3 Walls)(Layer 4 'Doors and windows')");
  w.extended(0x0001, std::string("\x02\x0A\x14\x1E\xFF\x28\x32\x3C\xFF", 9));  // two-entry colour map
  w.op(0xAC).b(3).op('c').b(1).op(0x17).s32(25).text("(LinePattern Dashed)(URL (1 'http://example.com/a' 'Site A'))");
  w.op(0x0C).s16(0).s16(0).s16(1).s16(1);
  w.op(0x03).b(200).b(100).b(50).b(255).text("(URL)(LinePattern Solid)(Layer 4)");
  w.op(0x0C).s16(0).s16(0).s16(1).s16(1);
  w.text("(Font (Name 'Arial') (Height 120) (Rotation 16384) (Widthscale 512))");
  w.op('x').s32(0).s32(0).text("\"004800E9\"");
  w.op(0x06).u16(0x0001 | 0x0020).text("'Courier'").u32(80);
  w.text("(Text 0,0 plain)");
  const W2dGraphics g = readStream(w.s);
  ASSERT_EQ(g.shapes.size(), 4u);
  EXPECT_EQ(g.layerNames.at(3), "Walls");
  EXPECT_EQ(g.layerNames.at(4), "Doors and windows");

  const W2dAttributes& first = g.attributes[std::size_t(g.shapes[0].attributes)];
  EXPECT_EQ(first.layer, 3);
  EXPECT_EQ(first.color.index, 1);
  EXPECT_EQ(first.color.r, 40);
  EXPECT_EQ(first.color.b, 60);
  EXPECT_DOUBLE_EQ(first.lineWeight, 25);
  EXPECT_EQ(first.linePattern, "Dashed");
  ASSERT_EQ(first.links.size(), 1u);
  EXPECT_EQ(first.links[0].address, "http://example.com/a");
  EXPECT_EQ(first.links[0].name, "Site A");

  const W2dAttributes& second = g.attributes[std::size_t(g.shapes[1].attributes)];
  EXPECT_EQ(second.layer, 4);
  EXPECT_EQ(second.color.index, -1);
  EXPECT_EQ(second.color.r, 200);
  EXPECT_TRUE(second.links.empty());
  EXPECT_TRUE(second.linePattern.empty());

  EXPECT_EQ(g.shapes[2].text, "H\xC3\xA9");  // UTF-16 as hexadecimal digits
  EXPECT_EQ(g.shapes[2].font.name, "Arial");
  EXPECT_DOUBLE_EQ(g.shapes[2].font.height, 120);
  EXPECT_NEAR(g.shapes[2].font.rotation, kQuarter, 1e-12);
  EXPECT_DOUBLE_EQ(g.shapes[2].font.widthScale, 0.5);
  EXPECT_EQ(g.shapes[3].font.name, "Courier");
  EXPECT_DOUBLE_EQ(g.shapes[3].font.height, 80);
}

TEST(W2dReader, HiddenShapesAreLeftOutUntilVisibleAgain) {
  const W2dGraphics g = readStream(
      W2dBytes().op('v').op(0x0C).s16(0).s16(0).s16(1).s16(1).op('V').op(0x0C).s16(0).s16(0).s16(1).s16(1).s);
  ASSERT_EQ(g.shapes.size(), 1u);
  EXPECT_DOUBLE_EQ(g.shapes[0].points[0].x, 1);  // the hidden line still moved the last point
}

TEST(W2dReader, UnknownOpcodesArePassedOverByTheirExtent) {
  W2dBytes w;
  w.text("(Unheard (of (nested 'with ) inside'))) ").extended(0x0999, "abc");
  w.op(0x0C).s16(1).s16(1).s16(1).s16(1);
  w.op(0x01).op(0x0C).s16(1).s16(1).s16(1).s16(1);  // an unknown single byte ends the stream
  const W2dGraphics g = readStream(w.s);
  EXPECT_EQ(g.shapes.size(), 1u);
  EXPECT_EQ(g.skipped.at("(Unheard"), 1);
  EXPECT_EQ(g.skipped.at("{0x0999}"), 1);
  EXPECT_EQ(g.skipped.at("0x01"), 1);
}

TEST(W2dReader, ImageCornersMoveTheCurrentPoint) {
  // A group 3X image opcode (its data not decoded, so its frame is kept):
  // columns, rows, two relative corners, identifier, two-colour map, data
  // size and data.
  W2dBytes image;
  image.u16(4).u16(3).s32(700).s32(-70).s32(50).s32(60).u32(0).b(2).u32(0).u32(0xFFFFFFFF).u32(0);
  const W2dGraphics g =
      readStream(W2dBytes().op(0x0C).s16(0).s16(0).s16(0).s16(0).extended(0x0003, image.s).op(0x0C).s16(1).s16(1).s16(0).s16(0).s);
  ASSERT_EQ(g.shapes.size(), 3u);
  EXPECT_DOUBLE_EQ(g.shapes[1].points[0].x, 700);
  EXPECT_DOUBLE_EQ(g.shapes[1].points[2].y, -10);
  EXPECT_DOUBLE_EQ(g.shapes[2].points[0].x, 751);
  EXPECT_DOUBLE_EQ(g.shapes[2].points[0].y, -9);
  EXPECT_EQ(g.skipped.at("image 0x0003 (frame kept)"), 1);
}

TEST(W2dReader, EndOfDwfEndsTheStream) {
  const W2dGraphics g = readStream(W2dBytes().text("(EndOfDWF)").op(0x0C).s16(0).s16(0).s16(1).s16(1).s);
  EXPECT_TRUE(g.shapes.empty());
}

TEST(W2dReader, PlotInfoGivesThePaper) {
  const W2dGraphics g = readStream("(PlotInfo show 90 in 11 8.5 0.25 0.25 10.75 8.25 ((0.001 0 0)(0 0.001 0)(1 2 1)))");
  ASSERT_TRUE(g.hasPlotInfo);
  EXPECT_TRUE(g.paperInches);
  EXPECT_DOUBLE_EQ(g.paperWidth, 11);
  EXPECT_DOUBLE_EQ(g.plotMatrix[2][1], 2);
}

struct DamageCase {
  const char* name;
  std::function<std::string()> stream;
};

class W2dDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(W2dDamage, ThrowsOdError) {
  W2dLimits limits;
  limits.maxPoints = 1000;
  EXPECT_THROW(readStream(GetParam().stream(), limits), OdError);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, W2dDamage,
    ::testing::Values(
        DamageCase{"CutOperand", [] { return W2dBytes().op(0x10).b(5).s16(1).s16(2).s; }},
        DamageCase{"HugeCount", [] { return W2dBytes().op('p').b(0).u16(0xFFFF).s32(1).s32(1).s; }},
        DamageCase{"HugeContourCount", [] { return W2dBytes().op('k').b(0).u16(0xFFFF).b(1).s; }},
        DamageCase{"ExtendedSizeBeyondStream", [] { return W2dBytes().op('{').u32(0x7FFFFFFF).u16(1).s; }},
        DamageCase{"ExtendedNotClosed", [] { return W2dBytes().op('{').u32(4).u16(0x999).text("xx").s; }},
        DamageCase{"AsciiNotClosed", [] { return std::string("(Layer 1 'open"); }},
        DamageCase{"AsciiNestedTooDeeply", [] { return std::string("(Deep ") + std::string(100, '(') + std::string(100, ')') + ")"; }},
        DamageCase{"AsciiCountBeyondStream", [] { return std::string("P 99999999 1,1"); }},
        DamageCase{"TooManyPoints", [] {
                     W2dBytes w;
                     for (int i = 0; i < 600; ++i) w.op(0x0C).s16(0).s16(0).s16(1).s16(1);
                     return w.s;
                   }},
        DamageCase{"PasswordProtected", [] { return W2dBytes().extended(0x014B, "\x01\x00").s; }},
        DamageCase{"TextCut", [] { return W2dBytes().op('x').s32(0).s32(0).text("'never closed").s; }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
// clang-format on
