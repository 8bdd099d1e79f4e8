// Arcs, circles, texts, font groups, block groups, hyperlinks, the empty-view
// placeholder and attribute files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "CaptureTestWriter.h"

namespace {
class CaptureShapes : public ::testing::Test {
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
  static TextRecord text(const wchar_t* s, double height = 2, const char* font = "Arial") {
    TextRecord t;
    t.text = s;
    t.height = height;
    t.fontName = font;
    return t;
  }
  CaptureTestWriter w;
};
}  // namespace

TEST_F(CaptureShapes, ArcAnglesAreNormalised) {
  const struct {
    double start, end, storedStart, storedEnd;
  } cases[] = {{-90, 0, -90, 0}, {350, 10, -10, 10}, {0, 90, 0, 90}, {-30, -10, 330, 350}};
  for (const auto& c : cases) w.DrawArc(0, 0, 5, c.start, c.end);
  ASSERT_EQ(group().arcs.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(group().arcs[i].startAngle, cases[i].storedStart) << i;
    EXPECT_DOUBLE_EQ(group().arcs[i].endAngle, cases[i].storedEnd) << i;
    EXPECT_DOUBLE_EQ(group().arcs[i].lineWidth, 0.1);
  }
}

TEST_F(CaptureShapes, ArcExtentsIncludeTheBulge) {
  // A half circle over the top: its end points lie on y = 0, its top at y = 10.
  w.DrawArc(0, 0, 10, 0, 180);
  EXPECT_NEAR(w.maxY, 10, 1e-9);
  EXPECT_NEAR(w.minY, 0, 1e-3);
  EXPECT_NEAR(w.minX, -10, 1e-3);
  // From 350 to 10 degrees it passes 0: the right-most point counts.
  CaptureTestWriter t;
  t.BeginView(L"M", 1);
  t.DrawArc(0, 0, 10, 350, 10);
  EXPECT_NEAR(t.maxX, 10, 1e-9);
  EXPECT_LT(t.maxY, 2);
}

TEST_F(CaptureShapes, CircleRadiusLimits) {
  w.DrawCircle(0, 100, 100, 0.005);
  EXPECT_TRUE(w.bResetExtents);
  w.DrawCircle(0, 100, 100, 0.01);
  EXPECT_FALSE(w.bResetExtents);
  w.DrawCircle(0, 100, 100, 0.02);
  ASSERT_EQ(group().ellipses.size(), 1u);
  const EllipseRecord& c = group().ellipses[0];
  EXPECT_EQ(c.kind, 4);
  EXPECT_EQ(c.ry, 0);
  EXPECT_EQ(c.rx, 0.02);
  EXPECT_FALSE(c.bWritten);
}

TEST_F(CaptureShapes, ExternalReferenceLabelsAndEmptyTextsAreNotCaptured) {
  const struct {
    const wchar_t* text;
    bool captured;
  } cases[] = {{L"Block in MYXREF.DWG", false}, {L".dwg of xref", true}, {L"XREF", true}, {L"", false}};
  for (const auto& c : cases) {
    CaptureTestWriter t;
    t.BeginView(L"M", 1);
    t.DrawText(text(c.text));
    const ColorGroup* g = findColorGroup(t.views[0].layers, L"0", 7);
    std::size_t count = g && !g->fontGroups.empty() ? g->fontGroups[0].texts.size() : 0;
    EXPECT_EQ(count, c.captured ? 1u : 0u) << c.text;
  }
}

TEST_F(CaptureShapes, TextEscapesAreRewritten) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"\\U+00B0", L"\\u00B0"},
      {L"C:\\temp", L"C:\\\\temp"},
      {L"\\M+19900", L"\\u2122"},
      {L"it\\'s", L"it's"},
      {L"say \\\"hi\\\"", L"say \"hi\""},
      {L"''", L"\""},
      {L"\\(Lx\\)", L"(x)"},
      {L"**u", L"\\u"},
      {L"plain", L"plain"},
  };
  for (const auto& c : cases) w.DrawText(text(c.in));
  ASSERT_EQ(group().fontGroups.size(), 1u);
  const auto& texts = group().fontGroups[0].texts;
  ASSERT_EQ(texts.size(), std::size(cases));
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].text, OdString(cases[i].out)) << cases[i].in;
}

