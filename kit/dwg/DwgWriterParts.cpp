#include "DwgWriterParts.h"

#include "DwgContainer.h"
#include "OdError.h"

#include <algorithm>
#include <unordered_set>

namespace dwgwrite {

namespace {

[[noreturn]] void invalid(const std::string& what) {
  throw OdError(eInvalidInput, OdString("cannot write DWG: " + what));
}

// Handles stay below 2^62 so that every handle and handle difference fits
// the signed modular chars of the object map.
constexpr std::uint64_t kMaxHandle = (std::uint64_t(1) << 62) - 1;

void appendBigEndian16(std::string& out, unsigned v) {
  out.push_back(char((v >> 8) & 0xFF));
  out.push_back(char(v & 0xFF));
}

void appendUnsignedModularChar(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(char(0x80 | (v & 0x7F)));
    v >>= 7;
  }
  out.push_back(char(v));
}

// Seven bits a byte, low first; the last byte keeps six bits and the sign.
void appendSignedModularChar(std::string& out, std::int64_t value) {
  bool negative = value < 0;
  std::uint64_t v = negative ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
  while (v >= 0x40) {
    out.push_back(char(0x80 | (v & 0x7F)));
    v >>= 7;
  }
  out.push_back(char(v | (negative ? 0x40 : 0)));
}

}  // namespace

