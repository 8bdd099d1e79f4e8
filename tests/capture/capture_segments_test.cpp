// Segment routes, runs, the duplicate filter, links and nodes.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "CaptureTestWriter.h"

namespace {
struct Seg {
  double x1, y1, x2, y2;
};

void send(TRANS_BASE2& w, const std::vector<Seg>& segments, bool fill = false) {
  for (const auto& s : segments) w.AddSegment(fill, s.x1, s.y1, s.x2, s.y2);
}

class CaptureSegments : public ::testing::Test {
 protected:
  void SetUp() override {
    w.BeginView(L"M", 1);
    w.SetLayer(L"A");
  }
  const ColorGroup& group(const wchar_t* layer = L"A", int color = 7) {
    const ColorGroup* g = findColorGroup(w.views[0].layers, layer, color);
    EXPECT_NE(g, nullptr);
    static const ColorGroup none;
    return g ? *g : none;
  }
  CaptureTestWriter w;
};
}  // namespace

TEST_F(CaptureSegments, ConnectedSegmentsBecomeOnePathAndTheLastRunIsCaptured) {
  send(w, {{0, 0, 10, 0}, {10, 0, 20, 0}});
  w.FinishCapture();
  ASSERT_EQ(group().paths.size(), 1u);
  const PathRecord& path = group().paths[0];
  ASSERT_EQ(path.pointCount, 3);
  EXPECT_EQ(path.points[2].x, 20);
  EXPECT_TRUE(group().lines.empty());
}

TEST_F(CaptureSegments, UnconnectedSegmentsStartNewRuns) {
  send(w, {{0, 0, 10, 0}, {10, 0, 20, 0}, {50, 50, 60, 60}, {100, 0, 100, 10}});
  w.FinishCapture();
  EXPECT_EQ(group().paths.size(), 1u);
  EXPECT_EQ(group().lines.size(), 2u);
}

TEST_F(CaptureSegments, TwoPointFillRunsAreDroppedLongerOnesFilled) {
  send(w, {{0, 0, 10, 0}}, true);
  send(w, {{50, 0, 60, 0}, {60, 0, 60, 10}, {60, 10, 50, 0}}, true);
  w.FinishCapture();
  ASSERT_EQ(group().fills.size(), 1u);
  EXPECT_EQ(group().fills[0].pointCount, 4);
  EXPECT_TRUE(group().lines.empty());
}

TEST_F(CaptureSegments, ARunIsFiledUnderTheSelectionItWasDrawnIn) {
  // Each change between the two polylines must leave the first polyline
  // where it was drawn, even though the second starts where the first ended.
  struct Change {
    const char* name;
    void (*apply)(TRANS_BASE2&);
    const wchar_t* layer;
    int color;
  };
  const Change changes[] = {
      {"layer", [](TRANS_BASE2& t) { t.SetLayer(L"B"); }, L"B", 7},
      {"colour", [](TRANS_BASE2& t) { t.SetColorIndex(2); }, L"A", 2},
      {"width", [](TRANS_BASE2& t) { t.SetLineWidth(0.5); }, L"A", 7},
  };
  for (const auto& change : changes) {
    CaptureTestWriter t;
    t.BeginView(L"M", 1);
    t.SetLayer(L"A");
    send(t, {{0, 0, 10, 0}, {10, 0, 10, 10}});
    change.apply(t);
    send(t, {{10, 10, 20, 10}, {20, 10, 20, 20}});
    t.FinishCapture();
    const ColorGroup* first = findColorGroup(t.views[0].layers, L"A", 7);
    const ColorGroup* second = findColorGroup(t.views[0].layers, change.layer, change.color);
    ASSERT_TRUE(first && second) << change.name;
    ASSERT_FALSE(first->paths.empty()) << change.name;
    EXPECT_EQ(first->paths[0].points[0].x, 0) << change.name;
    EXPECT_EQ(first->paths[0].pointCount, 3) << change.name;
    EXPECT_DOUBLE_EQ(first->paths[0].lineWidth, 0.1) << change.name;
    EXPECT_EQ(second->paths.back().points[0].x, 10) << change.name;
    EXPECT_EQ(second->paths.back().pointCount, 3) << change.name;
  }
}

TEST_F(CaptureSegments, TinySegmentsAreDroppedButWidenTheExtents) {
  send(w, {{0, 0, 1, 1}});
  send(w, {{500, 500, 500.004, 500}}, true);
  EXPECT_EQ(w.maxX, 500.004);
  w.FinishCapture();
  EXPECT_EQ(group().lines.size(), 1u);
  EXPECT_TRUE(group().fills.empty());
}