TEST_F(CaptureShapes, TextExtentsCoverTheRotatedBody) {
  TextRecord t = text(L"ABCD", 10);
  t.x = 100;
  t.y = 100;
  t.rotation = 90;
  w.DrawText(t);
  // Four characters of height 10 upwards from the insertion point.
  EXPECT_NEAR(w.maxY, 140, 1e-9);
  EXPECT_NEAR(w.minX, 90, 1e-9);
  EXPECT_NEAR(w.maxX, 100, 1e-9);
}

TEST_F(CaptureShapes, FontGroupsByNameAndSizeWithinTheColourGroup) {
  w.DrawText(text(L"a", 2, "Arial"));
  w.DrawText(text(L"b", 2, "Arial"));
  w.DrawText(text(L"c", 3, "Arial"));
  w.DrawText(text(L"d", 2, "TXT"));
  w.DrawText(text(L"c2", 3 * (1 + 1e-13), "Arial"));  // the same height by another computation
  ASSERT_EQ(group().fontGroups.size(), 3u);
  EXPECT_EQ(group().fontGroups[0].texts.size(), 2u);
  EXPECT_EQ(group().fontGroups[1].texts.size(), 2u);
  EXPECT_EQ(group().fontGroups[2].fontName, "arial");
  w.SetColorIndex(2);
  w.DrawText(text(L"e", 2, "Arial"));
  ASSERT_EQ(group(L"A", 2).fontGroups.size(), 1u);
  EXPECT_EQ(group().fontGroups[0].texts.size(), 2u);
  w.SetLayer(L"NODE_Room");
  w.DrawText(text(L"f"));
  EXPECT_EQ(group(L"A", 2).fontGroups[0].texts.size(), 1u);
}

TEST_F(CaptureShapes, GroupsCaptureIntoTheirOwnLayersAndRestoreAfterwards) {
  w.AddSegment(false, 0, 0, 10, 0);
  w.BeginGroup(L"DOOR");
  w.SetLayer(L"B");
  w.DrawCircle(0, 5, 5, 1);
  w.EndGroup(L"DOOR");
  w.DrawCircle(0, 50, 50, 1);
  w.FinishCapture();
  ASSERT_EQ(w.views[0].groups.size(), 1u);
  const GroupRecord& g = w.views[0].groups[0];
  EXPECT_EQ(g.name, OdString(L"DOOR"));
  ASSERT_NE(findColorGroup(g.layers, L"B", 7), nullptr);
  EXPECT_EQ(findColorGroup(g.layers, L"B", 7)->ellipses.size(), 1u);
  EXPECT_EQ(group().ellipses.size(), 1u);
  EXPECT_EQ(group().lines.size(), 1u);
  EXPECT_EQ(findColorGroup(w.views[0].layers, L"B", 7), nullptr);
}

TEST_F(CaptureShapes, GroupsTakeTheActiveLinkOrNone) {
  w.SetHyperlink(L"http://a", L"first", 2);
  w.SetHyperlink(L"http://b", L"second", 1);
  w.BeginGroup(L"G1");
  w.EndGroup(L"G1");
  w.ClearHyperlink();
  w.BeginGroup(L"G2");
  w.EndGroup(L"G2");
  ASSERT_EQ(w.views[0].groups.size(), 2u);
  EXPECT_EQ(w.views[0].groups[0].url, OdString(L"http://b"));
  EXPECT_EQ(w.views[0].groups[0].description, OdString(L"second"));
  EXPECT_TRUE(w.views[0].groups[1].url.isEmpty());
  EXPECT_EQ(w.lastUrl, OdString(L"http://b"));
}

TEST_F(CaptureShapes, TextsInALinkOutlineTheirBox) {
  w.links.push_back(LinkRecord{L"u", L"", {}, 2});
  w.currentLink = &w.links.back();
  TextRecord t = text(L"AB", 5);
  w.DrawText(t);
  w.ClearHyperlink();
  ASSERT_EQ(w.links[0].paths.size(), 1u);
  EXPECT_EQ(w.links[0].paths[0].pointCount, 5);
  EXPECT_EQ(w.links[0].paths[0].points[1].x, 10);
}

