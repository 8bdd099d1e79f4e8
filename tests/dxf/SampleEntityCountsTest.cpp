// Every sample drawing loads, and for each block and entity kind the number
// of entities equals the list made by an independent reader.
#include "DxfReader.h"
#include "OdDbAll.h"

#include <gtest/gtest.h>

#include "ExpectedEntities.h"
#include "ReadFile.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {
using Counts = std::map<std::pair<std::string, std::string>, int>;

std::map<std::string, Counts> expectedCounts() { return cvntest::expectedEntityCounts(); }

std::string kindName(const OdDbEntity* ent) {
  if (auto proxy = OdDbProxyEntity::cast(ent)) return proxy->originalDxfName().toUtf8();
  return ent->isA()->dxfName().toUtf8();
}

Counts countEntities(OdDbDatabase& db) {
  Counts counts;
  auto blocks = odOpen<OdDbBlockTable>(db.getBlockTableId());
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    std::string name = block->getName().toUtf8();
    for (auto e = block->newIterator(); !e->done(); e->step()) ++counts[{name, kindName(e->entity().get())}];
  }
  return counts;
}

class SampleCounts : public ::testing::TestWithParam<std::string> {};

TEST_P(SampleCounts, EqualTheIndependentList) {
  static const auto expected = expectedCounts();
  const std::string file = GetParam();
  std::string bytes = cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dxf/" + file);
  ASSERT_FALSE(bytes.empty());
  OdDbDatabase db;
  ASSERT_NO_THROW(odReadDxf(db, bytes, nullptr));
  Counts got = countEntities(db);
  const Counts& want = expected.at(file);
  // Block names are compared without regard to case (R12 writes them in capitals).
  auto upper = [](Counts c) {
    Counts u;
    for (auto& [k, n] : c) {
      std::string b = k.first;
      for (char& ch : b) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      u[{b, k.second}] += n;
    }
    return u;
  };
  Counts g = upper(got), w = upper(want);
  for (auto& [k, n] : w) EXPECT_EQ(g[k], n) << file << " block " << k.first << " " << k.second;
  for (auto& [k, n] : g)
    if (!w.count(k)) ADD_FAILURE() << file << " unexpected " << n << " x " << k.second << " in " << k.first;
}

INSTANTIATE_TEST_SUITE_P(AllSamples, SampleCounts,
                         ::testing::Values("sample_AC1009_ascii.dxf", "sample_AC1009_binary.dxf",
                                           "sample_AC1015_ascii.dxf", "sample_AC1015_binary.dxf",
                                           "sample_AC1018_ascii.dxf", "sample_AC1018_binary.dxf",
                                           "sample_AC1021_ascii.dxf", "sample_AC1021_binary.dxf",
                                           "sample_AC1024_ascii.dxf", "sample_AC1024_binary.dxf",
                                           "sample_AC1027_ascii.dxf", "sample_AC1027_binary.dxf",
                                           "sample_AC1032_ascii.dxf", "sample_AC1032_binary.dxf"),
                         [](const auto& info) {
                           std::string n = info.param.substr(7, info.param.size() - 11);
                           return n;
                         });
}  // namespace
