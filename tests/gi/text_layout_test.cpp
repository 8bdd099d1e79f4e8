// Single-line texts, attributes and fonts: where each alignment puts the
// text, what the text primitive's vectors carry (the height along the up
// vector, height times width factor along the direction, the oblique lean),
// the %% codes, which attributes show, and font substitution.
#include "complex_world_draw.h"

#include "DrawingBuilder.h"
#include "OdDbTexts.h"
#include "OdGiFontCache.h"
#include "OdGiGeometrySimplifier.h"
#include "OdGiTextSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTol = 1e-6;

OdSmartPtr<OdDbText> makeText(DrawingBuilder& b, const wchar_t* s, double height = 2.0) {
  OdSmartPtr<OdDbText> t(new OdDbText);
  t->setTextString(OdString(s));
  t->setHeight(height);
  t->setPosition({10, 10, 0});
  t->setAlignmentPoint({20, 10, 0});
  t->setTextStyle(b.db->getTEXTSTYLE());
  return b.add(t);
}

const LoggedPrimitive& onlyText(const LoggingWorldDraw& wd) {
  auto texts = wd.all("text");
  EXPECT_EQ(texts.size(), 1u);
  return *texts.at(0);
}

// Width of the shown text as the kit measures it with the drawing's standard style.
double measured(DrawingBuilder& b, const wchar_t* shown, double height, double widthFactor = 1.0) {
  LoggingWorldDraw wd;
  OdGiTextStyle style = odGiTextStyleFor(b.db->getTEXTSTYLE(), wd);
  return odGiTextWidth(style, shown, height, widthFactor);
}

struct AlignCase {
  const char* name;
  OdDb::TextHorzMode h;
  OdDb::TextVertMode v;
  double widthShare;  // share of the width left of the alignment point
  double heightDrop;  // baseline below the alignment point, in heights (bottom: descent, checked apart)
};

