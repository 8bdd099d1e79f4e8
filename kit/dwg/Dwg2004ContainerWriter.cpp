// The paged container of 2004-family files: data pages holding the sections
// in pieces of at most 0x7400 bytes, a section map saying which pages make
// each section, a page map giving every page's size (and so its address),
// and an encrypted file header pointing at the maps.
#include "DwgWriterParts.h"

#include "DwgChecksum.h"
#include "DwgCompress2004.h"
#include "DwgParallel.h"
#include "OdError.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include <zlib.h>

namespace dwgwrite {

namespace {

constexpr std::uint32_t kPageMapType = 0x41630E3B;
constexpr std::uint32_t kSectionMapType = 0x4163003B;
constexpr std::uint32_t kDataPageType = 0x4163043B;
constexpr std::uint32_t kMaxPageData = 0x7400;
constexpr std::uint32_t kCompressed = 2;
constexpr std::size_t kFileHeaderSize = 0x100;
constexpr std::size_t kEncryptedSize = 0x6C;
// The 20 bytes after the encrypted block of the file header; the same in
// every file.
constexpr unsigned char kHeaderTail[0x14] = {0xF8, 0x46, 0x6A, 0x04, 0x96, 0x73, 0x0E, 0xD9, 0x16, 0x2F,
                                             0x67, 0x68, 0xD4, 0xF7, 0x4A, 0x4A, 0xD0, 0x57, 0x68, 0x76};

std::uint64_t roundUp32(std::uint64_t v) { return (v + 31) & ~std::uint64_t(31); }

struct PageRef {
  std::uint32_t id = 0;
  std::uint32_t dataSize = 0;  // compressed bytes
  std::uint64_t start = 0;     // offset in the section
};

// A piece of a section as compressed, with the checksum of those bytes
// its page header keeps.
struct Packed {
  std::string bytes;
  std::uint32_t checksum = 0;
};

Packed pack(std::string_view piece) {
  Packed p{dwgCompress2004(piece)};
  p.checksum = dwgPageChecksum(p.bytes, 0);
  return p;
}

struct Section {
  Section(const char* sectionName, std::uint32_t sectionId, std::string bytes, bool keptStored = false)
      : name(sectionName), id(sectionId), data(std::move(bytes)), stored(keptStored) {}
  const char* name;
  std::uint32_t id;
  std::string data;
  std::vector<PageRef> pages;
  // Kept uncompressed in one page padded to a multiple of 0x80 bytes, as
  // files keep their summary and preview.
  bool stored = false;
  // A section whose bytes are not gathered in `data` (the objects): its
  // size, and its pieces compressed ahead.
  std::uint64_t apart = 0;
  std::vector<Packed> compressed;
  std::uint64_t size() const { return apart ? apart : data.size(); }
  std::uint32_t pageLimit() const {
    return stored ? std::uint32_t(std::max<std::size_t>(0x80, (data.size() + 0x7F) & ~std::size_t(0x7F)))
                  : kMaxPageData;
  }
};

struct PageEntry {
  std::uint32_t id = 0;
  std::uint32_t size = 0;
};

std::string le32s(const std::uint32_t* words, std::size_t n) {
  ByteSink s;
  for (std::size_t i = 0; i < n; ++i) s.u32(words[i]);
  return std::move(s.str());
}

// The pages in file order, starting after the file header.
class PageWriter {
 public:
  PageWriter() { m_file.assign(kFileHeaderSize, '\0'); }

  std::uint32_t nextId() const { return std::uint32_t(m_pages.size() + 1); }
  std::uint64_t address() const { return m_file.size(); }
  // Where the page with this id starts.
  std::uint64_t address(std::uint32_t id) const {
    std::uint64_t at = kFileHeaderSize;
    for (std::size_t i = 0; i + 1 < id && i < m_pages.size(); ++i) at += m_pages[i].size;
    return at;
  }
  const std::vector<PageEntry>& pages() const { return m_pages; }
  std::string& file() { return m_file; }

