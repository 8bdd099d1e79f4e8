// Viewer scripts written from small captured drawings, loaded and drawn by
// Snap.svg in a browser window (node with jsdom).
#include <gtest/gtest.h>

#include <locale>

#include "DRAWSNAP.h"
#include "snap_test_tools.h"

namespace {

using namespace writertest;

TextRecord text(double x, double y, const std::wstring& value, double height = 5, double rotation = 0) {
  TextRecord t;
  t.x = x;
  t.y = y;
  t.text = value;
  t.height = height;
  t.rotation = rotation;
  t.fontName = "Arial";
  return t;
}

class SnapWriterTest : public ScratchTest {
 protected:
  // Node and jsdom are test dependencies that setup installs: without them
  // no script could be checked, so every test here fails instead.
  void SetUp() override {
    ScratchTest::SetUp();
#ifdef _WIN32
    GTEST_SKIP() << "Node.js is a Linux tool; the end-to-end comparison checks that the Windows program's scripts "
                    "equal the Linux ones, which Node checks";
#endif
    ASSERT_TRUE(nodeCheckerAvailable()) << "node with jsdom not installed (setup.sh; npm ci in tests/js)";
  }
  // Names the output as the driver does ("name.dwg" becomes "name.js").
  fs::path name(DRAWSNAP& w, const fs::path& file) {
    OdString n(file.string());
    w.FixOutputName(n);
    w.SetOutputFileName(n);
    return fs::path(n.toUtf8());
  }
  // Loads the script in the node checker and answers its JSON summary.
  std::string load(const fs::path& script) {
    CommandResult r = checkScript(script);
    EXPECT_EQ(r.status, 0) << r.output << "\n--- script ---\n" << readFile(script);
    return r.output;
  }
};

TEST_F(SnapWriterTest, DrawingWithEveryKindOfElementLoadsAndDraws) {
  DRAWSNAP w;
  fs::path script = name(w, dir / "plan.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"Walls");
  w.SetColorIndex(2);
  w.AddSegment(false, 0, 0, 300, 0);
  w.AddSegment(false, 300, 0, 300, 200);
  w.AddSegment(true, 10, 10, 50, 10);
  w.AddSegment(true, 50, 10, 50, 50);
  w.AddSegment(true, 50, 50, 10, 10);
  w.DrawCircle(0, 150, 100, 10);
  w.DrawArc(100, 100, 20, 0, 90);
  w.DrawArc(100, 100, 30, 0, 360);
  w.SetLayer(L"Notes");
  w.DrawText(text(10, 150, L"Room 1"));
  w.DrawText(text(10, 120, L"Room 2", 5, 90));
  ASSERT_EQ(w.OutputDrawing(), 0);
  std::string summary = load(script);
  EXPECT_NE(summary.find("\"layer_Walls\":{\"groups\":2,"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"layer_Notes\":{\"groups\":1,\"paths\":0,\"texts\":2"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"texts\":[\"Room 1\",\"Room 2\"]"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"circles\":1"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"names\":[\"Walls\",\"Notes\"]"), std::string::npos) << summary;
  std::string source = readFile(script);
  EXPECT_NE(source.find("transform: \"r270,"), std::string::npos);
  EXPECT_EQ(listing(), "plan.js ");
}

// A capture that ends inside a block group still leaves the placeholder of
// an empty view in that view's own file, not in the group.
TEST_F(SnapWriterTest, EmptyViewPlaceholderStaysOutOfAnOpenGroup) {
  DRAWSNAP w;
  fs::path script = name(w, dir / "g.dwg");
  w.BeginView(L"Front", 4);  // captures nothing
  w.BeginView(L"ModelSpace", 1);
  w.BeginGroup(L"OPEN_BLOCK");
  w.SetLayer(L"A");
  w.AddSegment(false, 0, 0, 50, 0);  // the group is never ended
  ASSERT_EQ(w.OutputDrawing(), 0);
  const std::string empty = readFile(dir / "g__View01.js");
  const std::string model = readFile(dir / "g__ModelSpace.js");
  EXPECT_NE(empty.find("Empty View"), std::string::npos);
  EXPECT_EQ(model.find("Empty View"), std::string::npos);
  load(dir / "g__View01.js");
}

// Layer names and texts from strangers: quotes, backslashes, markup,
// non-ASCII letters, emoji and names that clash once made identifiers.
TEST_F(SnapWriterTest, HostileNamesAndTextsStillLoadAndDraw) {
  fs::path fixture = fs::path(CVN_FIXTURES_DIR) / "snap" / "hostile_names.txt";
  std::ifstream in(fixture);
  ASSERT_TRUE(in) << fixture;
  std::vector<std::wstring> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(OdString::fromUtf8(line).wide());
  ASSERT_GE(names.size(), 10u);

  DRAWSNAP w;
  fs::path script = name(w, dir / "hostile.dwg");
  w.BeginView(L"ModelSpace", 1);
  double y = 0;
  for (const std::wstring& n : names) {
    w.SetLayer(n);
    w.AddSegment(false, 0, y, 100, y + 1);
    w.DrawText(text(0, y, n));
    y += 10;
  }
  ASSERT_EQ(w.OutputDrawing(), 0);
  std::string summary = load(script);
  EXPECT_NE(summary.find("\"numberOfLayers\":" + std::to_string(names.size())), std::string::npos) << summary;
  EXPECT_NE(summary.find("\"bound\":" + std::to_string(names.size())), std::string::npos) << summary;
  // Every text reads back as the drawing wrote it (the "\U+" escape as its letter).
  for (std::wstring n : names) {
    std::string expected = OdString(n).toUtf8();
    auto at = expected.find("\\U+00B0");
    if (at != std::string::npos) expected.replace(at, 7, "\u00b0");
    std::string json;
    for (char c : expected) {
      if (c == '\t') {
        json += "\\t";
        continue;
      }
      if (c == '"' || c == '\\') json += '\\';
      json += c;
    }
    EXPECT_NE(summary.find("\"" + json + "\""), std::string::npos) << expected << "\n" << summary;
  }
}

TEST_F(SnapWriterTest, ColourGroupWithOnlyATinyCircleStaysValid) {
  DRAWSNAP w;
  fs::path script = name(w, dir / "dots.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"Dots");
  w.DrawCircle(0, 10, 10, 0.2);  // captured, too small to draw
  w.SetColorIndex(3);
  w.DrawCircle(0, 20, 20, 0.2);
  w.DrawCircle(0, 30, 30, 5);
  w.SetLayer(L"Lines");
  w.AddSegment(false, 0, 0, 100, 100);
  ASSERT_EQ(w.OutputDrawing(), 0);
  std::string summary = load(script);
  EXPECT_NE(summary.find("\"circles\":1"), std::string::npos) << summary;
}

TEST_F(SnapWriterTest, EllipsesCarryTheirRotation) {
  DRAWSNAP w;
  fs::path script = name(w, dir / "ellipse.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"E");
  w.AddSegment(false, 0, 0, 100, 100);
  EllipseRecord e;
  e.cx = 50;
  e.cy = 50;
  e.rx = 20;
  e.ry = 10;
  e.kind = EllipseRecord::kEllipse;
  e.rotation = 30;
  e.lineWidth = 0.1;
  w.views.front().layers.front().colorGroups.front().ellipses.push_back(e);
  ASSERT_EQ(w.OutputDrawing(), 0);
  EXPECT_NE(readFile(script).find("paper.ellipse(50,2450,20,10).attr({transform: \"r330,50,2450\"})"),
            std::string::npos);
  std::string summary = load(script);
  EXPECT_NE(summary.find("\"ellipses\":1"), std::string::npos) << summary;
}

// A decimal comma in the process locale must not reach the script.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST_F(SnapWriterTest, NumbersIgnoreTheLocale) {
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  fs::path script;
  {
    DRAWSNAP w;
    script = name(w, dir / "locale.dwg");
    w.BeginView(L"ModelSpace", 1);
    w.SetLayer(L"L");
    w.SetLineWidth(0.55);
    w.AddSegment(false, 0.25, 0.5, 12345.75, 5000.5);
    w.DrawText(text(1.5, 2.5, L"t", 2.5, 0));
    ASSERT_EQ(w.OutputDrawing(), 0);
  }
  std::locale::global(previous);
  std::string source = readFile(script);
  EXPECT_NE(source.find("var lvjs_MinWidth = 0.6;"), std::string::npos);
  EXPECT_NE(source.find("\"font-size\": \"2.5px\""), std::string::npos);
  EXPECT_NE(source.find("var lvjs_NumberOfLineWidths = 3;"), std::string::npos);
  EXPECT_NE(source.find("var lvjs_LW2 = lvjs_MinWidth * 5.5;"), std::string::npos);
  EXPECT_EQ(source.find("12.345"), std::string::npos);
  EXPECT_EQ(source.find("0,5"), std::string::npos);
  load(script);
}

// One file per view, named by kind; a dotted folder keeps its name and a
// non-ASCII name is created as it is.
TEST_F(SnapWriterTest, FileNamesPerView) {
  fs::create_directories(dir / "plans.v2");
  DRAWSNAP w;
  fs::path script = name(w, dir / "plans.v2" / "caf\u00e9.dwg");
  EXPECT_EQ(script, dir / "plans.v2" / "caf\u00e9.js");
  w.AddPage(L"ModelSpace", L"caf\u00e9");
  w.AddPage(L"Layout1", L"caf\u00e9__Layout01");
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"Walls \"A\"");
  w.AddSegment(false, 0, 0, 100, 100);
  w.BeginView(L"Layout1", 3);
  w.SetLayer(L"Frame");
  w.AddSegment(false, 0, 0, 420, 297);
  w.BeginView(L"Front", 4);  // captures nothing: gets the placeholder
  ASSERT_EQ(w.OutputDrawing(), 0);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir / "plans.v2")) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"caf\u00e9.js", "caf\u00e9__Layout01.js", "caf\u00e9__View01.js"}));
  std::string layout = readFile(dir / "plans.v2" / "caf\u00e9__Layout01.js");
  EXPECT_NE(layout.find("currentPage:2,"), std::string::npos);
  EXPECT_NE(layout.find("{ fileName:\"caf\\u00E9\", pageName:\"ModelSpace\"},"), std::string::npos) << layout;
  std::string empty = readFile(dir / "plans.v2" / "caf\u00e9__View01.js");
  EXPECT_NE(empty.find("Empty View"), std::string::npos);
  EXPECT_EQ(layout.find("Empty View"), std::string::npos);
  for (const std::string& f : files) {
    std::string summary = load(dir / "plans.v2" / f);
    // Every file lists the layers of all views in its table.
    EXPECT_NE(summary.find("\"layer_Walls_A_\""), std::string::npos) << f << summary;
  }
}

