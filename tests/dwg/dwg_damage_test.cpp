// Damaged DWG files must give OdError (or a drawing), never a crash, a hang
// or an allocation beyond what the file could justify. Each case takes a
// sample and damages it in one way.
#include "DwgContainer.h"
#include "ReadFile.h"
#include "DwgModel.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "DxfWriter.h"
#include "OdDbAll.h"
#include "DwgObjectStream.h"
#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

std::string readSample(const char* name) { return cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dwg/" + name); }

// Reads the damaged bytes; true when the reader gave a drawing, false when it
// threw OdError. Anything else fails the test.
bool readsOrRejects(const std::string& bytes) {
  auto db = odMakeObject<OdDbDatabase>();
  try {
    odReadDwg(*db, bytes, nullptr);
    return true;
  } catch (const OdError&) { return false; }
}

void put32(std::string& s, std::size_t at, std::uint32_t v) {
  if (at + 4 <= s.size()) std::memcpy(s.data() + at, &v, 4);
}

std::uint32_t get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  if (at + 4 <= s.size()) std::memcpy(&v, s.data() + at, 4);
  return v;
}

// R13-R2000: inverts the byte `offset` bytes into the section with locator
// number `number` (0 header variables, 1 classes, 2 object map); a negative
// number means the file header checksum after the locators.
void flipInSection(std::string& s, int number, std::size_t offset) {
  std::uint32_t count = get32(s, 0x15);
  std::size_t at = 0x19 + 9 * std::size_t(count) + offset;
  for (std::uint32_t i = 0; number >= 0 && i < count && i < 16; ++i)
    if (std::uint8_t(s[0x19 + 9 * i]) == number) at = get32(s, 0x19 + 9 * i + 1) + offset;
  if (at < s.size()) s[at] = char(~s[at]);
}

// The 2004+ header block is stored xor-ed; these re-encode it after a change.
void xorHeader(std::string& s) {
  std::uint32_t seed = 1;
  for (std::size_t i = 0x80; i < 0x80 + 0x6C && i < s.size(); ++i) {
    seed = seed * 0x343FD + 0x269EC3;
    s[i] = char(std::uint8_t(s[i]) ^ std::uint8_t(seed >> 16));
  }
}

void patchHeader2004(std::string& s, std::size_t field, std::uint32_t value) {
  xorHeader(s);
  put32(s, 0x80 + field, value);
  xorHeader(s);
}

// Changes a field of the page map's page header (decompressed size at 4,
// compressed size at 8).
void patchPageMap(std::string& s, std::size_t field, std::uint32_t value) {
  xorHeader(s);
  std::uint32_t address = 0;
  std::memcpy(&address, s.data() + 0x80 + 0x54, 4);
  xorHeader(s);
  put32(s, std::size_t(address) + 0x100 + field, value);
}

// What a damaged file must give: a clear rejection, or either outcome where
// the reader may recover what is left.
enum class Outcome { Rejects, Either };

struct DamageCase {
  const char* name;
  const char* sample;
  std::function<void(std::string&)> damage;
  Outcome outcome = Outcome::Either;
};

class DwgDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DwgDamage, GivesOdErrorOrADrawing) {
  std::string bytes = readSample(GetParam().sample);
  ASSERT_FALSE(bytes.empty());
  GetParam().damage(bytes);
  const bool read = readsOrRejects(bytes);
  if (GetParam().outcome == Outcome::Rejects) { EXPECT_FALSE(read) << "a drawing was made of " << GetParam().name; }
}