  // A data page holding `comp`, the page's data as compressed (or stored),
  // whose checksum is `dataChecksum`.
  PageRef addDataPage(std::uint32_t sectionId, std::string_view comp, std::uint32_t dataChecksum, std::uint64_t start) {
    const std::uint64_t address = m_file.size();
    const std::uint32_t pageSize = std::uint32_t(roundUp32(32 + comp.size()));
    std::uint32_t head[8] = {kDataPageType,
                             sectionId,
                             std::uint32_t(comp.size()),
                             pageSize,
                             std::uint32_t(start),
                             std::uint32_t(start >> 32),
                             0,
                             dataChecksum};
    // The header checksum runs over the plain header, its own field zero,
    // continuing from the data checksum.
    head[6] = dwgPageChecksum(le32s(head, 8), dataChecksum);
    const std::uint32_t mask = kDwgDataPageMask ^ std::uint32_t(address);
    for (std::uint32_t& w : head) w ^= mask;
    m_file += le32s(head, 8);
    m_file += comp;
    m_file.resize(address + pageSize, '\0');
    m_pages.push_back({nextId(), pageSize});
    return {m_pages.back().id, std::uint32_t(comp.size()), start};
  }

  // A system page: a 20-byte header (type, sizes, method, checksum of the
  // header then the encoded data) and the data as one literal run, so that
  // the page map's size follows from its number of entries.
  void addSystemPage(std::uint32_t type, std::string_view data) {
    const std::string comp = dwgStoreLiteral2004(data);
    const std::uint64_t address = m_file.size();
    std::uint32_t head[5] = {type, std::uint32_t(data.size()), std::uint32_t(comp.size()), kCompressed, 0};
    head[4] = dwgPageChecksum(comp, dwgPageChecksum(le32s(head, 5), 0));
    m_file += le32s(head, 5);
    m_file += comp;
    const std::uint32_t pageSize = std::uint32_t(roundUp32(20 + comp.size()));
    m_file.resize(address + pageSize, '\0');
    m_pages.push_back({nextId(), pageSize});
  }

  // The page size a system page of `dataSize` bytes will take.
  static std::uint32_t systemPageSize(std::size_t dataSize) {
    return std::uint32_t(roundUp32(20 + dwgStoreLiteral2004(std::string(dataSize, '\0')).size()));
  }

 private:
  std::string m_file;
  std::vector<PageEntry> m_pages;
};

// The pieces of a section of `n` bytes, as start and length. The page
// compression cannot hold fewer than four bytes, so a last piece that small
// takes four bytes from the one before it.
std::vector<std::pair<std::size_t, std::size_t>> piecesOf(std::size_t n) {
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  for (std::size_t at = 0; at < n;) {
    std::size_t len = std::min<std::size_t>(kMaxPageData, n - at);
    std::size_t rest = n - at - len;
    if (rest > 0 && rest < 4) len -= 4;
    pieces.emplace_back(at, len);
    at += len;
  }
  return pieces;
}

// Cuts a section into pages. The pieces are compressed on the usable cores,
// each on its own (unless compressed ahead), then added in order.
void writeSection(PageWriter& w, Section& sec) {
  if (sec.stored) {
    std::string padded = sec.data;
    padded.resize(sec.pageLimit(), '\0');
    sec.pages.push_back(w.addDataPage(sec.id, padded, dwgPageChecksum(padded, 0), 0));
    return;
  }
  const auto pieces = piecesOf(sec.size());
  if (sec.compressed.empty()) {
    sec.compressed.resize(pieces.size());
    odParallelBlocks(pieces.size(), 8, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i)
        sec.compressed[i] = pack(std::string_view(sec.data).substr(pieces[i].first, pieces[i].second));
    });
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    sec.pages.push_back(w.addDataPage(sec.id, sec.compressed[i].bytes, sec.compressed[i].checksum, pieces[i].first));
  sec.compressed = {};
}

// The objects section as pieces compressed on the usable cores: its bytes,
// the marker it starts with and then each object's record at `offsets`,
// are never gathered whole; each piece is gathered from what it spans.
std::vector<Packed> compressObjects(const DwgWriteSections& s, const std::vector<std::uint64_t>& offsets,
                                    std::uint64_t size) {
  static constexpr char kMarker[4] = {char(0xCA), 0x0D, 0, 0};  // 0x0DCA, the mark the section starts with
  const auto pieces = piecesOf(size);
  std::vector<Packed> compressed(pieces.size());
  odParallelBlocks(pieces.size(), 8, [&](std::size_t begin, std::size_t end) {
    std::string piece;
    for (std::size_t i = begin; i < end; ++i) {
      const auto [start, length] = pieces[i];
      piece.clear();
      if (start < 4) piece.append(kMarker + start, std::min<std::size_t>(4 - start, length));
      // The first record that ends past the start, then on until the piece is full.
      std::size_t k = std::size_t(std::upper_bound(offsets.begin(), offsets.end(), start) - offsets.begin());
      if (k > 0) --k;
      for (; k < offsets.size() && piece.size() < length; ++k) {
        const std::string& bytes = s.objects[k].bytes;
        const std::uint64_t from = std::max<std::uint64_t>(start, offsets[k]);
        if (from >= offsets[k] + bytes.size()) continue;
        piece.append(std::string_view(bytes).substr(std::size_t(from - offsets[k]), length - piece.size()));
      }
      compressed[i] = pack(piece);
    }
  });
  return compressed;
}

std::string sectionMap(const std::vector<Section>& sections) {
  ByteSink out;
  const std::uint32_t count = std::uint32_t(sections.size() + 1);  // with the unnamed section 0
  out.u32(count);
  out.u32(kCompressed);
  out.u32(kMaxPageData);
  out.u32(0);
  out.u32(count);
  auto describe = [&](std::uint64_t size, std::uint32_t pageCount, std::uint32_t pageLimit, bool stored,
                      std::uint32_t id, std::string_view name) {
    out.u64(size);
    out.u32(pageCount);
    out.u32(pageLimit);
    out.u32(1);
    out.u32(stored ? 1 : kCompressed);
    out.u32(id);
    out.u32(0);  // not encrypted
    char field[64] = {};
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), 63));
    out.bytes(std::string_view(field, 64));
  };
  describe(0, 0, kMaxPageData, false, 0, "");
  // Files list the sections from the highest number down.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    describe(it->size(), std::uint32_t(it->pages.size()), it->pageLimit(), it->stored, it->id, it->name);
    for (const PageRef& p : it->pages) {
      out.u32(p.id);
      out.u32(p.dataSize);
      out.u64(p.start);
    }
  }
  return std::move(out.str());
}

