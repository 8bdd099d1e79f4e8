// Detail and section view styles through DWG. A DXF drawing keeps them as
// proxy objects; written as DWG and read back, each comes back with the
// same handle, owner and groups, less those the older of the two versions
// has no place for (colours before 2004, the display name and flags of the
// model documentation part before 2018). The DWG samples read the same
// groups as their DXF twins. A style whose groups do not fit is left out
// and named in the notes.
#include "ProxyGroupText.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "ReadFile.h"
#include "dwg_sample_pairs.h"
#include "dwg_write_back.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using cvntest::groupValueText;
using cvntest::handleText;

bool isViewStyle(const OdString& name) {
  return name == OdString("ACDBDETAILVIEWSTYLE") || name == OdString("ACDBSECTIONVIEWSTYLE");
}

// The view styles by handle, each as text: kind, owner, then the groups
// from the first subclass marker on that version `v` keeps.
std::map<std::string, std::string> viewStyles(OdDbDatabase& db, OdDb::DwgVersion v) {
  std::map<std::string, std::string> out;
  for (std::uint64_t h = 1; h < db.handseed().value(); ++h) {
    OdDbObjectId id = db.getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
    auto* p = o ? OdDbProxyObject::cast(o.get()) : nullptr;
    if (!p || !isViewStyle(p->originalDxfName())) continue;
    std::string t = p->originalDxfName().toUtf8() + " owner " + handleText(p->ownerId()) + "\n";
    const auto& gs = p->groups();
    auto g = std::find_if(gs.begin(), gs.end(), [](const OdDbDxfGroup& x) { return x.code == 100; });
    int markers = 0;
    for (; g != gs.end(); ++g) {
      markers += g->code == 100;
      if ((g->code == 62 || g->code == 420) && v < OdDb::vAC18) continue;
      if (markers == 1 && (g->code == 300 || g->code == 90) && v < OdDb::vAC32) continue;
      t += std::to_string(g->code) + "=" + groupValueText(g->value) + "\n";
    }
    out[handleText(id)] = t;
  }
  return out;
}

using cvntest::readDxf;
using cvntest::writeAndRead;

using WriteCase = cvntest::DxfWriteCase;

class DwgViewStyles : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DwgViewStyles, ComeBackWithTheirGroups) {
  OdDbDatabasePtr src, back;
  std::vector<std::string> notes;
  ASSERT_NO_THROW(src = readDxf(GetParam().dxf));
  ASSERT_NO_THROW(back = writeAndRead(*src, GetParam().version, &notes));
  for (const std::string& n : notes) EXPECT_EQ(n.find("VIEWSTYLE"), std::string::npos) << n;
  const OdDb::DwgVersion both = std::min(src->originalFileVersion(), GetParam().version);
  const auto want = viewStyles(*src, both), got = viewStyles(*back, both);
  EXPECT_EQ(want.size(), 4u);
  EXPECT_EQ(got, want);
}

constexpr WriteCase kWriteCases[] = {
    {"sample_AC1015_ascii.dxf", OdDb::vAC15},  {"sample_AC1018_binary.dxf", OdDb::vAC18},
    {"sample_AC1021_ascii.dxf", OdDb::vAC24},  {"sample_AC1027_ascii.dxf", OdDb::vAC27},
    {"sample_AC1032_binary.dxf", OdDb::vAC32}, {"sample_AC1032_ascii.dxf", OdDb::vAC15},
    {"sample_AC1015_ascii.dxf", OdDb::vAC32},
};

INSTANTIATE_TEST_SUITE_P(Samples, DwgViewStyles, ::testing::ValuesIn(kWriteCases), cvntest::dxfWriteCaseName);

class DwgViewStyleSamples : public ::testing::TestWithParam<cvntest::DwgDxfPair> {};

TEST_P(DwgViewStyleSamples, ReadAsTheirDxfTwins) {
  OdDbDatabasePtr dwg = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDwg(*dwg, cvntest::readFile(cvntest::samplePath("dwg", GetParam().dwg)), nullptr));
  OdDbDatabasePtr dxf;
  ASSERT_NO_THROW(dxf = readDxf(GetParam().dxf));
  const OdDb::DwgVersion v = dxf->originalFileVersion();
  const auto got = viewStyles(*dwg, v), want = viewStyles(*dxf, v);
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgViewStyleSamples, ::testing::ValuesIn(cvntest::kDwgDxfPairs),
                         cvntest::dwgDxfPairName);

// Groups that do not fit leave that style out, named; the others are written.
struct Damage {
  const char* kind;
  int code;
  int nth;            // which group of the code (from 0)
  const char* value;  // null: the group is removed
};

constexpr Damage kDamages[] = {
    {"ACDBDETAILVIEWSTYLE", 71, 2, "9"},        // a part out of its place
    {"ACDBDETAILVIEWSTYLE", 62, 0, "300"},      // not a colour index
    {"ACDBDETAILVIEWSTYLE", 280, 0, "999"},     // beyond its byte
    {"ACDBDETAILVIEWSTYLE", 300, 1, nullptr},   // the label pattern missing
    {"ACDBSECTIONVIEWSTYLE", 90, 8, "100000"},  // more hatch angles than groups
    {"ACDBSECTIONVIEWSTYLE", 90, 8, "-1"},      // a negative count
    {"ACDBSECTIONVIEWSTYLE", 290, 1, "2"},      // neither yes nor no
    {"ACDBSECTIONVIEWSTYLE", 340, 0, "zz"},     // not a handle
    {"ACDBSECTIONVIEWSTYLE", 40, 3, "1e999"},   // a real beyond range
};

TEST(DwgViewStyleDamage, GroupsThatDoNotFitLeaveTheStyleOut) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(std::string(d.kind) + " " + std::to_string(d.code) + " " + std::to_string(d.nth));
    OdDbDatabasePtr src;
    ASSERT_NO_THROW(src = readDxf("sample_AC1027_ascii.dxf"));
    std::string damaged;
    for (std::uint64_t h = 1; h < src->handseed().value() && damaged.empty(); ++h) {
      OdDbObjectId id = src->getOdDbObjectId(OdDbHandle(h), false);
      OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
      auto* p = o ? OdDbProxyObject::cast(o.get()) : nullptr;
      if (!p || p->originalDxfName() != OdString(d.kind)) continue;
      auto& gs = p->groups();
      auto g = std::find_if(gs.begin(), gs.end(), [](const OdDbDxfGroup& x) { return x.code == 100; });
      for (int seen = -1; g != gs.end(); ++g)
        if (g->code == d.code && ++seen == d.nth) break;
      ASSERT_NE(g, gs.end());
      if (d.value) g->value = d.value;
      else gs.erase(g);
      damaged = handleText(id);
    }
    ASSERT_FALSE(damaged.empty());
    OdDbDatabasePtr back;
    std::vector<std::string> notes;
    ASSERT_NO_THROW(back = writeAndRead(*src, OdDb::vAC27, &notes));
    const auto got = viewStyles(*back, OdDb::vAC27);
    EXPECT_EQ(got.count(damaged), 0u);
    EXPECT_EQ(got.size(), 3u);
    const std::string note = std::string("1 ") + d.kind + " (proxy) not written to DWG";
    EXPECT_NE(std::find(notes.begin(), notes.end(), note), notes.end());
  }
}

}  // namespace