TEST_F(CaptureShapes, PolylinesGoToTheLinkOrElseTheFillsOrThePaths) {
  const PointList points{{0, 0}, {0.001, 0}, {4, 0}, {4, 3}};
  const struct {
    bool link, fill;
    std::size_t links, fills, paths;
  } cases[] = {{true, true, 1, 0, 0}, {true, false, 1, 0, 0}, {false, true, 0, 1, 0}, {false, false, 0, 0, 1}};
  for (const auto& c : cases) {
    CaptureTestWriter t;
    t.BeginView(L"M", 1);
    t.SetLayer(L"A");
    if (c.link) {
      t.links.push_back(LinkRecord{L"u", L"", {}, 2});
      t.currentLink = &t.links.back();
    }
    t.DrawPolyline(points, c.fill);
    const ColorGroup* g = findColorGroup(t.views[0].layers, L"A", 7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(c.link ? t.links[0].paths.size() : 0u, c.links);
    EXPECT_EQ(g->fills.size(), c.fills);
    EXPECT_EQ(g->paths.size(), c.paths);
    // The point closer than the tolerance to the first is dropped.
    const PathRecord& p = c.link ? t.links[0].paths[0] : (c.fill ? g->fills[0] : g->paths[0]);
    EXPECT_EQ(p.pointCount, 3);
    // Only the kept inner point widens the extents, not the ends.
    EXPECT_EQ(t.minX, 4);
    EXPECT_EQ(t.maxX, 4);
    EXPECT_EQ(t.minY, 0);
    EXPECT_EQ(t.maxY, 0);
  }
}

TEST_F(CaptureShapes, EmptyViewPlaceholderLiesInsideThePage) {
  CaptureTestWriter t;
  t.BeginView(L"Empty", 1);
  t.DrawEmptyView();
  const ColorGroup* g = findColorGroup(t.views[0].layers, kNoLayerName, 14);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->paths.size(), 1u);
  for (const auto& p : g->paths[0].points) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 2500);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 2500);
  }
  EXPECT_DOUBLE_EQ(g->paths[0].lineWidth, 20);
  ASSERT_EQ(g->fontGroups.size(), 1u);
  EXPECT_DOUBLE_EQ(g->fontGroups[0].size, 1250.0 / 7);
  const TextItem& item = g->fontGroups[0].texts.at(0);
  EXPECT_EQ(item.text, OdString(L"Empty View"));
  EXPECT_EQ(item.rotation, 20);
  EXPECT_GT(item.x, 0);
  EXPECT_LT(item.y, 2500);
  EXPECT_EQ(t.maxX, 3000);
}

TEST(CaptureAttributeFile, PairsSplitAtTabsAndEquals) {
  const std::string path = std::string(CVN_FIXTURES_DIR) + "/capture/attributes.txt";
  CaptureTestWriter w;
  EXPECT_EQ(w.ReadAttributeFile(OdString()), 1);
  EXPECT_EQ(w.ReadAttributeFile(OdString::fromUtf8(path + ".missing")), 1);
  w.LoadAttributeFile(OdString::fromUtf8(path));
  ASSERT_EQ(w.attributePairs.size(), 2u);
  EXPECT_EQ(w.attributePairs[0].key, "a");
  EXPECT_EQ(w.attributePairs[0].value, "1");
  EXPECT_EQ(w.attributePairs[1].key, "c");
  EXPECT_EQ(w.attributePairs[1].value, "2");
  std::string key = "A", value;
  const std::vector<AttributePair> pairs = {{"x", "no"}, {"1", "aliased"}};
  EXPECT_TRUE(w.ExtractAttribute(key, pairs, value));
  EXPECT_EQ(value, "aliased");
  key = "zz";
  EXPECT_FALSE(w.ExtractAttribute(key, pairs, value));
}

TEST_F(CaptureShapes, DamagedArcsAreBounded) {
  w.DrawArc(0, 0, 5, 0, 1e12);
  w.DrawArc(0, 0, 5, std::numeric_limits<double>::quiet_NaN(), 10);
  w.DrawCircle(0, std::numeric_limits<double>::infinity(), 0, 5);
  ASSERT_EQ(group().arcs.size(), 1u);
  EXPECT_LE(group().arcs[0].endAngle - group().arcs[0].startAngle, 360);
  w.SetLayer(L"NODE_Room");
  w.DrawArc(0, 0, 5, 0, 1e12);
  w.FinishCapture();
  ASSERT_EQ(w.nodes.size(), 1u);
  ASSERT_EQ(w.nodes[0].paths.size(), 1u);
  EXPECT_LE(w.nodes[0].paths[0].pointCount, 40);
}
