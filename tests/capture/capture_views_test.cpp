// Views, pages, output names, colour mode and release of captured data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureTestWriter.h"

TEST(CaptureViews, SameNameIgnoringCaseKeepsTheViewAndNewNameStoresExtents) {
  CaptureTestWriter w;
  EXPECT_EQ(w.BeginView(L"ModelSpace", 1), 1);
  w.SetLayer(L"A");
  w.AddSegment(false, 0, 0, 100, 50);
  EXPECT_EQ(w.BeginView(L"MODELSPACE", 1), 0);
  ASSERT_EQ(w.views.size(), 1u);
  // The first view has no stored extents until the next view opens.
  EXPECT_EQ(w.views[0].maxX, 0);
  EXPECT_EQ(w.BeginView(L"Layout1", 3), 1);
  ASSERT_EQ(w.views.size(), 2u);
  EXPECT_EQ(w.views[0].minX, 0);
  EXPECT_EQ(w.views[0].maxX, 100);
  EXPECT_EQ(w.views[0].maxY, 50);
  EXPECT_EQ(w.views[1].kind, 3);
  EXPECT_EQ(w.pCurrentView, &w.views[1]);
  EXPECT_TRUE(w.bResetExtents);
}

TEST(CaptureViews, TheOnlyLineOfAViewIsCapturedInThatView) {
  CaptureTestWriter w;
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"A");
  w.AddSegment(false, 0, 0, 10, 0);
  w.BeginView(L"Layout1", 3);
  w.SetLayer(L"A");
  w.AddSegment(false, 0, 0, 10, 10);
  w.AddSegment(false, 10, 10, 20, 0);
  w.OutputDrawing();
  const ColorGroup* first = findColorGroup(w.views[0].layers, L"A", 7);
  const ColorGroup* second = findColorGroup(w.views[1].layers, L"A", 7);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->lines.size(), 1u);
  EXPECT_TRUE(first->paths.empty());
  ASSERT_EQ(second->paths.size(), 1u);
  EXPECT_EQ(second->paths[0].pointCount, 3);
  EXPECT_EQ(w.views[1].maxX, 20);
}

TEST(CaptureViews, ASegmentTheLastViewAlsoHadIsKept) {
  CaptureTestWriter w;
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"A");
  w.AddSegment(false, 0, 0, 10, 0);
  w.BeginView(L"Layout1", 3);
  w.SetLayer(L"A");
  w.AddSegment(false, 0, 0, 10, 0);
  w.OutputDrawing();
  const ColorGroup* second = findColorGroup(w.views[1].layers, L"A", 7);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->lines.size() + second->paths.size(), 1u);
}

TEST(CaptureViews, ReselectingAViewWithEmptyViewsNeverUsesAStaleSelection) {
  CaptureTestWriter w;
  w.BeginView(L"A", 1);
  w.BeginView(L"B", 1);
  w.BeginView(L"A", 1);
  TextRecord text;
  text.text = L"hello";
  text.height = 2;
  w.DrawText(text);
  w.BeginView(L"B", 1);
  w.DrawText(text);
  for (const auto& view : w.views) {
    const ColorGroup* group = findColorGroup(view.layers, L"0", 7);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->fontGroups.size(), 1u);
    EXPECT_EQ(group->fontGroups[0].texts.size(), 1u);
  }
}

TEST(CaptureViews, PerFileResetForgetsTheSelection) {
  CaptureTestWriter w;
  w.BeginView(L"A", 1);
  w.SetLayer(L"0");
  w.SetColorIndex(7);
  w.AddSegment(false, 0, 0, 5, 5);
  w.ResetCaptureState();
  EXPECT_EQ(w.pPaths, nullptr);
  EXPECT_EQ(w.groupColor, -1);
  EXPECT_TRUE(w.attributeLayerName.isEmpty());
  w.DrawCircle(0, 0, 0, 3);
  EXPECT_EQ(findColorGroup(w.views[0].layers, L"0", 7)->ellipses.size(), 1u);
}