TEST_F(CaptureSegments, DuplicateFilterRemembersTenSegmentsInBothDirections) {
  EXPECT_TRUE(w.AddSegment(false, 0, 0, 10, 0));
  EXPECT_FALSE(w.AddSegment(false, 0, 0, 10, 0));
  EXPECT_FALSE(w.AddSegment(false, 10, 0, 0, 0.001));
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(w.AddSegment(false, 100.0 * i, 0, 100.0 * i, 10));
  // The first segment has been pushed out of the memory.
  EXPECT_TRUE(w.AddSegment(false, 0, 0, 10, 0));
  // Degenerate segments are never remembered.
  EXPECT_TRUE(w.IsRecentSegment(5, 5, 5.001, 5));
  EXPECT_EQ(w.recentSegments.size(), 10u);
}

TEST_F(CaptureSegments, LinkedGeometryStaysInItsLayerAndOutlinesTheLink) {
  w.links.push_back(LinkRecord{L"http://x", L"", {}, 2});
  w.currentLink = &w.links.back();
  send(w, {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}, true);
  w.ClearHyperlink();
  EXPECT_EQ(w.currentLink, nullptr);
  w.FinishCapture();
  ASSERT_EQ(w.links[0].paths.size(), 1u);
  EXPECT_EQ(w.links[0].paths[0].pointCount, 4);
  ASSERT_EQ(group().fills.size(), 1u);
  EXPECT_EQ(group().fills[0].pointCount, 4);
}

TEST_F(CaptureSegments, NodeLayersTakeTheirFirstSegmentAndShapes) {
  send(w, {{0, 0, 10, 0}, {10, 0, 10, 10}});
  w.SetLayer(L"NODE_Kitchen");
  send(w, {{10, 10, 20, 10}, {20, 10, 20, 20}});
  w.DrawCircle(0, 50, 50, 5);
  w.DrawArc(80, 80, 5, 0, 90);
  w.SetLayer(L"A");
  send(w, {{20, 20, 30, 30}, {30, 30, 40, 20}});
  w.FinishCapture();
  ASSERT_EQ(w.nodes.size(), 1u);
  ASSERT_EQ(w.nodes[0].paths.size(), 3u);
  EXPECT_EQ(w.nodes[0].paths[0].points[0].x, 10);
  EXPECT_EQ(w.nodes[0].paths[0].pointCount, 3);
  EXPECT_GT(w.nodes[0].paths[1].pointCount, 30);  // the circle as an outline
  EXPECT_EQ(group().paths.size(), 2u);
  EXPECT_TRUE(group().ellipses.empty());
  EXPECT_TRUE(group().arcs.empty());
}

TEST_F(CaptureSegments, PointListWalksIntoTheLinkRoute) {
  w.links.push_back(LinkRecord{L"u", L"", {}, 2});
  w.currentLink = &w.links.back();
  const std::vector<CapturePoint> box = {{0, 0}, {5, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}};
  w.ClearPointList();
  for (const auto& p : box) w.AddPathPoint(p.x, p.y);
  w.ProcessURLPath();
  EXPECT_EQ(w.linkRun.points.size(), 5u);
  w.ClearPointList();
  w.AddPathPoint(1, 1);
  w.linkRun = SegmentRun();
  w.ProcessURLPath();
  EXPECT_TRUE(w.linkRun.points.empty());
}

TEST_F(CaptureSegments, ListsThatDoNotExistAreNeverWritten) {
  CaptureTestWriter fresh;  // no view: nothing to file into
  EXPECT_FALSE(fresh.AddSegment(false, 0, 0, 10, 0));
  EXPECT_EQ(fresh.AddArc(ArcRecord{}), 1);
  EXPECT_EQ(fresh.DrawCircle(0, 0, 0, 5), 0);
  TextRecord text;
  text.text = L"x";
  EXPECT_EQ(fresh.DrawText(text), 0);
  fresh.FinishCapture();
  EXPECT_TRUE(fresh.views.empty());
}

TEST_F(CaptureSegments, BezierCurvesAreDrawnAsSegments) {
  w.AddBezier(0, 0, 0, 10, 10, 10, 10, 0);
  w.FinishCapture();
  ASSERT_EQ(group().paths.size(), 1u);
  EXPECT_EQ(group().paths[0].pointCount, 11);
}

