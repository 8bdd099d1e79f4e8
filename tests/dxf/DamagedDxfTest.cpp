// Damaged input never crashes the reader: each case ends in an OdError that
// names the problem and its place, and the recovering read keeps what came
// before the damage.
#include "DxfReader.h"
#include "ReadFile.h"
#include "OdDbAll.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
std::string readSample(const std::string& name) {
  return cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dxf/" + name);
}

// Reads and returns the error text; fails the test when no OdError comes.
std::string errorOf(const std::string& bytes) {
  OdDbDatabase db;
  try {
    odReadDxf(db, bytes, nullptr);
  } catch (const OdError& e) { return e.description().toUtf8(); }
  ADD_FAILURE() << "no error for input of " << bytes.size() << " bytes";
  return std::string();
}

const std::string kHead = "0\nSECTION\n2\nENTITIES\n";
const std::string kTail = "0\nENDSEC\n0\nEOF\n";
// A binary file cut inside the name of its first section.
constexpr char kBinaryCut[] = "AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0ENT";

struct Case {
  const char* name;
  std::string bytes;
  const char* message;  // a part of the error text
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DamagedText : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedText, GivesAnErrorNamingProblemAndPlace) {
  std::string message = errorOf(GetParam().bytes);
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedText,
    ::testing::Values(Case{"Empty", "", "empty"},
                      Case{"CodeNotANumber", kHead + "0\nLINE\nxx\n1\n" + kTail, "Invalid group code 'xx' at line 7"},
                      Case{"CodeOutOfRange", kHead + "0\nLINE\n99999\n1\n" + kTail, "Invalid group code"},
                      Case{"CodeJustPastLast", kHead + "0\nLINE\n1072\n1\n" + kTail, "Invalid group code '1072'"},
                      Case{"CodeBelowFirst", kHead + "0\nLINE\n-6\n1\n" + kTail, "Invalid group code '-6'"},
                      Case{"CodeOnlyASign", kHead + "0\nLINE\n-\n1\n" + kTail, "Invalid group code '-'"},
                      Case{"CodeWithPlus", kHead + "0\nLINE\n+10\n1\n" + kTail, "Invalid group code '+10'"},
                      Case{"CodeManyDigits", kHead + "0\nLINE\n0000000000010x\n1\n" + kTail, "Invalid group code"},
                      Case{"ValueNotANumber", kHead + "0\nLINE\n10\nabc\n" + kTail, "not a number at line 7"},
                      Case{"ValueOutOfRange", kHead + "0\nLINE\n10\n1e400\n" + kTail, "at line 7"},
                      Case{"IntegerOutOfRange", kHead + "0\nLINE\n62\n99999999\n" + kTail, "out of range at line 7"},
                      Case{"MissingEndsec", kHead + "0\nLINE\n10\n1\n", "Missing ENDSEC"},
                      Case{"MissingEof", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n", "Missing EOF"},
                      Case{"CutAfterCode", kHead + "0\nLINE\n10\n", "end of file"},
                      Case{"NotASection", "0\nLINE\n0\nEOF\n", "Expected SECTION"},
                      Case{"BadHatchEdge", kHead + "0\nHATCH\n100\nAcDbHatch\n91\n1\n92\n1\n93\n1\n72\n9\n" + kTail,
                           "hatch edge kind 9"},
                      Case{"DeepNesting",
                           kHead + "0\nLINE\n" +
                               [] {
                                 std::string s;
                                 for (int i = 0; i < 100; ++i) s += "102\n{ACAD_X\n";
                                 return s;
                               }() +
                               kTail,
                           "nested too deeply"},
                      Case{"BinaryCut", std::string(kBinaryCut, sizeof kBinaryCut - 1),
                           "Unterminated string at byte offset 32"}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts in the file bound nothing by themselves: the data that follows does.
TEST(DamagedText, HugeCountsAllocateNothing) {
  OdDbDatabase db;
  ASSERT_NO_THROW(odReadDxf(db,
                            kHead +
                                "0\nHATCH\n100\nAcDbHatch\n91\n2000000000\n92\n2\n93\n999999999\n10\n0\n20\n0\n"
                                "0\nLWPOLYLINE\n100\nAcDbPolyline\n90\n2147483647\n10\n1\n20\n2\n" +
                                kTail,
                            nullptr));
  auto ms = odOpen<OdDbBlockTableRecord>(db.getModelSpaceId());
  ASSERT_EQ(ms->numEntities(), 2u);
  auto hatch = odOpen<OdDbHatch>(ms->entityIds()[0]);
  ASSERT_EQ(hatch->numLoops(), 1);
  EXPECT_EQ(hatch->loopAt(0).vertices.size(), 1u);
  EXPECT_EQ(odOpen<OdDbPolyline>(ms->entityIds()[1])->numVerts(), 1u);
}

// Cuts the file at many places and garbles bytes: always an OdError, never a crash.
TEST(DamagedSamples, CutsAndGarbageNeverCrash) {
  for (const char* file : {"sample_AC1032_ascii.dxf", "sample_AC1018_binary.dxf", "sample_AC1009_binary.dxf"}) {
    std::string bytes = readSample(file);
    ASSERT_FALSE(bytes.empty());
    for (int i = 1; i < 40; ++i) {
      std::size_t cut = bytes.size() * std::size_t(i) / 40 + std::size_t(i * 7);
      std::string part = bytes.substr(0, std::min(cut, bytes.size() - 1));
      OdDbDatabase db;
      EXPECT_THROW(odReadDxf(db, part, nullptr), OdError) << file << " cut at " << cut;
    }
    for (int i = 1; i < 20; ++i) {
      std::string garbled = bytes;
      std::size_t at = garbled.size() * std::size_t(i) / 20;
      for (std::size_t k = at; k < std::min(garbled.size(), at + 64); ++k) garbled[k] = char((k * 131 + 17) & 0xFF);
      OdDbDatabase db;
      try {
        odReadDxf(db, garbled, nullptr);
      } catch (const OdError&) {}
    }
  }
}

TEST(DamagedSamples, RecoveringReadKeepsWhatCameBefore) {
  std::string bytes = readSample("sample_AC1032_ascii.dxf");
  std::string part = bytes.substr(0, bytes.size() * 3 / 4);
  OdDbDatabase db;
  OdDbAuditInfo audit;
  ASSERT_NO_THROW(odReadDxf(db, part, &audit));
  EXPECT_GT(audit.numErrors(), 0);
  auto ms = odOpen<OdDbBlockTableRecord>(db.getModelSpaceId());
  ASSERT_TRUE(ms);
  EXPECT_GT(ms->numEntities(), 10u);
  EXPECT_FALSE(db.layoutIds().isEmpty());
}

TEST(DamagedSamples, RecoveringReadOfNothingStillFails) {
  OdDbDatabase db;
  OdDbAuditInfo audit;
  EXPECT_THROW(odReadDxf(db, "garbage that is no drawing", &audit), OdError);
}
}  // namespace