TEST(CapturePages, FileNamesLoseTheirDirectory) {
  struct Case {
    const wchar_t* fileName;
    const wchar_t* stored;
  };
  const Case cases[] = {{L"/out/dir/file__Layout01.svg", L"file__Layout01.svg"},
                        {L"a/", L"a/"},
                        {L"C:\\out\\b.js", L"b.js"},
                        {L"dir\\sub/x.svg", L"x.svg"},
                        {L"plain.svg", L"plain.svg"}};
  CaptureTestWriter w;
  int count = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(w.AddPage(L"Page", c.fileName), ++count);
    EXPECT_EQ(w.GetPageFileName(count - 1), OdString(c.stored)) << c.fileName;
  }
  EXPECT_TRUE(w.GetPageName(-1).isEmpty());
  EXPECT_TRUE(w.GetPageName(count).isEmpty());
  EXPECT_TRUE(w.GetPageFileName(count).isEmpty());
}

TEST(CapturePages, SearchesIgnoreCase) {
  CaptureTestWriter w;
  w.AddPage(L"ModelSpace", L"/o/plan.svg");
  w.AddPage(OdString::fromUtf8("Gr\xC3\xBCn"), L"/o/plan__Layout01.svg");
  EXPECT_EQ(w.FindPageByName(L"MODELSPACE"), 0);
  EXPECT_EQ(w.FindPageByName(OdString::fromUtf8("GR\xC3\xBCN")), 1);
  EXPECT_EQ(w.FindPageByName(L"Layout2"), -1);
  EXPECT_EQ(w.FindPageByFileName(L"PLAN__layout01.SVG"), 1);
  EXPECT_EQ(w.GetPageFileNameByName(L"modelspace"), OdString(L"plan.svg"));
  EXPECT_EQ(w.GetPageNameByFileName(L"PLAN.svg"), OdString(L"ModelSpace"));
  EXPECT_TRUE(w.GetPageNameByFileName(L"other.svg").isEmpty());
}

TEST(CaptureNames, OutputFileNameSetsTheBaseNameOnlyOnce) {
  CaptureTestWriter w;
  w.SetOutputFileName(L"x.y.svg");
  EXPECT_EQ(w.GetOutputBaseName(), OdString(L"x.y"));
  w.SetOutputFileName(L"other.svg");
  EXPECT_EQ(w.GetOutputFileName(), OdString(L"other.svg"));
  EXPECT_EQ(w.GetOutputBaseName(), OdString(L"x.y"));
  OdString name(L"dir.d/plan.svg");
  w.SetOutputBaseName(name);
  EXPECT_EQ(name, OdString(L"dir.d/plan"));
  EXPECT_EQ(w.GetOutputBaseName(), OdString(L"dir.d/plan"));
  // A dot in a folder name is not an extension.
  OdString bare(L"out.d/plan");
  w.SetOutputBaseName(bare);
  EXPECT_EQ(bare, OdString(L"out.d/plan"));
}

TEST(CaptureNames, ColorModes) {
  CaptureTestWriter w;
  const struct {
    int mode;
    bool mono, gray;
  } cases[] = {{1, true, false}, {2, false, true}, {3, false, false}, {0, false, false}};
  for (const auto& c : cases) {
    w.SetColorMode(c.mode);
    EXPECT_EQ(w.IsMono(), c.mono) << c.mode;
    EXPECT_EQ(w.IsGray(), c.gray) << c.mode;
  }
}

TEST(CaptureRelease, GarbageCollectionKeepsViewsAndCanRunTwice) {
  CaptureTestWriter w;
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"A");
  w.AddSegment(false, 0, 0, 5, 0);
  w.AddSegment(false, 5, 0, 5, 5);
  w.BeginGroup(L"BLOCK");
  w.DrawCircle(0, 1, 1, 1);
  w.EndGroup(L"BLOCK");
  w.FinishCapture();
  w.AddPage(L"ModelSpace", L"plan.svg");
  EXPECT_EQ(w.GarbageCollection(), 0);
  EXPECT_EQ(w.GarbageCollection(), 0);
  ASSERT_EQ(w.views.size(), 1u);
  EXPECT_TRUE(w.views[0].layers.empty());
  EXPECT_TRUE(w.views[0].groups.empty());
  EXPECT_EQ(w.views[0].maxX, 5);
  EXPECT_EQ(w.GetPageCount(), 1);
  EXPECT_EQ(w.pPaths, nullptr);
}

