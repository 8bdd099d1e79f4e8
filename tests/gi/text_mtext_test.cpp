// MTEXT: the inline codes (a table of contents and the runs they make),
// word wrap to the reference width, stacked fractions, attachment and the
// text primitives of a drawn MTEXT.
#include "complex_world_draw.h"

#include "DrawingBuilder.h"
#include "OdDbTexts.h"
#include "OdGiMText.h"

#include <gtest/gtest.h>

namespace {

// Every character one unit of height wide: widths are easy to tell.
double unitWidth(std::wstring_view s, const OdGiMTextFormat& f) { return double(s.size()) * f.height * f.widthFactor; }

std::wstring texts(const std::vector<OdGiMTextRun>& runs) {
  std::wstring out;
  for (const auto& r : runs) {
    if (!out.empty()) out += L'|';
    switch (r.kind) {
      case OdGiMTextRun::kText: out += r.text; break;
      case OdGiMTextRun::kParagraph: out += L"P"; break;
      case OdGiMTextRun::kTab: out += L"T"; break;
      case OdGiMTextRun::kStack: out += L"S(" + r.text + L"," + r.lower + L")"; break;
    }
  }
  return out;
}

TEST(MTextCodes, TableOfCodes) {
  struct Case {
    const wchar_t* contents;
    const wchar_t* runs;  // text of each run, '|' between runs
  } cases[] = {
      {L"one\\Ptwo", L"one|P|two"},
      {L"a\\~b", L"a\u00A0b"},
      {L"\\\\ \\{x\\}", L"\\ {x}"},
      {L"{\\H2x;big}small", L"big|small"},
      {L"\\fArial|b1|i0;bold", L"bold"},
      {L"\\C1;red\\C256;", L"red"},
      {L"\\LUnder\\l", L"Under"},
      {L"x\\S1/2;y", L"x|S(1,2)|y"},
      {L"\\S+0.1^-0.2;", L"S(+0.1,-0.2)"},
      {L"\\pxqc;para", L"para"},
      {L"tab^Iend", L"tab|T|end"},
      {L"{{{unclosed", L"unclosed"},
      {L"}}}x", L"x"},
      {L"\\H", L""},
      {L"\\Q", L""},
  };
  OdGiMTextFormat base;
  base.height = 2;
  for (const auto& c : cases) EXPECT_EQ(texts(odGiParseMText(c.contents, base)), c.runs) << OdString(c.contents).toUtf8();
}

TEST(MTextCodes, FormatsOfRuns) {
  OdGiMTextFormat base;
  base.height = 2;
  auto runs = odGiParseMText(L"{\\H3x;\\W0.5;\\Q15;\\T2;\\C1;\\fArial|b1|i1;\\L\\O\\K\\A1;a}b{\\H1.5;c}", base);
  ASSERT_EQ(runs.size(), 3u);
  const auto& a = runs[0].format;
  EXPECT_DOUBLE_EQ(a.height, 6);
  EXPECT_DOUBLE_EQ(a.widthFactor, 0.5);
  EXPECT_NEAR(a.oblique, 15 * OdaPI / 180, 1e-12);
  EXPECT_DOUBLE_EQ(a.tracking, 2);
  EXPECT_TRUE(a.hasColor);
  EXPECT_EQ(a.color.colorIndex(), 1);
  EXPECT_EQ(a.fontFamily, L"Arial");
  EXPECT_TRUE(a.bold && a.italic && a.underline && a.overline && a.strike);
  EXPECT_EQ(a.align, 1);
  EXPECT_TRUE(runs[1].format == base);  // the closing brace restores everything
  EXPECT_DOUBLE_EQ(runs[2].format.height, 1.5);
}

TEST(MTextLayout, WrapsWordsToTheWidth) {
  OdGiMTextFormat base;
  auto runs = odGiParseMText(L"aa bb cc dd\\Pee", base);
  auto layout = odGiLayoutMText(runs, 5.5, 1.0, 1.0, unitWidth);
  ASSERT_EQ(layout.lines.size(), 3u);  // "aa bb" "cc dd" "ee"
  EXPECT_EQ(layout.lines[0].pieces.size(), 1u);  // one run of one format is one piece
  EXPECT_EQ(layout.lines[1].pieces[0].text, L"cc dd");
  EXPECT_DOUBLE_EQ(layout.lines[0].baseline, 1.0);
  EXPECT_NEAR(layout.lines[1].baseline - layout.lines[0].baseline, 5.0 / 3.0, 1e-12);
  // A word longer than the width stays whole on its own line; no width: no wrap.
  EXPECT_EQ(odGiLayoutMText(odGiParseMText(L"abcdefgh ij", base), 3, 1, 1, unitWidth).lines.size(), 2u);
  EXPECT_EQ(odGiLayoutMText(odGiParseMText(L"aa bb cc dd", base), 0, 1, 1, unitWidth).lines.size(), 1u);
}

TEST(MTextLayout, StackedFractionHasTwoPartsAndABar) {
  OdGiMTextFormat base;
  base.height = 1;
  auto layout = odGiLayoutMText(odGiParseMText(L"\\S1/22;", base), 0, 1, 1, unitWidth);
  ASSERT_EQ(layout.lines.size(), 1u);
  const auto& pieces = layout.lines[0].pieces;
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_GT(pieces[0].y, 0);  // numerator above
  EXPECT_LT(pieces[1].y, 0);  // denominator below
  EXPECT_TRUE(pieces[2].bar);
  EXPECT_DOUBLE_EQ(pieces[2].width, 2 * 0.7);
  // Tolerance stacks have no bar.
  auto tol = odGiLayoutMText(odGiParseMText(L"\\S+1^-2;", base), 0, 1, 1, unitWidth);
  EXPECT_EQ(tol.lines[0].pieces.size(), 2u);
}

TEST(MTextDraw, AttachmentPlacesLinesAndRunsAreSeparatePrimitives) {
  DrawingBuilder b;
  OdSmartPtr<OdDbMText> m(new OdDbMText);
  m->setContents(L"AB\\P{\\C1;red} plain");
  m->setTextHeight(2);
  m->setLocation({100, 50, 0});
  m->setAttachment(OdDbMText::kMiddleCenter);
  m->setTextStyle(b.db->getTEXTSTYLE());
  b.add(m);
  LoggingWorldDraw wd;
  wd.drawEntity(*m);
  auto t = wd.all("text");
  ASSERT_EQ(t.size(), 3u);  // "AB", "red", " plain"
  EXPECT_EQ(t[0]->message, L"AB");
  EXPECT_EQ(t[1]->color.colorIndex(), 1);
  // Middle centre: the first line is centred on the location, the block's middle at its height.
  const double widthAB = t[0]->points[0].x;
  EXPECT_LT(widthAB, 100);
  const double firstBaseline = t[0]->points[0].y, secondBaseline = t[1]->points[0].y;
  EXPECT_NEAR(firstBaseline - secondBaseline, 2 * 5.0 / 3.0, 1e-9);
  EXPECT_NEAR((firstBaseline + 2 + secondBaseline) / 2, 50, 1e-9);
  EXPECT_NEAR(t[0]->up.length(), 2, 1e-9);

  // Background fill: a filled polygon drawn first, traits restored after.
  m->setBackgroundFlags(1);
  OdCmEntityColor green;
  green.setRGB(0, 255, 0);
  m->setBackgroundFillColor(green);
  LoggingWorldDraw bg;
  bg.drawEntity(*m);
  ASSERT_FALSE(bg.log.empty());
  EXPECT_EQ(bg.log[0].kind, "polygon");
  EXPECT_EQ(bg.log[0].fill, kOdGiFillAlways);
  EXPECT_TRUE(bg.log[0].color == green);
  EXPECT_EQ(bg.fillType(), kOdGiFillNever);
}

TEST(MTextDraw, DamagedContentsDrawSafely) {
  DrawingBuilder b;
  for (const wchar_t* contents : {L"\\", L"{", L"\\S", L"\\S/;", L"\\H-5;x", L"\\H1e308;x", L"\\W0;x", L"\\Tnan;x"}) {
    OdSmartPtr<OdDbMText> m(new OdDbMText);
    m->setContents(contents);
    m->setTextHeight(1);
    m->setWidth(-4);
    b.add(m);
    LoggingWorldDraw wd;
    wd.drawEntity(*m);
    for (const auto& p : wd.log)
      for (const auto& pt : p.points) EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y)) << OdString(contents).toUtf8();
  }
}

}  // namespace