const DamageCase kCases[] = {
    {"EmptyFile", "sample_AC1015.dwg", [](std::string& s) { s.clear(); }, Outcome::Rejects},
    {"SignatureOnly", "sample_AC1015.dwg", [](std::string& s) { s.resize(6); }, Outcome::Rejects},
    {"UnknownVersion", "sample_AC1015.dwg", [](std::string& s) { s[5] = '9'; }, Outcome::Rejects},
    {"R2000LocatorPastEnd", "sample_AC1015.dwg", [](std::string& s) { put32(s, 0x19 + 1, 0x7FFFFFF0); }},
    {"R2000LocatorHugeSize", "sample_AC1015.dwg", [](std::string& s) { put32(s, 0x19 + 5, 0xFFFFFFFF); }},
    {"R2000LocatorCountHuge", "sample_AC1015.dwg", [](std::string& s) { put32(s, 0x15, 0x10000000); }},
    {"R2000ObjectMapPointsAtHeader", "sample_AC1015.dwg", [](std::string& s) { put32(s, 0x19 + 2 * 9 + 1, 0x19); }},
    {"R2000FileHeaderCrcFlipped", "sample_AC1015.dwg", [](std::string& s) { flipInSection(s, -1, 0); }},
    {"R2000HeaderVariablesFlipped", "sample_AC1015.dwg", [](std::string& s) { flipInSection(s, 0, 40); }},
    {"R2000ClassesFlipped", "sample_AC1015.dwg", [](std::string& s) { flipInSection(s, 1, 60); }},
    {"R2000ClassesSizeFlipped", "sample_AC1015.dwg", [](std::string& s) { flipInSection(s, 1, 19); }},
    {"R2000ObjectMapFlipped", "sample_AC1015.dwg", [](std::string& s) { flipInSection(s, 2, 40); }},
    {"R2000ObjectMapPartSizeFlipped", "sample_AC1015.dwg", [](std::string& s) { flipInSection(s, 2, 0); }},
    {"R14HeaderVariablesFlipped", "sample_AC1014.dwg", [](std::string& s) { flipInSection(s, 0, 100); }},
    {"R14ObjectMapFlipped", "sample_AC1014.dwg", [](std::string& s) { flipInSection(s, 2, 2); }},
    {"R2004HeaderGarbled", "sample_AC1018.dwg", [](std::string& s) { s[0x90] = char(s[0x90] ^ 0x55); }},
    {"R2004PageMapOutsideFile", "sample_AC1018.dwg", [](std::string& s) { patchHeader2004(s, 0x54, 0x7FFFFF00); }},
    {"R2004SectionMapIdUnknown", "sample_AC1018.dwg", [](std::string& s) { patchHeader2004(s, 0x5C, 9999); }},
    {"R2004PageMapHugeDecompressedSize", "sample_AC1018.dwg", [](std::string& s) { patchPageMap(s, 4, 0xFFFFFFF0); }},
    {"R2004PageMapHugeCompressedSize", "sample_AC1018.dwg", [](std::string& s) { patchPageMap(s, 8, 0x7FFFFFF0); }},
    {"R2018PageMapOutsideFile", "sample_AC1032.dwg", [](std::string& s) { patchHeader2004(s, 0x54, 0x10); }},
    // 2007: the file header is three interleaved Reed-Solomon words holding
    // compressed data; byte i of the first word sits at 0x80 + 3 * i.
    {"R2007HeaderCompressedDataGarbled", "sample_AC1021.dwg",
     [](std::string& s) {
       for (std::size_t i = 0x22; i < 0x60; ++i) s[0x80 + 3 * i] = char(0x5A ^ i);
     }},
    {"R2007HeaderDataLengthHuge", "sample_AC1021.dwg",
     [](std::string& s) {
       for (std::size_t i = 0x18; i < 0x1C; ++i) s[0x80 + 3 * i] = char(0x7F);
     }},
    {"R2007HeaderDataLengthNegativeHuge", "sample_AC1021.dwg",
     [](std::string& s) {
       for (std::size_t i = 0x18; i < 0x1C; ++i) s[0x80 + 3 * i] = char(0x80);
     }},
    {"R2007PageMapGarbled", "sample_AC1021.dwg",
     [](std::string& s) {
       for (std::size_t i = 0x480; i < 0x580; i += 5) s[i] = char(~s[i]);
     }},
    {"R2007SectionMapGarbled", "sample_AC1021.dwg",
     [](std::string& s) {
       for (std::size_t i = 0xFFB00; i < 0xFFC00 && i < s.size(); i += 7) s[i] = char(i);
     }},
    {"R2007HeaderSectionPageGarbled", "sample_AC1021.dwg",
     [](std::string& s) {
       for (std::size_t i = 0xFF700; i < 0xFF800 && i < s.size(); i += 3) s[i] = char(i);
     }},
    {"R2007CutInPageMap", "sample_AC1021.dwg", [](std::string& s) { s.resize(0x500); }},
    {"R2007CutInSectionMap", "sample_AC1021.dwg", [](std::string& s) { s.resize(0xFFC00); }},
    {"R2007CutInObjects", "sample_AC1021.dwg", [](std::string& s) { s.resize(0x50000); }},
};

// A damaged object is skipped and reported; the rest of the drawing loads.
TEST(DwgDamageRecovery, DamagedObjectIsReportedAndSkipped) {
  std::string bytes = readSample("sample_AC1015.dwg");
  ASSERT_FALSE(bytes.empty());
  DwgSections sections = dwgReadSections(bytes);
  std::vector<DwgMapEntry> map = dwgReadObjectMap(sections);
  ASSERT_GT(map.size(), 100u);
  // Make one object claim more bytes than the file has.
  std::size_t at = std::size_t(map[map.size() / 2].offset);
  bytes[at] = char(0xFF);
  bytes[at + 1] = char(0x7F);
  auto db = odMakeObject<OdDbDatabase>();
  OdDbAuditInfo audit;
  ASSERT_NO_THROW(odReadDwg(*db, bytes, &audit));
  EXPECT_GE(audit.numErrors(), 1);
  EXPECT_GT(db->numObjects(), 500u);
}

