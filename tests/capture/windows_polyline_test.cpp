// The Windows build's polyline output: each figure reaches the capture base
// as one point list through DrawPolyline, and a two-point figure also as its
// one segment. The Linux build sends segments (geometry_dumper_test.cpp).
#ifdef _WIN32
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "OdGiDumperImpl.h"
#include "RecordingCapture.h"

namespace {
struct Figure {
  std::vector<OdGePoint3d> points;
  bool polygon = false, fillMode = false;
};

struct Captured {
  std::size_t lines = 0;
  std::vector<PointList> paths, fills, linkPaths;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Sends the figures through a fresh dumper and capture base, with a link
// current when asked, and gathers what was captured on layer A.
Captured capture(const std::vector<Figure>& figures, bool link = false) {
  RecordingCapture base;
  base.BeginView(L"M", 1);
  base.SetLayer(L"A");
  if (link) {
    base.links.push_back(LinkRecord{L"u", L"", {}, 2});
    base.currentLink = &base.links.back();
  }
  std::ostringstream console;
  OdGiDumperImplPtr dumper(new OdGiDumperImpl(console));
  for (const Figure& f : figures) {
    bPolygon = f.polygon;
    bFillMode = f.fillMode;
    dumper->OutputPolyline(OdInt32(f.points.size()), f.points.data());
  }
  base.FinishCapture();
  Captured out;
  for (const auto& layer : base.views[0].layers) {
    if (layer.name != OdString(L"A")) continue;
    for (const auto& group : layer.colorGroups) {
      out.lines += group.lines.size();
      for (const auto& p : group.paths) out.paths.push_back(p.points);
      for (const auto& p : group.fills) out.fills.push_back(p.points);
    }
  }
  for (const auto& l : base.links)
    for (const auto& p : l.paths) out.linkPaths.push_back(p.points);
  out.minX = base.minX;
  out.minY = base.minY;
  out.maxX = base.maxX;
  out.maxY = base.maxY;
  return out;
}

// Appended piece by piece: GCC 12 misreads the string sums as overlapping
// copies.
std::string text(const PointList& points) {
  std::string s;
  for (const auto& p : points) {
    s += '(';
    s += std::to_string(int(p.x));
    s += ',';
    s += std::to_string(int(p.y));
    s += ')';
  }
  return s;
}
std::string text(const std::vector<PointList>& list) {
  std::string s;
  for (const auto& p : list) {
    s += '[';
    s += text(p);
    s += ']';
  }
  return s;
}

class WindowsPolylineTest : public ::testing::Test {
 protected:
  void TearDown() override {
    bPolygon = false;
    bFillMode = false;
  }
};
}  // namespace

TEST_F(WindowsPolylineTest, EachFigureBecomesOnePathOfItsCountedPoints) {
  const struct {
    const char* name;
    Figure figure;
    std::size_t lines;
    const char *paths, *fills;
  } cases[] = {
      {"all within eps", {{{0, 0, 0}, {0.05, 0, 0}, {0.09, 0.05, 0}}, true, true}, 0, "", ""},
      {"open polyline", {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, false}, 0, "[(0,0)(10,0)(10,10)]", ""},
      {"polygon repeats its first point",
       {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, false},
       0,
       "[(0,0)(10,0)(10,10)(0,10)(0,0)]",
       ""},
      {"filled polygon",
       {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, true},
       0,
       "",
       "[(0,0)(10,0)(10,10)(0,10)(0,0)]"},
      // Only a polygon is filled.
      {"fill mode on an open figure",
       {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, true},
       0,
       "[(0,0)(10,0)(10,10)]",
       ""},
      // Repeated points are left out, filled or not.
      {"repeated points filled",
       {{{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10.05, 0, 0}, {10, 10, 0}, {10, 10, 0}}, true, true},
       0,
       "",
       "[(0,0)(10,0)(10,10)(0,0)]"},
      {"repeated points open",
       {{{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, false},
       0,
       "[(0,0)(10,0)(10,10)]",
       ""},
      // A two-point figure: its segment (one line) and its path, never filled.
      {"two-point line", {{{0, 0, 0}, {10, 0, 0}}, false, false}, 1, "[(0,0)(10,0)]", ""},
      {"two-point polygon filled", {{{0, 0, 0}, {10, 0, 0}, {10.05, 0, 0}}, true, true}, 1, "[(0,0)(10,0)(0,0)]", ""},
      // A step in z alone counts but the same x and y are not kept twice.
      {"step in z", {{{0, 0, 0}, {0, 0, 5}, {10, 0, 5}}, false, false}, 0, "[(0,0)(10,0)]", ""},
  };
  for (const auto& c : cases) {
    const Captured got = capture({c.figure});
    EXPECT_EQ(got.lines, c.lines) << c.name;
    EXPECT_EQ(text(got.paths), c.paths) << c.name;
    EXPECT_EQ(text(got.fills), c.fills) << c.name;
    EXPECT_TRUE(got.linkPaths.empty()) << c.name;
  }
}

TEST_F(WindowsPolylineTest, ATwoPointFigureLeavesTheFillSettingToTheView) {
  const Figure line{{{0, 0, 0}, {10, 0, 0}}, true, true};
  const Figure square{{{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}}, true, true};
  const Captured got = capture({line, square});
  EXPECT_TRUE(bFillMode);
  EXPECT_EQ(got.lines, 1u);
  EXPECT_EQ(text(got.paths), "[(0,0)(10,0)(0,0)]");
  EXPECT_EQ(text(got.fills), "[(20,0)(30,0)(30,10)(20,10)(20,0)]");
}

TEST_F(WindowsPolylineTest, WhileALinkIsCurrentFiguresGoToItsPaths) {
  const Figure filled{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true, true};
  const Figure open{{{0, 20, 0}, {10, 20, 0}, {10, 30, 0}}, false, false};
  const Captured got = capture({filled, open}, true);
  EXPECT_TRUE(got.paths.empty());
  EXPECT_TRUE(got.fills.empty());
  EXPECT_EQ(got.lines, 0u);
  EXPECT_EQ(text(got.linkPaths), "[(0,0)(10,0)(10,10)(0,0)][(0,20)(10,20)(10,30)]");
}

TEST_F(WindowsPolylineTest, TheKeptInnerPointsWidenTheExtents) {
  // The ends of a path do not widen the extents: the first corner of this
  // square is reached only as the end of its path.
  const Captured square = capture({{{{-5, -5, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, false}});
  EXPECT_EQ(square.minX, 0);
  EXPECT_EQ(square.minY, 0);
  EXPECT_EQ(square.maxX, 10);
  EXPECT_EQ(square.maxY, 10);
  // A two-point figure's segment widens them as every segment does.
  const Captured line = capture({{{{-5, -5, 0}, {10, 0, 0}}, false, false}});
  EXPECT_EQ(line.minX, -5);
  EXPECT_EQ(line.maxX, 10);
}
#endif
