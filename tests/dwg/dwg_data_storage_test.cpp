// The data storage section of 2013+ files: the modeler data of the sample
// drawings' solids and region found by handle; a section made here with
// stale entries, records the index leaves out and records that are not
// modeler data; damaged sections give the data that is sound and a note
// for the rest, never a crash or an exception; and a drawing whose section
// is damaged is still read. A section written here gives back what was
// written, and the sample sections' data written anew reads the same.
#include "DwgContainer.h"
#include "DwgDataStorage.h"
#include "DwgModel.h"
#include "OdMdRecords.h"
#include "ReadFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::string sampleSection(const char* name) {
  const std::string file = cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dwg/" + name);
  return dwgReadSections(file).dataStorage;
}

void put(std::string& s, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

void put32At(std::string& s, std::size_t at, std::uint32_t v) {
  if (at + 4 <= s.size()) std::memcpy(s.data() + at, &v, 4);
}

// A data storage section as the format lays it out: header, then the
// segments one after another; segment 1 is the segment index, 2 the data
// index, 3 the one data segment, and from 4 on the blob pages of records
// kept in pages.
struct SectionMaker {
  // How a record kept in pages is spoilt.
  enum class BlobDamage { kNone, kPagesSwapped, kWrongTotal, kPageInDataSegment, kPageCut };
  struct Record {
    std::uint64_t handle;
    std::string data;
    bool indexed = true;       // named by the data index
    std::size_t pageSize = 0;  // kept in blob pages of this size; 0: in the data segment
    BlobDamage damage = BlobDamage::kNone;
  };
  std::vector<Record> records;
  int staleEntries = 0;  // entries of an earlier save before the records' own

  static std::string segment(std::string_view name, std::uint32_t number, std::string_view data) {
    std::string s;
    put(s, 0xD5AC, 2);
    s.append(name);
    put(s, number, 8);
    const std::size_t size = (48 + data.size() + 127) / 128 * 128;
    put(s, size, 8);
    put(s, 0x70, 8);
    put(s, 0, 8);
    s.append(8, 'U');
    s.append(data);
    s.resize(size, 'p');
    return s;
  }

  // The record's data in blob pages (appended to `pages`, numbered from
  // 4 on), and the reference to them that the data segment keeps.
  static std::string blobReference(const Record& r, std::vector<std::string>& pages) {
    const std::size_t count = (r.data.size() + r.pageSize - 1) / r.pageSize;
    std::string ref;
    put(ref, r.data.size() + (r.damage == BlobDamage::kWrongTotal ? 1 : 0), 8);
    put(ref, count, 4);
    put(ref, r.data.size(), 4);
    put(ref, r.pageSize, 4);
    put(ref, r.data.size() - (count - 1) * r.pageSize, 4);
    put(ref, 0, 4);
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string bytes = r.data.substr(i * r.pageSize, r.pageSize);
      std::string body;
      put(body, r.data.size(), 8);
      put(body, i * r.pageSize, 8);
      put(body, i, 4);
      put(body, count, 4);
      put(body, bytes.size() + (r.damage == BlobDamage::kPageCut && i + 1 == count ? 4096 : 0), 8);
      body += bytes;
      numbers.push_back(std::uint32_t(4 + pages.size()));
      pages.push_back(segment("blob01", numbers.back(), body));
    }
    if (r.damage == BlobDamage::kPagesSwapped && count > 1) std::swap(numbers[0], numbers[1]);
    if (r.damage == BlobDamage::kPageInDataSegment) numbers.back() = 3;
    for (std::uint32_t n : numbers) {
      put(ref, n, 4);
      put(ref, r.pageSize, 4);
    }
    return ref;
  }

  std::string make() const {
    std::string entries, blobs, index;
    std::vector<std::string> pages;
    std::uint32_t indexed = 0;
    for (int i = 0; i < staleEntries; ++i) {
      put(entries, 20, 4);
      put(entries, 1, 4);
      put(entries, 0x9999 + i, 8);
      put(entries, 0, 4);
    }
    for (const Record& r : records) {
      if (r.indexed) {
        put(index, 3, 4);
        put(index, entries.size(), 4);
        put(index, 5, 4);
        ++indexed;
      }
      put(entries, 20, 4);
      put(entries, 1, 4);
      put(entries, r.handle, 8);
      put(entries, blobs.size(), 4);
      const std::string stored = r.pageSize ? blobReference(r, pages) : r.data;
      put(blobs, stored.size(), 4);
      blobs += stored;
    }
    while ((48 + entries.size()) % 16) entries.push_back('b');
    std::string datidx;
    put(datidx, indexed, 4);
    put(datidx, 0, 4);
    datidx += index;
    const std::string data = segment("_data_", 3, entries + blobs);
    const std::string dataIndex = segment("datidx", 2, datidx);
    // Header (0x80 bytes), the segment index, the data index, the data, the blob pages.
    const std::size_t indexAt = 0x80, count = 4 + pages.size();
    std::string segidxBody;
    const std::size_t segidxSize = (48 + count * 12 + 127) / 128 * 128;
    std::vector<std::size_t> offsets = {0, indexAt, indexAt + segidxSize, indexAt + segidxSize + dataIndex.size()};
    std::vector<std::size_t> sizes = {0, segidxSize, dataIndex.size(), data.size()};
    for (const std::string& page : pages) {
      offsets.push_back(offsets.back() + sizes.back());
      sizes.push_back(page.size());
    }
    for (std::size_t i = 0; i < count; ++i) {
      put(segidxBody, offsets[i], 8);
      put(segidxBody, sizes[i], 4);
    }
    std::string out = "jard";
    put(out, 0x00010080, 4);
    put(out, 8, 4);
    put(out, 2, 4);
    put(out, 0, 4);
    put(out, 0x70, 4);
    put(out, indexAt, 4);  // 0x18: segment index offset
    put(out, 0, 4);
    put(out, count, 4);  // 0x20: segment index entries
    put(out, 0, 4);
    put(out, 2, 4);  // 0x28: data index segment
    out.resize(0x80, '\0');
    out += segment("segidx", 1, segidxBody) + dataIndex + data;
    for (const std::string& page : pages) out += page;
    return out;
  }
};

