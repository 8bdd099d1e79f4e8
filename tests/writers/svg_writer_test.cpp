// The SVG writer driven through the capture base's public operations: each
// fixture captures a little geometry, writes the files and checks them with a
// real XML parser (xmllint) and for the elements and path data they hold.
#include <gtest/gtest.h>
#include "ReadFile.h"

#include "ScratchDir.h"

#include <cstdlib>
#ifdef _WIN32
#include <libxml/parser.h>
#endif
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DRAWSVG.h"

namespace fs = std::filesystem;

namespace {

class SvgWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = scratch.path(); }

  // Hands the writer an output name the way the driver does.
  static void Name(DRAWSVG& w, const std::string& name) {
    OdString out = OdString::fromUtf8(name);
    w.FixOutputName(out);
    w.SetOutputFileName(out);
  }

  // The file's text; the Windows build writes it in text mode, and its CR LF
  // line ends read as line feeds.
  static std::string Read(const fs::path& file) {
    std::string text = cvntest::readFile(file);
#ifdef _WIN32
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
    text = lf;
#endif
    return text;
  }

  // Well-formed XML by a real parser.
  // xmllint is a test dependency setup installs; without it nothing is
  // checked, so the check fails.
  static bool WellFormed(const fs::path& file) {
#ifdef _WIN32
    // No xmllint for a Windows program: the same parser's library, linked in.
    xmlDocPtr doc =
        xmlReadFile(file.string().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc) xmlFreeDoc(doc);
    return doc != nullptr;
#endif
    static const bool available = std::system("xmllint --version >/dev/null 2>&1") == 0;
    EXPECT_TRUE(available) << "xmllint (libxml2-utils) is not installed";
    if (!available) return false;
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }

  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
    return n;
  }

  // Draws a vertical line on the layer "Frame" from (0, 0) to (0, height) so
  // that the view's extents start at x 0 and end at y height.
  static void Frame(DRAWSVG& w, double height) {
    w.SetLayer(OdString(L"Frame"));
    w.SetColorIndex(7);
    w.AddSegment(false, 0, 0, 0, height);
  }

  static TextRecord Text(double x, double y, const std::wstring& text, double rotation = 0) {
    TextRecord t;
    t.x = x;
    t.y = y;
    t.text = OdString(text);
    t.rotation = rotation;
    t.height = 10;
    t.fontName = "Arial";
    return t;
  }

  cvntest::ScratchDir scratch{"svg_writer"};
  fs::path dir;
};

struct GeometryCase {
  const char* name;
  std::function<void(DRAWSVG&)> draw;
  std::vector<std::string> expected;  // parts of the document, in any order
};

