#include "DwgDataStorage.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kSignature = "jard";
constexpr std::uint16_t kSegmentSignature = 0xD5AC;
// Offsets in the section header.
constexpr std::size_t kSegmentIndexOffsetAt = 0x18;
constexpr std::size_t kSegmentCountAt = 0x20;
constexpr std::size_t kDataIndexSegmentAt = 0x28;
constexpr std::size_t kHeaderSize = 0x38;
// A segment index entry: offset (64 bits) and size (32 bits).
constexpr std::size_t kSegmentIndexEntrySize = 12;
// A data index: count, a reserved word, then per record the segment number,
// the entry's offset in the segment's data and the record's schema.
constexpr std::size_t kDataIndexEntrySize = 12;
// A pointer to a blob page in a reference: segment number and size.
constexpr std::size_t kBlobPointerSize = 8;
using DwgDs::kBlobPageHeaderSize;
using DwgDs::kBlobReferenceHeaderSize;

std::optional<std::uint64_t> le(std::string_view s, std::size_t at, std::size_t bytes) {
  if (at > s.size() || s.size() - at < bytes) return std::nullopt;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < bytes; ++i) v |= std::uint64_t(std::uint8_t(s[at + i])) << (8 * i);
  return v;
}

// The longest signature of modeler data.
constexpr std::size_t kSignatureLength = 15;

bool isModelerData(std::string_view data) {
  return data.starts_with("ACIS BinaryFile") || data.starts_with("ASM BinaryFile");
}

class Reader {
 public:
  explicit Reader(std::string_view section) : m_s(section) {}

  void run(DwgDataStorage& out);

 private:
  // The data of segment `number` when its header names it `name`.
  std::optional<std::string_view> segment(std::uint64_t number, std::string_view name) const;
  void readRecord(std::uint64_t segmentNumber, std::uint64_t entryOffset, DwgDataStorage& out);
  // The data of a record kept in blob segments, from its reference; empty
  // when the bytes are no such reference or its pages do not agree with it.
  std::string blobData(std::string_view reference);
  // Where the records' data start in a data segment: after its entries, at
  // the next 16-byte boundary of the segment.
  std::size_t dataStart(std::string_view data, std::uint64_t segmentNumber) const;

  std::string_view m_s;
  std::size_t m_indexAt = 0;                                  // offset of the segment index's entries
  std::size_t m_segments = 0;                                 // entries in the segment index
  std::map<std::uint64_t, std::uint64_t> m_lastEntry;         // per data segment, the last entry the index names
  mutable std::map<std::uint64_t, std::size_t> m_dataStarts;  // per data segment, once found
  std::size_t m_kept = 0;           // bytes of data kept: records never overlap, so at most the section's size
  std::size_t m_blobPagesLeft = 0;  // pages that references may still name: each segment is one page at most
};

std::optional<std::string_view> Reader::segment(std::uint64_t number, std::string_view name) const {
  if (number >= m_segments) return std::nullopt;
  const std::size_t at = m_indexAt + std::size_t(number) * kSegmentIndexEntrySize;
  const auto offset = le(m_s, at, 8), size = le(m_s, at + 8, 4);
  if (!offset || !size || *offset > m_s.size() || *size > m_s.size() - *offset) return std::nullopt;
  if (*size < DwgDs::kSegmentHeaderSize) return std::nullopt;
  const std::string_view seg = m_s.substr(std::size_t(*offset), std::size_t(*size));
  if (le(seg, 0, 2) != kSegmentSignature || seg.substr(2, 6) != name || le(seg, 8, 4) != number) return std::nullopt;
  return seg.substr(DwgDs::kSegmentHeaderSize);
}

std::size_t Reader::dataStart(std::string_view data, std::uint64_t segmentNumber) const {
  if (auto it = m_dataStarts.find(segmentNumber); it != m_dataStarts.end()) return it->second;
  // Entries follow one another, each giving its own size (20) and a 1;
  // the data index may leave out entries at the end, and stale entries
  // may follow the ones it names.
  std::size_t entries = 0;
  while ((entries + 1) * DwgDs::kDataEntrySize <= data.size() &&
         le(data, entries * DwgDs::kDataEntrySize, 4) == DwgDs::kDataEntrySize &&
         le(data, entries * DwgDs::kDataEntrySize + 4, 4) == 1u)
    ++entries;
  std::size_t end = entries * DwgDs::kDataEntrySize;
  if (auto it = m_lastEntry.find(segmentNumber); it != m_lastEntry.end())
    end = std::max<std::size_t>(end, std::size_t(it->second) + DwgDs::kDataEntrySize);
  const std::size_t fromSegment = DwgDs::kSegmentHeaderSize + end;
  return m_dataStarts[segmentNumber] = (fromSegment + 15) / 16 * 16 - DwgDs::kSegmentHeaderSize;
}

