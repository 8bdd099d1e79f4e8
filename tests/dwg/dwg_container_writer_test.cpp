// The DWG container writer: every sample of a version the writer produces is
// repackaged (its own header variables, classes and objects in a container
// written anew) and read back; the checksums the reader does not verify are
// checked here on the samples and on the written files alike; the page
// compression and the object map are checked against the reader on made-up
// data; input that cannot make a valid file is refused.
#include "DwgChecksum.h"
#include "DwgCompress2004.h"
#include "DwgContainer.h"
#include "DwgContainerWriter.h"
#include "DwgModel.h"
#include "DwgObjectStream.h"
#include "DwgReader.h"
#include "OdDbAuditInfo.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbOtherEntities.h"
#include "OdDbViewport.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "DwgRepack.h"
#include "ReadFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::string samplePath(const char* name) { return std::string(CVN_SAMPLES_DIR) + "/dwg/" + name; }

std::uint32_t le32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(s.at(at + std::size_t(i)));
  return v;
}

std::string le32s(const std::vector<std::uint32_t>& words) {
  std::string out;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(char((w >> (8 * i)) & 0xFF));
  return out;
}

std::uint32_t adler(std::string_view data, std::uint32_t seed) {
  return std::uint32_t(adler32_z(seed, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// The checks of a 2004-family container the reader leaves out: the CRC-32
// of the file header block and its copy at the end, the checksums of the
// page map and section map pages, and the header checksum of every data
// page. Returns one line per mismatch.
std::vector<std::string> containerChecksumProblems(std::string_view file) {
  std::vector<std::string> problems;
  std::string head(file.substr(0x80, 0x6C));
  dwgXorFileHeader2004(head);
  std::string zeroed = head;
  std::memset(zeroed.data() + 0x68, 0, 4);
  if (std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(zeroed.data()), 0x6C)) != le32(head, 0x68))
    problems.push_back("file header CRC-32");
  std::uint64_t copyAt = le32(head, 0x34) | (std::uint64_t(le32(head, 0x38)) << 32);
  if (copyAt + 0x6C > file.size() || file.substr(std::size_t(copyAt), 0x6C) != file.substr(0x80, 0x6C))
    problems.push_back("file header copy");
  auto systemPage = [&](std::uint64_t at, const char* what) {
    std::string h(file.substr(std::size_t(at), 20));
    std::uint32_t stored = le32(h, 16);
    std::memset(h.data() + 16, 0, 4);
    std::string_view data = file.substr(std::size_t(at) + 20, le32(h, 8));
    if (adler(data, adler(h, 0)) != stored) problems.push_back(std::string(what) + " page checksum");
    std::string out;
    dwgDecompress2004(data, out, le32(h, 4));
    return out;
  };
  std::uint64_t pageMapAt = le32(head, 0x54) + 0x100;
  std::string pageMap = systemPage(pageMapAt, "page map");
  std::uint64_t address = 0x100;
  for (std::size_t at = 0; at + 8 <= pageMap.size(); at += 8) {
    std::uint32_t id = le32(pageMap, at), size = le32(pageMap, at + 4);
    if (std::int32_t(id) < 0) break;  // gaps: none in the files checked here
    if (id == le32(head, 0x5C)) {
      systemPage(address, "section map");
    } else if (address != pageMapAt) {
      std::uint32_t mask = kDwgDataPageMask ^ std::uint32_t(address);
      std::vector<std::uint32_t> w;
      for (int i = 0; i < 8; ++i) w.push_back(le32(file, std::size_t(address) + 4 * std::size_t(i)) ^ mask);
      std::uint32_t stored = w[6];
      w[6] = 0;
      std::string_view data = file.substr(std::size_t(address) + 32, w[2]);
      if (adler(data, 0) != w[7] || adler(le32s(w), w[7]) != stored)
        problems.push_back("data page " + std::to_string(id) + " checksum");
    }
    address += size;
  }
  return problems;
}

std::string upper(OdString s) { return s.makeUpper().toUtf8(); }

// Entity counts per block and DXF name from a database.
std::map<std::string, int> blockCounts(OdDbDatabase& db) {
  std::map<std::string, int> counts;
  auto table = odOpen<OdDbSymbolTable>(db.getBlockTableId());
  if (!table) return counts;
  for (OdDbObjectId bid : table->recordIds()) {
    auto block = odOpen<OdDbBlockTableRecord>(bid);
    if (!block) continue;
    for (OdDbObjectId eid : block->entityIds()) {
      OdDbObjectPtr e = eid.openObject();
      if (!e) continue;
      const auto* proxy = OdDbProxyEntity::cast(e.get());
      counts[upper(block->getName()) + " " + (proxy ? upper(proxy->originalDxfName()) : upper(e->isA()->dxfName()))]++;
    }
  }
  return counts;
}

// The stored bytes of every object, by handle.
std::map<std::uint64_t, std::string> storedObjects(std::string_view file) {
  DwgSections s = dwgReadSections(file);
  std::map<std::uint64_t, std::string> out;
  for (const DwgMapEntry& e : dwgReadObjectMap(s))
    out[e.handle] = cvntest::storedObject(s.objects, e.offset, s.version);
  return out;
}

class Repackaged : public ::testing::TestWithParam<const char*> {};

TEST_P(Repackaged, ReadsBackWithTheSameObjectsAndEntities) {
  const std::string source = cvntest::readFile(samplePath(GetParam()));
  ASSERT_FALSE(source.empty()) << "missing sample " << GetParam();
  DwgWriteSections input = cvntest::repackageInput(source);
  ASSERT_TRUE(cvntest::dwgWritable(input.version));
  const std::string written = dwgWriteContainer(input);

  // The container: frames, checksums and sentinels as the reader checks them,
  // and for 2004+ those it does not check (verified on the sample first, so
  // the checks are those real files pass).
  DwgSections back = dwgReadSections(written);
  EXPECT_EQ(back.version, input.version);
  EXPECT_EQ(back.maintenance, input.maintenance);
  EXPECT_EQ(back.codePage, input.codePage);
  EXPECT_TRUE(back.problems.empty()) << back.problems.front();
  if (input.version >= DwgVersion::R2004) {
    EXPECT_TRUE(containerChecksumProblems(source).empty());
    std::vector<std::string> problems = containerChecksumProblems(written);
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  EXPECT_EQ(cvntest::sectionData(back.header, back.version), input.header);
  EXPECT_EQ(cvntest::sectionData(back.classes, back.version), input.classes);

  // The objects: every handle with the same stored bytes.
  EXPECT_TRUE(storedObjects(source) == storedObjects(written));

  // The model: the same objects read the same way, nothing new damaged.
  DwgModel before = dwgReadModel(source, true), after = dwgReadModel(written, true);
  EXPECT_TRUE(after.integrity.empty()) << after.integrity.front();
  EXPECT_EQ(after.damaged, before.damaged);
  ASSERT_EQ(after.objects.size(), before.objects.size());
  for (const auto& [h, o] : before.objects) {
    auto it = after.objects.find(h);
    ASSERT_NE(it, after.objects.end()) << "handle " << h;
    EXPECT_EQ(it->second.type, o.type) << "handle " << h;
  }

  // The drawing: the database holds the same entities in the same blocks,
  // and the audit reports no checksum or sentinel problem.
  auto dbBefore = odMakeObject<OdDbDatabase>(), dbAfter = odMakeObject<OdDbDatabase>();
  OdDbAuditInfo auditBefore, auditAfter;
  odReadDwg(*dbBefore, source, &auditBefore);
  odReadDwg(*dbAfter, written, &auditAfter);
  EXPECT_EQ(auditAfter.numErrors(), auditBefore.numErrors());
  std::map<std::string, int> counts = blockCounts(*dbAfter);
  EXPECT_FALSE(counts.empty());
  EXPECT_EQ(counts, blockCounts(*dbBefore));
}

// Viewports of each block by their numbers, in the block's order.
std::map<std::string, std::vector<int>> viewportNumbers(OdDbDatabase& db) {
  std::map<std::string, std::vector<int>> numbers;
  auto table = odOpen<OdDbSymbolTable>(db.getBlockTableId());
  if (!table) return numbers;
  for (OdDbObjectId bid : table->recordIds()) {
    auto block = odOpen<OdDbBlockTableRecord>(bid);
    if (!block) continue;
    for (OdDbObjectId eid : block->entityIds())
      if (auto vp = odOpen<OdDbViewport>(eid)) numbers[upper(block->getName())].push_back(vp->number());
  }
  return numbers;
}

// Objects stored in an order of their own (the object map then lists
// offsets that go back and forth) read as the same drawing, whole and lean;
// the viewports of every layout are numbered 1, 2, ... in drawing order.
TEST_P(Repackaged, ObjectsStoredInAnyOrderReadTheSame) {
  const std::string source = cvntest::readFile(samplePath(GetParam()));
  ASSERT_FALSE(source.empty()) << "missing sample " << GetParam();
  DwgWriteSections input = cvntest::repackageInput(source);
  std::mt19937 random(13);
  std::shuffle(input.objects.begin(), input.objects.end(), random);
  const std::string written = dwgWriteContainer(input);

  DwgModel before = dwgReadModel(source, true), after = dwgReadModel(written, true);
  EXPECT_EQ(after.order, before.order);
  EXPECT_EQ(after.damaged, before.damaged);

  auto dbBefore = odMakeObject<OdDbDatabase>(), dbAfter = odMakeObject<OdDbDatabase>();
  odReadDwg(*dbBefore, source, nullptr);
  odReadDwg(*dbAfter, written, nullptr);
  EXPECT_EQ(blockCounts(*dbAfter), blockCounts(*dbBefore));
  const auto numbers = viewportNumbers(*dbAfter);
  EXPECT_EQ(numbers, viewportNumbers(*dbBefore));
  for (const auto& [block, list] : numbers)
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], int(i + 1)) << block;
}

