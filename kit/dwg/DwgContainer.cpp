#include "DwgContainer.h"
#include "OdParallelBlocks.h"

#include "Dwg2007Container.h"
#include "DwgChecksum.h"
#include "DwgSentinels.h"

#include "OdError.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <vector>

namespace {

[[noreturn]] void corrupt(const std::string& what) {
  throw OdError(eCorruptedFile, OdString("damaged DWG container: " + what));
}

std::uint32_t le32(std::string_view s, std::size_t at) {
  if (at > s.size() || s.size() - at < 4) corrupt("value outside the file");
  const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint64_t le64(std::string_view s, std::size_t at) {
  return std::uint64_t(le32(s, at)) | (std::uint64_t(le32(s, at + 4)) << 32);
}

std::string_view slice(std::string_view s, std::uint64_t at, std::uint64_t size, const char* what) {
  if (at > s.size() || size > s.size() - at) corrupt(std::string(what) + " outside the file");
  return s.substr(std::size_t(at), std::size_t(size));
}

// ---------------------------------------------------------------------------
// R13-R2000: a table of section locators after the fixed file header.

std::uint16_t le16(std::string_view s, std::size_t at) {
  if (at > s.size() || s.size() - at < 2) corrupt("value outside the file");
  return std::uint16_t(std::uint8_t(s[at]) | (std::uint8_t(s[at + 1]) << 8));
}

std::uint16_t be16(std::string_view s, std::size_t at) {
  return std::uint16_t((le16(s, at) >> 8) | (le16(s, at) << 8));
}

bool sentinelAt(std::string_view s, std::size_t at, const DwgSentinel& sentinel) {
  return at <= s.size() && s.size() - at >= 16 && std::memcmp(s.data() + at, sentinel, 16) == 0;
}

// The checks of a file whose data may still be good: the checksums and
// sentinels around the sections. What does not match is noted, not thrown:
// the sections are parsed on their own terms, and a writer that leaves a
// checksum wrong does not make the drawing unreadable.
void checkR13(std::string_view file, std::uint32_t count, DwgSections& out) {
  std::size_t end = 0x19 + 9 * std::size_t(count);
  // The file header CRC is xor-ed with a constant of the locator count.
  static constexpr std::uint16_t kCountKey[] = {0xA598, 0x8101, 0x3CC4, 0x8461};
  if (count >= 3 && count <= 6 && (dwgCrc16(file.substr(0, end), 0) ^ kCountKey[count - 3]) != le16(file, end))
    out.problems.push_back("file header CRC mismatch");
  if (!sentinelAt(file, end + 2, kDwgLocatorsEnd)) out.problems.push_back("section locators end sentinel damaged");
  // Header variables and classes: sentinel, size, data, CRC of size and data, sentinel.
  auto framed = [&](std::string_view sec, const DwgSentinel& start, const DwgSentinel& stop, const char* what) {
    if (!sentinelAt(sec, 0, start)) out.problems.push_back(std::string(what) + " start sentinel damaged");
    if (sec.size() < 38) {
      out.problems.push_back(std::string(what) + " too short for its frame");
      return;
    }
    std::uint32_t size = le32(sec, 16);
    if (size > sec.size() - 38) {
      out.problems.push_back(std::string(what) + " size larger than the section");
      return;
    }
    if (dwgCrc16(sec.substr(16, 4 + std::size_t(size)), 0xC0C1) != le16(sec, 20 + std::size_t(size)))
      out.problems.push_back(std::string(what) + " CRC mismatch");
    if (!sentinelAt(sec, 22 + std::size_t(size), stop))
      out.problems.push_back(std::string(what) + " end sentinel damaged");
  };
  framed(out.header, kDwgHeaderStart, kDwgHeaderEnd, "header variables");
  framed(out.classes, kDwgClassesStart, kDwgClassesEnd, "classes");
  // The object map: parts of a big-endian size (counting itself) and data,
  // each followed by a big-endian CRC; a part of size 2 ends it.
  std::string_view map = out.handles;
  for (std::size_t at = 0, part = 0;; ++part) {
    if (map.size() - at < 4) {
      out.problems.push_back("object map ends without its last part");
      break;
    }
    std::size_t size = be16(map, at);
    if (size < 2 || size > map.size() - at - 2) {
      out.problems.push_back("object map part " + std::to_string(part) + " size outside the section");
      break;
    }
    if (dwgCrc16(map.substr(at, size), 0xC0C1) != be16(map, at + size))
      out.problems.push_back("object map part " + std::to_string(part) + " CRC mismatch");
    if (size == 2) break;
    at += size + 2;
  }
}

void readR13(std::string_view file, DwgSections& out) {
  std::uint32_t count = le32(file, 0x15);
  if (count < 3 || count > 16) corrupt("section locator count");
  std::string_view header, classes, handles;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t at = 0x19 + 9 * std::size_t(i);
    if (at + 9 > file.size()) corrupt("section locators");
    unsigned number = std::uint8_t(file[at]);
    std::uint32_t seeker = le32(file, at + 1);
    std::uint32_t size = le32(file, at + 5);
    if (number == 0) header = slice(file, seeker, size, "header section");
    else if (number == 1) classes = slice(file, seeker, size, "classes section");
    else if (number == 2) handles = slice(file, seeker, size, "object map");
  }
  if (header.empty() || classes.empty() || handles.empty()) corrupt("missing section locator");
  out.header.assign(header);
  out.classes.assign(classes);
  out.handles.assign(handles);
  out.objects = file;
  checkR13(file, count, out);
}

// ---------------------------------------------------------------------------
// 2004+: an encrypted file header pointing at a page map and a section map.

constexpr std::uint32_t kPageMapType = 0x41630E3B;
constexpr std::uint32_t kSectionMapType = 0x4163003B;
constexpr std::uint32_t kDataPageType = 0x4163043B;

struct Page {
  std::uint64_t address = 0;
  std::uint64_t size = 0;
};

struct SectionPage {
  std::uint32_t pageNumber = 0;
  std::uint32_t dataSize = 0;
  std::uint64_t startOffset = 0;
};

struct SectionInfo {
  std::uint64_t size = 0;
  std::uint32_t maxDecompressed = 0;
  std::uint32_t compressed = 0;
  std::uint32_t encrypted = 0;
  std::vector<SectionPage> pages;
};

// A system page (page map, section map): a 20-byte header and compressed data.
std::string readSystemPage(std::string_view file, std::uint64_t address, std::uint32_t type) {
  std::string_view head = slice(file, address, 20, "system page");
  if (le32(head, 0) != type) corrupt("system page type");
  std::uint32_t decompressed = le32(head, 4);
  std::uint32_t compressed = le32(head, 8);
  std::uint32_t method = le32(head, 12);
  if (decompressed > (std::uint32_t(16) << 20)) corrupt("system page size");
  std::string_view data = slice(file, address + 20, compressed, "system page data");
  std::string out;
  if (method == 2) {
    dwgDecompress2004(data, out, decompressed);
  } else {
    out.assign(data.substr(0, std::min<std::size_t>(data.size(), decompressed)));
  }
  if (out.size() != decompressed) corrupt("system page decompresses to the wrong size");
  return out;
}

// One data page of a section, its header read: where its data lies and
// where the data lands in the section.
struct DataPage {
  std::string_view data;
  std::uint32_t checksum = 0;
  std::uint64_t start = 0;
};

// A page's data checked and unpacked into `chunk`.
void unpackPage(const DataPage& page, const SectionInfo& info, std::string& chunk) {
  if (dwgPageChecksum(page.data, 0) != page.checksum)
    throw OdError(eDwgCRCError, OdString("DWG data page checksum mismatch"));
  chunk.clear();
  if (info.compressed == 2) {
    dwgDecompress2004(page.data, chunk, info.maxDecompressed);
  } else {
    chunk.assign(page.data.substr(0, std::min<std::size_t>(page.data.size(), info.maxDecompressed)));
  }
}

// Below this many pages a section is unpacked on the calling thread.
constexpr std::size_t kPagesForHelpers = 16;

// Unpacks pages that land in separate places straight into `out` (sized to
// the section), on helper threads for a large section: each writes only
// its own place, so the bytes do not depend on how many helpers run. Each
// page's failure is kept; the first in page order is thrown.
void unpackApart(const std::vector<DataPage>& list, const SectionInfo& info, std::string& out) {
  const std::size_t pagesPerBlock = list.size() < kPagesForHelpers ? list.size() : 1;
  odParallelBlocks(list.size(), pagesPerBlock, [&](std::size_t begin, std::size_t end) {
    std::string chunk;
    for (std::size_t i = begin; i < end; ++i) {
      unpackPage(list[i], info, chunk);
      const std::size_t start = std::size_t(list[i].start);
      std::memcpy(out.data() + start, chunk.data(), std::min(chunk.size(), out.size() - start));
    }
  });
}

std::string readSection(std::string_view file, const std::map<std::int64_t, Page>& pages, const SectionInfo& info) {
  if (info.size > std::uint64_t(info.pages.size()) * info.maxDecompressed) corrupt("section size");
  // The page headers first, in order; a damaged one ends the list, and is
  // thrown once the pages before it have been checked.
  std::vector<DataPage> list;
  list.reserve(info.pages.size());
  std::exception_ptr headerFailure;
  try {
    for (const SectionPage& sp : info.pages) {
      auto it = pages.find(sp.pageNumber);
      if (it == pages.end()) corrupt("section page missing from the page map");
      std::uint64_t address = it->second.address;
      std::string_view raw = slice(file, address, 32, "data page header");
      std::uint32_t mask = kDwgDataPageMask ^ std::uint32_t(address);
      std::uint32_t type = le32(raw, 0) ^ mask;
      std::uint32_t compSize = le32(raw, 8) ^ mask;
      std::uint64_t start = std::uint64_t(le32(raw, 16) ^ mask) | (std::uint64_t(le32(raw, 20) ^ mask) << 32);
      std::uint32_t dataChecksum = le32(raw, 28) ^ mask;
      if (type != kDataPageType) corrupt("data page type");
      if (start != sp.startOffset || start > info.size) corrupt("data page offset");
      list.push_back({slice(file, address + 32, compSize, "data page"), dataChecksum, start});
    }
  } catch (const OdError&) { headerFailure = std::current_exception(); }
  // Pages land at their start offsets; a gap is filled with zeros. Pages
  // whose places (as large as a page may unpack to) overlap land in order,
  // a later one over an earlier one.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> places;
  places.reserve(list.size());
  for (const DataPage& page : list) places.emplace_back(page.start, page.start + info.maxDecompressed);
  std::sort(places.begin(), places.end());
  bool apart = true;
  for (std::size_t i = 1; i < places.size() && apart; ++i) apart = places[i - 1].second <= places[i].first;
  std::string out;
  if (apart) {
    out.resize(std::size_t(info.size), '\0');
    unpackApart(list, info, out);
  } else {
    // The size is checked above: the pages land in place without the string
    // growing (and its storage doubling) page by page.
    out.reserve(std::size_t(info.size));
    std::string chunk;
    for (const DataPage& page : list) {
      unpackPage(page, info, chunk);
      std::size_t end = std::size_t(std::min<std::uint64_t>(page.start + chunk.size(), info.size));
      if (out.size() < end) out.resize(end, '\0');
      std::memcpy(out.data() + page.start, chunk.data(), end - std::size_t(page.start));
    }
  }
  if (headerFailure) std::rethrow_exception(headerFailure);
  if (out.size() < info.size) out.resize(std::size_t(info.size), '\0');
  return out;
}

void read2004(std::string_view file, DwgSections& out) {
  if (file.size() < 0x100) corrupt("file shorter than its header");
  // The header block at 0x80 is xor-ed with a linear congruential sequence.
  std::string head(file.substr(0x80, 0x6C));
  dwgXorFileHeader2004(head);
  if (std::memcmp(head.data(), "AcFssFcAJMB", 12) != 0) corrupt("file header identifier");
  std::uint32_t sectionMapId = le32(head, 0x5C);
  std::uint64_t pageMapAddress = le64(head, 0x54) + 0x100;

  std::string pageMap = readSystemPage(file, pageMapAddress, kPageMapType);
  std::map<std::int64_t, Page> pages;
  std::uint64_t address = 0x100;
  for (std::size_t at = 0; at + 8 <= pageMap.size();) {
    std::int32_t number = std::int32_t(le32(pageMap, at));
    std::uint32_t size = le32(pageMap, at + 4);
    at += 8;
    if (number < 0) at += 16;  // a gap: parent, left, right, zero
    else pages[number] = {address, size};
    address += size;
    if (address > file.size() + 0x100000) corrupt("page map runs past the file");
  }

  auto sm = pages.find(sectionMapId);
  if (sm == pages.end()) corrupt("section map page missing");
  std::string secMap = readSystemPage(file, sm->second.address, kSectionMapType);
  std::uint32_t count = le32(secMap, 0);
  std::size_t at = 20;
  std::map<std::string, SectionInfo> sections;
  for (std::uint32_t i = 0; i < count; ++i) {
    SectionInfo info;
    info.size = le64(secMap, at);
    std::uint32_t pageCount = le32(secMap, at + 8);
    info.maxDecompressed = le32(secMap, at + 12);
    info.compressed = le32(secMap, at + 20);
    info.encrypted = le32(secMap, at + 28);
    std::string_view nameField = slice(secMap, at + 32, 64, "section name");
    std::string name(nameField.substr(0, nameField.find('\0')));
    at += 96;
    if (pageCount > pages.size()) corrupt("section page count");
    if (info.maxDecompressed > 0x100000) corrupt("section page size");
    // Pages compress well, but not without limit: a claim far beyond what the
    // file could hold is damage, not data.
    if (info.size > kDwgMaxSectionSize || info.size > std::uint64_t(file.size()) * 256 + (1u << 20))
      corrupt("section size");
    for (std::uint32_t p = 0; p < pageCount; ++p) {
      SectionPage sp;
      sp.pageNumber = le32(secMap, at);
      sp.dataSize = le32(secMap, at + 4);
      sp.startOffset = le64(secMap, at + 8);
      at += 16;
      info.pages.push_back(sp);
    }
    sections[name] = std::move(info);
  }
  auto get = [&](const char* name) {
    auto it = sections.find(name);
    if (it == sections.end()) corrupt(std::string("section ") + name + " missing");
    if (it->second.encrypted == 1) throw OdError(eDwgFileIsEncrypted, OdString("DWG file is encrypted"));
    return readSection(file, pages, it->second);
  };
  out.header = get("AcDb:Header");
  out.classes = get("AcDb:Classes");
  out.handles = get("AcDb:Handles");
  out.objectsStorage = get("AcDb:AcDbObjects");
  out.objects = out.objectsStorage;
  // The data storage section holds only the solids' modeler data: when it
  // is damaged the drawing is still read, and its solids go undrawn.
  if (sections.contains("AcDb:AcDsPrototype_1b")) {
    try {
      out.dataStorage = get("AcDb:AcDsPrototype_1b");
    } catch (const OdError& err) { out.problems.push_back(std::string("data storage section: ") + err.what()); }
  }
}

// Reads the byte-oriented counts of the 2004 compression.
class ByteSource {
 public:
  explicit ByteSource(std::string_view s) : m_s(s) {}
  std::uint8_t next() {
    if (m_pos >= m_s.size()) corrupt("compressed data ends early");
    return std::uint8_t(m_s[m_pos++]);
  }
  bool atEnd() const { return m_pos >= m_s.size(); }
  std::uint8_t peek() const {
    if (m_pos >= m_s.size()) corrupt("compressed data ends early");
    return std::uint8_t(m_s[m_pos]);
  }
  std::string_view take(std::size_t n) {
    if (n > m_s.size() - m_pos) corrupt("literal run past the compressed data");
    auto v = m_s.substr(m_pos, n);
    m_pos += n;
    return v;
  }
  // A count extended by zero bytes, each adding 0xFF.
  std::size_t longCount(std::size_t base) {
    std::size_t v = base;
    std::uint8_t b;
    while ((b = next()) == 0) v += 0xFF;
    return v + b;
  }
  std::size_t literalLength() {
    std::uint8_t b = next();
    if (b == 0) return longCount(0x0F) + 3;
    return std::size_t(b) + 3;
  }
  std::size_t compressedLength(std::size_t extra) {
    std::uint8_t b = next();
    if (b == 0) return longCount(0xFF) + extra;
    return std::size_t(b) + extra;
  }

