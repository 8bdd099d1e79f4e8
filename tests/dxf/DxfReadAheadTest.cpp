// A text DXF file read with helper threads tokenizing ahead gives what one
// thread gives: the same drawing, the same damage reports in the same order,
// the same error at the same line. Small runs make the helpers guess many
// run starts, right and wrong, all through the file.
#include "OdDbAll.h"

#include <gtest/gtest.h>

#include "DxfReading.h"
#include "ReadFile.h"

#include <string>
#include <vector>

namespace {

using cvntest::DxfReading;
using cvntest::readDxfWith;

// Reads the bytes on one thread and with helpers, strictly and recovering,
// and expects the same every time.
void expectSameReading(const std::string& bytes) {
  for (bool recover : {false, true}) {
    const DxfReading alone = readDxfWith(bytes, recover, DxfReadAheadSettings{0, 1 << 17, false});
    // Waiting for the helpers, every run comes from one; not waiting, the
    // reader and the helpers share the runs as they come.
    for (const DxfReadAheadSettings s :
         {DxfReadAheadSettings{1, 64, true}, DxfReadAheadSettings{3, 700, true}, DxfReadAheadSettings{7, 1 << 14, true},
          DxfReadAheadSettings{2, 1 << 17, true}, DxfReadAheadSettings{2, 4096, false}}) {
      SCOPED_TRACE("helpers " + std::to_string(s.helpers) + ", runs of " + std::to_string(s.runBytes) +
                   (s.waitForRuns ? " bytes, waited for" : " bytes") + (recover ? ", recovering" : ""));
      const DxfReading ahead = readDxfWith(bytes, recover, s);
      EXPECT_EQ(ahead.error, alone.error);
      EXPECT_EQ(ahead.reports, alone.reports);
      EXPECT_TRUE(ahead.written == alone.written) << "the drawings differ";
    }
  }
}

std::string sample(const char* name) { return cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dxf/" + name); }

// Replaces the first `what` after `from` with `with`.
std::string damaged(std::string bytes, std::size_t from, const std::string& what, const std::string& with) {
  const std::size_t at = bytes.find(what, from);
  if (at == std::string::npos) ADD_FAILURE() << "no '" << what << "' to replace";
  else bytes.replace(at, what.size(), with);
  return bytes;
}

class ReadAheadSample : public ::testing::TestWithParam<const char*> {};

TEST_P(ReadAheadSample, ReadsAsOneThreadDoes) { expectSameReading(sample(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Samples, ReadAheadSample,
                         ::testing::Values("sample_AC1009_ascii.dxf", "sample_AC1015_ascii.dxf",
                                           "sample_AC1018_ascii.dxf", "sample_AC1032_ascii.dxf"));

// The middle of the entities section.
std::size_t entities(const std::string& file) {
  const std::size_t begin = file.find("\nENTITIES\n"), end = file.find("\nENDSEC", begin);
  EXPECT_NE(end, std::string::npos);
  return begin + (end - begin) / 2;
}

struct Damage {
  const char* name;
  std::string (*make)(const std::string& file);
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

const Damage kDamages[] = {
    {"CutInTheEntities", [](const std::string& f) { return f.substr(0, f.size() * 2 / 3); }},
    {"CutAfterACodeLine", [](const std::string& f) { return f.substr(0, f.find("\n 10\n", entities(f)) + 5); }},
    {"BadGroupCode", [](const std::string& f) { return damaged(f, entities(f), "\n 20\n", "\n 2x\n"); }},
    {"BadNumber", [](const std::string& f) { return damaged(f, entities(f), "\n 20\n", "\n 20\n1.2.3\n 21\n"); }},
    {"ZeroByteInAValue",
     [](const std::string& f) { return damaged(f, entities(f), "\n  8\n", std::string("\n  8\nA\0B", 7)); }},
    // A text "0" followed by a name where a group code belongs: it looks
    // like the start of an object to a helper guessing run starts.
    {"ValueZeroBeforeAName",
     [](const std::string& f) { return damaged(f, entities(f), "\n  8\n", "\n  1\n0\nLINE\n  8\n"); }},
    {"BlankLinesAndComments",
     [](const std::string& f) {
       std::string s = f;
       for (std::size_t at = s.find("\n  0\n", s.size() / 3); at != std::string::npos && at < s.size() / 3 * 2;
            at = s.find("\n  0\n", at + 4000))
         s.insert(at + 1, "\n \n999\ncomment\n");
       return s;
     }},
    {"CarriageReturns",
     [](const std::string& f) {
       std::string s;
       for (char c : f) {
         if (c == '\n') s += '\r';
         s += c;
       }
       return s;
     }},
};

class ReadAheadDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ReadAheadDamage, ReportsAndFailsAsOneThreadDoes) {
  expectSameReading(GetParam().make(sample("sample_AC1015_ascii.dxf")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadAheadDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

}  // namespace
