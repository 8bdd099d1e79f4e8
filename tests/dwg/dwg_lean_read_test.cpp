// Reading a DWG file without an audit holds one entity at a time: the model
// notes each entity and the builder reads it whole only as it adds it. That
// reading must give the drawing a whole reading gives, on intact files and
// on damaged ones, and must keep no entity whole in the model.
#include "DwgDbBuilder.h"
#include "DwgModel.h"
#include "DwgReader.h"
#include "DxfWriter.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "ReadFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every DWG drawing the tests keep: the samples, the files of other
// writers, and the object kinds written by this program.
std::vector<std::string> drawings() {
  std::vector<std::string> files;
  for (const fs::path& dir : {fs::path(CVN_SAMPLES_DIR) / "dwg", fs::path(CVN_SAMPLES_DIR) / "dwg-foreign",
                              fs::path(CVN_FIXTURES_DIR) / "dwgkinds"}) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.path().extension() == ".dwg") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What a reading gives: the drawing as DXF text, or the error it threw.
std::string outcome(OdDbDatabase& db) { return "drawing\n" + odWriteDxf(db); }

std::string wholeReading(const std::string& bytes) {
  auto db = odMakeObject<OdDbDatabase>();
  try {
    DwgModel model = dwgReadModel(bytes, true);
    // Without an audit, a file with no objects or many damaged ones is refused.
    if (model.objects.empty() || model.damaged * 10 > model.objects.size() + model.damaged)
      throw OdError(eCorruptedFile,
                    OdString(model.problems.empty() ? std::string("DWG file has no objects") : model.problems.front()));
    dwgBuildDatabase(model, *db, nullptr);
  } catch (const OdError& e) { return std::string("error\n") + e.what(); }
  return outcome(*db);
}

std::string leanReading(const std::string& bytes) {
  auto db = odMakeObject<OdDbDatabase>();
  try {
    odReadDwg(*db, bytes, nullptr);
  } catch (const OdError& e) { return std::string("error\n") + e.what(); }
  return outcome(*db);
}

class DwgLeanReading : public ::testing::TestWithParam<std::string> {};

TEST_P(DwgLeanReading, ModelKeepsNoEntityButTheBlockMarkers) {
  const std::string bytes = cvntest::readFile(GetParam());
  ASSERT_FALSE(bytes.empty());
  const DwgModel whole = dwgReadModel(bytes, true);
  DwgLeanEntities lean;
  const DwgModel model = dwgReadModel(bytes, true, &lean);
  std::size_t entities = 0;
  for (const auto& [h, o] : whole.objects)
    if (o.isEntity && o.type != DwgType::Block && o.type != DwgType::EndBlk) ++entities;
  ASSERT_GT(entities, 0u);
  EXPECT_EQ(lean.refs.size(), entities);
  for (const auto& [h, o] : model.objects)
    EXPECT_TRUE(!o.isEntity || o.type == DwgType::Block || o.type == DwgType::EndBlk) << o.dxfName << " " << h;
  EXPECT_EQ(model.objects.size() + lean.refs.size(), whole.objects.size());
  EXPECT_EQ(model.order, whole.order);
  // Each noted entity reads again as the whole reading read it.
  for (const DwgEntityRef& ref : lean.refs) {
    const DwgObject again = dwgReadLeanEntity(model, lean, ref);
    const DwgObject& first = whole.objects.at(ref.handle);
    EXPECT_EQ(again.type, first.type);
    EXPECT_EQ(again.owner, first.owner);
    EXPECT_EQ(again.fields.index(), first.fields.index()) << first.dxfName;
    EXPECT_EQ(ref.owner, first.owner);
    EXPECT_EQ(ref.entMode, first.ent.entMode);
  }
}

TEST_P(DwgLeanReading, GivesTheDrawingOfAWholeReading) {
  const std::string bytes = cvntest::readFile(GetParam());
  ASSERT_FALSE(bytes.empty());
  const std::string want = wholeReading(bytes);
  ASSERT_EQ(want.rfind("drawing\n", 0), 0u) << want;
  EXPECT_EQ(leanReading(bytes), want);
}

// Damage anywhere: the same drawing, or the same error.
TEST_P(DwgLeanReading, DamagedFileGivesTheSameDrawingOrError) {
  const std::string bytes = cvntest::readFile(GetParam());
  ASSERT_FALSE(bytes.empty());
  std::mt19937 rng(4711);
  int drawingsRead = 0;
  for (int round = 0; round < 24; ++round) {
    std::string damaged = bytes;
    // Past the file header, where the objects lie in files before 2004.
    std::uniform_int_distribution<std::size_t> pos(std::min<std::size_t>(0x100, bytes.size() - 1), bytes.size() - 1);
    for (int k = 0; k < 1 + round % 6; ++k) damaged[pos(rng)] ^= char(1 << (rng() % 8));
    const std::string want = wholeReading(damaged);
    EXPECT_EQ(leanReading(damaged), want) << "round " << round;
    drawingsRead += want.rfind("drawing\n", 0) == 0;
  }
  RecordProperty("drawings", drawingsRead);
}

INSTANTIATE_TEST_SUITE_P(Drawings, DwgLeanReading, ::testing::ValuesIn(drawings()), [](const auto& info) {
  std::string name = fs::path(info.param).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