const std::string kSolid = std::string("ACIS BinaryFile") + std::string(20, '\x01');
const std::string kRegion = std::string("ASM BinaryFile4") + std::string(7, '\x02');

}  // namespace

TEST(DwgDataStorage, SampleSectionsGiveTheSolidsAndTheRegion) {
  for (const char* name : {"sample_AC1027.dwg", "sample_AC1032.dwg"}) {
    SCOPED_TRACE(name);
    const DwgDataStorage ds = dwgReadDataStorage(sampleSection(name));
    EXPECT_TRUE(ds.problems.empty()) << ds.problems.front();
    ASSERT_EQ(ds.modelerData.size(), 3u) << "two solids and a region; the thumbnails are left out";
    for (std::uint64_t handle : {0xD65, 0xD69, 0xD6A}) {
      ASSERT_TRUE(ds.modelerData.contains(handle)) << std::hex << handle;
      const std::string& data = ds.modelerData.at(handle);
      const OdMdRecords records = OdMd::readRecords(data);
      EXPECT_TRUE(OdMd::isBinary(data));
      EXPECT_TRUE(records.error.empty()) << records.error;
      EXPECT_GT(records.records.size(), 20u);
    }
  }
  for (const char* older : {"sample_AC1018.dwg", "sample_AC1024.dwg"})
    EXPECT_TRUE(sampleSection(older).empty()) << older;
}

TEST(DwgDataStorage, RecordsAreFoundWhereverTheirDataStarts) {
  struct Case {
    const char* what;
    int stale;
    bool lastIndexed;
  };
  for (const Case& c : {Case{"plain", 0, true}, Case{"stale entries first", 2, true},
                        Case{"last entry not indexed", 0, false}, Case{"both", 3, false}}) {
    SCOPED_TRACE(c.what);
    SectionMaker m;
    m.staleEntries = c.stale;
    m.records = {{0x2A, kSolid}, {0x2B, "\x89PNG not modeler data"}, {0x2C, kRegion}, {0x2D, kSolid, c.lastIndexed}};
    const DwgDataStorage ds = dwgReadDataStorage(m.make());
    EXPECT_TRUE(ds.problems.empty()) << ds.problems.front();
    EXPECT_EQ(ds.modelerData.size(), c.lastIndexed ? 3u : 2u);
    EXPECT_EQ(ds.modelerData.at(0x2A), kSolid);
    EXPECT_EQ(ds.modelerData.at(0x2C), kRegion);
    EXPECT_FALSE(ds.modelerData.contains(0x2B));
  }
}

