#include <gtest/gtest.h>

#include "EntityValueText.h"
#include "EnumValueText.h"

TEST(EntityValueText, NumbersAndPoints) {
  const struct {
    OdString text;
    const wchar_t* expected;
  } cases[] = {
      {valueText(OdGePoint3d(0.04, -0.03, 2.5)), L"[0.0 0.0 2.5]"},
      {valueText(OdGeVector3d(-1.26, 0, 0)), L"[-1.3 0.0 0.0]"},
      {valueText(OdGePoint2d(1, -0.05)), L"[1.0 0.0]"},
      {valueText(static_cast<const OdGeVector3d*>(nullptr)), L"Null"},
      {valueText(OdGeVector3d(0, 0, 0)), L"[0.0 0.0 0.0]"},
      {valueText(1.0, 2.0, 3.0, 4.0), L"[1.0 2.0 3.0 4.0]"},
      {valueText(0.00004), L"0.0"},
      {valueText(-0.00004), L"0.0"},
      {valueText(1234567.0), L"1.2346E+06"},
      {valueText(12.34), L"12.34"},
      {valueText(3.0), L"3.0"},
      {valueText(1.5), L"1.5"},
      {valueText(42), L"42"},
      {valueText(true), L"true"},
      {valueTextHex(34), L"0x22"},
      {valueTextHex(0), L"0"},
      {valueTextAngle(3.141592653589793 / 2), L"90.0d"},
      {valueTextBraces(OdGePoint2d(1, 2.5)), L"{1.0 2.5}"},
      {valueText(OdString()), L"\"\""},
      {valueText(static_cast<const OdChar*>(nullptr)), L"\"\""},
      {valueTextPackedColor(ODRGB(1, 2, 3)), L"r1:g2:b3"},
      {valueTextAci(5), L"ACI 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, OdString(c.expected)) << OdString(c.expected).toUtf8();
  const OdGeVector3d present(0, 0, 1);
  EXPECT_EQ(valueText(&present), OdString(L"[0.0 0.0 1.0]"));
  const OdGeVector3d zero(0, 0, 0);
  EXPECT_EQ(valueText(&zero), OdString(L"Null"));
}

TEST(EntityValueText, ColoursTransparencyAndFlags) {
  OdCmTransparency alpha;
  alpha.setAlpha(128);
  OdCmTransparency clear;
  clear.setAlpha(0);
  EXPECT_EQ(valueText(alpha), OdString(L"ByAlpha 128"));
  EXPECT_EQ(valueText(clear), OdString(L"Clear"));
  EXPECT_EQ(valueText(OdCmTransparency()), OdString(L"ByLayer"));
  EXPECT_EQ(valueText(OdCmEntityColor(10, 20, 30)), OdString(L"ByColor r10:g20:b30"));
  EXPECT_EQ(valueTextHatchLoopType(3), OdString(L"kExternal | kPolyline"));
  EXPECT_EQ(valueTextHatchLoopType(0), OdString(L"kDefault"));
  EXPECT_EQ(valueTextLineWeight(7), OdString(L"???"));
  EXPECT_EQ(valueTextLineWeight(5), OdString(L"kLnWt005"));
  EXPECT_EQ(valueTextLineWeight(-1), OdString(L"kLnWtByLayer"));
  EXPECT_EQ(valueTextVisibility(2), OdString(L"kOdGiSilhouette"));
  EXPECT_EQ(valueTextVisibility(9), OdString(L"???"));
  EXPECT_EQ(valueTextObject(nullptr), OdString(L"Null"));
}

TEST(EntityValueText, PathShortening) {
  const struct {
    const wchar_t* path;
    int max;
    const wchar_t* expected;
  } cases[] = {
      {L"abcdefghijklmnopqrstuvwxyz0123", 20, L"abcdefghijklmnopq..."},
      {L"short.shx", 40, L"short.shx"},
      {L"C:\\very\\long\\folder\\name\\fonts\\romans.shx", 30, L"C:\\very\\long\\fol...\\romans.shx"},
      {L"C:\\x\\averyveryveryverylongfontname.shx", 20, L"...\\averyveryvery..."},
  };
  for (const auto& c : cases) {
    OdString shortened = shortenPath(c.path, c.max);
    EXPECT_EQ(shortened, OdString(c.expected)) << OdString(c.path).toUtf8();
    EXPECT_LE(shortened.getLength(), c.max);
  }
}

TEST(EntityValueText, EnumeratedValues) {
  const struct {
    ValueEnum kind;
    int value;
    const wchar_t* name;
  } cases[] = {
      {ValueEnum::AngleConstraint, 12, L"kHorz"},
      {ValueEnum::AngleConstraint, 5, L"???"},
      {ValueEnum::RenderModeWithBox, -1, L"kBoundingBox"},
      {ValueEnum::RenderMode, -1, L"???"},
      {ValueEnum::TextAttachmentPoint, 24, L"kTopMid"},
      {ValueEnum::DrawingUnits, 20, L"kUnitsParsecs"},
      {ValueEnum::Orientation, -1, L"kOdGiCounterClockwise"},
      {ValueEnum::MaterialMapProjection, 54, L"kDgnSphere"},
  };
  for (const auto& c : cases) EXPECT_EQ(valueText(c.kind, c.value), OdString(c.name)) << c.value;
}