TEST(CaptureRelease, DeletingThroughTheBaseRunsTheWritersDestructor) {
  static int destroyed = 0;
  struct Writer : CaptureTestWriter {
    ~Writer() override { ++destroyed; }
  };
  TRANS_BASE2* base = new Writer;
  delete base;
  EXPECT_EQ(destroyed, 1);
}

TEST(CaptureDefaults, BaseAnswersOfTheVirtualOperations) {
  TRANS_BASE2 base;
  OdString name(L"x.svg");
  EXPECT_EQ(base.OutputDrawing(), 1);
  EXPECT_EQ(base.FixOutputName(name), 1);
  EXPECT_EQ(name, OdString(L"x.svg"));
  EXPECT_FALSE(base.ReservedFlagA());
  EXPECT_FALSE(base.CanExtendColorTable());
  EXPECT_EQ(base.GetWriterFormat(), 0);
  EXPECT_TRUE(base.IsSingleFile());
  EXPECT_EQ(base.colorCount, 16u);
  EXPECT_EQ(base.currentColor, 7);
  EXPECT_EQ(base.groupColor, -1);
  EXPECT_EQ(base.precision, 2);
  EXPECT_EQ(base.GetColorName(2), "red");
}

TEST(CaptureLayers, EachNameHasOneLayerWhateverTheListWentThrough) {
  // Layers are looked up by name in every list they are filed in: after the
  // lists are emptied, in another order, inside and outside a block group,
  // and with colours changing on a kept layer.
  CaptureTestWriter w;
  w.BeginView(L"ModelSpace", 1);
  auto draw = [&](const wchar_t* layer, int color, double y) {
    w.SetLayer(layer);
    w.SetColorIndex(color);
    w.SetRequestedColor(color);
    w.AddSegment(false, 0, y, 10, y);
  };
  auto names = [](const LayerList& layers) {
    std::vector<std::wstring> out;
    for (const CaptureLayer& layer : layers) out.push_back(layer.name.wide());
    return out;
  };
  draw(L"A", 1, 0);
  draw(L"B", 1, 1);
  draw(L"C", 1, 2);
  draw(L"A", 2, 3);
  w.BeginGroup(L"BLOCK");
  draw(L"B", 3, 4);
  draw(L"A", 3, 5);
  w.EndGroup(L"BLOCK");
  draw(L"B", 1, 6);
  w.FinishCapture();
  EXPECT_EQ(names(w.views[0].layers), (std::vector<std::wstring>{L"A", L"B", L"C"}));
  ASSERT_EQ(w.views[0].groups.size(), 1u);
  EXPECT_EQ(names(w.views[0].groups[0].layers), (std::vector<std::wstring>{L"B", L"A"}));
  EXPECT_EQ(w.views[0].layers[0].colorGroups.size(), 2u);
  EXPECT_EQ(w.views[0].layers[1].colorGroups[0].lines.size(), 2u);

  w.GarbageCollection();
  draw(L"C", 1, 10);
  draw(L"B", 1, 11);
  draw(L"A", 1, 12);
  draw(L"C", 4, 13);
  draw(L"C", 1, 14);
  w.FinishCapture();
  EXPECT_EQ(names(w.views[0].layers), (std::vector<std::wstring>{L"C", L"B", L"A"}));
  ASSERT_EQ(w.views[0].layers[0].colorGroups.size(), 2u);
  EXPECT_EQ(w.views[0].layers[0].colorGroups[0].lines.size(), 2u);
}