void ByteSink::patch32(std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) m_out[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

void validate(const DwgWriteSections& s) {
  switch (s.version) {
    case DwgVersion::R2000:
    case DwgVersion::R2004:
    case DwgVersion::R2010:
    case DwgVersion::R2013:
    case DwgVersion::R2018: break;
    default: invalid("only AC1015, AC1018, AC1024, AC1027 and AC1032 files are written");
  }
  if (s.maintenance < 0 || s.maintenance > 0xFF) invalid("maintenance release outside 0-255");
  if (s.codePage < 0 || s.codePage > 0xFFFF) invalid("code page outside 0-65535");
  if (s.measurement != 0 && s.measurement != 1) invalid("measurement other than 0 or 1");
  if (s.header.empty()) invalid("no header variables");
  if (s.header.size() > kDwgMaxSectionSize || s.classes.size() > kDwgMaxSectionSize ||
      s.dataStorage.size() > kDwgMaxSectionSize)
    invalid("header variables, classes or data storage too large");
  if (s.objects.empty()) invalid("no objects");
  // Whether a handle is given twice is seen at once, by marking the handles
  // in a table when they run over a range not much wider than their number
  // (as a drawing's do), else by sorting them; only then is the first such
  // object in file order looked for, so that each object is judged in order
  // as the checks below go.
  std::uint64_t top = 0;
  for (const DwgObjectRecord& o : s.objects) top = std::max(top, o.handle);
  bool twice = false;
  if (top / 64 <= s.objects.size()) {
    std::vector<std::uint64_t> marks(std::size_t(top / 64) + 1, 0);
    for (const DwgObjectRecord& o : s.objects) {
      std::uint64_t& word = marks[std::size_t(o.handle / 64)];
      const std::uint64_t bit = std::uint64_t(1) << (o.handle % 64);
      if (word & bit) twice = true;
      word |= bit;
    }
  } else {
    std::vector<std::uint64_t> sorted;
    sorted.reserve(s.objects.size());
    for (const DwgObjectRecord& o : s.objects) sorted.push_back(o.handle);
    std::sort(sorted.begin(), sorted.end());
    twice = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
  }
  std::unordered_set<std::uint64_t> seen;
  std::uint64_t total = 0;
  for (const DwgObjectRecord& o : s.objects) {
    if (o.handle == 0 || o.handle > kMaxHandle) invalid("object handle 0 or above 2^62");
    if (twice && !seen.insert(o.handle).second) invalid("handle " + std::to_string(o.handle) + " given twice");
    if (o.bytes.empty()) invalid("object " + std::to_string(o.handle) + " has no data");
    total += o.bytes.size();
    if (total > kDwgMaxSectionSize) invalid("objects larger than a DWG file can hold");
  }
  if (s.handSeed != 0 && (s.handSeed <= top || s.handSeed > kMaxHandle + 1))
    invalid("handle seed not above every object handle");
}

std::uint64_t handSeedOf(const DwgWriteSections& s) {
  if (s.handSeed != 0) return s.handSeed;
  std::uint64_t top = 0;
  for (const DwgObjectRecord& o : s.objects) top = std::max(top, o.handle);
  return top + 1;
}

std::size_t objectBytes(const DwgWriteSections& s) {
  std::size_t total = 0;
  for (const DwgObjectRecord& o : s.objects) total += o.bytes.size();
  return total;
}

std::string framedSection(const DwgSentinel& start, const DwgSentinel& end, std::string_view data, DwgVersion v) {
  ByteSink out;
  out.bytes(std::string_view(reinterpret_cast<const char*>(start), 16));
  out.u32(std::uint32_t(data.size()));
  if (v >= DwgVersion::R2010) out.u32(0);  // high word of the size
  out.bytes(data);
  out.u16(dwgCrc16(std::string_view(out.str()).substr(16), 0xC0C1));
  out.bytes(std::string_view(reinterpret_cast<const char*>(end), 16));
  return std::move(out.str());
}

namespace {

// The entries by handle. Handles running over a range not much wider than
// their number (as a drawing's do) are put in place through a table by
// handle instead of sorted; a handle given twice sorts them as well.
std::vector<MapEntry> inHandleOrder(std::vector<MapEntry> entries) {
  const auto byHandle = [](const MapEntry& a, const MapEntry& b) { return a.handle < b.handle; };
  if (std::is_sorted(entries.begin(), entries.end(), byHandle)) return entries;
  std::uint64_t low = ~std::uint64_t(0), high = 0;
  for (const MapEntry& e : entries) {
    low = std::min(low, e.handle);
    high = std::max(high, e.handle);
  }
  if ((high - low) / 4 <= entries.size()) {
    // Place + 1 of each handle's entry, 0 for none.
    std::vector<std::uint32_t> place(std::size_t(high - low) + 1, 0);
    bool twice = entries.size() > 0xFFFFFFFE;
    for (std::size_t i = 0; i < entries.size() && !twice; ++i) {
      std::uint32_t& p = place[std::size_t(entries[i].handle - low)];
      twice = p != 0;
      p = std::uint32_t(i + 1);
    }
    if (!twice) {
      std::vector<MapEntry> ordered;
      ordered.reserve(entries.size());
      for (std::uint32_t p : place)
        if (p) ordered.push_back(entries[p - 1]);
      return ordered;
    }
  }
  std::sort(entries.begin(), entries.end(), byHandle);
  return entries;
}

}  // namespace

std::string objectMap(std::vector<MapEntry> entries) {
  constexpr std::size_t kMaxPart = 2032;  // bytes of a part, its size field included
  entries = inHandleOrder(std::move(entries));
  std::string out;
  std::string part, entry;
  auto closePart = [&]() {
    std::string framed;
    appendBigEndian16(framed, unsigned(part.size() + 2));
    framed += part;
    out += framed;
    appendBigEndian16(out, dwgCrc16(framed, 0xC0C1));
    part.clear();
  };
  std::uint64_t lastHandle = 0, lastOffset = 0;
  for (const MapEntry& e : entries) {
    entry.clear();
    appendUnsignedModularChar(entry, e.handle - lastHandle);
    appendSignedModularChar(entry, std::int64_t(e.offset) - std::int64_t(lastOffset));
    if (part.size() + 2 + entry.size() > kMaxPart) {
      closePart();
      // Each part starts its deltas from zero.
      entry.clear();
      appendUnsignedModularChar(entry, e.handle);
      appendSignedModularChar(entry, std::int64_t(e.offset));
    }
    part += entry;
    lastHandle = e.handle;
    lastOffset = e.offset;
  }
  if (!part.empty()) closePart();
  closePart();  // the empty part that ends the map
  return out;
}

unsigned versionCode(DwgVersion v) {
  switch (v) {
    case DwgVersion::R13: return 19;
    case DwgVersion::R14: return 21;
    case DwgVersion::R2000: return 23;
    case DwgVersion::R2004: return 25;
    case DwgVersion::R2007: return 27;
    case DwgVersion::R2010: return 29;
    case DwgVersion::R2013: return 31;
    case DwgVersion::R2018: return 33;
  }
  return 23;
}

std::string auxHeader(const DwgWriteSections& s) {
  ByteSink out;
  // From 2018 on the maintenance numbers are 32 bits wide.
  auto maintenance = [&]() {
    if (s.version >= DwgVersion::R2018) out.u32(std::uint32_t(s.maintenance));
    else out.u16(unsigned(s.maintenance));
  };
  const unsigned code = versionCode(s.version);
  const std::uint32_t saves = s.saveCount;
  out.u8(0xFF);
  out.u8(0x77);
  out.u8(0x01);
  out.u16(code);
  maintenance();
  out.u32(saves);
  out.u32(0xFFFFFFFF);
  // The save count split in two 16-bit parts.
  unsigned savesLow = saves & 0x7FFF, savesHigh = (saves >> 15) & 0xFFFF;
  out.u16(savesLow);
  out.u16(savesHigh);
  out.u32(0);
  out.u16(code);
  maintenance();
  out.u16(code);
  maintenance();
  out.u16(0x0005);
  out.u16(0x0893);
  out.u16(0x0005);
  out.u16(0x0893);
  out.u16(0);
  out.u16(1);
  out.zeros(20);
  out.u32(s.created.day);
  out.u32(s.created.msec);
  out.u32(s.updated.day);
  out.u32(s.updated.msec);
  std::uint64_t seed = handSeedOf(s);
  out.u32(seed <= 0x7FFFFFFF ? std::uint32_t(seed) : 0xFFFFFFFF);
  out.u32(0);  // educational plot stamp: none
  out.u16(0);
  out.u16((savesLow - savesHigh) & 0xFFFF);
  out.zeros(12);
  out.u32(saves);
  out.zeros(16);
  return std::move(out.str());
}

std::string objectFreeSpace(const DwgWriteSections& s, std::uint64_t objectsOffset) {
  ByteSink out;
  const std::uint64_t count = s.objects.size();
  // Four pairs of values whose meaning the format leaves open; these are the
  // ones files carry.
  static constexpr std::uint32_t kValues[] = {0x32, 0x64, 0x200, 0xFFFFFFFF};
  if (s.version >= DwgVersion::R2010) {
    out.u64(0);
    out.u64(count);
    out.u32(s.updated.day);
    out.u32(s.updated.msec);
    out.u8(4);
    for (std::uint32_t v : kValues) {
      out.u64(v);
      out.u64(0);
    }
  } else {
    out.u32(0);
    out.u32(std::uint32_t(std::min<std::uint64_t>(count, 0xFFFFFFFF)));
    out.u32(s.updated.day);
    out.u32(s.updated.msec);
    out.u32(std::uint32_t(objectsOffset));
    out.u8(4);
    for (std::uint32_t v : kValues) {
      out.u32(v);
      out.u32(0);
    }
  }
  return std::move(out.str());
}

std::string templateSection(const DwgWriteSections& s) {
  ByteSink out;
  out.u16(0);  // no template description
  out.u16(unsigned(s.measurement));
  return std::move(out.str());
}

std::string emptyPreview() {
  ByteSink out;
  out.bytes(std::string_view(reinterpret_cast<const char*>(kDwgPreviewStart), 16));
  out.u32(1);  // the bytes up to the end sentinel: the image count alone
  out.u8(0);
  out.bytes(std::string_view(reinterpret_cast<const char*>(kDwgPreviewEnd), 16));
  return std::move(out.str());
}

std::string summaryInfo(const DwgWriteSections& s) {
  ByteSink out;
  // Title, subject, author, keywords, comments, last saved by, revision and
  // hyperlink base: each a length counting its terminating zero, then the
  // characters (UTF-16 from 2007 on).
  for (int i = 0; i < 8; ++i) {
    out.u16(1);
    if (s.version >= DwgVersion::R2007) out.u16(0);
    else out.u8(0);
  }
  out.u32(0);  // total editing time
  out.u32(0);
  out.u32(s.created.day);
  out.u32(s.created.msec);
  out.u32(s.updated.day);
  out.u32(s.updated.msec);
  out.u16(0);  // no custom properties
  out.u32(0);
  out.u32(0);
  return std::move(out.str());
}

}  // namespace dwgwrite