TEST_F(SvgWriterTest, GeometryKindsGiveTheirElementsAndPathData) {
  const std::vector<GeometryCase> cases = {
      {"line",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.SetLayer(OdString(L"L"));
         w.SetColorIndex(2);
         w.AddSegment(false, 0, 0, 50, 0);
       },
       {"<path stroke=\"red\" fill=\"none\" stroke-width=\"0.3\" d=\"M0,100h50\" />"}},
      {"long line",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.SetLayer(OdString(L"L"));
         w.AddSegment(false, 0, 0, 150, 0);
       },
       {"d=\"M0,100H150\""}},
      {"polyline",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.SetLayer(OdString(L"L"));
         w.SetLineWidth(1);
         w.AddSegment(false, 10, 90, 20, 90);
         w.AddSegment(false, 20, 90, 20, 300);
         w.AddSegment(false, 20, 300, 25, 296);
       },
       {"<path stroke=\"cyan\" fill=\"none\" opacity=\".7\" stroke-width=\"1\" d=\"M10,210h10V0l5,4\" />"}},
      {"fill",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.SetLayer(OdString(L"L"));
         w.SetColorIndex(5);
         w.AddSegment(true, 0, 0, 10, 0);
         w.AddSegment(true, 10, 0, 10, 10);
         w.AddSegment(true, 10, 10, 0, 0);
       },
       {"<path fill=\"blue\" opacity=\"0.7\" stroke-width=\"0\" d=\"M0,100h10v-10l-10,10 Z \"/>"}},
      {"arc",
       [](DRAWSVG& w) {
         Frame(w, 20);
         w.SetLayer(OdString(L"L"));
         w.DrawArc(10, 10, 5, 0, 90);
       },
       {"d=\"M15,10A 5 5 0 0 0 10 5\" />"}},
      {"large arc",
       [](DRAWSVG& w) {
         Frame(w, 20);
         w.SetLayer(OdString(L"L"));
         w.DrawArc(10, 10, 5, 0, 270);
       },
       {"d=\"M15,10A 5 5 0 1 0 10 15\" />"}},
      {"circles",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.SetLayer(OdString(L"L"));
         w.SetColorIndex(2);
         w.DrawCircle(0, 50, 50, 10);
         w.DrawCircle(0, 20, 20, 0.25);
         w.DrawCircle(0, 30, 30, 0.26);
       },
       // Circles carry the same line width as the paths of the frame.
       {"<g fill=\"none\" stroke-width=\"0.3\" stroke=\"red\" >\n<circle cx=\"50\" cy=\"50\" r=\"10\" />\n",
        "<circle cx=\"30\" cy=\"70\" r=\"0.26\" />"}},
      {"white circle is black",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.SetLayer(OdString(L"L"));
         w.SetColorIndex(1);
         w.DrawCircle(0, 50, 50, 10);
       },
       {"<g fill=\"none\" stroke-width=\"0.3\" stroke=\"black\" >"}},
      {"text",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.SetLayer(OdString(L"T"));
         w.SetColorIndex(3);
         w.DrawText(Text(10, 50, L"R&D \u00C4"));
       },
       {"<g style=\"font-family:'Arial'; stroke:none; fill:green;\" >\n<g font-size=\"9\" >\n"
        "<text x=\"10\" y=\"50\" >R&amp;D \xC3\x84</text>\n</g>\n</g>\n"}},
      {"rotated text",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.SetLayer(OdString(L"T"));
         w.SetColorIndex(1);
         w.DrawText(Text(10, 50, L"up", 90));
       },
       {"<text x=\"10\" y=\"50\" transform=\"rotate(270 10 50) ", "fill:black ;"}},
      {"block group",
       [](DRAWSVG& w) {
         Frame(w, 100);
         w.BeginGroup(OdString(L"DOOR_A"));
         w.SetLayer(OdString(L"Doors"));
         w.AddSegment(false, 0, 0, 50, 0);
         w.EndGroup(OdString(L"DOOR_A"));
       },
       {"<g id=\"Layer_Doors\">\n<g class=\"DOOR_A\" id=\"Block_DOOR_A_1\">\n<path ",
        "d=\"M0,100h50\" />\n</g>\n</g>\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DRAWSVG w;
    Name(w, (dir / "plan.dxf").string());
    w.BeginView(OdString(L"ModelSpace"), 1);
    c.draw(w);
    ASSERT_EQ(w.OutputDrawing(), 0);
    const fs::path file = dir / "plan.svg";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(WellFormed(file));
    const std::string svg = Read(file);
    for (const auto& part : c.expected) EXPECT_NE(svg.find(part), std::string::npos) << part << "\n" << svg;
    EXPECT_EQ(svg.find("Empty View"), std::string::npos);
    EXPECT_TRUE(svg.ends_with("</svg>"));
  }
}

// Reaches the element writers with record lists the capture base would not
// normally produce.
struct ElementProbe : DRAWSVG {
  using DRAWSVG::Out;
  using DRAWSVG::OutputArcs;
  using DRAWSVG::OutputFill;
  using DRAWSVG::OutputLines;
  using DRAWSVG::OutputPath;
  ElementProbe() {
    minX = 0;
    maxY = 100;
  }
};

PathRecord Path(std::vector<CapturePoint> points, double width) {
  PathRecord r;
  r.lineWidth = width;
  r.pointCount = int(points.size());
  r.points = std::move(points);
  return r;
}

