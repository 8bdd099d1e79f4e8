// The geometry dumper's primitives and the dumper output's point filter.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "OdGiConveyorGeometryDumper.h"
#include "OdGiDumperImpl.h"
#include "RecordingCapture.h"

namespace {
using ShapeRecorder = RecordingCapture;

class GeometryDumperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bPolygon = false;
    bFillMode = false;
    capture.BeginView(L"M", 1);
    capture.SetLayer(L"A");
    dumper = OdGiDumperImplPtr(new OdGiDumperImpl(console));
    geometry = std::make_unique<OdGiConveyorGeometryDumper>(dumper.get());
  }
  const ColorGroup& group() { return *findGroup(); }
  const ColorGroup* findGroup() {
    for (const auto& l : capture.views[0].layers)
      if (l.name == OdString(L"A") && !l.colorGroups.empty()) return &l.colorGroups[0];
    static const ColorGroup none;
    return &none;
  }
  ShapeRecorder capture;
  std::ostringstream console;
  OdGiDumperImplPtr dumper;
  std::unique_ptr<OdGiConveyorGeometryDumper> geometry;
};
}  // namespace

TEST_F(GeometryDumperTest, PointFilterOfThePolylineOutput) {
  struct Case {
    const char* name;
    std::vector<OdGePoint3d> points;
    bool polygon, fillMode;
    std::size_t lines, paths, fills;
    std::size_t pathPoints;  // points of the first path or fill
  };
  const Case cases[] = {
      {"all within eps", {{0, 0, 0}, {0.05, 0, 0}, {0.09, 0.05, 0}}, false, false, 0, 0, 0, 0},
#ifndef _WIN32
      // There and back: the way back is the same segment, so one line remains.
      // (The Windows build hands each figure over as one point list:
      // windows_polyline_test.cpp.)
      {"two distinct polygon points", {{0, 0, 0}, {10, 0, 0}, {10.05, 0, 0}}, true, true, 1, 0, 0, 0},
#endif
      {"repeated point unfilled", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, false, 0, 1, 0, 3},
      {"filled square", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, true, 0, 0, 1, 5},
      {"closed polyline", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, false, false, 0, 1, 0, 4},
#ifndef _WIN32
      {"z only", {{0, 0, 0}, {0, 0, 5}, {10, 0, 5}}, false, false, 1, 0, 0, 0},
#endif
  };
  for (const auto& c : cases) {
    ShapeRecorder local;
    local.BeginView(L"M", 1);
    local.SetLayer(L"A");
    bPolygon = c.polygon;
    bFillMode = c.fillMode;
    dumper->OutputPolyline(OdInt32(c.points.size()), c.points.data());
    local.FinishCapture();
    const ColorGroup* g = local.views[0].layers.empty() ? nullptr : &local.views[0].layers[0].colorGroups[0];
    EXPECT_EQ(g ? g->lines.size() : 0u, c.lines) << c.name;
    EXPECT_EQ(g ? g->paths.size() : 0u, c.paths) << c.name;
    EXPECT_EQ(g ? g->fills.size() : 0u, c.fills) << c.name;
    if (c.pathPoints && g) {
      const auto& list = c.fills ? g->fills : g->paths;
      ASSERT_FALSE(list.empty()) << c.name;
      EXPECT_EQ(list[0].points.size(), c.pathPoints) << c.name;
    }
    // The fill setting belongs to the view; a figure never changes it.
    EXPECT_EQ(bFillMode, c.fillMode) << c.name;
  }
}

TEST_F(GeometryDumperTest, ATwoPointFigureIsNotFilledButTheNextOneIs) {
  bPolygon = true;
  bFillMode = true;
  const OdGePoint3d line[] = {{0, 0, 0}, {10, 0, 0}};
  const OdGePoint3d square[] = {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}};
  dumper->OutputPolyline(2, line);
  dumper->OutputPolyline(4, square);
  capture.FinishCapture();
  EXPECT_EQ(group().fills.size(), 1u);
  EXPECT_EQ(group().lines.size(), 1u);
}

TEST_F(GeometryDumperTest, CirclesAndArcsInThePlaneGoToTheCaptureBase) {
  geometry->circleProc(OdGePoint3d(5, 5, 0), 2, OdGeVector3d(0, 0, -1));
  ASSERT_EQ(group().ellipses.size(), 1u);
  EXPECT_EQ(group().ellipses[0].rx, 2);
  geometry->circularArcProc(OdGePoint3d(0, 0, 0), 3, OdGeVector3d(0, 0, -1), OdGeVector3d(1, 0, 0),
                            std::numbers::pi / 2);
  geometry->circularArcProc(OdGePoint3d(0, 0, 0), 3, OdGeVector3d(0, 0, 1), OdGeVector3d(1, 0, 0),
                            std::numbers::pi / 2);
  ASSERT_EQ(group().arcs.size(), 2u);
  EXPECT_NEAR(group().arcs[0].startAngle, -90.0000007648485, 1e-9);
  EXPECT_NEAR(group().arcs[0].endAngle, 0, 1e-12);
  EXPECT_NEAR(group().arcs[1].startAngle, 0, 1e-12);
  EXPECT_NEAR(group().arcs[1].endAngle, 90.0000007648485, 1e-9);
}

