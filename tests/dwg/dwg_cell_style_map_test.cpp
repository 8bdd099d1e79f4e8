// The cell style map a table style keeps in its extension dictionary, which
// a DXF drawing holds as a proxy object. Written as DWG of 2000 and 2004, it
// is the object AutoCAD's DWG file of the same drawing holds: the same
// fields, encoded to the same bytes. Files from 2010 on keep the cell styles
// with the table style and hold no map, as AutoCAD's do not; the map is left
// out of them without a note. Read from a DWG file and written as DXF, the
// map has the groups of AutoCAD's DXF file of the same drawing.
#include "DwgModel.h"
#include "DwgObjectWriter.h"
#include "DwgWriter.h"
#include "DxfWriter.h"
#include "OdDbAll.h"
#include "OdDbDatabase.h"

#include <gtest/gtest.h>

#include "ProxyGroupText.h"
#include "ReadFile.h"
#include "dwg_sample_pairs.h"
#include "dwg_write_back.h"

#include <string>
#include <vector>

namespace {

const DwgObject* cellStyleMap(const DwgModel& m) {
  for (const auto& [handle, o] : m.objects)
    if (o.dxfName == "CELLSTYLEMAP") return &o;
  return nullptr;
}

struct MapCase {
  const char* dwg;
  const char* dxf;
  OdDb::DwgVersion version;
};

const MapCase kMapCases[] = {{"sample_AC1015.dwg", "sample_AC1015_ascii.dxf", OdDb::vAC15},
                             {"sample_AC1018.dwg", "sample_AC1018_ascii.dxf", OdDb::vAC18}};

class DwgCellStyleMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(DwgCellStyleMap, IsWrittenAsTheDwgSampleHoldsIt) {
  const DwgModel sample = dwgReadModel(cvntest::readFile(cvntest::samplePath("dwg", GetParam().dwg)), false);
  const DwgObject* want = cellStyleMap(sample);
  ASSERT_NE(want, nullptr);
  ASSERT_EQ(std::get_if<DwgCellStyleMapData>(&want->fields)->cellStyles.size(), 3u);

  OdDbDatabasePtr src = cvntest::readDxf(GetParam().dxf);
  DwgWriteOptions options;
  options.version = GetParam().version;
  const DwgWriteResult written = odWriteDwg(*src, options);
  for (const std::string& note : written.notes) EXPECT_EQ(note.find("CELLSTYLEMAP"), std::string::npos) << note;
  const DwgModel back = dwgReadModel(written.bytes, false);
  const DwgObject* got = cellStyleMap(back);
  ASSERT_NE(got, nullptr);
  // Its place: owned by the table style's extension dictionary, which
  // names it and which it names as its reactor.
  const auto owner = back.objects.find(got->owner);
  ASSERT_NE(owner, back.objects.end());
  const auto* dictionary = std::get_if<DwgDictionaryData>(&owner->second.fields);
  ASSERT_NE(dictionary, nullptr);
  ASSERT_EQ(dictionary->items.size(), dictionary->names.size());
  bool named = false;
  for (std::size_t i = 0; i < dictionary->items.size(); ++i)
    named |=
        dictionary->items[i] == got->handle && dictionary->names[i] == L"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP";
  EXPECT_TRUE(named);
  EXPECT_EQ(got->reactors, std::vector<std::uint64_t>{got->owner});
  // Its fields: encoded under the sample's handle and links, the same bytes.
  DwgObject a = *want, b = *got;
  b.handle = a.handle;
  b.owner = a.owner;
  b.reactors = a.reactors;
  b.xdict = a.xdict;
  b.type = a.type;
  const DwgVersion v = GetParam().version == OdDb::vAC15 ? DwgVersion::R2000 : DwgVersion::R2004;
  EXPECT_EQ(dwgEncodeObject(b, v, sample.codePage), dwgEncodeObject(a, v, sample.codePage));
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgCellStyleMap, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.dwg).substr(7, 6); });