// Records too large for a data segment are kept in blob pages, which the
// record's reference names in order; a reference whose pages do not agree
// with it gives no data (and never a part of it).
TEST(DwgDataStorage, RecordsKeptInBlobPagesAreJoined) {
  using Damage = SectionMaker::BlobDamage;
  std::string large = std::string("ACIS BinaryFile") + std::string(1000, '\x03');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = i < 15 ? large[i] : char(i * 7);
  struct Case {
    const char* what;
    std::size_t pageSize;
    Damage damage;
    bool kept;
  };
  for (const Case& c : {Case{"one page", 4096, Damage::kNone, true}, Case{"many pages", 100, Damage::kNone, true},
                        Case{"uneven last page", 333, Damage::kNone, true},
                        Case{"pages out of order", 100, Damage::kPagesSwapped, false},
                        Case{"total larger than the pages", 100, Damage::kWrongTotal, false},
                        Case{"page in a data segment", 100, Damage::kPageInDataSegment, false},
                        Case{"page longer than its segment", 100, Damage::kPageCut, false}}) {
    SCOPED_TRACE(c.what);
    SectionMaker m;
    m.records = {{0x2A, kSolid}, {0x2B, large, true, c.pageSize, c.damage}, {0x2C, kRegion, true, 8}};
    const DwgDataStorage ds = dwgReadDataStorage(m.make());
    EXPECT_EQ(ds.modelerData.at(0x2A), kSolid);
    EXPECT_EQ(ds.modelerData.at(0x2C), kRegion);
    if (c.kept) {
      EXPECT_EQ(ds.modelerData.at(0x2B), large);
    } else {
      EXPECT_FALSE(ds.modelerData.contains(0x2B));
    }
  }
}

