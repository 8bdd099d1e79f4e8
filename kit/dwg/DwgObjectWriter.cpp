/*
 * Encodes one DwgObject as size fields, body and CRC. Data, texts and handles are collected in
 * separate bit streams and joined in that order at the end. Flags and counts in the data tell a
 * reader which handles to expect, so the condition on a handle has to match what the data says,
 * and the order of the s.ref calls is the order in the file.
 */
#include "DwgObjectWriter.h"

#include "DwgFieldWriter.h"
#include "DwgFields.h"

namespace {

constexpr std::uint8_t kHardOwner = 3, kSoftPointer = 4;

// The callers have already written the reactor count and, from R2004 on, the flag for a missing
// dictionary; the handles must agree with both.
void writeReactorsAndDictionary(DwgObjectStreamsOut& s, const DwgObject& o) {
  for (std::uint64_t r : o.reactors) s.ref(r, kSoftPointer);
  // Before 2004 the reference is always there, null when there is none.
  if (o.xdict || s.atMost(DwgVersion::R2000)) s.ref(o.xdict, kHardOwner);
}

void writeEntityCommon(DwgObjectStreamsOut& s, const DwgObject& o) {
  DwgBitWriter& d = s.dat;
  const bool graphics = !o.ent.graphics.empty();
  d.B(graphics);
  if (graphics) {
    if (s.atLeast(DwgVersion::R2010)) d.BLL(o.ent.graphics.size());
    else d.RL(std::int32_t(o.ent.graphics.size()));
    d.bytes(o.ent.graphics);
  }
  dwgWriteEntityFromMode(s, o);
}

void writeObjectCommon(DwgObjectStreamsOut& s, const DwgObject& o) {
  DwgBitWriter& d = s.dat;
  d.BL(std::int32_t(o.reactors.size()));
  if (s.atLeast(DwgVersion::R2004)) d.B(o.xdict == 0);
  if (s.atLeast(DwgVersion::R2013)) d.B(false);
  s.ref(o.owner, kSoftPointer);
  writeReactorsAndDictionary(s, o);
}

// From 2007 on the texts follow the data, with their size in bits and a
// flag in the last data bit.
void appendStrings(DwgObjectStreamsOut& s) {
  DwgBitWriter& d = s.dat;
  std::size_t bits = s.str.bitPos();
  if (bits == 0) {
    d.B(false);
    return;
  }
  d.append(s.str);
  // A reader finds the size by going back from the flag. Long sizes put the low 15 bits last,
  // marked by the top bit: 70000 is written as 2, then 0x8000 | 4464.
  if (bits < 0x8000) {
    d.RS(std::int16_t(bits));
  } else {
    d.RS(std::int16_t(bits >> 15));
    d.RS(std::int16_t(0x8000 | (bits & 0x7FFF)));
  }
  d.B(true);
}

}  // namespace