// Multileaders and tables hold nested counts (leader roots, their lines,
// the lines' points and breaks; table rows and columns), visual styles a
// long run of values of many kinds, materials texts whose presence their
// sources decide, section view styles a count of hatch angles, evaluation
// graphs counts of nodes and edges, subentity managers a run of values to
// the end of their data: damage inside one of them rejects that object
// only, whatever its counts then say.
TEST(DwgDamageRecovery, DamagedMultileaderOrTableIsSkipped) {
  const std::string bytes = readSample("sample_AC1015.dwg");
  ASSERT_FALSE(bytes.empty());
  DwgSections sections = dwgReadSections(bytes);
  std::vector<DwgMapEntry> map = dwgReadObjectMap(sections);
  DwgModel model = dwgReadModel(bytes, true);
  for (const char* kind : {"MULTILEADER", "ACAD_TABLE", "VISUALSTYLE", "MATERIAL", "ACDBSECTIONVIEWSTYLE",
                           "ACDBDETAILVIEWSTYLE", "ACAD_EVALUATION_GRAPH", "ACDBASSOCPERSSUBENTMANAGER"}) {
    auto entry = std::find_if(map.begin(), map.end(), [&](const DwgMapEntry& m) {
      auto it = model.objects.find(m.handle);
      return it != model.objects.end() && it->second.dxfName == kind;
    });
    ASSERT_NE(entry, map.end()) << kind;
    for (std::size_t at = 4; at < 200; at += 5) {
      for (bool fill : {false, true}) {
        std::string damaged = bytes;
        std::size_t pos = std::size_t(entry->offset) + at;
        if (fill) {
          for (std::size_t k = pos; k < pos + 6 && k < damaged.size(); ++k) damaged[k] = char(0xFF);
        } else if (pos < damaged.size()) {
          damaged[pos] = char(~damaged[pos]);
        }
        auto db = odMakeObject<OdDbDatabase>();
        OdDbAuditInfo audit;
        ASSERT_NO_THROW(odReadDwg(*db, damaged, &audit)) << kind << " byte " << at;
        EXPECT_GT(db->numObjects(), 500u) << kind << " byte " << at;
      }
    }
  }
}

// An entity whose layer reference leads to an object that is not a layer
// (a linetype, a block) is put on layer "0", reported once for the drawing,
// and no layer is made of the other object's name.
TEST(DwgDamageRecovery, LayerReferenceToAnotherKindGoesToLayerZero) {
  auto src = odMakeObject<OdDbDatabase>();
  src->createDefaultObjects();
  auto block = odMakeObject<OdDbBlockTableRecord>();
  block->setName(L"_CLOSEDFILLED");
  const OdDbObjectId blockId = odOpen<OdDbBlockTable>(src->getBlockTableId())->add(block.get());
  auto ms = odOpen<OdDbBlockTableRecord>(src->getModelSpaceId());
  for (OdDbObjectId notALayer : {src->getLinetypeByLayerId(), src->getLinetypeByBlockId(), blockId}) {
    auto line = odMakeObject<OdDbLine>();
    line->setEndPoint(OdGePoint3d(1, 1, 0));
    line->setLayer(notALayer);
    ms->appendOdDbEntity(line.get());
  }
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC32}) {
    DwgWriteOptions options;
    options.version = version;
    const std::string bytes = odWriteDwg(*src, options).bytes;
    auto db = odMakeObject<OdDbDatabase>();
    OdDbAuditInfo audit;
    ASSERT_NO_THROW(odReadDwg(*db, bytes, &audit));
    auto back = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
    int lines = 0;
    for (OdDbObjectId id : back->entityIds()) {
      auto e = odOpen<OdDbEntity>(id);
      ++lines;
      EXPECT_EQ(e->layerId(), db->getLayerZeroId());
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(audit.numErrors(), 1);
    std::vector<std::string> layers;
    auto table = odOpen<OdDbSymbolTable>(db->getLayerTableId());
    for (auto it = table->newIterator(); !it->done(); it->step()) layers.push_back(it->getRecord()->getName().toUtf8());
    EXPECT_EQ(layers, std::vector<std::string>{"0"});
  }
}