// Links drawn in a view become that view's URL objects and URL paths, one
// per address; other views' files do not list them.
TEST_F(SnapWriterTest, LinksReachTheFileOfTheirView) {
  DRAWSNAP w;
  fs::path script = name(w, dir / "plan.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"Roads");
  w.SetHyperlink(L"http://example.com/a?x=1&y=2", L"Road A", 0);
  w.AddSegment(false, 0, 0, 300, 0);
  w.AddSegment(false, 300, 0, 300, 200);
  w.ClearHyperlink();
  w.SetHyperlink(L"http://example.com/a?x=1&y=2", L"Road A", 0);  // the same address again: one record
  w.AddSegment(false, 500, 500, 600, 600);
  w.ClearHyperlink();
  w.AddSegment(false, 0, 900, 10, 900);
  w.BeginView(L"Layout1", 3);
  w.SetLayer(L"Frame");
  w.AddSegment(false, 0, 0, 420, 297);
  ASSERT_EQ(w.OutputDrawing(), 0);
  const std::string first = readFile(script);
  EXPECT_NE(first.find("url: \"http://example.com/a?x=1\\u0026y=2\","), std::string::npos) << first;
  EXPECT_NE(first.find("comment: \"Road A\","), std::string::npos);
  EXPECT_EQ(first.find("URL_2"), std::string::npos) << "one record per address";
  // Both areas of the link are boxes of its path, the lone segment's too.
  EXPECT_NE(first.find("\"M0,2500H300V2300H0V2500ZM"), std::string::npos) << first;
  EXPECT_NE(load(script).find("\"urls\":1"), std::string::npos);
  const fs::path second = dir / "plan__Layout01.js";
  EXPECT_EQ(readFile(second).find("example.com"), std::string::npos);
  EXPECT_NE(load(second).find("\"urls\":0"), std::string::npos);
}

TEST_F(SnapWriterTest, UnwritableFolderFailsWithoutLeavingFiles) {
  DRAWSNAP w;
  name(w, dir / "missing" / "plan.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.AddSegment(false, 0, 0, 10, 10);
  testing::internal::CaptureStdout();
  EXPECT_EQ(w.OutputDrawing(), 1);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Output File Open Error"), std::string::npos);
  EXPECT_EQ(listing(), "");
}

}  // namespace
