// Reads the sample drawings and compares what the DWG reader finds with the
// same drawing saved as DXF.
#include "DwgHeader.h"
#include "DwgModel.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "ExpectedEntities.h"
#include "ReadFile.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

using Counts = std::map<std::pair<std::string, std::string>, int>;

// Entities per block and type from the expected-counts table.
Counts expectedCounts(const std::string& dxfFile) {
  Counts counts;
  for (const auto& [key, n] : cvntest::expectedEntityCounts(dxfFile)) counts[{upper(key.first), key.second}] = n;
  return counts;
}

// Entities per block and type as the DWG model holds them: an entity
// belongs to the block record that owns it, or to model or paper space.
Counts modelCounts(const DwgModel& m) {
  std::map<std::uint64_t, std::string> blockNames;
  std::uint64_t modelSpace = 0, paperSpace = 0;
  for (const auto& [h, o] : m.objects) {
    if (const auto* b = dwgFieldsIf<DwgBlockHeaderData>(o.fields)) {
      std::string name = upper(OdString(b->entry.name).toUtf8());
      blockNames[h] = name;
      if (name == "*MODEL_SPACE") modelSpace = h;
      if (name == "*PAPER_SPACE") paperSpace = h;
    }
  }
  Counts counts;
  for (const auto& [h, o] : m.objects) {
    if (!o.isEntity || o.type == DwgType::Block || o.type == DwgType::EndBlk) continue;
    std::uint64_t owner = o.ent.entMode == 2 ? modelSpace : o.ent.entMode == 1 ? paperSpace : o.owner;
    auto it = blockNames.find(owner);
    if (it == blockNames.end()) continue;
    counts[{it->second, o.dxfName}]++;
  }
  return counts;
}

std::string describe(const Counts& c) {
  std::string s;
  for (const auto& [k, n] : c) s += k.first + " " + k.second + " " + std::to_string(n) + "\n";
  return s;
}

struct SampleCase {
  const char* dwg;
  const char* dxf;
};

class DwgSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(DwgSample, EntityCountsPerBlockEqualTheDxf) {
  std::string file = cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dwg/" + GetParam().dwg);
  ASSERT_FALSE(file.empty());
  DwgModel m = dwgReadModel(file, true);
  EXPECT_EQ(m.damaged, 0u);
  std::string problems;
  for (const auto& p : m.problems) problems += p + "\n";
  EXPECT_TRUE(m.problems.empty()) << problems;
  Counts got = modelCounts(m), want = expectedCounts(GetParam().dxf);
  ASSERT_FALSE(want.empty());
  Counts missing, extra;
  for (const auto& [k, n] : want)
    if (got[k] != n) missing[k] = n;
  for (const auto& [k, n] : got)
    if (n && want[k] != n) extra[k] = n;
  EXPECT_TRUE(missing.empty() && extra.empty()) << "expected but not found:\n"
                                                << describe(missing) << "found instead:\n"
                                                << describe(extra);
}

// The header variable list, read whole from AutoCAD's files of every
// version the writer writes, ends where their header data ends (a byte's
// padding at most), texts included: the list the writer writes is the
// files' own, in order and in full. (R14 files are read only up to the
// model-space extents.)
TEST_P(DwgSample, HeaderVariableListEndsWhereTheHeaderEnds) {
  if (std::string_view(GetParam().dwg) == "sample_AC1014.dwg") GTEST_SKIP() << "R14 files are read up to the extents";
  std::string file = cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dwg/" + GetParam().dwg);
  ASSERT_FALSE(file.empty());
  DwgHeaderListEnd end;
  ASSERT_NO_THROW(end = dwgHeaderListEnd(dwgReadSections(file)));
  EXPECT_LT(end.dataBitsLeft, 8u);
  EXPECT_LT(end.textBitsLeft, 8u);
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgSample,
                         ::testing::Values(SampleCase{"sample_AC1014.dwg", "sample_AC1015_ascii.dxf"},
                                           SampleCase{"sample_AC1015.dwg", "sample_AC1015_ascii.dxf"},
                                           SampleCase{"sample_AC1018.dwg", "sample_AC1018_ascii.dxf"},
                                           SampleCase{"sample_AC1021.dwg", "sample_AC1021_ascii.dxf"},
                                           SampleCase{"sample_AC1024.dwg", "sample_AC1024_ascii.dxf"},
                                           SampleCase{"sample_AC1027.dwg", "sample_AC1027_ascii.dxf"},
                                           SampleCase{"sample_AC1032.dwg", "sample_AC1032_ascii.dxf"}),
                         [](const auto& info) { return std::string(info.param.dwg).substr(7, 6); });

}  // namespace