INSTANTIATE_TEST_SUITE_P(Samples, Repackaged,
                         ::testing::Values("sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1024.dwg",
                                           "sample_AC1027.dwg", "sample_AC1032.dwg"),
                         [](const auto& info) { return std::string(info.param).substr(7, 6); });

// Made-up objects: the container does not look inside them.
DwgWriteSections madeUp(DwgVersion v, const std::vector<std::pair<std::uint64_t, std::size_t>>& objects) {
  DwgWriteSections w;
  w.version = v;
  w.header = std::string(40, '\x55');
  w.classes = std::string(12, '\x33');
  std::mt19937 random(7);
  for (const auto& [handle, size] : objects) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    w.objects.push_back({handle, bytes});
  }
  return w;
}

// The object map lists every handle at the offset of its object, whatever the
// storage order (offset deltas of both signs), the handle gaps (modular chars
// of several bytes) or the number of map parts; large objects sections run
// over several pages, also when the last would hold fewer than four bytes.
// Handles far apart, and handles close together as a drawing's (put in
// order through a table rather than sorted).
TEST(DwgContainerWriter, ObjectMapAndPagesLocateEveryObject) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "handles close together" : "handles far apart");
    std::vector<std::pair<std::uint64_t, std::size_t>> objects;
    std::mt19937_64 random(11);
    std::uint64_t handle = close ? 0x20 : 1;
    for (int i = 0; i < 3000; ++i) {
      if (close) handle += 1 + random() % 3;
      else handle += 1 + (i % 97 == 0 ? (std::uint64_t(1) << (20 + i % 20)) : random() % 300);
      objects.push_back({handle, 1 + std::size_t(random() % 40)});
    }
    std::shuffle(objects.begin(), objects.end(), random);
    // Objects total such that the objects section (with its 4-byte marker)
    // leaves 2 bytes past a whole number of pages.
    std::size_t total = 0;
    for (const auto& o : objects) total += o.second;
    const std::size_t target = 4 * 0x7400 + 2 - 4;
    ASSERT_LT(total, target);
    objects.push_back({handle + 5, target - total});

    for (DwgVersion v : {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2018}) {
      SCOPED_TRACE(dwgVersionSignature(v));
      DwgWriteSections w = madeUp(v, objects);
      const std::string file = dwgWriteContainer(w);
      DwgSections back = dwgReadSections(file);
      EXPECT_TRUE(back.problems.empty()) << back.problems.front();
      if (v >= DwgVersion::R2004) {
        EXPECT_EQ(back.objects.size(), target + 4);
        std::vector<std::string> problems = containerChecksumProblems(file);
        EXPECT_TRUE(problems.empty()) << problems.front();
      }
      std::map<std::uint64_t, std::uint64_t> offsets;
      std::uint64_t last = 0;
      bool sorted = true;
      for (const DwgMapEntry& e : dwgReadObjectMap(back)) {
        sorted = sorted && e.handle > last;
        last = e.handle;
        offsets[e.handle] = e.offset;
      }
      EXPECT_TRUE(sorted);
      ASSERT_EQ(offsets.size(), w.objects.size());
      for (const DwgObjectRecord& o : w.objects) {
        ASSERT_TRUE(offsets.count(o.handle)) << o.handle;
        EXPECT_EQ(back.objects.substr(std::size_t(offsets[o.handle]), o.bytes.size()), o.bytes) << o.handle;
      }
    }
  }
}