TEST(TextAlignment, EachModePlacesTheBaselineStart) {
  const AlignCase cases[] = {
      {"left base", OdDb::kTextLeft, OdDb::kTextBase, 0, 0},
      {"center", OdDb::kTextCenter, OdDb::kTextBase, 0.5, 0},
      {"right", OdDb::kTextRight, OdDb::kTextBase, 1, 0},
      {"middle", OdDb::kTextMid, OdDb::kTextBase, 0.5, 0.5},
      {"top left", OdDb::kTextLeft, OdDb::kTextTop, 0, 1},
      {"middle right", OdDb::kTextRight, OdDb::kTextVertMid, 1, 0.5},
      {"top center", OdDb::kTextCenter, OdDb::kTextTop, 0.5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder b;
    auto t = makeText(b, L"Hello");
    t->setHorizontalMode(c.h);
    t->setVerticalMode(c.v);
    LoggingWorldDraw wd;
    wd.drawEntity(*t);
    const auto& p = onlyText(wd);
    const double width = measured(b, L"Hello", 2.0);
    ASSERT_GT(width, 0);
    // Left/base texts start at the first point; the others at the alignment point.
    const OdGePoint3d anchor =
        (c.h == OdDb::kTextLeft && c.v == OdDb::kTextBase) ? OdGePoint3d(10, 10, 0) : OdGePoint3d(20, 10, 0);
    EXPECT_NEAR(p.points[0].x, anchor.x - c.widthShare * width, kTol);
    EXPECT_NEAR(p.points[0].y, anchor.y - c.heightDrop * 2.0, kTol);
  }
}

TEST(TextAlignment, BottomSitsTheDescentAboveThePoint) {
  DrawingBuilder b;
  auto t = makeText(b, L"Hello");
  t->setVerticalMode(OdDb::kTextBottom);
  LoggingWorldDraw wd;
  wd.drawEntity(*t);
  const double y = onlyText(wd).points[0].y;
  EXPECT_GT(y, 10.1);
  EXPECT_LT(y, 11.0);
}

TEST(TextAlignment, AlignedAndFitSpanTheTwoPoints) {
  for (auto mode : {OdDb::kTextAlign, OdDb::kTextFit}) {
    DrawingBuilder b;
    auto t = makeText(b, L"Hello");
    t->setHorizontalMode(mode);
    t->setAlignmentPoint({10, 30, 0});  // straight up: the text turns to run along the span
    LoggingWorldDraw wd;
    wd.drawEntity(*t);
    const auto& p = onlyText(wd);
    const double natural = measured(b, L"Hello", 2.0);
    EXPECT_NEAR(p.points[0].x, 10, kTol);
    EXPECT_NEAR(p.points[0].y, 10, kTol);
    EXPECT_NEAR(p.direction.normal().y, 1.0, kTol);
    if (mode == OdDb::kTextAlign) {
      // The height grows with the span, the proportions stay.
      EXPECT_NEAR(p.up.length(), 2.0 * 20 / natural, 1e-6);
      EXPECT_NEAR(p.direction.length(), p.up.length(), 1e-9);
    } else {
      EXPECT_NEAR(p.up.length(), 2.0, kTol);
      EXPECT_NEAR(p.direction.length(), 2.0 * 20 / natural, 1e-6);
    }
  }
}

// Mirrored fitted and aligned texts still fill the span between their points:
// a backward text starts at the second point and reads back to the first.
// Two points that coincide span nothing: the text keeps its height.
TEST(TextAlignment, MirroredAndDegenerateSpans) {
  struct Case {
    const char* name;
    OdDb::TextHorzMode mode;
    bool backward, upsideDown;
    OdGePoint3d second;
    double startX, dirX, upY;  // start point x, sign of the direction's x, sign of the up vector's y
  } cases[] = {
      {"fit backward", OdDb::kTextFit, true, false, {40, 10, 0}, 40, -1, 1},
      {"fit upside down", OdDb::kTextFit, false, true, {40, 10, 0}, 10, 1, -1},
      {"aligned both", OdDb::kTextAlign, true, true, {40, 10, 0}, 40, -1, -1},
      {"fit same points", OdDb::kTextFit, false, false, {10, 10, 0}, 10, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingBuilder b;
    auto t = makeText(b, L"Hello");
    t->setHorizontalMode(c.mode);
    t->setAlignmentPoint(c.second);
    t->mirrorInX(c.backward);
    t->mirrorInY(c.upsideDown);
    LoggingWorldDraw wd;
    wd.drawEntity(*t);
    const auto& p = onlyText(wd);
    EXPECT_NEAR(p.points[0].x, c.startX, kTol);
    EXPECT_NEAR(p.points[0].y, 10, kTol);
    EXPECT_GT(p.direction.x * c.dirX, 0);
    EXPECT_GT(p.up.y * c.upY, 0);
    if (c.second.x == 10) {
      EXPECT_NEAR(p.up.length(), 2.0, kTol);  // at its height, not blown up
      EXPECT_NEAR(p.direction.length(), 2.0, kTol);
    } else {
      // The drawn text ends on the other point.
      const double width = measured(b, L"Hello", 2.0);
      EXPECT_NEAR(p.points[0].x + p.direction.normal().x * width * p.direction.length() / 2.0, c.startX == 10 ? 40 : 10,
                  1e-6);
    }
  }
}

TEST(TextPrimitive, VectorsCarryHeightWidthFactorObliqueAndMirroring) {
  DrawingBuilder b;
  auto t = makeText(b, L"Ab", 3.0);
  t->setWidthFactor(0.5);
  t->setRotation(OdaPI / 2);
  t->setOblique(OdaPI / 6);
  LoggingWorldDraw wd;
  wd.drawEntity(*t);
  const auto& p = onlyText(wd);
  EXPECT_NEAR(p.up.length(), 3.0, kTol);
  EXPECT_NEAR(p.direction.length(), 1.5, kTol);
  EXPECT_NEAR(p.direction.normal().y, 1.0, kTol);
  EXPECT_NEAR(p.direction.angleTo(p.up), OdaPI / 2 - OdaPI / 6, 1e-9);  // leans forward by the oblique angle
  EXPECT_FALSE(p.raw);

  t->mirrorInX(true);
  t->mirrorInY(true);
  t->setOblique(0);
  LoggingWorldDraw mirrored;
  mirrored.drawEntity(*t);
  const auto& m = onlyText(mirrored);
  EXPECT_NEAR(m.direction.normal().y, -1.0, kTol);  // backwards: reads the other way
  EXPECT_NEAR(m.up.normal().x, 1.0, kTol);          // upside down: the up vector turns over
}

TEST(TextPrimitive, DamagedValuesDrawNothingOrFallBack) {
  DrawingBuilder b;
  auto zero = makeText(b, L"x", 0.0);
  auto nan = makeText(b, L"x", std::nan(""));
  auto empty = makeText(b, L"");
  auto badWidth = makeText(b, L"x");
  badWidth->setWidthFactor(-3);
  LoggingWorldDraw wd;
  for (auto* t : {zero.get(), nan.get(), empty.get()}) wd.drawEntity(*t);
  EXPECT_EQ(wd.count("text"), 0u);
  wd.drawEntity(*badWidth);
  ASSERT_EQ(wd.count("text"), 1u);
  EXPECT_NEAR(wd.log.back().direction.length(), 2.0, kTol);
}

TEST(TextCodes, PercentCodes) {
  struct Case {
    const wchar_t* in;
    const wchar_t* shown;
  } cases[] = {
      {L"%%c25", L"\u00D825"}, {L"50%%%", L"50%"}, {L"90%%d", L"90\u00B0"}, {L"%%p0.1", L"\u00B10.1"},
      {L"%%uA%%uB", L"AB"},    {L"%%x", L"%%x"},   {L"%%", L"%%"},
  };
  for (const auto& c : cases) EXPECT_EQ(odGiDecodePercentCodes(c.in), c.shown) << OdString(c.in).toUtf8();
  EXPECT_EQ(odGiExpandNumericCodes(L"a%%065b"), L"aAb");
  EXPECT_EQ(odGiExpandNumericCodes(L"%%%065"), L"%%%065");  // a percent sign followed by digits
  EXPECT_EQ(odGiExpandNumericCodes(L"%%06"), L"%%06");
}

TEST(TextCodes, NumericCodesResolvedUnderlineDrawn) {
  DrawingBuilder b;
  auto t = makeText(b, L"%%uR%%u%%0661");
  LoggingWorldDraw wd;
  wd.drawEntity(*t);
  const auto& p = onlyText(wd);
  EXPECT_EQ(p.message, L"%%uR%%uB1");   // numeric codes become their character, the others go to the device
  ASSERT_EQ(wd.count("polyline"), 1u);  // the underline under "R"
  const auto& line = *wd.all("polyline")[0];
  EXPECT_NEAR(line.points[0].x, 10, kTol);
  EXPECT_NEAR(line.points[1].x, 10 + measured(b, L"R", 2.0), kTol);
  EXPECT_LT(line.points[0].y, 10);
}

TEST(Attributes, WhichShowAndWhatTheyShow) {
  DrawingBuilder b;
  auto blk = b.block(L"B");
  auto makeDef = [&](bool constant, OdDbBlockTableRecord* owner) {
    OdSmartPtr<OdDbAttributeDefinition> d(new OdDbAttributeDefinition);
    d->setTag(L"TAG");
    d->setTextString(L"value");
    d->setHeight(1);
    d->setAttributeFlags(constant ? OdDbAttributeData::kConstant : 0);
    return b.add(d, owner);
  };
  auto inBlock = makeDef(false, blk.get());
  auto constantInBlock = makeDef(true, blk.get());
  auto topLevel = makeDef(false, nullptr);
  OdSmartPtr<OdDbAttribute> hidden(new OdDbAttribute);
  hidden->setTextString(L"secret");
  hidden->setHeight(1);
  hidden->setInvisible(true);

  LoggingWorldDraw wd;
  wd.drawEntity(*inBlock);
  wd.drawEntity(*hidden);
  EXPECT_EQ(wd.count("text"), 0u);
  wd.drawEntity(*constantInBlock);
  wd.drawEntity(*topLevel);
  auto texts = wd.all("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->message, L"value");
  EXPECT_EQ(texts[1]->message, L"TAG");
}

TEST(Fonts, StrokeFontsAndMissingFacesAreReplacedOnce) {
  OdGiFontCache cache;
  OdGiTextStyle shx;
  shx.setFileName(L"romans.shx");
  auto a = cache.fontFor(shx);
  auto again = cache.fontFor(shx);
  EXPECT_EQ(a.get(), again.get());
  EXPECT_EQ(a->getAverageWidth(), 0.0);  // stroke fonts report no average width
  EXPECT_GT(a->advance(L"W"), a->advance(L"i"));

  OdGiTextStyle missing;
  missing.setFont(L"No Such Face 1234", false, false, 0, 0);
  auto m = cache.fontFor(missing);
  EXPECT_GT(m->getAverageWidth(), 0.0);
  ASSERT_EQ(cache.substitutions().size(), 2u);
  EXPECT_EQ(cache.substitutions()[0].first, "romans.shx");
  EXPECT_EQ(cache.substitutions()[1].first, "No Such Face 1234");
  cache.fontFor(missing);
  EXPECT_EQ(cache.substitutions().size(), 2u);

  // Metrics are in text heights: a capital is one unit high, the cell taller.
  EXPECT_EQ(m->getAbove(), 1.0);
  EXPECT_GT(m->getHeight(), 1.0);
  EXPECT_LT(m->getHeight(), 2.5);
  std::vector<std::vector<OdGePoint2d>> contours;
  m->outline(L'H', 0.01, contours);
  ASSERT_FALSE(contours.empty());
  double top = 0;
  for (const auto& c : contours)
    for (const auto& p : c) top = std::max(top, p.y);
  EXPECT_NEAR(top, 1.0, 0.05);
}

// A face that is not installed is replaced by the default face of its own
// kind (what fontconfig would offer for an unknown name may be a script
// face); metric twins of installed faces stay.
TEST(Fonts, MissingFacesAreReplacedByTheirOwnKind) {
  EXPECT_EQ(odGiGenericFamily("Comic Sans MS"), "sans-serif");
  EXPECT_EQ(odGiGenericFamily("Courier New"), "monospace");
  EXPECT_EQ(odGiGenericFamily("Consolas"), "monospace");
  EXPECT_EQ(odGiGenericFamily("Times New Roman"), "serif");
  EXPECT_EQ(odGiGenericFamily("Microsoft Sans Serif"), "sans-serif");
  EXPECT_EQ(odGiGenericFamily("Book Antiqua"), "serif");
  OdGiFontCache cache;
  auto familyFor = [&](const wchar_t* face) {
    OdGiTextStyle style;
    style.setFont(face, false, false, 0, 0);
    return cache.fontFor(style)->family();
  };
  const std::string sans = familyFor(L"sans-serif"), mono = familyFor(L"monospace"), serif = familyFor(L"serif");
  ASSERT_FALSE(sans.empty());
  EXPECT_EQ(familyFor(L"Comic Sans MS"), sans);
  EXPECT_EQ(familyFor(L"No Such Typewriter Mono"), mono);
  EXPECT_EQ(familyFor(L"No Such Times"), serif);
#ifdef _WIN32
  // The registry's font list names the face itself (in the test prefix its
  // file is Liberation Sans, listed as Arial).
  EXPECT_EQ(familyFor(L"Arial"), "Arial");
#else
  // fonts-liberation gives Arial's metric twin.
  EXPECT_EQ(familyFor(L"Arial"), "Liberation Sans");
#endif
}

}  // namespace

namespace {

// The simplifier's outputs, written down.
class OutlineRecorder : public OdGiGeometrySimplifier {
 public:
  std::vector<std::vector<OdGePoint3d>> polylines;
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { polylines.emplace_back(pts, pts + n); }
  void polygonOut(OdInt32, const OdGePoint3d*, const OdGeVector3d*) override {}
};

TEST(TextAsGeometry, CharactersBecomeOutlinesInTheTextFrame) {
  OdGiFontCache cache;
  OdGiTextStyle style;
  style.setFileName(L"txt.shx");
  style.setResolvedFont(cache.fontFor(style));
  OutlineRecorder sim;
  // Height 2 along y, width factor 1, turned 90 degrees: the text runs up.
  sim.textProc({10, 10, 0}, {0, 2, 0}, {-2, 0, 0}, L"I%%dI", -1, false, &style);
  ASSERT_GE(sim.polylines.size(), 3u);  // two capitals and a degree sign
  double minY = 1e9, maxY = -1e9, minX = 1e9;
  for (const auto& pl : sim.polylines)
    for (const auto& p : pl) {
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
      minX = std::min(minX, p.x);
    }
  EXPECT_GE(minY, 10 - 1e-9);
  EXPECT_GT(maxY, 11);
  EXPECT_NEAR(minX, 8, 0.1);  // a capital reaches one text height up, which points to -x

  OutlineRecorder none;
  OdGiTextStyle unresolved;
  none.textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, L"X", -1, false, &unresolved);
  EXPECT_TRUE(none.polylines.empty());
}

}  // namespace
