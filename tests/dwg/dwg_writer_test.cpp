// Writes drawings as DWG files and reads them back: the file must read
// without a checksum or sentinel report and give the drawing it was written
// from (entities per block and kind, handles, layers, layouts, header
// values, the key fields of the structured kinds).
#include "DwgModel.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbAll.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "DrawingCompare.h"
#include "ReadFile.h"
#include "EntityFacts.h"
#include "dwg_sample_pairs.h"

#include <string>
#include <vector>

namespace {

OdDbDatabasePtr readBack(const std::string& bytes) {
  DwgModel model = dwgReadModel(bytes, false);
  std::string integrity;
  for (const std::string& p : model.integrity) integrity += p + "\n";
  EXPECT_TRUE(model.integrity.empty()) << integrity;
  EXPECT_EQ(model.damaged, 0u);
  OdDbDatabasePtr db = odMakeObject<OdDbDatabase>();
  EXPECT_NO_THROW(odReadDwg(*db, bytes, nullptr));
  return db;
}

void expectSameDrawing(OdDbDatabase& src, OdDbDatabase& back, const std::vector<std::string>& notes) {
  std::string diffs;
  for (const std::string& d : cvntest::drawingDifferences(src, back, cvntest::keptByDwgNotes(notes))) diffs += d + "\n";
  for (const std::string& d : cvntest::leftOutDifferences(src, back, notes)) diffs += d + "\n";
  EXPECT_EQ(diffs, "");
  EXPECT_EQ(cvntest::linetypeTexts(back.getLinetypeTableId()), cvntest::linetypeTexts(src.getLinetypeTableId()));
}

struct SourceCase {
  const char* folder;
  const char* file;
};

class DwgWriteSample : public ::testing::TestWithParam<SourceCase> {};

// Each sample written in every version the writer writes reads back as the same drawing.
TEST_P(DwgWriteSample, WrittenFileReadsBackAsTheSameDrawing) {
  const std::string folder = GetParam().folder;
  const std::string bytes =
      cvntest::readFile(folder == "dwgkinds" ? std::string(CVN_FIXTURES_DIR) + "/dwgkinds/" + GetParam().file
                                             : cvntest::samplePath(GetParam().folder, GetParam().file));
  ASSERT_FALSE(bytes.empty());
  OdDbDatabasePtr src = odMakeObject<OdDbDatabase>();
  if (folder == "dwg") ASSERT_NO_THROW(odReadDwg(*src, bytes, nullptr));
  else ASSERT_NO_THROW(odReadDxf(*src, bytes, nullptr));
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) {
    SCOPED_TRACE(odDwgVersionName(version));
    DwgWriteOptions options;
    options.version = version;
    DwgWriteResult written;
    ASSERT_NO_THROW(written = odWriteDwg(*src, options));
    ASSERT_EQ(written.bytes.substr(0, 6), odDwgVersionName(version));
    OdDbDatabasePtr back = readBack(written.bytes);
    expectSameDrawing(*src, *back, written.notes);
  }
}

constexpr SourceCase kSources[] = {
    {"dxf", "sample_AC1009_ascii.dxf"},
    {"dxf", "sample_AC1015_ascii.dxf"},
    {"dxf", "sample_AC1015_binary.dxf"},
    {"dxf", "sample_AC1018_ascii.dxf"},
    {"dxf", "sample_AC1021_ascii.dxf"},
    {"dxf", "sample_AC1024_binary.dxf"},
    {"dxf", "sample_AC1027_ascii.dxf"},
    {"dxf", "sample_AC1032_ascii.dxf"},
    {"dwg", "sample_AC1014.dwg"},
    {"dwg", "sample_AC1015.dwg"},
    {"dwg", "sample_AC1018.dwg"},
    {"dwg", "sample_AC1021.dwg"},
    {"dwg", "sample_AC1024.dwg"},
    {"dwg", "sample_AC1027.dwg"},
    {"dwg", "sample_AC1032.dwg"},
    // Leaders, tolerances, multilines, images, wipeouts, multileaders, meshes.
    {"dwgkinds", "annotations.dxf"},
};

INSTANTIATE_TEST_SUITE_P(Samples, DwgWriteSample, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<SourceCase>& info) {
                           std::string n = std::string(info.param.folder) + "_" + info.param.file;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