TEST(SvgElements, DegenerateRecordsLeaveNoBrokenElement) {
  ElementProbe probe;
  // A one-point record first, then a path of the same width: one whole element.
  probe.OutputPath({Path({{1, 1}}, 0.5), Path({{0, 0}, {10, 0}}, 0.5)});
  EXPECT_EQ(probe.Out(),
            "<path stroke=\"black\" fill=\"none\" opacity=\".7\" stroke-width=\"0.5\" d=\"M0,100h10\" />\n");
  probe.Out().clear();
  EXPECT_FALSE(probe.OutputFill({Path({{1, 1}}, 0.5)}, 0.7));
  EXPECT_FALSE(probe.OutputPath({Path({{1, 1}}, 0.5)}));
  EXPECT_EQ(probe.Out(), "");
  // Two widths give two elements; every area of one width is a subpath.
  probe.OutputFill(
      {Path({{0, 0}, {1, 0}, {1, 1}}, 1), Path({{5, 5}, {6, 5}, {6, 6}}, 1), Path({{0, 0}, {0, 1}, {1, 1}}, 2)}, 0.7);
  EXPECT_EQ(probe.Out(),
            "<path fill=\"black\" opacity=\"0.7\" stroke-width=\"0\" d=\"M0,100h1v-1M5,95h1v-1 Z \"/>\n"
            "<path fill=\"black\" opacity=\"0.7\" stroke-width=\"0\" d=\"M0,100v-1h1 Z \"/>\n");
}

TEST(SvgElements, LongGeometryIsSplitIntoElementsParsersAccept) {
  // One layer and colour with 300000 segments of one width: the path data
  // would be several megabytes in one attribute, beyond what XML parsers take.
  ElementProbe probe;
  SegmentList lines(300000);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].x1 = double(i % 1000);
    lines[i].y1 = double(i / 1000);
    lines[i].x2 = lines[i].x1 + 3.25;
    lines[i].y2 = lines[i].y1 + 1.5;
  }
  probe.OutputLines(lines);
  const std::string& out = probe.Out();
  std::size_t elements = 0, segments = 0;
  for (std::size_t p = out.find("<path "); p != std::string::npos; p = out.find("<path ", p + 1)) {
    ++elements;
    const std::size_t d = out.find("d=\"", p) + 3;
    const std::size_t end = out.find('"', d);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(end - d, std::size_t(1200000));
    for (std::size_t m = out.find('M', d); m < end; m = out.find('M', m + 1)) ++segments;
  }
  EXPECT_GT(elements, 2u);
  EXPECT_EQ(segments, lines.size());
}

TEST(SvgElements, FullTurnArcIsDrawnAsTwoHalves) {
  ElementProbe probe;
  ArcRecord arc;
  arc.cx = 10;
  arc.cy = 10;
  arc.radius = 5;
  arc.startAngle = 0;
  arc.endAngle = 360;
  probe.OutputArcs({arc});
  EXPECT_EQ(
      probe.Out(),
      "<path stroke=\"black\" fill=\"none\" stroke-width=\"0.3\" d=\"M15,90A 5 5 0 0 0 5 90A 5 5 0 0 0 15 90\" />\n");
}

// Writes a document into its buffer alone, as a writer without a file does,
// one colour group after another on the calling thread.
struct DocumentProbe : DRAWSVG {
  using DRAWSVG::Out;
  std::string Document() {
    FinishCapture();
    StandardizeLayerNames();
    WriteDocument(views.front());
    return Out();
  }
};