// A header variable beyond what a drawing keeps (not finite, or larger than
// 1e300, which the DXF reader refuses) is read as its default and noted
// once; the other variables and the drawing read as written, and the
// drawing can be written as DXF and read back.
TEST(DwgDamageRecovery, HeaderValuesOutOfRangeGetTheirDefaults) {
  struct Case {
    const char* name;
    std::function<void(OdDbDatabase&)> set;
    std::function<void(const OdDbDatabase&)> check;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"limit_corner", [](OdDbDatabase& db) { db.setLIMMAX(OdGePoint2d(5, -1.385e306)); },
       [](const OdDbDatabase& db) { EXPECT_EQ(db.getLIMMAX(), OdGePoint2d(12, 9)); }},
      {"extents_corner", [](OdDbDatabase& db) { db.setEXTMIN(OdGePoint3d(1, 2, std::nan(""))); },
       [](const OdDbDatabase& db) { EXPECT_EQ(db.getEXTMIN(), OdGePoint3d(1e20, 1e20, 1e20)); }},
      {"scale", [inf](OdDbDatabase& db) { db.setLTSCALE(-inf); },
       [](const OdDbDatabase& db) { EXPECT_EQ(db.getLTSCALE(), 1.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = odMakeObject<OdDbDatabase>();
    src->createDefaultObjects();
    src->setTEXTSIZE(2.5);
    src->setINSBASE(OdGePoint3d(1e300, -3, 4));
    c.set(*src);
    for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24}) {
      DwgWriteOptions options;
      options.version = version;
      const std::string bytes = odWriteDwg(*src, options).bytes;
      const DwgModel model = dwgReadModel(bytes, true);
      ASSERT_EQ(model.problems.size(), 1u);
      EXPECT_EQ(model.problems[0], "header variables out of range: 1; defaults used");
      auto db = odMakeObject<OdDbDatabase>();
      ASSERT_NO_THROW(odReadDwg(*db, bytes, nullptr));
      c.check(*db);
      EXPECT_EQ(db->getTEXTSIZE(), 2.5);
      EXPECT_EQ(db->getINSBASE(), OdGePoint3d(1e300, -3, 4));
      auto viaDxf = odMakeObject<OdDbDatabase>();
      EXPECT_NO_THROW(odReadDxf(*viaDxf, odWriteDxf(*db, DxfWriteOptions{}), nullptr));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DwgDamage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Cuts and byte flips at many places of each container kind.
class DwgDamageSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(DwgDamageSweep, CutAnywhere) {
  const std::string bytes = readSample(GetParam());
  ASSERT_FALSE(bytes.empty());
  for (std::size_t cut : {std::size_t(0x10), std::size_t(0x30), std::size_t(0x80), std::size_t(0x100)})
    EXPECT_FALSE(readsOrRejects(bytes.substr(0, cut))) << cut;
  for (int i = 1; i < 24; ++i) readsOrRejects(bytes.substr(0, bytes.size() * i / 24));
}

TEST_P(DwgDamageSweep, FlippedBytes) {
  const std::string bytes = readSample(GetParam());
  ASSERT_FALSE(bytes.empty());
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    std::string damaged = bytes;
    std::uniform_int_distribution<std::size_t> pos(0, damaged.size() - 1);
    for (int k = 0; k < 1 + round % 8; ++k) damaged[pos(rng)] = char(rng());
    readsOrRejects(damaged);
  }
  // Every byte of the file header region once.
  for (std::size_t at = 0; at < 0x120 && at < bytes.size(); at += 3) {
    std::string damaged = bytes;
    damaged[at] = char(~damaged[at]);
    readsOrRejects(damaged);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgDamageSweep,
                         ::testing::Values("sample_AC1014.dwg", "sample_AC1015.dwg", "sample_AC1018.dwg",
                                           "sample_AC1021.dwg", "sample_AC1024.dwg", "sample_AC1032.dwg"),
                         [](const auto& info) { return std::string(info.param).substr(7, 6); });

// The decompressor keeps to its output limit and rejects references before
// the start of the output.
TEST(DwgDecompress, RejectsDamagedStreams) {
  struct Case {
    const char* name;
    std::string data;
    std::size_t limit;
  };
  const Case cases[] = {
      {"empty", "", 100},
      {"no terminator",
       std::string("\x01"
                   "abcd",
                   5),
       100},
      {"reference before start",
       std::string("\x00\x00\x05"
                   "abcdefgh"
                   "\x4F\xFF\x11",
                   14),
       1000},
      {"literal past the input",
       std::string("\x0F"
                   "ab",
                   3),
       100},
      {"output over the limit",
       std::string("\x0F"
                   "abcdefghijklmnopqr"
                   "\x20\x00\xFF\x00\x00\x11",
                   24),
       64},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_THROW(dwgDecompress2004(c.data, out, c.limit), OdError) << c.name;
    EXPECT_LE(out.size(), c.limit) << c.name;
  }
  // A literal run followed by a copy of it.
  std::string out;
  dwgDecompress2004(std::string("\x01"
                                "abcd"
                                "\x4C\x00"
                                "\x11",
                                8),
                    out, 100);
  EXPECT_EQ(out, "abcdabc");
}

}  // namespace