TEST(DwgDataStorage, DamagedSectionsKeepWhatIsSound) {
  SectionMaker m;
  m.records = {{0x2A, kSolid}, {0x2C, kRegion}};
  const std::string good = m.make();
  const std::size_t segidxAt = 0x80 + 48, datidxAt = 0x100, dataAt = 0x180;
  ASSERT_EQ(good.substr(datidxAt + 2, 6), "datidx");
  ASSERT_EQ(good.substr(dataAt + 2, 6), "_data_");
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::size_t kept;
  };
  const std::vector<Case> cases = {
      {"empty", [](std::string& s) { s.clear(); }, 0},
      {"cut in the header", [](std::string& s) { s.resize(0x20); }, 0},
      {"bad signature", [](std::string& s) { s[0] = 'J'; }, 0},
      {"segment index past the end", [](std::string& s) { put32At(s, 0x18, 0xFFFFFF00u); }, 0},
      {"huge segment count", [](std::string& s) { put32At(s, 0x20, 0xFFFFFFFFu); }, 0},
      {"data index number out of range", [](std::string& s) { put32At(s, 0x28, 77); }, 0},
      {"data index segment misnamed", [&](std::string& s) { s[datidxAt + 2] = 'x'; }, 0},
      {"segment offset past the end", [&](std::string& s) { put32At(s, segidxAt + 3 * 12, 0xFFFFFFF0u); }, 0},
      {"segment size past the end", [&](std::string& s) { put32At(s, segidxAt + 3 * 12 + 8, 0x7FFFFFFFu); }, 0},
      {"huge record count", [&](std::string& s) { put32At(s, datidxAt + 48, 0xFFFFFFFFu); }, 0},
      {"record in a missing segment", [&](std::string& s) { put32At(s, datidxAt + 56, 9); }, 1},
      {"entry offset past the segment", [&](std::string& s) { put32At(s, datidxAt + 60, 0xFFFFFFF0u); }, 1},
      {"data offset past the segment", [&](std::string& s) { put32At(s, dataAt + 48 + 16, 0xFFFFFFF0u); }, 1},
      {"data size past the segment", [&](std::string& s) { put32At(s, dataAt + 48 + 48, 0xFFFFFFF0u); }, 1},
      {"cut in the data", [&](std::string& s) { s.resize(dataAt + 48 + 60); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string s = good;
    c.damage(s);
    const DwgDataStorage ds = dwgReadDataStorage(s);
    EXPECT_EQ(ds.modelerData.size(), c.kept);
    EXPECT_FALSE(ds.problems.empty()) << "the damage is noted";
  }
}

TEST(DwgDataStorage, MutatedSampleSectionsNeverBreakTheReader) {
  const std::string original = sampleSection("sample_AC1032.dwg");
  ASSERT_FALSE(original.empty());
  std::mt19937 random(2013);
  for (int round = 0; round < 400; ++round) {
    std::string s = original;
    const int changes = 1 + int(random() % 6);
    for (int c = 0; c < changes && !s.empty(); ++c) {
      // Most of the structure is in the first few kilobytes.
      const std::size_t at = random() % (round % 2 ? s.size() : std::min<std::size_t>(s.size(), 0x1000));
      switch (random() % 4) {
        case 0: s[at] = char(random()); break;
        case 1: put32At(s, at & ~std::size_t(3), std::uint32_t(random())); break;
        case 2: s.erase(at, 1 + random() % 64); break;
        default: s.resize(at); break;
      }
    }
    const DwgDataStorage ds = dwgReadDataStorage(s);
    std::size_t kept = 0;
    for (const auto& [handle, data] : ds.modelerData) kept += data.size();
    EXPECT_LE(kept, s.size());
  }
}

// A drawing whose data storage section is damaged is read all the same:
// only its solids lose their data, and the damage is noted. The section's
// page starts with its signature as a literal run of the compression.
TEST(DwgDataStorage, DamagedSectionLeavesTheDrawingReadable) {
  const std::string file = cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dwg/sample_AC1032.dwg");
  const DwgModel intact = dwgReadModel(file, true);
  ASSERT_EQ(intact.modelerData.size(), 3u);
  const std::size_t at = file.find("jard");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(file.find("jard", at + 1), std::string::npos);
  for (std::size_t offset : {std::size_t(0), std::size_t(4), std::size_t(40)}) {
    SCOPED_TRACE(offset);
    std::string damaged = file;
    damaged[at + offset] = char(~damaged[at + offset]);
    const DwgModel m = dwgReadModel(damaged, true);
    EXPECT_EQ(m.objects.size(), intact.objects.size());
    EXPECT_TRUE(m.modelerData.empty());
    bool noted = false;
    for (const std::string& p : m.integrity) noted = noted || p.starts_with("data storage section");
    EXPECT_TRUE(noted);
  }
}

// Written sections give back every record, whatever its size, and nothing
// else; the segments are padded as files pad them.
TEST(DwgDataStorage, WrittenSectionsReadBack) {
  std::map<std::uint64_t, std::string> data;
  std::mt19937 random(7);
  for (std::uint64_t handle : {0x2Au, 0x1234u, 0x10000u}) {
    std::string bytes = handle == 0x2A ? "ASM BinaryFile4" : "ACIS BinaryFile";
    const std::size_t size = handle == 0x10000 ? 200000 : std::size_t(handle % 97);
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(char(random() & 0xFF));
    bytes += "End-of-ASM-data";
    data[handle] = std::move(bytes);
  }
  for (const auto& wanted : {data, std::map<std::uint64_t, std::string>{*data.begin()}}) {
    const std::string section = dwgWriteDataStorage(wanted);
    EXPECT_EQ(section.size() % 0x80, 0u);
    const DwgDataStorage got = dwgReadDataStorage(section);
    EXPECT_TRUE(got.problems.empty()) << got.problems.front();
    EXPECT_EQ(got.modelerData, wanted);
  }
  // The samples' data written again.
  for (const char* name : {"sample_AC1027.dwg", "sample_AC1032.dwg"}) {
    const DwgDataStorage sample = dwgReadDataStorage(sampleSection(name));
    ASSERT_EQ(sample.modelerData.size(), 3u) << name;
    EXPECT_EQ(dwgReadDataStorage(dwgWriteDataStorage(sample.modelerData)).modelerData, sample.modelerData) << name;
  }
}