// Compressed pages decode to their input with the reader's decompressor:
// literal runs of every length class, back references of every form (one-
// and two-byte offsets, short and long lengths, overlapping copies, the
// farthest distance), the literal runs an opcode carries, and real drawing
// data. Repetitive data must come out smaller, drawing data by half. 1 to 3 bytes cannot be
// expressed and are refused.
TEST(DwgContainerWriter, PageCompressionDecodesToItsInput) {
  std::mt19937 random(3);
  auto noise = [&](std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = char(random());
    return s;
  };
  // Earlier pieces copied again at random distances, with literal gaps of
  // 0 to 24 bytes between the copies.
  auto copies = [&](std::size_t n, std::size_t maxLength) {
    std::string s = noise(64);
    while (s.size() < n) {
      s += noise(random() % 25);
      std::size_t len = 3 + random() % maxLength, from = random() % s.size();
      for (std::size_t i = 0; i < len && s.size() < n; ++i) s.push_back(s[from + i]);
    }
    s.resize(n);
    return s;
  };
  // A block repeated at exactly the farthest distance and one beyond it.
  auto far = [&](std::size_t gap) {
    std::string head = noise(300);
    return head + noise(gap - head.size()) + head;
  };
  std::string objects;
  {
    DwgSections s = dwgReadSections(cvntest::readFile(samplePath("sample_AC1018.dwg")));
    objects.assign(s.objects.substr(0, std::min<std::size_t>(s.objects.size(), 6 * 0x7400)));
  }
  ASSERT_FALSE(objects.empty()) << "missing sample";
  struct Case {
    const char* what;
    std::string data;
    bool repetitive;
  };
  std::vector<Case> cases;
  for (std::size_t n : {0, 4, 5, 18, 19, 20, 273, 274, 275, 529, 530, 4096, 0x7400})
    cases.push_back({"noise", noise(n), false});
  cases.push_back({"zeros", std::string(0x7400, '\0'), true});
  cases.push_back({"short copies", copies(0x7400, 12), false});
  cases.push_back({"long copies", copies(0x7400, 700), true});
  cases.push_back({"text",
                   [] {
                     std::string t;
                     while (t.size() < 5000) t += "AcDbEntity LINE 0 " + std::to_string(t.size() % 97) + "\n";
                     return t;
                   }(),
                   true});
  cases.push_back({"farthest distance", far(0x4000), false});
  cases.push_back({"beyond the farthest distance", far(0x4001), false});
  for (std::size_t at = 0; at < objects.size(); at += 0x7400)
    cases.push_back({"objects of a sample", objects.substr(at, 0x7400), false});
  std::size_t objectsPacked = 0;
  for (const Case& c : cases) {
    const std::string packed = dwgCompress2004(c.data);
    std::string out;
    ASSERT_NO_THROW(dwgDecompress2004(packed, out, 0x7400)) << c.what << ", " << c.data.size() << " bytes";
    EXPECT_EQ(out, c.data) << c.what << ", " << c.data.size() << " bytes";
    if (c.repetitive) { EXPECT_LT(packed.size(), c.data.size() * 3 / 4) << c.what; }
    if (std::string_view(c.what) == "objects of a sample") objectsPacked += packed.size();
    std::string literal;
    dwgDecompress2004(dwgStoreLiteral2004(c.data), literal, 0x7400);
    EXPECT_EQ(literal, c.data) << c.what << " as one literal run";
  }
  // Drawing data compress to well under half their size.
  EXPECT_LT(objectsPacked, objects.size() / 2);
  for (std::size_t n : {1, 2, 3}) {
    EXPECT_THROW(dwgCompress2004(std::string(n, 'x')), OdError) << n << " bytes";
    EXPECT_THROW(dwgStoreLiteral2004(std::string(n, 'x')), OdError) << n << " bytes";
  }
}

