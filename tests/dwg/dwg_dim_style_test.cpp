// Dimension styles of a DXF drawing list only the variables that differ
// from AutoCAD's initial values (the sample's "Standard" style lists none
// but its text style). A variable left out has its initial value: in the
// style read, in its DXF written and read back, and in a DWG file written
// from it, whose styles keep every variable.
#include "DxfWriter.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecords.h"

#include <gtest/gtest.h>

#include "dwg_write_back.h"

#include <numbers>
#include <span>
#include <sstream>
#include <string>

namespace {

OdDbDimStyleTableRecordPtr dimStyle(OdDbDatabase& db, const wchar_t* name) {
  auto table = odOpen<OdDbSymbolTable>(db.getDimStyleTableId());
  return table ? odOpen<OdDbDimStyleTableRecord>(table->getAt(OdString(name))) : OdDbDimStyleTableRecordPtr();
}

struct Expected {
  OdInt16 code;
  double value;
  OdDb::DwgVersion since;  // the first DWG version that keeps the variable
};

// "Standard" leaves these out; "ISO-25" lists its own values of some.
const Expected kStandard[] = {
    {40, 1.0, OdDb::vAC14},   {41, 0.18, OdDb::vAC14},  {42, 0.0625, OdDb::vAC14},
    {43, 0.38, OdDb::vAC14},  {44, 0.18, OdDb::vAC14},  {73, 1, OdDb::vAC14},
    {74, 1, OdDb::vAC14},     {140, 0.18, OdDb::vAC14}, {141, 0.09, OdDb::vAC14},
    {143, 25.4, OdDb::vAC14}, {147, 0.09, OdDb::vAC14}, {171, 2, OdDb::vAC14},
    {271, 4, OdDb::vAC14},    {283, 1, OdDb::vAC14},    {278, '.', OdDb::vAC15},
    {289, 3, OdDb::vAC15},    {371, -2, OdDb::vAC15},   {372, -2, OdDb::vAC15},
    {49, 1.0, OdDb::vAC21},   {45, 0, OdDb::vAC14},     {50, std::numbers::pi / 4, OdDb::vAC21},
};
const Expected kIso[] = {{41, 2.5, OdDb::vAC14}, {73, 0, OdDb::vAC14}, {278, ',', OdDb::vAC15},
                         {283, 0, OdDb::vAC14},  {45, 0, OdDb::vAC14}, {372, -2, OdDb::vAC15}};

void expectValues(OdDbDatabase& db, const wchar_t* name, std::span<const Expected> want, OdDb::DwgVersion version,
                  const std::string& road) {
  auto style = dimStyle(db, name);
  ASSERT_TRUE(style) << road;
  for (const Expected& e : want) {
    if (e.since > version) continue;
    const OdDbDimStyleTableRecord::Value v = style->value(e.code);
    const bool real = (e.code >= 40 && e.code < 60) || (e.code >= 140 && e.code < 150);
    if (real) EXPECT_NEAR(v.real, e.value, 1e-12) << road << " code " << e.code;
    else EXPECT_EQ(v.integer, OdInt32(e.value)) << road << " code " << e.code;
  }
}

TEST(DwgDimStyle, AVariableLeftOutOfTheDxfHasItsInitialValue) {
  OdDbDatabasePtr src = cvntest::readDxf("sample_AC1032_ascii.dxf");
  expectValues(*src, L"Standard", kStandard, OdDb::vAC32, "DXF read");
  expectValues(*src, L"ISO-25", kIso, OdDb::vAC32, "DXF read");
  EXPECT_DOUBLE_EQ(dimStyle(*src, L"Standard")->dimasz(), 0.18);
  EXPECT_DOUBLE_EQ(dimStyle(*src, L"ISO-25")->dimasz(), 2.5);

  // DXF written leaves the variables out as the source did; read back,
  // they have their initial values again.
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC32}) {
    OdDbDatabasePtr back = odMakeObject<OdDbDatabase>();
    odReadDxf(*back, odWriteDxf(*src, DxfWriteOptions{version, false}), nullptr);
    EXPECT_EQ(dimStyle(*back, L"Standard")->find(41), nullptr);
    expectValues(*back, L"Standard", kStandard, version, "DXF back");
    expectValues(*back, L"ISO-25", kIso, version, "DXF back");
  }

  // A DWG file keeps every variable: those left out are written with their
  // initial values, not zero.
  for (OdDb::DwgVersion version : {OdDb::vAC14, OdDb::vAC15, OdDb::vAC18, OdDb::vAC21, OdDb::vAC24, OdDb::vAC32}) {
    OdDbDatabasePtr back = cvntest::writeAndRead(*src, version);
    const std::string road = "DWG " + std::to_string(int(version));
    ASSERT_NE(dimStyle(*back, L"Standard")->find(41), nullptr) << road;
    expectValues(*back, L"Standard", kStandard, version, road);
    expectValues(*back, L"ISO-25", kIso, version, road);
  }
}