TEST_F(GeometryDumperTest, TiltedCirclesArriveAsSegments) {
  geometry->circleProc(OdGePoint3d(5, 5, 0), 2, OdGeVector3d(1, 0, 1));
  capture.FinishCapture();
  EXPECT_TRUE(group().ellipses.empty());
  EXPECT_FALSE(group().paths.empty());
  EXPECT_FALSE(OdGiConveyorGeometryDumper::isAlongZ(OdGeVector3d(0, 0, 0)));
  EXPECT_TRUE(OdGiConveyorGeometryDumper::isAlongZ(OdGeVector3d(0, 0, -3)));
}

TEST_F(GeometryDumperTest, ThreePointArcsTakeTheirSweepThroughTheMiddlePoint) {
  const struct {
    OdGePoint3d p1, p2, p3;
    double start, end;
  } cases[] = {
      // Counter-clockwise quarter.
      {{10, 0, 0}, {7.0710678118654755, 7.0710678118654755, 0}, {0, 10, 0}, 0, 90},
      // Counter-clockwise three quarters, through the bottom.
      {{10, 0, 0}, {-7.0710678118654755, -7.0710678118654755, 0}, {0, 10, 0}, -270, 0},
      // Clockwise quarter from (0,10) to (10,0).
      {{0, 10, 0}, {7.0710678118654755, 7.0710678118654755, 0}, {10, 0, 0}, 0, 90},
  };
  for (const auto& c : cases) {
    ShapeRecorder local;
    local.BeginView(L"M", 1);
    local.SetLayer(L"A");
    geometry->circularArcProc(c.p1, c.p2, c.p3);
    const ColorGroup& g = local.views[0].layers.at(0).colorGroups.at(0);
    ASSERT_EQ(g.arcs.size(), 1u);
    EXPECT_NEAR(g.arcs[0].radius, 10, 1e-9);
    EXPECT_NEAR(g.arcs[0].endAngle - g.arcs[0].startAngle, c.end - c.start, 1e-3);
    EXPECT_NEAR(std::remainder(g.arcs[0].startAngle - c.start, 360.0), 0, 1e-3);
  }
}

TEST_F(GeometryDumperTest, ShapesWriteTheirAccount) {
  OdGiTextStyle style;
  style.setFileName(L"C:\\Fonts\\ltypeshp.shx");
  geometry->shapeProc(OdGePoint3d(1, 2, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), 135, &style);
  const std::string text = console.str();
  EXPECT_EQ(text.rfind("Start shapeProc\n", 0), 0u);
  EXPECT_NE(text.find("position" + std::string(". . . . . . . . . . . . . . . ") + "[1.0 2.0 0.0]\n"),
            std::string::npos);
  EXPECT_NE(text.find("Extrusion vector"), std::string::npos);
  EXPECT_NE(text.find("  Filename"), std::string::npos);
  EXPECT_NE(text.find("End shapeProc\n"), std::string::npos);
}

TEST(DumperOutput, ValuesStartAtColumn38) {
  std::ostringstream out;
  OdGiDumperImpl dumper(out);
  dumper.OutputValue(L"position", L"[1.0 2.0 3.0]");
  dumper.OutputValue(std::wstring(38, L'L').c_str(), L"v");
  dumper.OutputValue(L"alone", L"");
  dumper.PushIndent();
  dumper.OutputValue(L"x", L"1");
  dumper.PopIndent();
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.find('['), 38u);
  EXPECT_EQ(line.substr(8, 2), ". ");
  std::getline(lines, line);
  EXPECT_EQ(line, ">" + std::string(38, 'L') + " v");
  std::getline(lines, line);
  EXPECT_EQ(line, "alone");
  std::getline(lines, line);
  EXPECT_EQ(line.find('1'), 38u);
  EXPECT_EQ(line.substr(0, 3), "  x");
  EXPECT_EQ(dumper.GetIndent(), 0);
}

TEST(DumperOutput, TextStyleAccountByKindOfFont) {
  std::ostringstream ttfOut, shxOut;
  OdGiTextStyle ttf, shx;
  ttf.setFont(L"Arial", false, false, 0, 34);
  shx.setFileName(L"romans.shx");
  OdGiDumperImpl(ttfOut).OutputTextStyle(&ttf);
  OdGiDumperImpl(shxOut).OutputTextStyle(&shx);
  auto lineCount = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
  EXPECT_EQ(lineCount(ttfOut.str()), 1 + 5 + 10);
  EXPECT_EQ(lineCount(shxOut.str()), 1 + 2 + 10);
  EXPECT_NE(ttfOut.str().find("  Font Pitch and Family"), std::string::npos);
  EXPECT_NE(ttfOut.str().find("0x22"), std::string::npos);
  EXPECT_NE(shxOut.str().find("Obliquing Angle"), std::string::npos);
}