// The first 0x80 bytes: signature, versions, code page and fixed values.
// The preview and summary addresses point at their data, past the page
// header.
void writeFileHeaderStart(std::string& file, const DwgWriteSections& s, std::uint32_t previewAt,
                          std::uint32_t summaryAt) {
  ByteSink out;
  out.bytes(dwgVersionSignature(s.version));
  out.zeros(5);
  out.u8(unsigned(s.maintenance));
  out.u8(3);
  out.u32(previewAt);
  out.u8(versionCode(s.version));
  out.u8(unsigned(s.maintenance));
  out.u16(unsigned(s.codePage));
  out.zeros(3);
  out.u32(0);  // no security
  out.u32(0);
  out.u32(summaryAt);
  out.u32(0);  // no VBA project
  out.u32(0x80);
  out.zeros(0x80 - out.size());
  std::memcpy(file.data(), out.str().data(), 0x80);
}

struct MapPlacement {
  std::uint32_t pageMapId = 0, sectionMapId = 0;
  std::uint64_t pageMapAddress = 0, pageMapEnd = 0;
  std::uint32_t pageCount = 0;
};

std::string encryptedHeader(const MapPlacement& m) {
  ByteSink out;
  out.bytes(std::string_view("AcFssFcAJMB\0", 12));
  out.u32(0);
  out.u32(0x6C);
  out.u32(0x04);
  out.u32(0);  // gap tree: no gaps
  out.u32(0);
  out.u32(0);
  out.u32(1);
  out.u32(m.pageMapId);  // the last page
  out.u64(m.pageMapEnd - kFileHeaderSize);
  out.u64(m.pageMapEnd);  // where the copy of this block sits
  out.u32(0);             // gap count
  out.u32(m.pageCount);
  out.u32(0x20);
  out.u32(0x80);
  out.u32(0x40);
  out.u32(m.pageMapId);
  out.u64(m.pageMapAddress - kFileHeaderSize);
  out.u32(m.sectionMapId);
  out.u32(m.pageCount);  // page ids run from 1 to the count
  out.u32(0);
  out.u32(0);  // CRC, computed over the block with this field zero
  std::string block = std::move(out.str());
  const std::uint32_t crc =
      std::uint32_t(crc32(0, reinterpret_cast<const unsigned char*>(block.data()), unsigned(block.size())));
  for (int i = 0; i < 4; ++i) block[0x68 + std::size_t(i)] = char((crc >> (8 * i)) & 0xFF);
  dwgXorFileHeader2004(block);
  return block;
}

}  // namespace

