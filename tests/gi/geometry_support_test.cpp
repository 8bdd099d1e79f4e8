// Tessellation, the simplifier's outputs and linetypes, palettes and plot
// style tables.
#include "OdGiGeometrySimplifier.h"
#include "OdGiPlotStyleTable.h"
#include "OdGiTessellation.h"
#include "OdGsPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace T = OdGiTessellation;

namespace {

TEST(Tessellation, SegmentCountFollowsTheToleranceUpToTheCap) {
  EXPECT_EQ(T::arcSegmentCount(1.0, Oda2PI, 1.0), 4);  // tolerance as large as the radius
  int fine = T::arcSegmentCount(100.0, Oda2PI, 0.01);
  EXPECT_GT(fine, 100);
  EXPECT_LE(fine, T::kMaxSegmentsPerCurve);
  EXPECT_EQ(T::arcSegmentCount(100.0, Oda2PI, 1e-12), T::kMaxSegmentsPerCurve);
  EXPECT_EQ(T::arcSegmentCount(1e300, Oda2PI, 1e-300), T::kMaxSegmentsPerCurve);
  EXPECT_EQ(T::arcSegmentCount(NAN, Oda2PI, 0.1), 1);
  EXPECT_GE(T::arcSegmentCount(10.0, Oda2PI, 0.0), 8);  // unusable tolerance: a fixed count
}

TEST(Tessellation, EllipticalArcPointsAreThoseOfTheirAnglesOnEveryLength) {
  // Long and short arcs, both ways round, of a large and a tiny ellipse far
  // from the origin: every point lies where the angle puts it, to rounding.
  struct Case {
    double start, sweep, scale, deviation;
  };
  const Case cases[] = {{0.3, Oda2PI, 1e4, 1e-6},
                        {-2.0, -5.5, 1e4, 1e-3},
                        {1.0, 0.5, 1e-3, 1e-9},
                        {0.0, Oda2PI, 50.0, 100.0},
                        {4.0, 1e-9, 1.0, 1e-3}};
  for (const Case& c : cases) {
    const OdGePoint3d center(1e5, -2e5, 3);
    const OdGeVector3d a(c.scale, c.scale / 2, 0), b(-c.scale / 3, c.scale / 1.5, 0);
    std::vector<OdGePoint3d> pts;
    T::appendEllipticalArc(pts, center, a, b, c.start, c.sweep, c.deviation);
    ASSERT_GE(pts.size(), 2u);
    const int n = int(pts.size()) - 1;
    for (int i = 0; i <= n; ++i) {
      const double t = c.start + c.sweep * double(i) / double(n);
      const OdGePoint3d expected = center + a * std::cos(t) + b * std::sin(t);
      EXPECT_NEAR(pts[std::size_t(i)].distanceTo(expected), 0.0, 1e-12 * (center.asVector().length() + c.scale))
          << "arc from " << c.start << " point " << i << " of " << n;
    }
    // The ends are exactly those of their angles.
    EXPECT_EQ(pts.front(), center + a * std::cos(c.start) + b * std::sin(c.start));
    EXPECT_EQ(pts.back(), center + a * std::cos(c.start + c.sweep) + b * std::sin(c.start + c.sweep));
  }
}

TEST(Tessellation, BulgeOfOneIsASemicircleToTheLeft) {
  std::vector<OdGePoint3d> pts;
  T::appendBulgeSegment(pts, {0, 0, 0}, {2, 0, 0}, 1.0, OdGeVector3d::kZAxis, 0.001);
  ASSERT_GT(pts.size(), 4u);
  EXPECT_EQ(pts.back(), OdGePoint3d(2, 0, 0));
  for (const OdGePoint3d& p : pts) {
    EXPECT_NEAR(p.distanceTo({1, 0, 0}), 1.0, 1e-9);
    EXPECT_LE(p.y, 1e-12);  // counter-clockwise from (0,0) to (2,0) passes below
  }
}

TEST(Tessellation, NurbsEndsAtItsEndControlPoints) {
  OdGiNurbsCurve c;
  c.degree = 2;
  c.controlPoints = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
  c.knots = {0, 0, 0, 1, 1, 1};
  std::vector<OdGePoint3d> pts;
  T::appendNurbs(pts, c, 0.001);
  ASSERT_GE(pts.size(), 3u);
  EXPECT_TRUE(pts.front().isEqualTo({0, 0, 0}));
  EXPECT_TRUE(pts.back().isEqualTo({2, 0, 0}));
  // The apex of this parabola is at (1, 1).
  double ymax = 0;
  for (const auto& p : pts) ymax = std::max(ymax, p.y);
  EXPECT_NEAR(ymax, 1.0, 0.01);
}

TEST(Tessellation, DamagedNurbsGivesItsFiniteControlPoints) {
  OdGiNurbsCurve c;
  c.degree = 3;
  c.controlPoints = {{0, 0, 0}, {1, 1, 0}, {NAN, 0, 0}, {3, 0, 0}};
  c.knots = {0, 1, 0.5};  // too few and not ascending
  std::vector<OdGePoint3d> pts;
  T::appendNurbs(pts, c, 0.001);
  EXPECT_EQ(pts.size(), 3u);
}

TEST(Tessellation, CircleThroughCollinearPointsIsRefused) {
  OdGePoint3d c;
  double r;
  OdGeVector3d n;
  EXPECT_FALSE(T::circleThrough({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, c, r, n));
  ASSERT_TRUE(T::circleThrough({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, c, r, n));
  EXPECT_TRUE(c.isEqualTo({0, 0, 0}));
  EXPECT_NEAR(r, 1.0, 1e-12);
}

// Collects what a simplifier outputs.
class CollectingSimplifier : public OdGiGeometrySimplifier {
 public:
  void polylineOut(OdInt32 n, const OdGePoint3d* p) override { lines.emplace_back(p, p + n); }
  void polygonOut(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*) override { polygons.emplace_back(p, p + n); }
  std::vector<std::vector<OdGePoint3d>> lines, polygons;
};

TEST(Simplifier, DashesFollowThePatternAcrossVertices) {
  CollectingSimplifier s;
  s.setLinetypePattern({2.0, -0.25});
  OdGePoint3d pts[3] = {{0, 0, 0}, {2.5, 0, 0}, {2.5, 3.5, 0}};
  s.polylineProc(3, pts);
  // Dashes along the path: 0..2, 2.25..4.25 (around the corner), 4.5..6 (cut by the end).
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[1].size(), 3u);  // the dash that turns the corner keeps it
  EXPECT_TRUE(s.lines[1].front().isEqualTo({2.25, 0, 0}));
  EXPECT_TRUE(s.lines[1].back().isEqualTo({2.5, 1.75, 0}));
  EXPECT_TRUE(s.lines[2].front().isEqualTo({2.5, 2.0, 0}));
  EXPECT_TRUE(s.lines[2].back().isEqualTo({2.5, 3.5, 0}));
}

// Collects the texts and shapes a simplifier draws, and whether the
// pattern was set aside for them.
class MarkCollectingSimplifier : public CollectingSimplifier {
 public:
  struct Mark {
    OdGePoint3d at;
    OdGeVector3d direction, up;
    std::wstring text;
    int shape = -1;
    bool undashed = false;
  };
  void textProc(const OdGePoint3d& p, const OdGeVector3d& d, const OdGeVector3d& u, const OdChar* msg, OdInt32 n, bool,
                const OdGiTextStyle*, const OdGeVector3d*) override {
    marks.push_back(
        {p, d, u, std::wstring(msg, std::size_t(n)), -1, linetypePattern().empty() && drawingLinetypeMarks()});
  }
  void shapeProc(const OdGePoint3d& p, const OdGeVector3d& d, const OdGeVector3d& u, int number, const OdGiTextStyle*,
                 const OdGeVector3d*) override {
    marks.push_back({p, d, u, L"", number, linetypePattern().empty() && drawingLinetypeMarks()});
  }
  std::vector<Mark> marks;
};

OdGiGeometrySimplifier::LinetypeMark textMark(std::size_t element, const wchar_t* text, double height,
                                              OdGeVector2d offset, double rotation = 0, bool absolute = false,
                                              bool upright = false) {
  OdGiGeometrySimplifier::LinetypeMark m;
  m.element = element;
  m.text = text;
  m.height = height;
  m.offset = offset;
  m.rotation = rotation;
  m.absolute = absolute;
  m.upright = upright;
  return m;
}

TEST(Simplifier, ComplexLinetypeMarksStandAtTheirElementsEndsInEveryPeriod) {
  // A GAS line at scale 2: dash 1, gap 0.4 then the text 0.2 back and 0.1
  // below, gap 0.5 (period 1.9).
  MarkCollectingSimplifier s;
  s.setLinetypePattern({1.0, -0.4, -0.5}, 0, {textMark(1, L"GAS", 0.2, {-0.2, -0.1})});
  OdGePoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
  s.polylineProc(2, pts);
  ASSERT_EQ(s.marks.size(), 5u);  // ends at 1.4, 3.3, 5.2, 7.1, 9.0
  for (std::size_t i = 0; i < s.marks.size(); ++i) {
    EXPECT_TRUE(s.marks[i].at.isEqualTo({1.2 + 1.9 * double(i), -0.1, 0}, OdGeTol(1e-9))) << i;
    EXPECT_TRUE(s.marks[i].direction.isEqualTo({0.2, 0, 0}, OdGeTol(1e-12)));
    EXPECT_TRUE(s.marks[i].up.isEqualTo({0, 0.2, 0}, OdGeTol(1e-12)));
    EXPECT_EQ(s.marks[i].text, L"GAS");
    EXPECT_TRUE(s.marks[i].undashed) << "the text's own outlines take no dashes";
  }
  EXPECT_EQ(s.lines.size(), 6u);  // the dashes still come, and the pattern is back
  EXPECT_EQ(s.linetypePattern().size(), 3u);
  EXPECT_FALSE(s.drawingLinetypeMarks());
}

TEST(Simplifier, ComplexLinetypeMarksTurnWithTheLineOrStandAbsolute) {
  struct Case {
    const char* name;
    OdGePoint3d from, to;
    OdGiGeometrySimplifier::LinetypeMark mark;
    OdGePoint3d at;
    OdGeVector3d direction;
  };
  const double half = OdaPI / 2;
  const Case cases[] = {
      // Up a vertical line the text runs upwards; "below" the line is to its right.
      {"relative, up", {0, 0, 0}, {0, 10, 0}, textMark(0, L"T", 1, {0.5, -0.25}), {0.25, 1.5, 0}, {0, 1, 0}},
      {"relative plus a quarter turn", {0, 0, 0}, {10, 0, 0}, textMark(0, L"T", 1, {0, 0}, half), {1, 0, 0}, {0, 1, 0}},
      {"absolute on a vertical line",
       {0, 0, 0},
       {0, 10, 0},
       textMark(0, L"T", 1, {0, 0}, 0, true),
       {0, 1, 0},
       {1, 0, 0}},
      // Leftwards the text would read upside down; upright, it is turned
      // about its middle (one character of 0.8 at height 1).
      {"upright, leftwards",
       {10, 0, 0},
       {0, 0, 0},
       textMark(0, L"T", 1, {0, 0}, 0, false, true),
       {8.2, -1, 0},
       {1, 0, 0}},
      {"not upright, leftwards", {10, 0, 0}, {0, 0, 0}, textMark(0, L"T", 1, {0, 0}), {9, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    MarkCollectingSimplifier s;
    s.setLinetypePattern({1.0, -2.0}, 0, {c.mark});
    OdGePoint3d pts[2] = {c.from, c.to};
    s.polylineProc(2, pts);
    ASSERT_FALSE(s.marks.empty()) << c.name;
    EXPECT_TRUE(s.marks[0].at.isEqualTo(c.at, OdGeTol(1e-9)))
        << c.name << ": at " << s.marks[0].at.x << ", " << s.marks[0].at.y;
    EXPECT_TRUE(s.marks[0].direction.normal().isEqualTo(c.direction, OdGeTol(1e-9))) << c.name;
  }
}

TEST(Simplifier, ComplexLinetypeShapesAndUnusableMarks) {
  MarkCollectingSimplifier s;
  auto shape = textMark(0, L"", 0.5, {0, 0});
  shape.isShape = true;
  shape.shapeNumber = 131;
  auto flat = textMark(0, L"X", 0, {0, 0});  // no height: nothing drawn
  auto huge = textMark(0, L"X", NAN, {0, 0});
  s.setLinetypePattern({1.0, -1.0}, 0, {shape, flat, huge});
  OdGePoint3d pts[2] = {{0, 0, 0}, {3.5, 0, 0}};
  s.polylineProc(2, pts);
  ASSERT_EQ(s.marks.size(), 2u);  // at 1 and 3
  EXPECT_EQ(s.marks[0].shape, 131);
  EXPECT_TRUE(s.marks[1].at.isEqualTo({3, 0, 0}));
  EXPECT_TRUE(s.marks[1].direction.isEqualTo({0.5, 0, 0}));
  // A line along the view direction has no left side: no marks.
  MarkCollectingSimplifier z;
  z.setLinetypePattern({1.0, -1.0}, 0, {shape});
  OdGePoint3d up[2] = {{0, 0, 0}, {0, 0, 5}};
  z.polylineProc(2, up);
  EXPECT_TRUE(z.marks.empty());
  EXPECT_FALSE(z.lines.empty());
}

TEST(Simplifier, PatternTooFineToSeeIsDrawnContinuous) {
  CollectingSimplifier s;
  s.setLinetypePattern({1e-6, -1e-6});
  OdGePoint3d pts[2] = {{0, 0, 0}, {1000, 0, 0}};
  s.polylineProc(2, pts);
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0].size(), 2u);
}

TEST(Simplifier, PatternOfManyElementsWithTextsIsBoundedByItsPieces) {
  // A hostile linetype: 5000 elements, each with a text, repeated 100 times.
  MarkCollectingSimplifier s;
  std::vector<double> dashes;
  std::vector<OdGiGeometrySimplifier::LinetypeMark> marks;
  for (std::size_t i = 0; i < 5000; ++i) {
    dashes.push_back(i % 2 ? -0.001 : 0.001);
    marks.push_back(textMark(i, L"X", 0.001, {0, 0}));
  }
  s.setLinetypePattern(dashes, 0, marks);
  OdGePoint3d pts[2] = {{0, 0, 0}, {500, 0, 0}};
  s.polylineProc(2, pts);
  EXPECT_EQ(s.lines.size(), 1u);  // drawn continuous
  EXPECT_TRUE(s.marks.empty());
}

TEST(Simplifier, InfiniteLinesGiveNothingAndArcsArePolylines) {
  CollectingSimplifier s;
  s.xlineProc({0, 0, 0}, {1, 0, 0});
  s.rayProc({0, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(s.lines.empty());
  s.circularArcProc({0, 0, 0}, 1, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdaPI, kOdGiArcChord);
  ASSERT_EQ(s.polygons.size(), 1u);  // a chord-closed arc is an area
}

TEST(Simplifier, ShellFaceListThatOverrunsIsCut) {
  CollectingSimplifier s;
  OdGePoint3d v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  OdInt32 faces[] = {3, 0, 1, 2, 5, 0, 1};  // second face claims more than the list holds
  s.shellProc(3, v, 7, faces);
  EXPECT_EQ(s.lines.size(), 1u);
  OdInt32 bad[] = {3, 0, 1, 7};  // vertex index out of range
  s.shellProc(3, v, 4, bad);
  EXPECT_EQ(s.lines.size(), 1u);
}

TEST(Palette, LightAndDarkDifferOnlyInBackgroundAndForeground) {
  const ODCOLORREF* light = odcmAcadLightPalette();
  const ODCOLORREF* dark = odcmAcadDarkPalette();
  EXPECT_EQ(light[0], ODRGB(255, 255, 255));
  EXPECT_EQ(light[1], ODRGB(255, 0, 0));
  EXPECT_EQ(light[7], ODRGB(0, 0, 0));
  EXPECT_EQ(dark[0], ODRGB(0, 0, 0));
  EXPECT_EQ(dark[7], ODRGB(255, 255, 255));
  EXPECT_EQ(light[21], ODRGB(255, 159, 127));
  EXPECT_EQ(light[24], ODRGB(153, 38, 0));
  EXPECT_EQ(light[250], ODRGB(51, 51, 51));
  for (int i = 8; i < 256; ++i) EXPECT_EQ(light[i], dark[i]) << i;
}

TEST(PlotStyleTable, TextBodyMapsColoursAndLineWeights) {
  const char* body =
      "description=\"test\"\n"
      "plot_style{\n"
      " 0{\n  name=\"Color_1\n  color=-1006632961\n  lineweight=255\n }\n"
      " 1{\n  name=\"Color_2\n  color=-1040187392\n  lineweight=2\n }\n"
      "}\n"
      "custom_lineweight_table{\n 0=0.0\n 1=0.05\n 2=0.35\n}\n";
  OdGiPlotStyleTable t;
  ASSERT_TRUE(t.parseText(body));
  EXPECT_FALSE(t.style(1).color.has_value());  // object colour
  EXPECT_FALSE(t.style(1).lineweightMm.has_value());
  ASSERT_TRUE(t.style(2).color.has_value());
  EXPECT_TRUE(t.style(2).color->isByColor());  // 0xC2000000: black
  EXPECT_EQ(t.style(2).color->red(), 0);
  ASSERT_TRUE(t.style(2).lineweightMm.has_value());
  EXPECT_DOUBLE_EQ(*t.style(2).lineweightMm, 0.35);
  EXPECT_FALSE(t.style(300).color.has_value());
}

TEST(PlotStyleTable, BytesThatAreNotATableAreRefused) {
  OdGiPlotStyleTable t;
  const char junk[] = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec\x78\x9c garbage";
  EXPECT_FALSE(t.load(std::as_bytes(std::span(junk))));
  EXPECT_TRUE(t.isEmpty());
}

}  // namespace