// The layer handle comes before the entity links up to R14 and after them from R2000 on, hence the
// two places that write it.
void dwgWriteEntityFromMode(DwgObjectStreamsOut& s, const DwgObject& o) {
  DwgBitWriter& d = s.dat;
  const DwgEntityCommon& e = o.ent;
  d.BB(e.entMode);
  d.BL(std::int32_t(o.reactors.size()));
  if (s.atLeast(DwgVersion::R2004)) d.B(o.xdict == 0);
  if (s.atLeast(DwgVersion::R2013)) d.B(e.dataStored);
  if (s.atMost(DwgVersion::R14)) d.B(e.byLayerLt);
  if (s.atMost(DwgVersion::R2000)) d.B(e.noLinks);
  d.ENC(e.color);
  d.BD(e.ltScale);
  if (s.atLeast(DwgVersion::R2000)) d.BB(e.ltFlags);
  if (s.atLeast(DwgVersion::R2007)) {
    d.BB(e.materialFlags);
    d.RC(e.shadowFlags);
  }
  if (s.atLeast(DwgVersion::R2000)) d.BB(e.plotFlags);
  if (s.atLeast(DwgVersion::R2010)) {
    d.B(false);
    d.B(false);
    d.B(false);
  }
  d.BS(e.invisible);
  if (s.atLeast(DwgVersion::R2000)) d.RC(e.lineWeight);

  if (e.entMode == 0) s.ref(o.owner, kSoftPointer);
  writeReactorsAndDictionary(s, o);
  if (s.atMost(DwgVersion::R14)) {
    s.ref(e.layer);
    if (!e.byLayerLt) s.ref(e.ltype);
  }
  if (s.atMost(DwgVersion::R2000) && !e.noLinks) {
    s.ref(e.prev, kSoftPointer);
    s.ref(e.next, kSoftPointer);
  }
  if (s.atLeast(DwgVersion::R2004) && e.color.bookHandle) s.ref(e.colorBook);
  if (s.atLeast(DwgVersion::R2000)) {
    s.ref(e.layer);
    // Only the value 3 announces an explicit handle; material and plot style follow the same rule.
    if (e.ltFlags == 3) s.ref(e.ltype);
  }
  if (s.atLeast(DwgVersion::R2007) && e.materialFlags == 3) s.ref(e.material);
  if (s.atLeast(DwgVersion::R2000) && e.plotFlags == 3) s.ref(e.plotStyle);
}

std::string dwgEncodeObject(DwgObject& o, DwgVersion v, int codePage) {
  DwgObjectEncoder encoder(v, codePage);
  return encoder.encode(o);
}

std::string DwgObjectEncoder::encode(DwgObject& o) {
  DwgObjectStreamsOut& s = m_s;
  const DwgVersion v = s.dat.version();
  s.dat.clear();
  s.str.clear();
  s.hnd.clear();
  DwgBitWriter& d = s.dat;
  // Most objects fit here; the data then grows without moving.
  d.reserve(256);
  d.OT(o.type);
  std::size_t sizeAt = d.bitPos();
  const bool sizeInData = v >= DwgVersion::R2000 && v <= DwgVersion::R2007;
  // Placeholder, patched once the data is complete.
  if (sizeInData) d.RL(0);
  d.H(0, o.handle);
  for (const DwgEed& e : o.eed) {
    // A size of zero ends the list, so writing an empty entry would make a reader take the next
    // one for object data.
    if (e.data.empty() || e.data.size() > 0x7FFF) continue;
    d.BS(std::int16_t(e.data.size()));
    d.H(5, e.appHandle);
    d.bytes(e.data);
  }
  d.BS(0);
  if (o.isEntity) writeEntityCommon(s, o);
  else writeObjectCommon(s, o);
  DwgFieldWriter fields(s);
  if (o.fieldsRead) dwgObjectFields(fields, o);
  if (v >= DwgVersion::R2007) appendStrings(s);
  // Taken after the text flag and before the handles: a reader looks for the flag one bit before
  // this position and starts the handles at it.
  const std::size_t dataBits = d.bitPos();
  if (sizeInData) d.patchRL(sizeAt, std::uint32_t(dataBits));
  d.append(s.hnd);
  d.padByte();
  const std::string& body = d.data();

  // The size fields (at most 4 and 10 bytes), the body and the checksum.
  m_sizes.clear();
  m_sizes.MS(std::uint32_t(body.size()));
  // Padding counts as handle bits: 20 bytes with 130 data bits store 30, and the reader subtracts
  // to get 130 back.
  if (v >= DwgVersion::R2010) m_sizes.UMC(body.size() * 8 - dataBits);
  std::string out;
  out.reserve(m_sizes.data().size() + body.size() + 2);
  out += m_sizes.data();
  out += body;
  // Covers the size fields as well as the body, and is stored low byte first.
  std::uint16_t crc = dwgCrc16(out, 0xC0C1);
  out.push_back(char(crc & 0xFF));
  out.push_back(char(crc >> 8));
  return out;
}
