// File names of the pages: each page must name the file its writer writes.
#include "PageNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PageCase {
  const char* name;
  int writerFormat;
  int sourceFormat;
  std::vector<ViewFileEntry> views;
  std::vector<std::string> files;
};

class ViewPageFilesTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(ViewPageFilesTest, NamesTheWrittenFiles) {
  const PageCase& c = GetParam();
  const auto pages = ViewPageFiles(c.views, OdString("plan"), c.writerFormat, c.sourceFormat);
  ASSERT_EQ(pages.size(), c.views.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].pageName, c.views[i].viewName);
    EXPECT_EQ(pages[i].fileName.toUtf8(), c.files[i]) << "page " << i;
  }
}

constexpr int kSvg = 1016, kJs = 1020, kDwg = 1013, kDwf = 1000;
const ViewFileEntry lastSaved{OdString("Last Saved View"), 0};
const ViewFileEntry model{OdString("ModelSpace"), 1};
const ViewFileEntry paper{OdString("PaperSpace"), 2};
const ViewFileEntry layoutA{OdString("A"), 3};
const ViewFileEntry layoutB{OdString("B"), 3};
const ViewFileEntry named{OdString("V1"), 4};

INSTANTIATE_TEST_SUITE_P(
    Modes, ViewPageFilesTest,
    ::testing::Values(
        PageCase{"AllPasses", kSvg, kDwg, {lastSaved, model, paper, named, layoutA, layoutB},
                 {"plan", "plan__ModelSpace", "plan__PaperSpace", "plan__View01", "plan__Layout01",
                  "plan__Layout02"}},
        PageCase{"LayoutsOnlySvg", kSvg, kDwg, {layoutA, layoutB}, {"plan__Layout01", "plan__Layout02"}},
        PageCase{"LayoutsOnlySvgDwf", kSvg, kDwf, {layoutA, layoutB}, {"plan__Layout01", "plan__Layout02"}},
        PageCase{"LayoutsOnlyScriptDwf", kJs, kDwf, {layoutA, layoutB}, {"plan", "plan__Layout01"}},
        PageCase{"LayoutsOnlyScriptDwg", kJs, kDwg, {layoutA}, {"plan__Layout01"}},
        PageCase{"NamedViewFirst", kJs, kDwg, {named, model}, {"plan__View01", "plan__ModelSpace"}},
        PageCase{"ModelThenLayouts", kSvg, kDwg, {model, layoutA}, {"plan", "plan__Layout01"}},
        PageCase{"PaperFirst", kSvg, kDwg, {paper, layoutA}, {"plan", "plan__Layout01"}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(ViewPageFiles, HundredthLayoutKeepsAllDigits) {
  std::vector<ViewFileEntry> views(100, ViewFileEntry{OdString("L"), 3});
  const auto pages = ViewPageFiles(views, OdString("p"), kSvg, kDwg);
  EXPECT_EQ(pages.back().fileName.toUtf8(), "p__Layout100");
}

// The layout filter ignores case for "Model" and "OLE"; the named-view
// filter takes the "OLE" prefix in its exact case; DWF input leaves out its
// own default names as well.
TEST(ViewFilters, AcceptTheViewsThePassesRender) {
  struct Case {
    const wchar_t* name;
    bool dwf;
    bool layout;     // accepted by the layout filter
    bool namedView;  // accepted by the named-view filter
  };
  const Case cases[] = {
      {L"Model", false, false, true},     {L"MODEL", false, false, true},    {L"model", false, false, true},
      {L"OLE", false, false, false},      {L"ole", false, false, true},      {L"Ole", false, false, true},
      {L"OLE view", false, true, false},  {L"OLEx", false, true, false},     {L"oleX", false, true, true},
      {L"Layout1", false, true, true},    {L"Layout1", true, false, true},   {L"LAYOUT2", true, false, true},
      {L"Layout3", true, true, true},     {L"INITIAL", true, true, false},   {L"initial", true, true, false},
      {L"INITIAL", false, true, true},    {L"Models", false, true, true},    {L"", false, true, true},
  };
  for (const Case& c : cases) {
    const OdString name(c.name);
    EXPECT_EQ(acceptLayout(name, c.dwf), c.layout) << name.toUtf8() << (c.dwf ? " (DWF)" : "");
    EXPECT_EQ(acceptNamedView(name, c.dwf), c.namedView) << name.toUtf8() << (c.dwf ? " (DWF)" : "");
  }
}

}  // namespace
