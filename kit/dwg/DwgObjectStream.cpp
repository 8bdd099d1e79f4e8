/*
 * Turns raw DWG sections into the class list, a flat list of handle and offset pairs, and readers
 * for single objects. The DwgObjectStreams constructor takes an offset from the object map, sets
 * three readers over the same bytes and reads the common start through dat. From R2000 on it also
 * places hnd and str; for older versions the caller does that through readR13DataSize before
 * reading handles.
 */
#include "DwgObjectStream.h"

#include "OdError.h"

#include <algorithm>

namespace {

[[noreturn]] void corrupt(const std::string& what) {
  throw OdError(eCorruptedFile, OdString("damaged DWG data: " + what));
}

// A section body after its 16-byte sentinel and 4-byte size: the reader is
// limited to the size the section claims, checked against what is there.
DwgBitReader sectionBody(std::string_view section, DwgVersion v, int codePage, std::size_t& size) {
  DwgBitReader r(section, v, codePage);
  r.skipSentinel();
  size = std::uint32_t(r.RL());
  if (size > section.size()) corrupt("section size");
  return r;
}

}  // namespace

std::vector<DwgClass> dwgReadClasses(const DwgSections& s) {
  std::vector<DwgClass> classes;
  std::size_t size = 0;
  DwgBitReader r = sectionBody(s.classes, s.version, s.codePage, size);
  std::size_t base = r.bitPos();
  if (s.version >= DwgVersion::R2010) {
    r.RL();  // high part of the size
    base = r.bitPos();
  }
  std::size_t endBit = base + size * 8;
  DwgBitReader str(s.classes, s.version, s.codePage);
  bool hasStrings = false;
  if (s.version >= DwgVersion::R2007) {
    // The count runs from base, ahead of this field, so it includes the field's own 32 bits: base
    // 160 and a count of 1000 end the data at bit 1160.
    std::size_t bits = std::uint32_t(r.RL());
    endBit = base + bits;
    // The texts sit at the end of the data, located as in objects.
    if (endBit > s.classes.size() * 8 || endBit < base + 17) corrupt("class section size");
    r.setBitLimit(endBit);
    const DwgTextSpan texts = dwgFindTexts(s.classes, s.version, endBit);
    if (!texts.fits) corrupt("class text size");
    if (texts.found) {
      str.seekBit(texts.begin);
      str.setBitLimit(texts.end);
      // Data ends where the texts begin; endBit moves along so the loop does not read text bits as
      // another class.
      r.setBitLimit(texts.begin);
      endBit = texts.begin;
      hasStrings = true;
    }
  } else {
    r.setBitLimit(endBit);
  }
  auto text = [&]() { return hasStrings ? str.TU() : r.TV(); };
  if (s.version >= DwgVersion::R2004) {
    r.BS();  // largest class number
    r.RC();
    r.RC();
    r.B();
  }
  // Each class takes well over 8 bits; stop when fewer than that remain.
  while (r.bitPos() + 40 < endBit && classes.size() < 65536) {
    DwgClass c;
    c.number = r.BS();
    c.proxyFlags = r.BS();
    c.appName = text();
    c.cppName = text();
    c.dxfName = text();
    c.dxfNameUtf8 = OdString(c.dxfName).toUtf8();
    c.wasZombie = r.B();
    c.itemClassId = r.BS();
    if (s.version >= DwgVersion::R2004) {
      r.BL();  // instance count
      r.BL();  // version
      r.BL();  // maintenance version
      r.BL();
      r.BL();
    }
    // A number below 500 ends the list, and its entry is dropped.
    if (c.number < 500) break;
    classes.push_back(std::move(c));
  }
  return classes;
}

