// Regions, solids and bodies of the DWG samples written to DXF keep their
// modeler data where the written version keeps it: in the ACDSDATA section
// of files from 2013 on (binary data as is, text data as plain text), as
// ciphered group 1 lines in the entity before. Binary data (DWG files from
// 2004 on) has no place in files before 2013. Read back, every solid gives
// the edges it gave from the DWG; ezdxf reads the written file without
// error and finds the data of each.
#include "RunCommand.h"
#include "DwgReader.h"
#include "DxfReader.h"
#include "DxfWriter.h"
#include "OdDbAll.h"
#include "OdMdEdges.h"
#include "OdMdRecords.h"
#include "OdMdSectionData.h"

#include <gtest/gtest.h>

#include "ModelerEdges.h"
#include "ReadFile.h"
#include "ScratchDir.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* dwg;
  OdDb::DwgVersion version;
  bool binary;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.dwg).substr(7, 6) + "_as_" + odDwgVersionName(info.param.version) +
         (info.param.binary ? "_binary" : "_ascii");
}

using cvntest::haveEzdxf;
using cvntest::kPython;
using cvntest::runCommand;

// ezdxf's view of the written file: per region, solid and body, its handle
// and the size of the data it finds, in the data section (files from 2013
// on) or as text lines in the entity.
const char* const kEzdxfScript = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.entitydb.values():
    if e.dxftype() in ("3DSOLID", "REGION", "BODY"):
        print(e.dxf.handle, len(e.sab) if e.has_binary_data else len("\n".join(e.sat)))
)";

class DwgSolidsToDxf : public ::testing::TestWithParam<Case> {};

TEST_P(DwgSolidsToDxf, KeepTheirEdges) {
  const Case& c = GetParam();
  auto dwg = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDwg(*dwg, cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dwg/" + c.dwg), nullptr));
  std::map<std::string, int> leftOut;
  DxfWriteOptions options{c.version, c.binary};
  options.modelerDataLeftOut = &leftOut;
  const std::string written = odWriteDxf(*dwg, options);
  auto back = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDxf(*back, written, nullptr));

  const auto before = solidsOf(*dwg), after = solidsOf(*back);
  ASSERT_FALSE(before.empty());
  const bool sectionWritten = c.version >= OdDb::vAC27;
  std::map<std::string, bool> expectData;  // by handle as ezdxf spells it
  int dataLeftOut = 0;
  for (const auto& [handle, solid] : before) {
    SCOPED_TRACE(handle);
    ASSERT_TRUE(after.contains(handle));
    const std::string& data = solid.data;
    const std::string& got = after.at(handle).data;
    const bool kept = !OdMd::isBinary(data) || sectionWritten;
    expectData[OdDbHandle(handle).asciiA()] = kept;
    if (!kept) {
      ++dataLeftOut;
      // Binary data has no text form the files before 2013 could hold.
      EXPECT_TRUE(got.empty());
      continue;
    }
    const auto want = edgesText(data);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(edgesText(got), want);
    EXPECT_EQ(OdMd::isBinary(got), OdMd::isBinary(data));
    if (!OdMd::isBinary(got)) {
      EXPECT_EQ(OdMd::isCiphered(got), !sectionWritten) << "text lines in the entity are in the DXF cipher";
    }
  }
  // Every solid written without its data is counted, so that the program
  // can say so.
  int counted = 0;
  for (const auto& [kind, count] : leftOut) counted += count;
  EXPECT_EQ(counted, dataLeftOut);
  if (sectionWritten && dwg->originalFileVersion() >= OdDb::vAC18) { EXPECT_FALSE(back->acdsData().empty()); }

  if (!haveEzdxf()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  cvntest::ScratchDir dir("dwg_solids_dxf");
  {
    std::ofstream(dir / "written.dxf", std::ios::binary) << written;
    std::ofstream(dir / "check.py") << kEzdxfScript;
  }
  const auto [output, status] = runCommand(std::string(kPython) + " '" + (dir / "check.py").string() + "' '" +
                                           (dir / "written.dxf").string() + "'");
  ASSERT_EQ(status, 0) << output;
  std::istringstream lines(output);
  std::string handle;
  std::size_t size = 0, found = 0;
  while (lines >> handle >> size) {
    ASSERT_TRUE(expectData.contains(handle)) << handle << " in " << output;
    EXPECT_EQ(size > 0, expectData.at(handle)) << "ezdxf's data of " << handle;
    ++found;
  }
  EXPECT_EQ(found, expectData.size()) << output;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const char* dwg : {"sample_AC1014.dwg", "sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1024.dwg",
                          "sample_AC1027.dwg", "sample_AC1032.dwg"})
    for (OdDb::DwgVersion v : {OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) out.push_back({dwg, v, false});
  out.push_back({"sample_AC1032.dwg", OdDb::vAC32, true});
  out.push_back({"sample_AC1014.dwg", OdDb::vAC15, true});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgSolidsToDxf, ::testing::ValuesIn(cases()), caseName);

}  // namespace