void Reader::readRecord(std::uint64_t segmentNumber, std::uint64_t entryOffset, DwgDataStorage& out) {
  const auto data = segment(segmentNumber, "_data_");
  if (!data) {
    out.problems.push_back("data storage: record in segment " + std::to_string(segmentNumber) +
                           ", which is not a data segment");
    return;
  }
  if (entryOffset > data->size() || data->size() - entryOffset < DwgDs::kDataEntrySize) {
    out.problems.push_back("data storage: record entry outside its segment");
    return;
  }
  const std::size_t at = std::size_t(entryOffset);
  const std::uint64_t handle = *le(*data, at + 8, 8);
  const std::uint64_t offset = *le(*data, at + 16, 4);
  const std::size_t start = dataStart(*data, segmentNumber);
  const auto size = start + offset <= data->size() ? le(*data, std::size_t(start + offset), 4) : std::nullopt;
  const std::size_t bytesAt = std::size_t(start + offset) + 4;
  if (!size || bytesAt > data->size() || *size > data->size() - bytesAt) {
    out.problems.push_back("data storage: data of handle " + std::to_string(handle) + " outside its segment");
    return;
  }
  const std::string_view bytes = data->substr(bytesAt, std::size_t(*size));
  std::string kept;
  if (isModelerData(bytes)) kept = bytes;
  else kept = blobData(bytes);
  // Other records (block thumbnails) are not drawn.
  if (!isModelerData(kept)) return;
  if (kept.size() > m_s.size() - m_kept) {
    out.problems.push_back("data storage: records overlap");
    return;
  }
  m_kept += kept.size();
  out.modelerData[handle] = std::move(kept);
}

std::string Reader::blobData(std::string_view reference) {
  // The reference: the data's size (64 bits), the number of pages, sizes
  // and reserved words, and last, per page, its segment's number and size.
  const auto total = le(reference, 0, 8), pages = le(reference, 8, 4);
  if (!total || !pages || *pages == 0 || *pages > (reference.size() - 12) / kBlobPointerSize) return {};
  // Every byte of the data is in the section, kept once; every page is a
  // segment of its own, so all references together name each at most once.
  if (*total > m_s.size() - m_kept || *pages > m_blobPagesLeft) return {};
  m_blobPagesLeft -= std::size_t(*pages);
  const std::size_t pointersAt = reference.size() - std::size_t(*pages) * kBlobPointerSize;
  if (pointersAt < kBlobReferenceHeaderSize) return {};
  // The pages are checked before anything is copied.
  std::vector<std::string_view> parts;
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < *pages; ++i) {
    const auto page = segment(*le(reference, pointersAt + i * kBlobPointerSize, 4), "blob01");
    if (!page) return {};
    // A page: the data's size, where the page starts in it, the page's
    // index and the number of pages (32 bits each), its size, its bytes.
    const auto pageTotal = le(*page, 0, 8), start = le(*page, 8, 8), index = le(*page, 16, 4), count = le(*page, 20, 4),
               bytes = le(*page, 24, 8);
    if (!bytes || pageTotal != *total || count != *pages || index != i || start != size ||
        *bytes > page->size() - kBlobPageHeaderSize || *bytes > *total - size)
      return {};
    parts.push_back(page->substr(kBlobPageHeaderSize, std::size_t(*bytes)));
    size += *bytes;
  }
  if (size != *total) return {};
  // Only modeler data is kept: its signature may run over the first pages.
  std::string head;
  for (std::size_t i = 0; i < parts.size() && head.size() < kSignatureLength; ++i)
    head.append(parts[i].substr(0, kSignatureLength - head.size()));
  if (!isModelerData(head)) return {};
  std::string out;
  out.reserve(std::size_t(size));
  for (std::string_view part : parts) out.append(part);
  return out;
}

void Reader::run(DwgDataStorage& out) {
  if (m_s.size() < kHeaderSize || !m_s.starts_with(kSignature)) {
    out.problems.push_back("data storage: no section header");
    return;
  }
  const std::uint64_t indexOffset = *le(m_s, kSegmentIndexOffsetAt, 4);
  const std::uint64_t count = *le(m_s, kSegmentCountAt, 4);
  const std::uint64_t dataIndex = *le(m_s, kDataIndexSegmentAt, 4);
  const std::uint64_t indexAt = indexOffset + DwgDs::kSegmentHeaderSize;
  if (indexAt > m_s.size() || count > DwgDs::kMaxSegments || count > (m_s.size() - indexAt) / kSegmentIndexEntrySize) {
    out.problems.push_back("data storage: segment index outside the section");
    return;
  }
  m_indexAt = std::size_t(indexAt);
  m_segments = std::size_t(count);
  m_blobPagesLeft = m_segments;
  const auto index = segment(dataIndex, "datidx");
  if (!index) {
    out.problems.push_back("data storage: no data index");
    return;
  }
  const auto records = le(*index, 0, 4);
  if (!records || *records > DwgDs::kMaxRecords || *records > (index->size() - 8) / kDataIndexEntrySize) {
    out.problems.push_back("data storage: data index larger than its segment");
    return;
  }
  for (std::size_t i = 0; i < *records; ++i) {
    const std::size_t at = 8 + i * kDataIndexEntrySize;
    const std::uint64_t number = *le(*index, at, 4), entry = *le(*index, at + 4, 4);
    const auto data = segment(number, "_data_");
    if (!data || entry > data->size() || data->size() - entry < DwgDs::kDataEntrySize) continue;
    auto& last = m_lastEntry[number];
    last = std::max(last, entry);
  }
  for (std::size_t i = 0; i < *records; ++i) {
    const std::size_t at = 8 + i * kDataIndexEntrySize;
    readRecord(*le(*index, at, 4), *le(*index, at + 4, 4), out);
  }
}

}  // namespace