// The record's flags and the text fill colour (DIMTFILLCLR) share group 70:
// the first is the flags, the one among the variables the colour.
TEST(DwgDimStyle, TheSecondSeventyIsTheTextFillColour) {
  OdDbDatabasePtr src = cvntest::readDxf("sample_AC1032_ascii.dxf");
  auto style = dimStyle(*src, L"custom_dim_style");
  ASSERT_TRUE(style);
  EXPECT_EQ(style->flags(), 0);
  EXPECT_EQ(style->value(69).integer, 2);
  EXPECT_EQ(style->value(70).integer, 97);

  OdDbDatabasePtr viaDxf = odMakeObject<OdDbDatabase>();
  odReadDxf(*viaDxf, odWriteDxf(*src, DxfWriteOptions{OdDb::vAC32, false}), nullptr);
  OdDbDatabasePtr viaDwg = cvntest::writeAndRead(*src, OdDb::vAC21);
  for (OdDbDatabase* back : {viaDxf.get(), viaDwg.get()}) {
    auto again = dimStyle(*back, L"custom_dim_style");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->flags(), 0);
    EXPECT_EQ(again->value(69).integer, 2);
    EXPECT_EQ(again->value(70).integer, 97);
  }
}

// A DWG file from 2004 on may give a colour variable a true colour. The
// style keeps it with the nearest index colour, which AutoCAD's DXF file of
// the same drawing gives; DWG files written keep the true colour, those
// before 2004 the index colour.
TEST(DwgDimStyle, ATrueColourKeepsItsNearestIndexColour) {
  struct Colour {
    OdInt16 code;
    OdInt32 rgb;
  };
  const Colour kColours[] = {{176, 0x2C881B}, {177, 0x803DC2}, {178, 0x50B3FF}};
  OdDbDatabasePtr twin = cvntest::readDxf("sample_AC1018_ascii.dxf");
  OdDbDatabasePtr dwg = odMakeObject<OdDbDatabase>();
  odReadDwg(*dwg, cvntest::readFile(cvntest::samplePath("dwg", "sample_AC1018.dwg")), nullptr);
  auto want = dimStyle(*twin, L"custom_dim_style");
  auto got = dimStyle(*dwg, L"custom_dim_style");
  ASSERT_TRUE(want && got);
  for (const Colour& c : kColours) {
    EXPECT_EQ(got->value(c.code).integer, want->value(c.code).integer) << c.code;
    EXPECT_EQ(got->value(c.code).rgb, c.rgb) << c.code;
    EXPECT_EQ(want->value(c.code).rgb, -1) << c.code;
  }
  EXPECT_EQ(got->value(176).integer, 86);

  OdDbDatabasePtr viaDxf = odMakeObject<OdDbDatabase>();
  odReadDxf(*viaDxf, odWriteDxf(*dwg, DxfWriteOptions{OdDb::vAC18, false}), nullptr);
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC32}) {
    auto again = dimStyle(*cvntest::writeAndRead(*dwg, version), L"custom_dim_style");
    ASSERT_TRUE(again);
    for (const Colour& c : kColours) {
      EXPECT_EQ(again->value(c.code).integer, want->value(c.code).integer) << c.code;
      EXPECT_EQ(again->value(c.code).rgb, version >= OdDb::vAC18 ? c.rgb : -1) << c.code;
      EXPECT_EQ(dimStyle(*viaDxf, L"custom_dim_style")->value(c.code).integer, want->value(c.code).integer);
    }
  }
}

// Files from 2010 on keep a few dimension variables DXF has no group for
// (the sub-units' factors and suffixes); the DXF of such a style holds only
// DXF groups, as AutoCAD's DXF of the same drawing does.
TEST(DwgDimStyle, TheDxfOfAStyleReadFromDwgHoldsOnlyDxfGroups) {
  for (const char* name : {"sample_AC1024.dwg", "sample_AC1027.dwg", "sample_AC1032.dwg"}) {
    OdDbDatabasePtr dwg = odMakeObject<OdDbDatabase>();
    odReadDwg(*dwg, cvntest::readFile(cvntest::samplePath("dwg", name)), nullptr);
    std::istringstream dxf(odWriteDxf(*dwg, DxfWriteOptions{OdDb::vAC32, false}));
    std::string code, value;
    bool inStyle = false;
    int styles = 0;
    while (std::getline(dxf, code) && std::getline(dxf, value)) {
      if (!value.empty() && value.back() == '\r') value.pop_back();
      const int group = std::stoi(code);
      if (group == 0) {
        inStyle = value == "DIMSTYLE";
        styles += inStyle;
      } else if (inStyle) {
        EXPECT_FALSE(group >= 295 && group <= 300) << name << " group " << group;
      }
    }
    EXPECT_GT(styles, 0) << name;
  }
}

}  // namespace
