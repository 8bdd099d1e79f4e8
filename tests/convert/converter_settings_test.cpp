// Settings of the converter that later steps rely on: units, paths, output
// size of a view, extension stripping, input kinds, log redirection and
// repeated release.
#include "Converter.h"
#include "ReadFile.h"
#include "OdError.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(CVN_FIXTURES_DIR) + "/convert";

struct UnitCase {
  int code;
  int expectedCode;
  double expectedScale;
};

class UnitsTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitsTest, CodeGivesScale) {
  Converter c;
  c.SetUnits(5);  // a scale to be replaced
  c.SetUnits(GetParam().code);
  EXPECT_EQ(c.GetUnits(), GetParam().expectedCode);
  EXPECT_DOUBLE_EQ(c.GetUnitScale(), GetParam().expectedScale);
}

INSTANTIATE_TEST_SUITE_P(Codes, UnitsTest,
                         ::testing::Values(UnitCase{0, 0, 1.0}, UnitCase{1, 1, 1.0}, UnitCase{2, 2, 1.0 / 12},
                                           UnitCase{3, 3, 1.0 / 36}, UnitCase{4, 4, 1.0}, UnitCase{5, 5, 25.4},
                                           UnitCase{6, 6, 2.54}, UnitCase{7, 7, 0.0254},
                                           // An unknown code counts as none.
                                           UnitCase{9, 0, 1.0}, UnitCase{-3, 0, 1.0}));

TEST(ConverterPaths, EmptyPathIsRefusedAndKeepsThePrevious) {
  Converter c;
  OdString path;
  EXPECT_FALSE(c.GetFontPath(path));
  EXPECT_EQ(c.SetFontPath(OdString("fonts")), 0);
  EXPECT_EQ(c.SetFontPath(OdString()), -1);
  EXPECT_TRUE(c.GetFontPath(path));
  EXPECT_EQ(path.toUtf8(), "fonts");
  EXPECT_EQ(c.SetXrefPath(OdString()), -1);
}

struct SizeCase {
  const char* name;
  int dpi;
  int units;
  std::int64_t width, height;  // output size before
  double viewW, viewH;         // view extent in drawing units
  std::int64_t expectedWidth, expectedHeight;
  bool sizeSet;
};

class ViewSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ViewSizeTest, ExtentGivesOutputSize) {
  const SizeCase& s = GetParam();
  Converter c;
  c.SetDpi(s.dpi);
  c.SetUnits(s.units);
  c.SetWidth(s.width);
  c.SetHeight(s.height);
  c.ComputeViewSize(s.viewW, s.viewH);
  EXPECT_EQ(c.GetWidth(), s.expectedWidth);
  EXPECT_EQ(c.GetHeight(), s.expectedHeight);
  EXPECT_EQ(c.IsViewSizeSet(), s.sizeSet);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewSizeTest,
    ::testing::Values(SizeCase{"SquareFollowsAspect", 0, 1, 800, 800, 200, 100, 800, 400, true},
                      SizeCase{"GivenSizeKept", 0, 1, 800, 600, 200, 100, 800, 600, true},
                      SizeCase{"TallSquareFollowsAspect", 0, 1, 800, 800, 100, 200, 400, 800, true},
                      SizeCase{"DpiInMillimetres", 100, 5, 800, 600, 254, 127, 1000, 500, true},
                      SizeCase{"DpiLimitedToMaximum", 100, 1, 800, 600, 300, 100, 15000, 5000, true},
                      SizeCase{"OversizeOutputLimited", 0, 1, 20000, 20000, 100, 100, 15000, 15000, true},
                      // Tiny outputs keep room inside the output margins.
                      SizeCase{"TinyOutputClamped", 0, 1, 10, 10, 2, 1, 64, 64, true},
                      SizeCase{"TinyDpiViewClamped", 1, 1, 800, 600, 2, 1, 64, 64, true},
                      // An extent without shape leaves the size alone.
                      SizeCase{"ZeroWidthKept", 0, 1, 800, 600, 0, 100, 800, 600, false},
                      SizeCase{"NegativeKept", 0, 1, 800, 600, -5, -5, 800, 600, false},
                      SizeCase{"NaNKept", 0, 1, 800, 600, kNaN, 100, 800, 600, false},
                      SizeCase{"InfinityKept", 100, 1, 800, 600, kInf, 100, 800, 600, false}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct StripCase {
  const char* name;
  const char* extension;
  const char* expected;
};

class StripExtensionTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripExtensionTest, CutsOnlyTheMatchingExtension) {
  OdString name(GetParam().name);
  Converter::StripExtension(name, OdString(GetParam().extension));
  EXPECT_EQ(name.toUtf8(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, StripExtensionTest,
                         ::testing::Values(StripCase{"drawing.SVG", ".svg", "drawing"},
                                           StripCase{"drawing.svg", ".js", "drawing.svg"},
                                           StripCase{"a.b.svg", ".svg", "a.b"}, StripCase{".svg", ".svg", ".svg"},
                                           StripCase{"drawingsvg", ".svg", "drawingsvg"},
                                           StripCase{"out/plan.js", ".js", "out/plan"}));

// Names whose kind is not recognised load nothing and fail the step.
class UnknownInputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownInputTest, GivesUnsupportedInput) {
  Converter c;
  EXPECT_EQ(c.ReadInputFile(OdString(GetParam())), ConverterResult::kUnsupportedInput);
  EXPECT_EQ(c.GetInputFormat(), 0);
  c.SetReady();
  c.SetOutputFormat(1016);
  EXPECT_EQ(c.StartConversion(), ConverterResult::kNotReady);
}

INSTANTIATE_TEST_SUITE_P(Names, UnknownInputTest, ::testing::Values(".dwg", "plan.dwgx", "plan.txt", "plan", ""));

// Names of a known kind are read whatever the letter case of the extension.
class KnownInputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KnownInputTest, IsRead) {
  const cvntest::ScratchDir dir("cvn_input_kinds");
  const fs::path copy = dir / GetParam();
  fs::copy_file(kFixtures + "/empty.dxf", copy, fs::copy_options::overwrite_existing);
  Converter c;
  EXPECT_EQ(c.ReadInputFile(OdString(copy.string())), 0);
  EXPECT_EQ(c.GetInputFormat(), 1014);
  EXPECT_TRUE(c.HasLayer(OdString("0")));
  c.Release();
}

INSTANTIATE_TEST_SUITE_P(Names, KnownInputTest, ::testing::Values("a.dxf", "PLAN.DXF", "plan.Dxf"));

TEST(ConverterInput, UnreadableDrawingThrowsKitError) {
  const cvntest::ScratchDir dir("cvn_broken");
  const fs::path bad = dir / "broken.dxf";
  std::ofstream(bad) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot-a-number\n";
  Converter c;
  EXPECT_THROW(c.ReadInputFile(OdString(bad.string())), OdError);
}

TEST(ConverterInput, LayersAndLayoutsAreCollected) {
  Converter c;
  ASSERT_EQ(c.ReadInputFile(OdString(std::string(CVN_SAMPLES_DIR) + "/dxf/sample_AC1015_ascii.dxf")), 0);
  EXPECT_TRUE(c.HasLayer(OdString("0")));
  std::vector<std::string> layouts;
  for (const OdString& l : c.GetLayoutNames()) layouts.push_back(l.toUtf8());
  EXPECT_EQ(layouts, (std::vector<std::string>{"LAYOUT1", "LAYOUT2", "MODEL", "MYLAYOUT"}));
  ASSERT_EQ(c.GetViewNames().size(), 1u);
  EXPECT_EQ(c.GetViewNames()[0].toUtf8(), "view_custom");
  c.Release();
  c.Release();  // a second release finds nothing left to free
}

TEST(ConverterLog, UnopenableLogKeepsTheConsole) {
  Converter c;
  std::streambuf* console = std::cout.rdbuf();
  EXPECT_EQ(c.SetLogFileName(OdString("/nonexistent-folder/cvn/log.txt")), -1);
  EXPECT_EQ(std::cout.rdbuf(), console);
  c.Release();
  EXPECT_EQ(std::cout.rdbuf(), console);
}

TEST(ConverterLog, LogTakesOutputUntilRelease) {
  const cvntest::ScratchDir dir("cvn_converter_log");
  const fs::path log = dir / "log.txt";
  std::ofstream(log) << "old content\n";
  std::streambuf* console = std::cout.rdbuf();
  {
    Converter c;
    ASSERT_EQ(c.SetLogFileName(OdString(log.string())), 0);
    std::cout << "into the log" << std::endl;
    c.Release();
    EXPECT_EQ(std::cout.rdbuf(), console);
    c.Release();
    EXPECT_EQ(std::cout.rdbuf(), console);
  }
#ifdef _WIN32
  // A text file: the Windows run time ends its lines with CR LF.
  EXPECT_EQ(cvntest::readFile(log), "into the log\r\n");
#else
  EXPECT_EQ(cvntest::readFile(log), "into the log\n");
#endif
}

}  // namespace