std::vector<DwgMapEntry> dwgReadObjectMap(const DwgSections& s) {
  std::vector<DwgMapEntry> map;
  std::string_view data = s.handles;
  std::size_t at = 0;
  while (true) {
    if (at + 2 > data.size()) corrupt("object map ends early");
    // Big-endian, counting these two bytes but not the CRC: 0x01 0x04 gives 260, so 258 bytes of
    // pairs and the next section 262 bytes on. A size of 2 ends the map.
    std::size_t size = (std::size_t(std::uint8_t(data[at])) << 8) | std::uint8_t(data[at + 1]);
    if (size <= 2) break;
    if (size > 2040 || at + size > data.size()) corrupt("object map section size");
    DwgBitReader r(data.substr(at + 2, size - 2), s.version, s.codePage);
    // Both sums restart at zero in each section. Deltas of 5, 100 and then 1, -20 give the pairs
    // (5, 100) and (6, 80).
    std::uint64_t handle = 0;
    std::int64_t offset = 0;
    while (r.bitsLeft() >= 8) {
      handle += r.UMC();
      offset += r.MC();
      if (offset < 0 || std::uint64_t(offset) >= s.objects.size()) corrupt("object offset outside the objects");
      map.push_back({handle, std::uint64_t(offset)});
    }
    at += size + 2;  // the section and its CRC
  }
  return map;
}

DwgObjectStreams::DwgObjectStreams(std::string_view objects, std::uint64_t offset, DwgVersion v, int cp)
    : dat(std::string_view(), v, cp), str(std::string_view(), v, cp), hnd(std::string_view(), v, cp) {
  if (offset >= objects.size()) corrupt("object offset");
  DwgBitReader head(objects.substr(std::size_t(offset)), v, cp);
  std::size_t size = head.MS();
  std::size_t handleBits = 0;
  if (v >= DwgVersion::R2010) handleBits = std::size_t(std::min<std::uint64_t>(head.UMC(), std::uint64_t(1) << 40));
  // The stored size leaves out the size fields, so the body starts where head stopped.
  std::size_t start = std::size_t(offset) + head.bytePos();
  if (size == 0 || size > objects.size() - start) corrupt("object size");
  m_bytes = objects.substr(start, size);
  dat = DwgBitReader(m_bytes, v, cp);
  str = DwgBitReader(m_bytes, v, cp);
  hnd = DwgBitReader(m_bytes, v, cp);
  type = dat.OT();
  // Stays unused before R2000, where the size comes later in the data.
  std::size_t endBit = 0;
  if (v >= DwgVersion::R2000 && v <= DwgVersion::R2007) {
    endBit = std::uint32_t(dat.RL());
  } else if (v >= DwgVersion::R2010) {
    if (handleBits > size * 8) corrupt("handle stream size");
    // Handles fill the end of the body: 20 bytes with 30 handle bits put the end of the data at
    // bit 130.
    endBit = size * 8 - handleBits;
  }
  handle = dat.H().value;
  while (true) {
    std::size_t n = std::uint16_t(dat.BS());
    if (n == 0) break;
    DwgEed e;
    e.appHandle = dat.H().value;
    e.data = dat.rawBytes(n);
    eed.push_back(std::move(e));
  }
  if (v >= DwgVersion::R2000) startHandles(endBit);
}

void DwgObjectStreams::readR13DataSize() {
  if (atLeast(DwgVersion::R2000)) return;
  startHandles(std::uint32_t(dat.RL()));
}

// The bit counts from the start of the body and may equal its full length, which leaves no
// handles. Limiting dat as well keeps field reads out of the handle stream.
void DwgObjectStreams::startHandles(std::size_t bit) {
  if (bit > m_bytes.size() * 8) corrupt("object data size");
  m_dataEndBit = bit;
  hnd.seekBit(bit);
  if (atLeast(DwgVersion::R2007)) locateStrings(bit);
  else dat.setBitLimit(bit);
}

void DwgObjectStreams::locateStrings(std::size_t endBit) {
  m_hasStrings = false;
  if (endBit < 1) return;
  const DwgTextSpan texts = dwgFindTexts(m_bytes, version(), endBit);
  if (!texts.fits) corrupt("text stream size");
  if (!texts.found) {
    // The last data bit is the flag for texts, so the fields end just before it; text() then
    // returns empty strings.
    dat.setBitLimit(endBit - 1);
    return;
  }
  str.seekBit(texts.begin);
  str.setBitLimit(texts.end);
  dat.setBitLimit(texts.begin);
  m_hasStrings = true;
}