 private:
  std::string_view m_s;
  std::size_t m_pos = 0;
};

}  // namespace

void dwgDecompress2004(std::string_view src, std::string& out, std::size_t maxOut) {
  ByteSource in(src);
  const std::size_t base = out.size();
  auto literal = [&](std::size_t n) {
    if (n > maxOut - (out.size() - base)) corrupt("decompressed data exceeds its page");
    out.append(in.take(n));
  };
  if ((in.peek() & 0xF0) == 0) literal(in.literalLength());
  std::uint8_t op = in.next();
  while (op != 0x11) {
    std::size_t length = 0, offset = 0, lits = 0;
    if (op < 0x10) corrupt("invalid opcode");
    if (op <= 0x1F) {
      length = op == 0x10 ? in.compressedLength(9) : std::size_t(op & 0x0F) + 2;
      std::uint8_t b1 = in.next(), b2 = in.next();
      offset = ((std::size_t(b1) >> 2) | (std::size_t(b2) << 6)) + 0x3FFF;
      lits = b1 & 3;
    } else if (op <= 0x3F) {
      length = op == 0x20 ? in.compressedLength(0x21) : std::size_t(op) - 0x1E;
      std::uint8_t b1 = in.next(), b2 = in.next();
      offset = (std::size_t(b1) >> 2) | (std::size_t(b2) << 6);
      lits = b1 & 3;
    } else {
      length = std::size_t(op >> 4) - 1;
      std::uint8_t b2 = in.next();
      offset = (std::size_t(b2) << 2) | ((op & 0x0C) >> 2);
      lits = op & 3;
    }
    std::size_t have = out.size() - base;
    if (offset + 1 > have) corrupt("back reference before the start");
    if (length > maxOut - have) corrupt("decompressed data exceeds its page");
    // A reference may overlap what it makes (a run): byte by byte then.
    const std::size_t at = out.size(), from = at - offset - 1;
    out.resize(at + length);
    char* d = out.data();
    if (offset + 1 >= length) std::memcpy(d + at, d + from, length);
    else
      for (std::size_t i = 0; i < length; ++i) d[at + i] = d[from + i];
    if (lits == 0) {
      if ((in.peek() & 0xF0) == 0) literal(in.literalLength());
    } else {
      literal(lits);
    }
    op = in.next();
  }
}

DwgSections dwgReadSections(std::string_view file) {
  if (file.size() < 0x80) throw OdError(eBadDwgHeader, OdString("file too short for a DWG header"));
  DwgSections s;
  s.version = dwgVersionFromSignature(file.substr(0, 6));
  s.maintenance = std::uint8_t(file[0x0B]);
  s.codePage = std::uint8_t(file[0x13]) | (std::uint8_t(file[0x14]) << 8);
  if (s.version <= DwgVersion::R2000) readR13(file, s);
  else if (s.version == DwgVersion::R2007) dwgRead2007(file, s);
  else read2004(file, s);
  return s;
}