DwgDataStorage dwgReadDataStorage(std::string_view section) {
  DwgDataStorage out;
  Reader(section).run(out);
  return out;
}

namespace {

void putLe(std::string& out, std::uint64_t v, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

void patchLe(std::string& out, std::size_t at, std::uint64_t v, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A word every segment header and the section header carry, as files of
// the 2013 format write it.
constexpr std::uint32_t kLayoutWord = 0x70;
constexpr std::size_t kSegmentAlign = 0x80;
constexpr char kSegmentFill = 0x70;
constexpr char kHeaderFill = 0x55;

// One segment: its header, its data, the fill up to the next boundary.
std::string segmentBytes(std::string_view name, std::uint32_t number, std::string_view data) {
  const std::size_t size =
      (DwgDs::kSegmentHeaderSize + data.size() + kSegmentAlign - 1) / kSegmentAlign * kSegmentAlign;
  std::string out;
  out.reserve(size);
  putLe(out, kSegmentSignature, 2);
  out.append(name.substr(0, 6));
  putLe(out, number, 4);
  putLe(out, 0, 4);
  putLe(out, size, 4);
  putLe(out, 0, 4);
  putLe(out, kLayoutWord, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  out.append(8, kHeaderFill);
  out.append(data);
  out.append(size - out.size(), kSegmentFill);
  return out;
}

}  // namespace

std::string dwgWriteDataStorage(const std::map<std::uint64_t, std::string>& modelerData) {
  enum : std::uint32_t { kDataIndex = 1, kData = 2, kSegmentIndex = 3, kSegmentCount = 4 };
  // The data segment: the entries (each its size, a 1, the handle and the
  // offset of the record among the records), the records from the next
  // 16-byte boundary, each its size and its bytes.
  std::string data, records;
  for (const auto& [handle, bytes] : modelerData) {
    putLe(data, DwgDs::kDataEntrySize, 4);
    putLe(data, 1, 4);
    putLe(data, handle, 8);
    putLe(data, records.size(), 4);
    putLe(records, bytes.size(), 4);
    records.append(bytes);
  }
  data.append((16 - data.size() % 16) % 16, '\0');
  data.append(records);
  // The data index: the count, a reserved word, then per record its
  // segment, its entry's offset there and its schema.
  std::string index;
  putLe(index, modelerData.size(), 4);
  putLe(index, 0, 4);
  for (std::size_t i = 0; i < modelerData.size(); ++i) {
    putLe(index, kData, 4);
    putLe(index, i * DwgDs::kDataEntrySize, 4);
    putLe(index, 0, 4);
  }

  std::string out(kHeaderSize, '\0');
  out.resize(kSegmentAlign, '\0');
  std::map<std::uint32_t, std::pair<std::uint64_t, std::uint32_t>> placed;  // number -> offset, size
  auto place = [&](std::string_view name, std::uint32_t number, std::string_view bytes) {
    const std::string seg = segmentBytes(name, number, bytes);
    placed[number] = {out.size(), std::uint32_t(seg.size())};
    out.append(seg);
  };
  place("datidx", kDataIndex, index);
  place("_data_", kData, data);
  // The segment index lists every segment number, itself included, so its
  // own place is known before its entries are written.
  std::string segments;
  const std::uint64_t indexAt = out.size();
  const std::size_t indexSize =
      (DwgDs::kSegmentHeaderSize + kSegmentCount * kSegmentIndexEntrySize + kSegmentAlign - 1) / kSegmentAlign *
      kSegmentAlign;
  placed[kSegmentIndex] = {indexAt, std::uint32_t(indexSize)};
  for (std::uint32_t n = 0; n < kSegmentCount; ++n) {
    auto it = placed.find(n);
    putLe(segments, it == placed.end() ? 0 : it->second.first, 8);
    putLe(segments, it == placed.end() ? 0 : it->second.second, 4);
  }
  out.append(segmentBytes("segidx", kSegmentIndex, segments));

  // The header: signature, layout words, where the segment index is, how
  // many segments there are, the data index's number, the section's size.
  out.replace(0, kSignature.size(), kSignature);
  patchLe(out, 0x04, 0x00010080, 4);
  patchLe(out, 0x08, 8, 4);
  patchLe(out, 0x0C, 2, 4);
  patchLe(out, 0x14, kLayoutWord, 4);
  patchLe(out, kSegmentIndexOffsetAt, indexAt, 4);
  patchLe(out, kSegmentCountAt, kSegmentCount, 4);
  patchLe(out, kDataIndexSegmentAt, kDataIndex, 4);
  patchLe(out, 0x34, out.size(), 4);
  return out;
}