// Into a file, colour groups are formatted in batches on other threads and
// joined: the document must be the one written group after group, whatever
// the sizes of the groups around a batch's end.
TEST_F(SvgWriterTest, GroupsFormattedApartAreJoinedInDocumentOrder) {
  auto draw = [](DRAWSVG& w) {
    w.BeginView(OdString(L"ModelSpace"), 1);
    for (int layer = 0; layer < 24; ++layer) {
      w.SetLayer(OdString::fromUtf8("L" + std::to_string(layer)));
      for (int color = 1; color <= 3; ++color) {
        w.SetColorIndex(color + layer % 5);
        // Every fifth group is large enough to fill a batch on its own.
        const int steps = (layer % 5 == 2 && color == 1) ? 150000 : 40 * color + layer;
        double x = layer * 10.0, y = color * 3.0;
        for (int i = 0; i < steps; ++i) {
          const double nx = x + 0.5 + (i % 7) * 0.25, ny = y + ((i * 13) % 11 - 5) * 0.3;
          w.AddSegment(false, x, y, nx, ny);
          x = nx;
          y = ny;
        }
        w.AddSegment(false, layer, -color, layer + 5.5, -color - 2.0);
        w.DrawText(Text(layer, color, L"T" + std::to_wstring(layer * 10 + color)));
      }
    }
  };
  DRAWSVG w;
  Name(w, (dir / "plan.dxf").string());
  draw(w);
  ASSERT_EQ(w.OutputDrawing(), 0);
  DocumentProbe alone;
  draw(alone);
  const std::string expected = alone.Document();
  ASSERT_GT(expected.size(), std::size_t(1) << 20);
  EXPECT_TRUE(Read(dir / "plan.svg") == expected);
  EXPECT_TRUE(WellFormed(dir / "plan.svg"));
}

