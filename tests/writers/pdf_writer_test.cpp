// PDF documents written from small captured drawings, checked with qpdf and
// poppler's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <regex>
#include <sstream>

#include "DRAWPDF.h"
#include "PdfFontLookup.h"
#include "snap_test_tools.h"

namespace {

using namespace writertest;

TextRecord text(double x, double y, const wchar_t* value, double height, double rotation = 0) {
  TextRecord t;
  t.x = x;
  t.y = y;
  t.text = value;
  t.height = height;
  t.rotation = rotation;
  t.fontName = "Arial";
  return t;
}

class PdfWriterTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
#ifdef _WIN32
    GTEST_SKIP() << "qpdf and poppler are Linux tools; the end-to-end comparison checks the Windows program's PDF "
                    "files with them";
#endif
    // Setup installs both; without them nothing here would be checked.
    ASSERT_TRUE(toolAvailable("qpdf") && toolAvailable("pdfinfo") && toolAvailable("pdftoppm"))
        << "qpdf or poppler-utils missing";
  }
  // Names the output as the driver does ("name.dwg" becomes "name.pdf").
  fs::path name(DRAWPDF& w, const std::string& file) {
    OdString n((dir / file).string());
    w.FixOutputName(n);
    w.SetOutputFileName(n);
    return fs::path(n.toUtf8());
  }
  // "200 x 100" for each page.
  std::vector<std::string> pageSizes(const fs::path& pdf) {
    CommandResult r = run("pdfinfo -f 1 -l 999 " + quoted(pdf));
    std::vector<std::string> sizes;
    std::regex line(R"(Page +\d+ size: +([0-9.]+) x ([0-9.]+) pts)");
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), line), end; it != end; ++it)
      sizes.push_back((*it)[1].str() + " x " + (*it)[2].str());
    return sizes;
  }
  void expectValid(const fs::path& pdf, const std::string& options = "") {
    CommandResult r = run("qpdf " + options + " --check " + quoted(pdf));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
  }
  // The page content streams, uncompressed.
  std::string content(const fs::path& pdf) {
    fs::path plain = dir / "plain.pdf";
    run("qpdf --qdf --object-streams=disable " + quoted(pdf) + " " + quoted(plain));
    return readFile(plain);
  }
};

// The page of a view is as large as its extents in points, within the page
// sizes libHaru allows; a view too large is scaled down to fit.
struct PageCase {
  const char* name;
  double x1, y1, x2, y2;
  const char* size;
};

class PdfPageSizeTest : public PdfWriterTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PdfPageSizeTest, PageFollowsTheViewExtents) {
  const PageCase& c = GetParam();
  DRAWPDF w;
  fs::path pdf = name(w, "plan.dwg");
  w.BeginView(L"ModelSpace", 1);
  if (c.x1 != c.x2 || c.y1 != c.y2) w.AddSegment(false, c.x1, c.y1, c.x2, c.y2);
  ASSERT_EQ(w.OutputDrawing(), 0);
  expectValid(pdf);
  EXPECT_EQ(pageSizes(pdf), std::vector<std::string>{c.size});
}

INSTANTIATE_TEST_SUITE_P(Views, PdfPageSizeTest,
                         ::testing::Values(PageCase{"Ordinary", 10, 20, 210, 120, "200 x 100"},
                                           PageCase{"Empty", 0, 0, 0, 0, "3 x 3"},
                                           PageCase{"HorizontalLine", 0, 5, 500, 5, "500 x 3"},
                                           PageCase{"Huge", 0, 0, 100000, 50000, "14400 x 7200"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfWriterTest, OnePagePerViewWithOutlineEntries) {
  DRAWPDF w;
  fs::path pdf = name(w, "floor.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.AddSegment(false, 0, 0, 300, 200);
  w.BeginView(L"Layout1", 3);
  w.AddSegment(false, 0, 0, 420, 297);
  w.BeginView(L"Caf\u00e9 (1) \\ x)", 3);
  w.AddSegment(false, 0, 0, 100, 100);
  ASSERT_EQ(w.OutputDrawing(), 0);
  expectValid(pdf);
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"300 x 200", "420 x 297", "100 x 100"}));
  std::string outline = run("qpdf --json --json-key=outlines " + quoted(pdf)).output;
  EXPECT_NE(outline.find("\"title\": \"floor\""), std::string::npos) << outline;
  for (const char* title : {"ModelSpace", "Layout1", "Caf\u00e9 (1) \\\\ x)"})
    EXPECT_NE(outline.find(std::string("\"title\": \"") + title + "\""), std::string::npos) << outline;
  std::size_t titles = 0;
  for (std::size_t at = outline.find("\"title\""); at != std::string::npos; at = outline.find("\"title\"", at + 1))
    ++titles;
  EXPECT_EQ(titles, 1u + 3u) << outline;  // the root and one entry per page
}