// Input that cannot make a valid file is refused with OdError, never written.
TEST(DwgContainerWriter, RefusesInputThatMakesNoValidFile) {
  const DwgWriteSections good = madeUp(DwgVersion::R2004, {{1, 10}, {2, 10}, {0x20, 10}});
  ASSERT_NO_THROW(dwgWriteContainer(good));
  const std::vector<std::pair<const char*, std::function<void(DwgWriteSections&)>>> cases = {
      {"no objects", [](DwgWriteSections& w) { w.objects.clear(); }},
      {"handle 0", [](DwgWriteSections& w) { w.objects[1].handle = 0; }},
      {"handle given twice", [](DwgWriteSections& w) { w.objects[2].handle = 1; }},
      {"handle given twice, the handles spread far apart",
       [](DwgWriteSections& w) {
         w.objects[1].handle = std::uint64_t(1) << 40;
         w.objects[2].handle = std::uint64_t(1) << 40;
         w.handSeed = (std::uint64_t(1) << 40) + 1;
       }},
      {"handle above 2^62", [](DwgWriteSections& w) { w.objects[0].handle = ~std::uint64_t(0); }},
      {"empty object", [](DwgWriteSections& w) { w.objects[2].bytes.clear(); }},
      {"handle seed not above the handles", [](DwgWriteSections& w) { w.handSeed = 0x20; }},
      {"no header variables", [](DwgWriteSections& w) { w.header.clear(); }},
      {"R14", [](DwgWriteSections& w) { w.version = DwgVersion::R14; }},
      {"2007", [](DwgWriteSections& w) { w.version = DwgVersion::R2007; }},
      {"maintenance 256", [](DwgWriteSections& w) { w.maintenance = 256; }},
      {"code page -1", [](DwgWriteSections& w) { w.codePage = -1; }},
      {"measurement 2", [](DwgWriteSections& w) { w.measurement = 2; }},
  };
  for (const auto& [what, damage] : cases) {
    DwgWriteSections w = good;
    damage(w);
    try {
      dwgWriteContainer(w);
      ADD_FAILURE() << what << ": written";
    } catch (const OdError& e) { EXPECT_EQ(e.code(), eInvalidInput) << what; }
  }
}

}  // namespace