// A text is stretched only by a width factor that shows in the written
// number: one that differs from the default in its last bits (as the same
// text read from two formats may) gives the same element as the default.
TEST_F(SvgWriterTest, TextStretchOnlyWhereItShows) {
  struct StretchCase {
    bool useWidthFactor;
    double widthFactor;
    double rotation;
    const char* transform;  // the text element's transform, or none
  };
  const StretchCase cases[] = {
      {false, 1.0, 90, "transform=\"rotate(270 10 50) \""},
      {false, 0.9000000001, 0, nullptr},
      {true, 0.9, 0, nullptr},
      {true, 0.9 * (1 + 1e-12), 30, "transform=\"rotate(330 10 50) \""},
      {true, 1.8, 0, "transform=\"translate(10 50) scale(2 1) translate(-10 -50) \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.widthFactor);
    DRAWSVG w;
    Name(w, (dir / "plan.dxf").string());
    w.SetUseWidthFactor(c.useWidthFactor);
    w.BeginView(OdString(L"ModelSpace"), 1);
    Frame(w, 100);
    w.SetLayer(OdString(L"T"));
    TextRecord t = Text(10, 50, L"wide", c.rotation);
    t.widthFactor = c.widthFactor;
    w.DrawText(t);
    ASSERT_EQ(w.OutputDrawing(), 0);
    const std::string svg = Read(dir / "plan.svg");
    const std::size_t at = svg.find("<text ");
    ASSERT_NE(at, std::string::npos) << svg;
    const std::string element = svg.substr(at, svg.find('>', at) - at);
    if (c.transform) EXPECT_NE(element.find(c.transform), std::string::npos) << element;
    else EXPECT_EQ(element.find("transform"), std::string::npos) << element;
  }
}

TEST_F(SvgWriterTest, DocumentIsSizedByItsOwnView) {
  DRAWSVG w;
  Name(w, (dir / "plans" / "floor.dxf").string());
  fs::create_directories(dir / "plans");
  w.BeginView(OdString(L"ModelSpace"), 1);
  w.SetLayer(OdString(L"A"));
  w.AddSegment(false, 100, 100, 300, 150);
  w.BeginView(OdString(L"Sheet"), 3);
  w.SetLayer(OdString(L"B"));
  w.AddSegment(false, -10, -10, 30, 10);
  w.BeginView(OdString(L"North"), 4);
  w.SetLayer(OdString(L"B"));
  w.AddSegment(false, 0, 0, 5, 5);
  ASSERT_EQ(w.OutputDrawing(), 0);

  const std::string model = Read(dir / "plans" / "floor.svg");
  const std::string layout = Read(dir / "plans" / "floor__Layout01.svg");
  const std::string view = Read(dir / "plans" / "floor__View01.svg");
  EXPECT_NE(model.find("width=\"200\" height=\"50\" viewBox=\"0 0 200 50\""), std::string::npos) << model;
  EXPECT_NE(model.find("d=\"M0,50L200,0\""), std::string::npos);
  EXPECT_NE(layout.find("width=\"40\" height=\"20\""), std::string::npos) << layout;
  EXPECT_NE(layout.find("d=\"M0,20l40,-20\""), std::string::npos);
  // Every file has a group for every layer of the conversion.
  for (const auto* svg : {&model, &layout, &view}) {
    EXPECT_EQ(Count(*svg, "<g id=\"Layer_A\">"), 1);
    EXPECT_EQ(Count(*svg, "<g id=\"Layer_B\">"), 1);
  }
  for (const char* f : {"floor.svg", "floor__Layout01.svg", "floor__View01.svg"})
    EXPECT_TRUE(WellFormed(dir / "plans" / f));
  // Nothing is left under a temporary name.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "plans")) ++files;
  EXPECT_EQ(files, 3);
}

TEST_F(SvgWriterTest, DrawingWithoutWidthStillHasASize) {
  // A single vertical line has no width; a document of width 0 does not render.
  DRAWSVG w;
  Name(w, (dir / "v.dxf").string());
  w.BeginView(OdString(L"ModelSpace"), 1);
  Frame(w, 100);
  ASSERT_EQ(w.OutputDrawing(), 0);
  const std::string svg = Read(dir / "v.svg");
  EXPECT_NE(svg.find("width=\"1\" height=\"100\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("d=\"M0.5,100V0\""), std::string::npos) << svg;
}

TEST_F(SvgWriterTest, OutputNames) {
  struct Case {
    std::string given;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plans/floor.dxf", "plans/floor.svg"},
      {"build.v2/plan", "build.v2/plan.svg"},
      {"build.v2/plan.dwg", "build.v2/plan.svg"},
      {"a/.hidden", "a/.hidden.svg"},
  };
  for (const auto& c : cases) {
    DRAWSVG w;
    OdString name = OdString::fromUtf8(c.given);
    EXPECT_EQ(w.FixOutputName(name), 0);
    EXPECT_EQ(name.toUtf8(), c.expected);
  }
  // The file of each view: the output name less its extension, the view's
  // suffix and ".svg".
  DRAWSVG w;
  Name(w, "d/p.dxf");
  w.BeginView(OdString(L"A"), 3);
  w.BeginView(OdString(L"V"), 4);
  w.BeginView(OdString(L"PaperSpace"), 2);
  w.BeginView(OdString(L"ModelSpace"), 1);
  w.BeginView(OdString(L"B"), 3);
  std::vector<std::string> files;
  for (const OdString& file : w.ViewOutputFiles()) files.push_back(file.toUtf8());
  EXPECT_EQ(files, (std::vector<std::string>{"d/p__Layout01.svg", "d/p__View01.svg", "d/p__PaperSpace.svg",
                                             "d/p__ModelSpace.svg", "d/p__Layout02.svg"}));
}

TEST_F(SvgWriterTest, NonAsciiOutputNameIsOpenedAsItIs) {
  DRAWSVG w;
  Name(w, (dir / "caf\xC3\xA9 \xE5\xB9\xB3.dxf").string());
  w.BeginView(OdString(L"ModelSpace"), 1);
  Frame(w, 10);
  ASSERT_EQ(w.OutputDrawing(), 0);
  EXPECT_TRUE(fs::exists(dir / "caf\xC3\xA9 \xE5\xB9\xB3.svg"));
}

TEST_F(SvgWriterTest, LinksAreWrittenOnceInTheirOwnView) {
  DRAWSVG w;
  Name(w, (dir / "l.dxf").string());
  w.BeginView(OdString(L"ModelSpace"), 1);
  w.SetLayer(OdString(L"A"));
  w.AddSegment(false, 0, 0, 10, 0);
  w.SetLayer(OdString(L"B"));
  w.AddSegment(false, 0, 5, 10, 5);
  w.BeginView(OdString(L"Sheet"), 3);
  w.SetLayer(OdString(L"A"));
  w.SetHyperlink(OdString(L"http://example.com/?a=1&b=2"), OdString(L"Room 1"), 2);
  w.AddSegment(false, 0, 0, 10, 0);
  w.AddSegment(false, 10, 0, 10, 10);
  w.ClearHyperlink();
  w.SetHyperlink(OdString(L"javascript:alert(1)"), OdString(L"x"), 2);
  w.AddSegment(false, 20, 0, 30, 0);
  w.ClearHyperlink();
  ASSERT_EQ(w.OutputDrawing(), 0);

  const std::string model = Read(dir / "l.svg");
  const std::string layout = Read(dir / "l__Layout01.svg");
  EXPECT_EQ(model.find("Layer_URLs"), std::string::npos);
  EXPECT_EQ(Count(layout, "<g id=\"Layer_URLs\">"), 1);
  EXPECT_EQ(
      Count(layout, "<a xlink:href=\"http://example.com/?a=1&amp;b=2\" class=\"hyperlink kv-area\" id=\"Room_1\""), 1);
  EXPECT_EQ(layout.find("javascript"), std::string::npos);
  // The line work of linked entities stays in its layer.
  EXPECT_NE(layout.find("M20,10h10\""), std::string::npos) << layout;
  EXPECT_TRUE(WellFormed(dir / "l__Layout01.svg"));
}

TEST_F(SvgWriterTest, LayerIdsAreUniqueAndValid) {
  DRAWSVG w;
  Name(w, (dir / "ids.dxf").string());
  w.BeginView(OdString(L"ModelSpace"), 1);
  for (const wchar_t* layer : {L"Wall 1.2", L"Wall(1)2", L"Door", L"DOOR", L"URLs", L"A&B", L"\u05D0"}) {
    w.SetLayer(OdString(layer));
    w.AddSegment(false, 0, 0, 10, 0);
  }
  // A layer used only in block references, under a name that differs in case.
  w.BeginGroup(OdString(L"CHAIR"));
  w.SetLayer(OdString(L"door"));
  w.AddSegment(false, 0, 0, 5, 5);
  w.EndGroup(OdString(L"CHAIR"));
  ASSERT_EQ(w.OutputDrawing(), 0);
  const std::string svg = Read(dir / "ids.svg");
  const std::vector<std::string> expected = {"Wall_1_2", "Wall_1_2_2", "Door", "DOOR", "URLs_2", "A_B", "_", "door"};
  EXPECT_EQ(w.LayerIds(), expected);
  for (const auto& id : expected) EXPECT_EQ(Count(svg, "<g id=\"Layer_" + id + "\">"), 1) << id;
  EXPECT_NE(svg.find("<g id=\"Layer_door\">\n<g class=\"CHAIR\" id=\"Block_CHAIR_1\">"), std::string::npos) << svg;
  EXPECT_TRUE(WellFormed(dir / "ids.svg"));
}

TEST_F(SvgWriterTest, EmptyViewOnlyWhenNothingWasCaptured) {
  DRAWSVG w;
  Name(w, (dir / "e.dxf").string());
  w.BeginView(OdString(L"ModelSpace"), 1);
  w.BeginGroup(OdString(L"ONLY_BLOCKS"));
  w.SetLayer(OdString(L"A"));
  w.AddSegment(false, 0, 0, 50, 0);
  w.EndGroup(OdString(L"ONLY_BLOCKS"));
  w.BeginView(OdString(L"Sheet"), 3);
  ASSERT_EQ(w.OutputDrawing(), 0);
  const std::string model = Read(dir / "e.svg");
  const std::string empty = Read(dir / "e__Layout01.svg");
  EXPECT_EQ(model.find("Empty View"), std::string::npos);
  EXPECT_NE(model.find("Block_ONLY_BLOCKS_1"), std::string::npos);
  EXPECT_NE(empty.find(">Empty View</text>"), std::string::npos);
  EXPECT_TRUE(WellFormed(dir / "e__Layout01.svg"));
}

TEST_F(SvgWriterTest, HostileTextsAndNamesGiveValidSvg) {
  DRAWSVG w;
  Name(w, (dir / "h.dxf").string());
  w.BeginView(OdString(L"ModelSpace"), 1);
  w.SetLayer(OdString(L"<script>alert(\"x\")</script>&'\u00E9\U0001F600"));
  w.DrawText(Text(0, 0, L"<script>alert('x')</script> & \"quoted\" caf\u00E9 \u05D0 \U0001F600 C:\\temp \\U+00B0"));
  TextRecord odd = Text(0, 20, std::wstring(L"bell") + wchar_t(7) + L"]]>--");
  odd.fontName = "Ar'ial\";}<x>";
  w.DrawText(odd);
  w.SetHyperlink(OdString(L" JaVaScRiPt:alert(1)"), OdString(L"\"><script>"), 2);
  w.BeginGroup(OdString(L"B\"L<O>CK&"));
  w.SetLayer(OdString(L"in block"));
  w.AddSegment(false, 0, 0, 10, 10);
  w.EndGroup(OdString(L"B\"L<O>CK&"));
  w.ClearHyperlink();
  ASSERT_EQ(w.OutputDrawing(), 0);
  const fs::path file = dir / "h.svg";
  EXPECT_TRUE(WellFormed(file));
  const std::string svg = Read(file);
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("javascript", 0), std::string::npos);
  EXPECT_EQ(svg.find("JaVaScRiPt"), std::string::npos);
  EXPECT_NE(svg.find("&lt;script&gt;alert('x')&lt;/script&gt; &amp; \"quoted\" caf\xC3\xA9 \xD7\x90 \xF0\x9F\x98\x80 "
                     "C:\\temp \xC2\xB0</text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find("\\u"), std::string::npos);
}

TEST_F(SvgWriterTest, CompanionPageHasACheckboxPerLayer) {
  DRAWSVG w;
  fs::create_directories(dir / "plans");
  Name(w, (dir / "plans" / "floor.dxf").string());
  w.BeginView(OdString(L"ModelSpace"), 1);
  for (const wchar_t* layer : {L"Walls", L"Doors", L"Text <&>"}) {
    w.SetLayer(OdString(layer));
    w.AddSegment(false, 0, 0, 10, 0);
  }
  ASSERT_EQ(w.OutputDrawing(), 0);
  w.WriteHtmlPage();
  const fs::path page = dir / "plans" / "floor.htm";
  ASSERT_TRUE(fs::exists(page));
  const std::string html = Read(page);
  EXPECT_EQ(Count(html, "type=\"checkbox\""), 5);
  EXPECT_NE(html.find("data=\"floor.svg\""), std::string::npos);
  for (const char* id : {"Layer_Walls", "Layer_Doors", "Layer_Text_"}) {
    EXPECT_NE(html.find(std::string("\"") + id + "\","), std::string::npos) << id;
  }
  // A browser-like parser finds one checkbox per layer group of the document
  // plus "All Off" and "All On", and the embedded document's name.
#ifdef _WIN32
  GTEST_SKIP() << "python3 is a Linux tool; the end-to-end comparison checks the Windows page against the Linux one";
#endif
  ASSERT_EQ(std::system("python3 -c 'import html.parser' >/dev/null 2>&1"), 0) << "python3 is not installed";
  const fs::path checker = dir / "check_page.py";
  std::ofstream(checker) << R"(import sys, html.parser, xml.etree.ElementTree as ET
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.boxes, self.data = [], None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "input" and a.get("type") == "checkbox":
            self.boxes.append(a.get("name"))
        if tag == "object":
            self.data = a.get("data")
p = P()
p.feed(open(sys.argv[1], encoding="utf-8").read())
svg = ET.parse(sys.argv[2]).getroot()
groups = [e.get("id") for e in svg.iter() if (e.get("id") or "").startswith("Layer_")]
ok = p.boxes == groups + ["All Off", "All On"] and p.data == "floor.svg"
print(p.boxes, groups, p.data)
sys.exit(0 if ok else 1)
)";
  const std::string command =
      "python3 '" + checker.string() + "' '" + page.string() + "' '" + (dir / "plans" / "floor.svg").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
