// Regions, solids and bodies of the DXF samples written as DWG keep their
// modeler data where the written version keeps it: the ciphered text in
// blocks of the object (every version), the binary form of 2013+ DXF files
// in the object from 2004 to 2010 and in the data storage section from 2013
// on. R2000 files have no place for the binary form: those entities are
// left out and named in the notes, never written without their data. Read
// back, every solid written gives the edges it gave from the DXF. The
// solids of the DWG samples are written the same way.
#include "DwgModel.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbAll.h"
#include "OdMdEdges.h"
#include "OdMdRecords.h"
#include "OdMdSectionData.h"

#include <gtest/gtest.h>

#include "ModelerEdges.h"
#include "ReadFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* dxf;
  OdDb::DwgVersion version;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.dxf).substr(7);
  name = name.substr(0, name.find('.')) + (name.ends_with(".dwg") ? "_dwg" : "");
  return name + "_as_" + odDwgVersionName(info.param.version);
}

class DxfSolidsToDwg : public ::testing::TestWithParam<Case> {};

TEST_P(DxfSolidsToDwg, KeepTheirEdges) {
  const Case& c = GetParam();
  auto dxf = odMakeObject<OdDbDatabase>();
  const std::string source = c.dxf;
  if (source.ends_with(".dwg"))
    ASSERT_NO_THROW(odReadDwg(*dxf, cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dwg/" + source), nullptr));
  else ASSERT_NO_THROW(odReadDxf(*dxf, cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dxf/" + source), nullptr));
  DwgWriteOptions options;
  options.version = c.version;
  DwgWriteResult written;
  ASSERT_NO_THROW(written = odWriteDwg(*dxf, options));
  ASSERT_EQ(written.version, c.version);
  auto back = odMakeObject<OdDbDatabase>();
  OdDbAuditInfo audit;
  ASSERT_NO_THROW(odReadDwg(*back, written.bytes, &audit));

  const auto before = solidsOf(*dxf), after = solidsOf(*back);
  ASSERT_FALSE(before.empty());
  std::map<std::string, int> leftOut;
  for (const auto& [handle, solid] : before) {
    SCOPED_TRACE(solid.kind + " " + std::to_string(handle));
    ASSERT_FALSE(solid.data.empty());
    const bool kept = !OdMd::isBinary(solid.data) || c.version >= OdDb::vAC18;
    if (!kept) {
      ++leftOut[solid.kind];
      EXPECT_FALSE(after.contains(handle)) << "a solid is never written without its data";
      continue;
    }
    ASSERT_TRUE(after.contains(handle));
    const Solid& got = after.at(handle);
    EXPECT_EQ(got.kind, solid.kind);
    const auto want = edgesText(solid.data);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(edgesText(got.data), want);
    EXPECT_EQ(OdMd::isBinary(got.data), OdMd::isBinary(solid.data));
    if (!OdMd::isBinary(got.data)) { EXPECT_EQ(OdMd::isCiphered(got.data), OdMd::isCiphered(solid.data)); }
  }
  EXPECT_EQ(
      after.size(), before.size() - [&] {
        std::size_t n = 0;
        for (const auto& [kind, count] : leftOut) n += std::size_t(count);
        return n;
      }());
  // Each kind left out is named with its count.
  for (const auto& [kind, count] : leftOut) {
    const std::string note = std::to_string(count) + " " + kind + " not written to DWG";
    EXPECT_NE(std::find(written.notes.begin(), written.notes.end(), note), written.notes.end()) << note;
  }
  // Where the file keeps each solid's data, as the DWG samples of each
  // version keep it: text in the object's blocks, the binary form in the
  // object before 2013 and in the data storage section from then on.
  const DwgModel model = dwgReadModel(written.bytes, false);
  for (const auto& [handle, solid] : after) {
    SCOPED_TRACE(handle);
    ASSERT_TRUE(model.objects.contains(handle));
    const auto* d = std::get_if<DwgModelerData>(&model.objects.at(handle).fields);
    ASSERT_NE(d, nullptr);
    const bool inSection = OdMd::isBinary(solid.data) && c.version >= OdDb::vAC27;
    EXPECT_EQ(d->empty, inSection);
    EXPECT_EQ(model.modelerData.contains(handle), inSection);
    // The entity's own flag says where its data is, as other readers look
    // for it there only then.
    EXPECT_EQ(model.objects.at(handle).ent.dataStored, inSection);
    if (!inSection) { EXPECT_EQ(d->version, OdMd::isBinary(solid.data) ? 2 : 1); }
  }
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const char* dxf : {"sample_AC1015_ascii.dxf", "sample_AC1018_binary.dxf", "sample_AC1024_ascii.dxf",
                          "sample_AC1027_ascii.dxf", "sample_AC1032_binary.dxf"})
    for (OdDb::DwgVersion v : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32})
      out.push_back({dxf, v});
  // The solids a DWG file gives (text before 2004, binary after) the same way.
  for (const char* dwg : {"sample_AC1015.dwg", "sample_AC1024.dwg", "sample_AC1032.dwg"})
    for (OdDb::DwgVersion v : {OdDb::vAC15, OdDb::vAC24, OdDb::vAC32}) out.push_back({dwg, v});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Samples, DxfSolidsToDwg, ::testing::ValuesIn(cases()), caseName);

// The DWG samples set the entity's data storage flag on exactly the regions
// and solids whose data the data storage section keeps, and on no other
// entity: the reader gives the flag as the files hold it.
TEST(DwgDataStoredFlag, SamplesSetItOnTheSolidsOfTheSection) {
  for (const char* name : {"sample_AC1027.dwg", "sample_AC1032.dwg"}) {
    SCOPED_TRACE(name);
    const DwgModel model = dwgReadModel(cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dwg/" + name), false);
    ASSERT_FALSE(model.modelerData.empty());
    std::size_t flagged = 0;
    for (const auto& [handle, o] : model.objects) {
      if (!o.isEntity) continue;
      SCOPED_TRACE(o.dxfName + " " + std::to_string(handle));
      EXPECT_EQ(o.ent.dataStored, model.modelerData.contains(handle));
      flagged += o.ent.dataStored;
    }
    EXPECT_EQ(flagged, model.modelerData.size());
  }
}

}  // namespace