TEST(DwgCellStyleMapLater, IsLeftOutOfFilesFrom2010WithoutANote) {
  OdDbDatabasePtr src = cvntest::readDxf("sample_AC1032_ascii.dxf");
  for (OdDb::DwgVersion version : {OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) {
    DwgWriteOptions options;
    options.version = version;
    const DwgWriteResult written = odWriteDwg(*src, options);
    for (const std::string& note : written.notes) EXPECT_EQ(note.find("CELLSTYLEMAP"), std::string::npos) << note;
    EXPECT_EQ(cellStyleMap(dwgReadModel(written.bytes, false)), nullptr);
  }
}

// The drawing's cell style map: the proxy its table style's extension
// dictionary names.
OdDbProxyObjectPtr cellStyleMap(OdDbDatabase& db) {
  auto nod = odOpen<OdDbDictionary>(db.getNamedObjectsDictionaryId());
  auto styles = nod ? odOpen<OdDbDictionary>(nod->getAt(OdString(L"ACAD_TABLESTYLE"))) : OdDbDictionaryPtr();
  if (!styles) return {};
  for (const auto& [name, id] : styles->entries()) {
    auto style = id.openObject();
    auto xdict = style ? odOpen<OdDbDictionary>(style->extensionDictionary()) : OdDbDictionaryPtr();
    if (!xdict) continue;
    if (auto map = odOpen<OdDbProxyObject>(xdict->getAt(OdString(L"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"))))
      return map;
  }
  return {};
}

// The map's own groups (from its subclass marker on), numbers by value.
std::vector<std::string> ownGroups(const OdDbProxyObject& p) {
  std::vector<std::string> out;
  bool own = false;
  for (const OdDbDxfGroup& g : p.groups()) {
    own |= g.code == 100;
    if (own) out.push_back(std::to_string(g.code) + "=" + cvntest::groupValueText(g.value));
  }
  return out;
}

struct ToDxfCase {
  const char* dwg;
  const char* dxf;
  OdDb::DwgVersion version;
};

const ToDxfCase kToDxfCases[] = {{"sample_AC1015.dwg", "sample_AC1015_ascii.dxf", OdDb::vAC15},
                                 {"sample_AC1018.dwg", "sample_AC1018_ascii.dxf", OdDb::vAC18},
                                 {"sample_AC1021.dwg", "sample_AC1021_ascii.dxf", OdDb::vAC21}};

class DwgCellStyleMapToDxf : public ::testing::TestWithParam<ToDxfCase> {};

TEST_P(DwgCellStyleMapToDxf, HasTheGroupsOfTheDxfSample) {
  OdDbDatabasePtr twin = cvntest::readDxf(GetParam().dxf);
  OdDbProxyObjectPtr want = cellStyleMap(*twin);
  ASSERT_TRUE(want);

  OdDbDatabasePtr dwg = odMakeObject<OdDbDatabase>();
  odReadDwg(*dwg, cvntest::readFile(cvntest::samplePath("dwg", GetParam().dwg)), nullptr);
  OdDbDatabasePtr back = odMakeObject<OdDbDatabase>();
  odReadDxf(*back, odWriteDxf(*dwg, DxfWriteOptions{GetParam().version, false}), nullptr);
  OdDbProxyObjectPtr got = cellStyleMap(*back);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->originalDxfName(), OdString(L"CELLSTYLEMAP"));
  // Three cell styles (title, header, data), each with its content
  // format, margins and six borders.
  const std::vector<std::string> groups = ownGroups(*got);
  EXPECT_GT(groups.size(), 150u);
  EXPECT_EQ(groups, ownGroups(*want));
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgCellStyleMapToDxf, ::testing::ValuesIn(kToDxfCases),
                         [](const auto& info) { return std::string(info.param.dwg).substr(7, 6); });

}  // namespace
