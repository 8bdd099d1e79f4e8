// Every reference a written DWG file holds names an object of the file: the
// handle stream of each object (owner, reactors, extension dictionary,
// dictionary entries, the references of its kind) is read through to its
// end, and each handle that is not null must be in the object map. Objects
// of kinds the writer leaves out must take their references with them.
#include "DwgContainer.h"
#include "DwgObjectStream.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "ReadFile.h"
#include "dwg_sample_pairs.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

std::string hexOf(std::uint64_t h) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
  return buf;
}

// One line per reference that names no object of the file.
std::vector<std::string> danglingReferences(const std::string& file) {
  std::vector<std::string> out;
  const DwgSections sections = dwgReadSections(file);
  const std::vector<DwgMapEntry> map = dwgReadObjectMap(sections);
  std::set<std::uint64_t> held;
  for (const DwgMapEntry& e : map) held.insert(e.handle);
  for (const DwgMapEntry& e : map) {
    DwgObjectStreams st(sections.objects, e.offset, sections.version, sections.codePage);
    // Each reference takes at least a byte; what is left after the last is padding.
    while (st.hnd.bitsLeft() >= 8) {
      const std::uint64_t h = st.hnd.H().absolute(st.handle);
      if (h != 0 && !held.count(h)) out.push_back("object " + hexOf(st.handle) + " names " + hexOf(h));
    }
  }
  return out;
}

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
    ASSERT_NO_THROW(dangling = danglingReferences(written.bytes));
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
