// Materials through DWG. A DXF drawing's materials, written as DWG and read
// back, come back with the same handle, owner dictionary entry, name and
// groups (colours, maps with their files and transforms, and in files from
// 2007 on translucence, reflectivity, illumination model and channels). The
// DWG samples read the same materials as their DXF twins. A material whose
// groups do not fit its fields is left out and named in the notes; the
// others are written.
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

// Groups that files before 2007 have no field for.
bool from2007(int code) { return code == 148 || code == 149 || code == 468 || code == 93 || code == 94; }

// The materials by handle, each as text: owner, entry name, then its own
// groups (those of 2007 on only when `with2007`).
std::map<std::string, std::string> materials(OdDbDatabase& db, bool with2007) {
  std::map<std::string, std::string> out;
  for (std::uint64_t h = 1; h < db.handseed().value(); ++h) {
    OdDbObjectId id = db.getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
    auto* m = o ? OdDbMaterial::cast(o.get()) : nullptr;
    if (!m) continue;
    std::string t = "owner " + handleText(m->ownerId());
    if (auto owner = odOpen<OdDbDictionary>(m->ownerId())) t += " entry '" + owner->nameAt(id).toUtf8() + "'";
    t += " name '" + m->name().toUtf8() + "' description '" + m->description().toUtf8() + "'\n";
    for (const OdDbDxfGroup& g : m->groups())
      if (with2007 || !from2007(g.code)) t += std::to_string(g.code) + "=" + groupValueText(g.value) + "\n";
    out[handleText(id)] = t;
  }
  return out;
}

using cvntest::readDxf;
using cvntest::writeAndRead;

bool namesMaterials(const std::vector<std::string>& notes) {
  return std::any_of(notes.begin(), notes.end(),
                     [](const std::string& n) { return n.find("MATERIAL") != std::string::npos; });
}

using WriteCase = cvntest::DxfWriteCase;

class DwgMaterials : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DwgMaterials, ComeBackWithTheirGroups) {
  OdDbDatabasePtr src, back;
  std::vector<std::string> notes;
  ASSERT_NO_THROW(src = readDxf(GetParam().dxf));
  ASSERT_NO_THROW(back = writeAndRead(*src, GetParam().version, &notes));
  EXPECT_FALSE(namesMaterials(notes));
  const bool with2007 = src->originalFileVersion() >= OdDb::vAC21 && GetParam().version >= OdDb::vAC21;
  const auto want = materials(*src, with2007), got = materials(*back, with2007);
  EXPECT_EQ(want.size(), 11u);
  EXPECT_EQ(got, want);
  // The material dictionary is the drawing's and lists them all.
  auto dict = odOpen<OdDbDictionary>(back->getMaterialDictionaryId());
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->numEntries(), 11u);
  EXPECT_FALSE(dict->getAt(OdString(L"Aluminum Cast")).isNull());
}

constexpr WriteCase kWriteCases[] = {
    {"sample_AC1015_ascii.dxf", OdDb::vAC15},
    {"sample_AC1018_binary.dxf", OdDb::vAC18},
    {"sample_AC1021_ascii.dxf", OdDb::vAC24},
    {"sample_AC1027_binary.dxf", OdDb::vAC27},
    {"sample_AC1032_ascii.dxf", OdDb::vAC32},
    // A newer drawing in the oldest version, and an older one in the newest.
    {"sample_AC1032_ascii.dxf", OdDb::vAC15},
    {"sample_AC1015_ascii.dxf", OdDb::vAC32},
};

INSTANTIATE_TEST_SUITE_P(Samples, DwgMaterials, ::testing::ValuesIn(kWriteCases), cvntest::dxfWriteCaseName);

// The DWG samples hold the same materials as their DXF twins, group for
// group, files and transforms among them.
class DwgMaterialSamples : public ::testing::TestWithParam<cvntest::DwgDxfPair> {};