TEST_F(PdfWriterTest, TextsAreEmbeddedAndExtractableAsUnicode) {
  DRAWPDF w;
  fs::path pdf = name(w, "texts.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.SetLayer(L"Text");
  w.AddSegment(false, 0, 0, 400, 300);
  w.DrawText(text(10, 250, L"Caf\u00e9 Stra\u00dfe", 12));
  w.DrawText(text(10, 200, L"45\\U+00B0 angle", 12));
  w.DrawText(text(10, 150, L"C:\\temp \"q\" 'a'", 12));
  w.DrawText(text(10, 100, L"Huge", 2000));       // above libHaru's largest font size
  w.DrawText(text(10, 50, L"Tiny", 0.2));         // below its smallest
  w.DrawText(text(200, 100, L"Turned", 12, 90));  // rotated
  w.DrawText(text(200, 50, L"smile \U0001F600!", 12));
  ASSERT_EQ(w.OutputDrawing(), 0);
  expectValid(pdf);
  std::string fonts = run("pdffonts " + quoted(pdf)).output;
  EXPECT_NE(fonts.find("TrueType"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find(" yes "), std::string::npos) << fonts;  // embedded
  std::string words = run("pdftotext " + quoted(pdf) + " -").output;
  for (const char* expected :
       {"Caf\u00e9 Stra\u00dfe", "45\u00b0 angle", "C:\\temp \"q\" 'a'", "Huge", "Tiny", "Turned", "smile"})
    EXPECT_NE(words.find(expected), std::string::npos) << expected << " in " << words;
  EXPECT_EQ(words.find("\\u"), std::string::npos) << words;
}

TEST_F(PdfWriterTest, FillsUseEvenOddAndArcsKeepTheDocumentValid) {
  DRAWPDF w;
  fs::path pdf = name(w, "shapes.dwg");
  w.BeginView(L"ModelSpace", 1);
  // An area with an island, as a hatch sends it.
  w.AddSegment(true, 0, 0, 100, 0);
  w.AddSegment(true, 100, 0, 100, 100);
  w.AddSegment(true, 100, 100, 0, 100);
  w.AddSegment(true, 0, 100, 0, 0);
  w.AddSegment(true, 40, 40, 60, 40);
  w.AddSegment(true, 60, 40, 60, 60);
  w.AddSegment(true, 60, 60, 40, 60);
  w.AddSegment(true, 40, 60, 40, 40);
  w.DrawArc(50, 50, 30, 0, 360);  // a full turn
  w.DrawArc(50, 50, 20, 10, 10);  // no sweep at all
  w.DrawCircle(0, 50, 50, 45);
  ASSERT_EQ(w.OutputDrawing(), 0);
  expectValid(pdf);
  std::string plain = content(pdf);
  EXPECT_NE(plain.find("f*"), std::string::npos);
  EXPECT_EQ(plain.find("\nf\n"), std::string::npos);
  EXPECT_EQ(plain.find("nan"), std::string::npos);
  EXPECT_EQ(run("pdftoppm -r 10 -png " + quoted(pdf) + " " + quoted(dir / "page")).status, 0);
}

// The width factor stretches a text along its own direction only: the text
// matrix of each text holds the factor as the ratio of its direction's length
// to its height's, whatever the rotation.
TEST_F(PdfWriterTest, WidthFactorStretchesTextAlongItsDirection) {
  DRAWPDF w;
  fs::path pdf = name(w, "stretch.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.AddSegment(false, 0, 0, 200, 100);
  struct Case {
    double factor, rotation;
  };
  const Case cases[] = {{1.0, 0}, {2.0, 0}, {0.5, 90}, {0.75, 30}};
  double y = 10;
  for (const Case& c : cases) {
    TextRecord t = text(10, y, L"Wide", 5, c.rotation);
    t.widthFactor = c.factor;
    w.DrawText(t);
    y += 20;
  }
  ASSERT_EQ(w.OutputDrawing(), 0);
  expectValid(pdf);
  const std::string plain = content(pdf);
  std::regex tm(R"(([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) [-0-9.]+ [-0-9.]+ Tm)");
  std::vector<double> ratios;
  for (std::sregex_iterator it(plain.begin(), plain.end(), tm), end; it != end; ++it) {
    const double a = std::stod((*it)[1]), b = std::stod((*it)[2]), c = std::stod((*it)[3]), d = std::stod((*it)[4]);
    ratios.push_back(std::hypot(a, b) / std::hypot(c, d));
  }
  ASSERT_EQ(ratios.size(), std::size(cases)) << plain;
  for (std::size_t i = 0; i < ratios.size(); ++i) EXPECT_NEAR(ratios[i], cases[i].factor, 0.01) << i;
}

// A grey rendering of the first page: width, height and one byte a pixel.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;
  // Not background: lines are drawn in their colour, antialiased.
  bool dark(int x, int y) const {
    return static_cast<unsigned char>(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]) < 250;
  }
  // Any dark pixel within r pixels of (x, y).
  bool darkNear(int x, int y, int r) const {
    for (int j = std::max(0, y - r); j <= std::min(height - 1, y + r); ++j)
      for (int i = std::max(0, x - r); i <= std::min(width - 1, x + r); ++i)
        if (dark(i, j)) return true;
    return false;
  }
};

GreyPage renderGrey(const fs::path& pdf, const fs::path& stem) {
  GreyPage page;
  if (run("pdftoppm -r 72 -gray -singlefile " + quoted(pdf) + " " + quoted(stem)).status != 0) return page;
  std::string data = readFile(stem.string() + ".pgm");
  std::istringstream in(data);
  std::string magic;
  int maxValue = 0;
  in >> magic >> page.width >> page.height >> maxValue;
  in.get();
  if (magic != "P5" || maxValue != 255) return GreyPage{};
  page.pixels = data.substr(std::size_t(in.tellg()));
  if (page.pixels.size() < std::size_t(page.width) * std::size_t(page.height)) return GreyPage{};
  return page;
}

// Full turns are drawn as whole rings: a rendering of a full-turn arc and a
// circle shows dark pixels at all four compass points of each ring and none
// at the centre; a zero sweep draws nothing.
TEST_F(PdfWriterTest, FullTurnArcsAndCirclesAreWholeRingsOnThePage) {
  DRAWPDF w;
  fs::path pdf = name(w, "rings.dwg");
  w.BeginView(L"ModelSpace", 1);
  w.DrawArc(100, 100, 80, 0, 360);  // a full turn
  w.DrawArc(100, 100, 40, 90, 90);  // no sweep: nothing
  w.DrawCircle(0, 300, 100, 80);
  ASSERT_EQ(w.OutputDrawing(), 0);
  expectValid(pdf);
  const GreyPage page = renderGrey(pdf, dir / "rings");
  ASSERT_GT(page.width, 0) << "the page could not be rendered";

  int x0 = page.width, y0 = page.height, x1 = -1, y1 = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.dark(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  ASSERT_GE(x1, 0) << "nothing drawn";
  const double w2 = x1 - x0, h2 = y1 - y0;
  EXPECT_NEAR(w2 / h2, 360.0 / 160.0, 0.15) << w2 << " x " << h2;
  const double unit = w2 / 360.0;
  const int tolerance = std::max(2, int(unit * 3));
  for (double cx : {100.0, 300.0}) {
    const int px = x0 + int((cx - 20) * unit), py = y0 + int(80 * unit);
    const int r = int(80 * unit);
    EXPECT_TRUE(page.darkNear(px + r, py, tolerance)) << "east of ring at " << cx;
    EXPECT_TRUE(page.darkNear(px - r, py, tolerance)) << "west of ring at " << cx;
    EXPECT_TRUE(page.darkNear(px, py - r, tolerance)) << "north of ring at " << cx;
    EXPECT_TRUE(page.darkNear(px, py + r, tolerance)) << "south of ring at " << cx;
    EXPECT_FALSE(page.darkNear(px, py, tolerance)) << "centre of ring at " << cx;
  }
  // The zero-sweep arc (radius 40 about the first centre) left no mark.
  EXPECT_FALSE(page.darkNear(x0 + int(80 * unit), y0 + int(40 * unit), tolerance));
}

TEST_F(PdfWriterTest, FailedSaveLeavesNoFileAndFails) {
  DRAWPDF w;
  OdString n((dir / "missing" / "plan.pdf").string());
  w.SetOutputFileName(n);
  w.BeginView(L"ModelSpace", 1);
  w.AddSegment(false, 0, 0, 10, 10);
  testing::internal::CaptureStdout();
  EXPECT_EQ(w.OutputDrawing(), 1);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("cannot create " + (dir / "missing" / "plan.pdf").string() + ": No such file or directory"),
            std::string::npos)
      << printed;
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_EQ(listing(), "");
}

TEST_F(PdfWriterTest, ExistingFileIsReplacedOnlyWhenComplete) {
  fs::path pdf = dir / "plan.pdf";
  std::ofstream(pdf) << "old";
  {
    DRAWPDF w;
    name(w, "plan.dwg");
    w.BeginView(L"ModelSpace", 1);
    w.AddSegment(false, 0, 0, 10, 10);
    ASSERT_EQ(w.OutputDrawing(), 0);
  }
  expectValid(pdf);
  EXPECT_EQ(listing(), "plan.pdf ");
}

TEST_F(PdfWriterTest, FolderWithDotKeepsItsName) {
  fs::create_directories(dir / "plans.v2");
  DRAWPDF w;
  OdString n((dir / "plans.v2" / "floor").string());
  w.FixOutputName(n);
  EXPECT_EQ(n.toUtf8(), (dir / "plans.v2" / "floor.pdf").string());
  OdString m((dir / "plans.v2" / "floor.dwg").string());
  w.FixOutputName(m);
  EXPECT_EQ(m.toUtf8(), (dir / "plans.v2" / "floor.pdf").string());
}

// Protection: the passwords and denied actions reach the document's
// encryption; qpdf needs the password to open a protected file.
TEST_F(PdfWriterTest, UserPasswordAndPermissionsProtectTheDocument) {
  DRAWPDF w;
  fs::path pdf = name(w, "secret.dwg");
  w.SetPdfUserPassword(L"open sesame");
  w.SetPdfMasterPassword(L"master");
  w.SetPdfPermissions(DRAWPDF::kDenyPrint | DRAWPDF::kDenyCopy);
  w.BeginView(L"ModelSpace", 1);
  w.AddSegment(false, 0, 0, 10, 10);
  testing::internal::CaptureStdout();
  ASSERT_EQ(w.OutputDrawing(), 0);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.find("open sesame"), std::string::npos);
  EXPECT_EQ(printed.find("master"), std::string::npos);
  EXPECT_NE(run("qpdf --check " + quoted(pdf)).status, 0);
  expectValid(pdf, "--password='open sesame'");
  std::string user = run("qpdf --password='open sesame' --show-encryption " + quoted(pdf)).output;
  EXPECT_NE(user.find("print low resolution: not allowed"), std::string::npos) << user;
  EXPECT_NE(user.find("extract for any purpose: not allowed"), std::string::npos) << user;
  EXPECT_NE(user.find("modify other: allowed"), std::string::npos) << user;
  std::string owner = run("qpdf --password=master --show-encryption " + quoted(pdf)).output;
  EXPECT_NE(owner.find("Supplied password is owner password"), std::string::npos) << owner;
  for (const char* allowed : {"extract for accessibility: allowed", "modify document assembly: allowed",
                              "modify forms: allowed", "modify annotations: allowed"})
    EXPECT_NE(user.find(allowed), std::string::npos) << allowed << "\n" << user;
}

