// Every reference a written DWG file holds names an object of the file
// (DwgReferences.h): objects of kinds the writer leaves out take the
// references to them with them. Each sample, DXF and DWG, in every version
// the writer writes.
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "DwgReferences.h"
#include "ReadFile.h"
#include "dwg_sample_pairs.h"

#include <string>
#include <vector>

namespace {

struct Source {
  const char* folder;
  const char* file;
};

constexpr Source kSources[] = {
    {"dxf", "sample_AC1015_ascii.dxf"}, {"dxf", "sample_AC1018_ascii.dxf"}, {"dxf", "sample_AC1021_ascii.dxf"},
    {"dxf", "sample_AC1024_ascii.dxf"}, {"dxf", "sample_AC1027_ascii.dxf"}, {"dxf", "sample_AC1032_ascii.dxf"},
    {"dwg", "sample_AC1014.dwg"},       {"dwg", "sample_AC1015.dwg"},       {"dwg", "sample_AC1018.dwg"},
    {"dwg", "sample_AC1021.dwg"},       {"dwg", "sample_AC1024.dwg"},       {"dwg", "sample_AC1027.dwg"},
    {"dwg", "sample_AC1032.dwg"},
};

class DwgWrittenReferences : public ::testing::TestWithParam<Source> {};

TEST_P(DwgWrittenReferences, NameObjectsOfTheFile) {
  const std::string folder = GetParam().folder;
  const std::string bytes = cvntest::readFile(cvntest::samplePath(GetParam().folder, GetParam().file));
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
    std::vector<std::string> dangling;
    ASSERT_NO_THROW(dangling = cvntest::danglingReferences(written.bytes));
    std::string lines;
    for (std::size_t i = 0; i < dangling.size() && i < 20; ++i) lines += dangling[i] + "\n";
    EXPECT_TRUE(dangling.empty()) << dangling.size() << " references name nothing:\n" << lines;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgWrittenReferences, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<Source>& info) {
                           std::string n = std::string(info.param.folder) + "_" + info.param.file;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
