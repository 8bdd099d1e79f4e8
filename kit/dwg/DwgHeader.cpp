#include "DwgHeader.h"

#include "DwgHeaderFields.h"

#include "OdError.h"

#include <cmath>

namespace {

[[noreturn]] void corrupt(const char* what) {
  throw OdError(eCorruptedFile, OdString(std::string("damaged DWG header variables: ") + what));
}

// The header's data, text and handle streams; before 2007 they are one.
struct HeaderStreams {
  DwgBitReader dat, str, hnd;
  bool split = false;
  std::wstring T() { return split ? str.TU() : dat.TV(); }
  std::uint64_t H() { return (split ? hnd : dat).H().value; }
};

HeaderStreams openHeader(const DwgSections& s) {
  std::string_view sec = s.header;
  HeaderStreams h{DwgBitReader(sec, s.version, s.codePage), DwgBitReader(sec, s.version, s.codePage),
                  DwgBitReader(sec, s.version, s.codePage)};
  DwgBitReader& r = h.dat;
  r.skipSentinel();
  std::size_t size = std::uint32_t(r.RL());
  if (size > sec.size()) corrupt("size");
  std::size_t base = r.bitPos();
  if (s.version >= DwgVersion::R2010) {
    r.RL();
    base = r.bitPos();
  }
  r.setBitLimit(base + size * 8);
  if (s.version < DwgVersion::R2007) return h;
  // From 2007 on: texts at the end of the data, handles after it.
  std::size_t endBit = base + std::uint32_t(r.RL());
  if (endBit > sec.size() * 8 || endBit < base + 17) corrupt("data size");
  h.split = true;
  h.hnd.seekBit(endBit);
  const DwgTextSpan texts = dwgFindTexts(sec, s.version, endBit);
  if (!texts.fits) corrupt("text size");
  if (texts.found) {
    h.str.seekBit(texts.begin);
    h.str.setBitLimit(texts.end);
    r.setBitLimit(texts.begin);
  } else {
    h.str.setBitLimit(0);
    r.setBitLimit(endBit - 1);
  }
  return h;
}

}  // namespace

namespace {

// Reads the header list's fields from the header's streams.
class HeaderFieldReader {
 public:
  explicit HeaderFieldReader(HeaderStreams& h, DwgVersion v) : m_h(h), m_v(v) {}
  bool atLeast(DwgVersion v) const { return m_v >= v; }
  bool atMost(DwgVersion v) const { return m_v <= v; }
  template <class T> void B(T& v) { v = T(m_h.dat.B()); }
  template <class T> void BS(T& v) { v = T(m_h.dat.BS()); }
  template <class T> void BL(T& v) { v = T(m_h.dat.BL()); }
  template <class T> void RC(T& v) { v = T(m_h.dat.RC()); }
  void BLL(std::uint64_t& v) { v = m_h.dat.BLL(); }
  // A value out of range leaves the variable (a point, all of it) at its default.
  void BD(double& v) {
    const double read = m_h.dat.BD();
    if (inRange(read)) v = read;
  }
  void RD2(DwgPoint2& p) {
    const DwgPoint2 read = m_h.dat.RD2();
    if (inRange(read.x) && inRange(read.y)) p = read;
  }
  void BD3(DwgPoint3& p) {
    const DwgPoint3 read = m_h.dat.BD3();
    if (inRange(read.x) && inRange(read.y) && inRange(read.z)) p = read;
  }
  void CMC(DwgColor& c) { c = m_h.dat.CMC(); }
  void T(std::wstring& s) { s = m_h.T(); }
  void H(std::uint64_t& h) { h = m_h.H(); }
  // Kept in the data stream in every version.
  void handseed(std::uint64_t& h) { h = m_h.dat.H().value; }

  // How many variables were out of range.
  int valuesOutOfRange() const { return m_outOfRange; }

 private:
  // What the DXF reader takes back (finite, at most 1e300), so that every
  // drawing read from DWG can be written as DXF and read again.
  bool inRange(double read) {
    if (std::isfinite(read) && std::fabs(read) <= 1e300) return true;
    ++m_outOfRange;
    return false;
  }

  HeaderStreams& m_h;
  DwgVersion m_v;
  int m_outOfRange = 0;
};

}  // namespace

DwgHeaderVars dwgReadHeaderVars(const DwgSections& s, std::vector<std::string>* problems) {
  DwgHeaderVars v;
  HeaderStreams h = openHeader(s);
  HeaderFieldReader r(h, s.version);
  dwgHeaderFields(r, v);
  if (r.valuesOutOfRange() > 0 && problems)
    problems->push_back("header variables out of range: " + std::to_string(r.valuesOutOfRange()) + "; defaults used");
  return v;
}

namespace {
// Reads the whole list, tail included; the streams are left where it ends.
HeaderStreams readWholeList(const DwgSections& s, DwgHeaderTail& t) {
  DwgHeaderVars v;
  HeaderStreams h = openHeader(s);
  HeaderFieldReader r(h, s.version);
  dwgHeaderFields(r, v);
  dwgHeaderTail(r, t);
  return h;
}
}  // namespace

DwgHeaderListEnd dwgHeaderListEnd(const DwgSections& s) {
  DwgHeaderTail t;
  const HeaderStreams h = readWholeList(s, t);
  return {h.dat.bitsLeft(), h.split ? h.str.bitsLeft() : 0};
}

std::uint64_t dwgReadNamedObjectsHandle(const DwgSections& s) {
  try {
    DwgHeaderTail t;
    readWholeList(s, t);
    return t.namedObjects;
  } catch (const OdError&) { return 0; }
}