TEST_F(PdfWriterTest, PermissionsAloneStillEncrypt) {
  DRAWPDF w;
  fs::path pdf = name(w, "locked.dwg");
  w.SetPdfPermissions(DRAWPDF::kDenyEdit);
  w.BeginView(L"ModelSpace", 1);
  w.AddSegment(false, 0, 0, 10, 10);
  ASSERT_EQ(w.OutputDrawing(), 0);
  expectValid(pdf);  // opens without a password
  std::string info = run("qpdf --show-encryption " + quoted(pdf)).output;
  EXPECT_NE(info.find("modify other: not allowed"), std::string::npos) << info;
}

// The font: arial.ttf in the font folder, else in the program's fonts
// folder, else what fontconfig gives for Arial.
TEST_F(PdfWriterTest, FontLookupOrder) {
  auto fallback = matchTrueTypeFont("Arial");
  if (!fallback) GTEST_SKIP() << "no TrueType font for Arial on this system";
  fs::create_directories(dir / "custom");
  fs::create_directories(dir / "program" / "fonts");
  fs::copy_file(fallback->path, dir / "custom" / "arial.ttf");
  fs::copy_file(fallback->path, dir / "program" / "fonts" / "arial.ttf");
  EXPECT_EQ(findPdfFont(OdString((dir / "custom").string()), (dir / "program").string())->path,
            (dir / "custom" / "arial.ttf").string());
  EXPECT_EQ(findPdfFont(OdString((dir / "custom/").string()), "")->path, (dir / "custom" / "arial.ttf").string());
  EXPECT_EQ(findPdfFont(OdString((dir / "none").string()), (dir / "program").string())->path,
            (dir / "program" / "fonts" / "arial.ttf").string());
  EXPECT_EQ(findPdfFont(OdString(), "")->path, fallback->path);
}