namespace {
// Everything a figure can leave in the capture: the records of the colour
// group, of the link and of the node, and the extents.
std::vector<std::vector<CapturePoint>> pointsOf(const PathList& paths) {
  std::vector<std::vector<CapturePoint>> out;
  for (const auto& p : paths) out.emplace_back(p.points.begin(), p.points.begin() + p.pointCount);
  return out;
}

void expectSameCapture(CaptureTestWriter& a, CaptureTestWriter& b) {
  a.FinishCapture();
  b.FinishCapture();
  EXPECT_EQ(a.minX, b.minX);
  EXPECT_EQ(a.minY, b.minY);
  EXPECT_EQ(a.maxX, b.maxX);
  EXPECT_EQ(a.maxY, b.maxY);
  ASSERT_EQ(a.views[0].layers.size(), b.views[0].layers.size());
  for (std::size_t l = 0; l < a.views[0].layers.size(); ++l) {
    const CaptureLayer& la = a.views[0].layers[l];
    const CaptureLayer& lb = b.views[0].layers[l];
    ASSERT_EQ(la.colorGroups.size(), lb.colorGroups.size());
    for (std::size_t g = 0; g < la.colorGroups.size(); ++g) {
      const ColorGroup& ga = la.colorGroups[g];
      const ColorGroup& gb = lb.colorGroups[g];
      EXPECT_EQ(pointsOf(ga.paths), pointsOf(gb.paths));
      EXPECT_EQ(pointsOf(ga.fills), pointsOf(gb.fills));
      ASSERT_EQ(ga.lines.size(), gb.lines.size());
      for (std::size_t i = 0; i < ga.lines.size(); ++i) {
        EXPECT_EQ(ga.lines[i].x1, gb.lines[i].x1);
        EXPECT_EQ(ga.lines[i].y2, gb.lines[i].y2);
      }
    }
  }
  ASSERT_EQ(a.links.size(), b.links.size());
  for (std::size_t i = 0; i < a.links.size(); ++i) EXPECT_EQ(pointsOf(a.links[i].paths), pointsOf(b.links[i].paths));
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  for (std::size_t i = 0; i < a.nodes.size(); ++i) EXPECT_EQ(pointsOf(a.nodes[i].paths), pointsOf(b.nodes[i].paths));
}
}  // namespace

TEST(CaptureSegmentChain, AChainIsCapturedAsItsSegmentsSentOneByOne) {
  struct Case {
    const char* what;
    const wchar_t* layer;
    bool link;
    bool fill;
    std::vector<std::vector<CapturePoint>> figures;
  };
  const std::vector<Case> cases = {
      {"open figures with repeats, tiny steps and a way back",
       L"A",
       false,
       false,
       {{{0, 0}, {10, 0}, {10, 0.004}, {10, 10}, {10, 0}, {0, 0}}, {{10, 10}, {10, 0}, {30, 5}}, {{50, 50}, {60, 50}}}},
      {"filled figures keep every segment",
       L"A",
       false,
       true,
       {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 0}}, {{20, 20}, {30, 20}}}},
      {"a linked figure also outlines the link", L"A", true, false, {{{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}}},
      {"a node layer takes the figure as its outline",
       L"NODE_Hall",
       false,
       false,
       {{{0, 0}, {5, 0}, {5, 5}}, {{5, 5}, {0, 0}}}},
      {"figures that are not finite leave only what is",
       L"A",
       false,
       false,
       {{{0, 0}, {std::numeric_limits<double>::infinity(), 0}, {4, 4}, {8, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureTestWriter bySegment, byChain;
    for (CaptureTestWriter* w : {&bySegment, &byChain}) {
      w->BeginView(L"M", 1);
      w->SetLayer(c.layer);
      if (c.link) {
        w->links.push_back(LinkRecord{L"u", L"", {}, 2});
        w->currentLink = &w->links.back();
      }
    }
    for (const auto& figure : c.figures) {
      for (std::size_t i = 1; i < figure.size(); ++i) {
        const CapturePoint &p = figure[i - 1], &q = figure[i];
        if (i == 1) {
          bySegment.AddSegment(c.fill, p.x, p.y, q.x, q.y);
        } else {
          bySegment.AddSegmentInSelection(c.fill, p.x, p.y, q.x, q.y);
        }
      }
      byChain.AddSegmentChain(c.fill, figure);
    }
    expectSameCapture(bySegment, byChain);
  }
}