TEST_P(DwgMaterialSamples, ReadAsTheirDxfTwins) {
  OdDbDatabasePtr dwg = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDwg(*dwg, cvntest::readFile(cvntest::samplePath("dwg", GetParam().dwg)), nullptr));
  OdDbDatabasePtr dxf;
  ASSERT_NO_THROW(dxf = readDxf(GetParam().dxf));
  const auto got = materials(*dwg, true), want = materials(*dxf, true);
  EXPECT_EQ(got.size(), 11u);
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgMaterialSamples, ::testing::ValuesIn(cvntest::kDwgDxfPairs),
                         cvntest::dwgDxfPairName);

// Groups that do not fit a material's fields leave that material out.
struct Damage {
  int code;
  const char* value;  // null: the group is removed
};

constexpr Damage kDamages[] = {
    {1, nullptr},        // no name
    {70, "300"},         // a colour method beyond its byte
    {90, "5000000000"},  // a colour beyond 32 bits
    {43, nullptr},       // a transform of fifteen values
    {43, "abc"},         // a transform value that is not a number
    {44, "1e999"},       // a real beyond range
    {72, "-1"},          // a negative map source
    {94, "x"},           // channel flags that are not a number
};

TEST(DwgMaterialDamage, GroupsThatDoNotFitLeaveTheMaterialOut) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(std::to_string(d.code) + " " + (d.value ? d.value : "removed"));
    OdDbDatabasePtr src;
    ASSERT_NO_THROW(src = readDxf("sample_AC1032_ascii.dxf"));
    std::string damaged;
    for (std::uint64_t h = 1; h < src->handseed().value() && damaged.empty(); ++h) {
      OdDbObjectId id = src->getOdDbObjectId(OdDbHandle(h), false);
      OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
      auto* m = o ? OdDbMaterial::cast(o.get()) : nullptr;
      if (!m) continue;
      auto& gs = m->groups();
      auto g = std::find_if(gs.begin(), gs.end(), [&](const OdDbDxfGroup& x) { return x.code == d.code; });
      if (g == gs.end()) {
        if (!d.value || d.code == 1) continue;
        gs.push_back({OdInt16(d.code), d.value});
      } else if (d.value) {
        g->value = d.value;
      } else {
        gs.erase(g);
      }
      damaged = handleText(id);
    }
    ASSERT_FALSE(damaged.empty());
    OdDbDatabasePtr back;
    std::vector<std::string> notes;
    ASSERT_NO_THROW(back = writeAndRead(*src, OdDb::vAC32, &notes));
    const auto got = materials(*back, true);
    EXPECT_EQ(got.count(damaged), 0u);
    EXPECT_EQ(got.size(), 10u);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "1 MATERIAL not written to DWG"), notes.end());
  }
}

// A material made in the database, with a name and description only, is
// written with the defaults of every other value.
TEST(DwgMaterialDamage, AMaterialWithoutGroupsIsWrittenWithDefaults) {
  OdDbDatabasePtr src;
  ASSERT_NO_THROW(src = readDxf("sample_AC1032_ascii.dxf"));
  std::string plain;
  for (std::uint64_t h = 1; h < src->handseed().value() && plain.empty(); ++h) {
    OdDbObjectId id = src->getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
    auto* m = o ? OdDbMaterial::cast(o.get()) : nullptr;
    if (!m || m->name() != OdString(L"Blue")) continue;
    m->groups().clear();
    plain = handleText(id);
  }
  ASSERT_FALSE(plain.empty());
  OdDbDatabasePtr back;
  ASSERT_NO_THROW(back = writeAndRead(*src, OdDb::vAC32));
  const auto got = materials(*back, true);
  ASSERT_EQ(got.count(plain), 1u);
  EXPECT_NE(got.at(plain).find("\n1=Blue\n2=Generic material.\n94=63\n"), std::string::npos) << got.at(plain);
}

}  // namespace