// Long path lists are formatted in pieces on helper threads: the page text is
// the same however the list is cut, with line widths changing inside pieces
// and at their cuts, records that cannot be drawn (too few points, a point
// not finite, fewer points kept than held) on either side of a cut, repeated
// points, and a width that never equals itself.
TEST(PdfPathListTest, TextDoesNotDependOnThePieces) {
  std::mt19937 random(2017);
  std::uniform_int_distribution<int> pick(0, 99);
  const double widths[] = {0.1, 0.25, 0.0, std::nan(""), 0.5};
  PathList paths;
  double width = widths[0];
  for (int r = 0; r < 2000; ++r) {
    if (pick(random) < 20) width = widths[std::size_t(pick(random)) % std::size(widths)];
    PathRecord path;
    path.lineWidth = width;
    const int count = pick(random) % 7;
    for (int i = 0; i < count; ++i) {
      const double x = pick(random) < 10 ? 1.0 : double(pick(random)) * 1.37 + r;
      path.points.push_back({x, double(pick(random)) * -0.71});
    }
    if (count > 0 && pick(random) < 5) path.points[std::size_t(pick(random)) % path.points.size()].y = INFINITY;
    path.pointCount = count > 2 && pick(random) < 10 ? count - 1 : count;
    paths.push_back(std::move(path));
  }
  const PdfPageMapping map{10, -5, 0.5, 0.01};
  for (bool fill : {false, true}) {
    SCOPED_TRACE(fill);
    std::string whole;
    const bool drawnWhole =
        writePdfPathList(paths, fill, map, std::size_t(-1), [&whole](std::string_view text) { whole += text; });
    ASSERT_TRUE(drawnWhole);
    ASSERT_NE(whole.find(" w\n"), std::string::npos);
    ASSERT_NE(whole.find(fill ? "f*\n" : "S\n"), std::string::npos);
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(8), std::size_t(64), std::size_t(1000)}) {
      SCOPED_TRACE(piece);
      std::string cut;
      const bool drawn = writePdfPathList(paths, fill, map, piece, [&cut](std::string_view text) { cut += text; });
      EXPECT_EQ(drawn, drawnWhole);
      EXPECT_TRUE(cut == whole) << "sizes " << cut.size() << " and " << whole.size();
    }
  }
}