std::string write2004(const DwgWriteSections& s) {
  std::vector<Section> sections;
  // The summary and preview come first, as in files of these versions.
  sections.push_back({"AcDb:SummaryInfo", 8, summaryInfo(s), true});
  sections.push_back({"AcDb:Preview", 9, emptyPreview(), true});
  sections.push_back({"AcDb:Header", 1, framedSection(kDwgHeaderStart, kDwgHeaderEnd, s.header, s.version)});
  sections.push_back({"AcDb:AuxHeader", 2, auxHeader(s)});
  std::string classes = framedSection(kDwgClassesStart, kDwgClassesEnd, s.classes, s.version);
  classes.append(8, '\0');  // files close the classes with eight zero bytes
  sections.push_back({"AcDb:Classes", 3, std::move(classes)});
  // Where each object goes in the objects section, after its marker.
  std::vector<std::uint64_t> offsets(s.objects.size());
  std::vector<MapEntry> map(s.objects.size());
  std::uint64_t objectsSize = 4;
  for (std::size_t i = 0; i < s.objects.size(); ++i) {
    offsets[i] = objectsSize;
    map[i] = {s.objects[i].handle, objectsSize};
    objectsSize += s.objects[i].bytes.size();
  }
  // The object map is made on a helper thread while the objects are
  // compressed (here, when no thread can be had).
  std::string handles;
  std::exception_ptr mapFailed;
  {
    std::jthread mapMaker;
    auto makeMap = [&]() {
      try {
        handles = objectMap(std::move(map));
      } catch (...) { mapFailed = std::current_exception(); }
    };
    try {
      mapMaker = std::jthread(makeMap);
    } catch (const std::system_error&) { makeMap(); }
    Section objects("AcDb:AcDbObjects", 7, {});
    objects.apart = objectsSize;
    objects.compressed = compressObjects(s, offsets, objectsSize);
    mapMaker = {};  // joined
    if (mapFailed) std::rethrow_exception(mapFailed);
    sections.push_back({"AcDb:Handles", 4, std::move(handles)});
    sections.push_back({"AcDb:Template", 5, templateSection(s)});
    sections.push_back({"AcDb:ObjFreeSpace", 6, objectFreeSpace(s, 0)});
    sections.push_back(std::move(objects));
  }
  if (!s.dataStorage.empty()) sections.push_back({"AcDb:AcDsPrototype_1b", 10, s.dataStorage});

  PageWriter w;
  std::size_t total = 0;
  for (const Section& sec : sections) total += sec.size();
  w.file().reserve(total + total / 8 + 4096);
  for (Section& sec : sections) writeSection(w, sec);

  MapPlacement m;
  m.sectionMapId = w.nextId();
  w.addSystemPage(kSectionMapType, sectionMap(sections));
  // The page map lists every page, itself included; its own size follows
  // from the number of entries alone.
  m.pageMapId = w.nextId();
  m.pageMapAddress = w.address();
  m.pageCount = m.pageMapId;
  std::vector<PageEntry> entries = w.pages();
  entries.push_back({m.pageMapId, PageWriter::systemPageSize(entries.size() * 8 + 8)});
  ByteSink pageMap;
  for (const PageEntry& e : entries) {
    pageMap.u32(e.id);
    pageMap.u32(e.size);
  }
  w.addSystemPage(kPageMapType, pageMap.str());
  m.pageMapEnd = w.address();
  if (m.pageMapEnd != m.pageMapAddress + entries.back().size)
    throw OdError(eInvalidInput, OdString("cannot write DWG: page map size does not settle"));

  std::string& file = w.file();
  const std::string block = encryptedHeader(m);
  auto dataAddress = [&](const Section& sec) { return std::uint32_t(w.address(sec.pages.front().id) + 32); };
  writeFileHeaderStart(file, s, dataAddress(sections[1]), dataAddress(sections[0]));
  std::memcpy(file.data() + 0x80, block.data(), kEncryptedSize);
  std::memcpy(file.data() + 0x80 + kEncryptedSize, kHeaderTail, sizeof kHeaderTail);
  file += block;  // the copy at the end of the file
  return std::move(file);
}

}  // namespace dwgwrite