// Arcs and circles are formatted in pieces too: a piece starts with the width
// the arcs before it left, and the circles of one width stay together in the
// order the widths first come, wherever the pieces are cut.
TEST(PdfArcListTest, ArcsAndCirclesDoNotDependOnThePieces) {
  std::mt19937 random(2017);
  std::uniform_int_distribution<int> pick(0, 99);
  const double widths[] = {0.1, 0.25, 0.0, 0.5};
  ArcList arcs;
  EllipseList circles;
  double width = widths[0];
  for (int r = 0; r < 3000; ++r) {
    if (pick(random) < 20) width = widths[std::size_t(pick(random)) % std::size(widths)];
    ArcRecord arc;
    arc.lineWidth = width;
    arc.cx = pick(random) * 3.1 + r;
    arc.cy = pick(random) * -1.7;
    arc.radius = pick(random) < 5 ? 0.0 : pick(random) * 0.37 + 0.01;
    arc.startAngle = pick(random) * 3.6;
    // Some without sweep, some a full turn or more.
    arc.endAngle = arc.startAngle + (pick(random) < 5 ? 0.0 : pick(random) < 10 ? 400.0 : pick(random) * 3.3);
    if (pick(random) < 3) arc.cx = std::nan("");
    arcs.push_back(arc);
    EllipseRecord circle;
    circle.lineWidth = widths[std::size_t(pick(random)) % std::size(widths)];
    circle.cx = arc.cx;
    circle.cy = arc.cy;
    circle.rx = pick(random) < 5 ? 0.2 : arc.radius + 1;
    circle.kind = pick(random) < 5 ? EllipseRecord::kEllipse : EllipseRecord::kCircle;
    circles.push_back(circle);
  }
  const PdfPageMapping map{10, -5, 0.5, 0.01};
  std::string arcsWhole, circlesWhole;
  ASSERT_TRUE(writePdfArcList(arcs, map, std::size_t(-1), [&](std::string_view text) { arcsWhole += text; }));
  ASSERT_TRUE(writePdfCircleList(circles, map, std::size_t(-1), [&](std::string_view text) { circlesWhole += text; }));
  ASSERT_NE(arcsWhole.find(" c\n"), std::string::npos);
  ASSERT_NE(circlesWhole.find(" c\n"), std::string::npos);
  // One width for each width drawn, in the order the widths first come.
  std::vector<std::string> circleWidths;
  for (std::size_t at = circlesWhole.find(" w\n"); at != std::string::npos; at = circlesWhole.find(" w\n", at + 1))
    circleWidths.push_back(
        circlesWhole.substr(circlesWhole.rfind('\n', at) + 1, at - circlesWhole.rfind('\n', at) - 1));
  std::vector<std::string> firstCome;
  for (const EllipseRecord& c : circles) {
    if (c.kind != EllipseRecord::kCircle || c.rx <= 0.25 || std::isnan(c.cx)) continue;
    const std::string w = c.lineWidth == 0.1    ? "0.28346"
                          : c.lineWidth == 0.25 ? "0.70866"
                          : c.lineWidth == 0.5  ? "1.41732"
                                                : "0";
    if (std::find(firstCome.begin(), firstCome.end(), w) == firstCome.end()) firstCome.push_back(w);
  }
  EXPECT_EQ(circleWidths, firstCome);
  EXPECT_TRUE(std::all_of(circles.begin(), circles.end(), [](const EllipseRecord& c) { return c.bWritten; }));
  for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(64), std::size_t(1000)}) {
    SCOPED_TRACE(piece);
    std::string arcsCut, circlesCut;
    writePdfArcList(arcs, map, piece, [&](std::string_view text) { arcsCut += text; });
    writePdfCircleList(circles, map, piece, [&](std::string_view text) { circlesCut += text; });
    EXPECT_TRUE(arcsCut == arcsWhole) << "sizes " << arcsCut.size() << " and " << arcsWhole.size();
    EXPECT_TRUE(circlesCut == circlesWhole) << "sizes " << circlesCut.size() << " and " << circlesWhole.size();
  }
}

}  // namespace
