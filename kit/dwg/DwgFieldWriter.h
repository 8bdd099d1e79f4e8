// Writes fields through the same field lists (DwgFields.h) the reader
// reads them with: data to the data stream, references to the handle
// stream, texts inline before 2007 and to the text stream from then on.
#pragma once
#include "DwgBitWriter.h"
#include "DwgModel.h"

#include <string>
#include <vector>

// The three streams of one object being written.
struct DwgObjectStreamsOut {
  DwgObjectStreamsOut(DwgVersion v, int codePage) : dat(v, codePage), str(v, codePage), hnd(v, codePage) {}
  DwgBitWriter dat, str, hnd;
  bool atLeast(DwgVersion v) const { return dat.atLeast(v); }
  bool atMost(DwgVersion v) const { return dat.atMost(v); }
  void text(const std::wstring& s) {
    if (atLeast(DwgVersion::R2007)) str.TU(s);
    else dat.TV(s);
  }
  // A reference as its absolute handle, which every reader resolves the same
  // way; a null one keeps its code, as files do.
  void ref(std::uint64_t h, std::uint8_t code = 5) { hnd.H(code, h); }
};

// The common entity data from the entity mode on, with its references:
// what an entity embedded in another (an attribute's MTEXT) stores too.
void dwgWriteEntityFromMode(DwgObjectStreamsOut& s, const DwgObject& o);

class DwgFieldWriter {
 public:
  static constexpr bool kWrites = true;
  explicit DwgFieldWriter(DwgObjectStreamsOut& s) : m_s(s) {}
  bool atLeast(DwgVersion v) const { return m_s.atLeast(v); }
  bool atMost(DwgVersion v) const { return m_s.atMost(v); }
  bool between(DwgVersion lo, DwgVersion hi) const { return atLeast(lo) && atMost(hi); }

  template <class T> void B(T& v) { m_s.dat.B(bool(v)); }
  template <class T> void BB(T& v) { m_s.dat.BB(unsigned(v)); }
  template <class T> void RC(T& v) { m_s.dat.RC(std::uint8_t(v)); }
  template <class T> void BS(T& v) { m_s.dat.BS(std::int16_t(v)); }
  template <class T> void BL(T& v) { m_s.dat.BL(std::int32_t(v)); }
  template <class T> void RL(T& v) { m_s.dat.RL(std::int32_t(v)); }
  void RS(std::int16_t& v) { m_s.dat.RS(v); }
  void RD(double& v) { m_s.dat.RD(v); }
  void BD(double& v) { m_s.dat.BD(v); }
  void DD(double& v, double def) { m_s.dat.DD(v, def); }
  void BD2(DwgPoint2& p) { m_s.dat.BD2(p); }
  void BD3(DwgPoint3& p) { m_s.dat.BD3(p); }
  void RD2(DwgPoint2& p) { m_s.dat.RD2(p); }
  void RD3(DwgPoint3& p) { m_s.dat.RD3(p); }
  void DD2(DwgPoint2& p, DwgPoint2 def) {
    m_s.dat.DD(p.x, def.x);
    m_s.dat.DD(p.y, def.y);
  }
  void DD3(DwgPoint3& p, DwgPoint3 def) {
    m_s.dat.DD(p.x, def.x);
    m_s.dat.DD(p.y, def.y);
    m_s.dat.DD(p.z, def.z);
  }
  void BE(DwgPoint3& p) { m_s.dat.BE(p); }
  void BT(double& v) { m_s.dat.BT(v); }
  void CMC(DwgColor& c) {
    if (!atLeast(DwgVersion::R2007)) {
      m_s.dat.CMC(c);
      return;
    }
    m_s.dat.BS(c.index);
    // A colour that carries its method (as read) keeps it.
    std::uint32_t rgb = c.hasRgb               ? (0xC2000000u | (c.rgb & 0xFFFFFF))
                        : c.rgb >= 0xC0000000u ? c.rgb
                        : c.index == 256       ? 0xC0000000u
                        : c.index == 0         ? 0xC1000000u
                                               : (0xC3000000u | std::uint32_t(c.index & 0xFF));
    m_s.dat.BL(std::int32_t(rgb));
    std::uint8_t flags = std::uint8_t((c.name.empty() ? 0 : 1) | (c.book.empty() ? 0 : 2));
    m_s.dat.RC(flags);
    if (flags & 1) m_s.text(c.name);
    if (flags & 2) m_s.text(c.book);
  }
  void T(std::wstring& s) { m_s.text(s); }
  void H(std::uint64_t& h) { m_s.ref(h); }
  void handleValue(std::uint64_t& h) { m_s.dat.H(0, h); }
  void embeddedEntity(DwgObject& o) { dwgWriteEntityFromMode(m_s, o); }
  void skipBytes(std::size_t n) { m_s.dat.bytes(std::string(n, '\0')); }
  void raw(std::string& v, std::size_t n) { m_s.dat.bytes(std::string_view(v).substr(0, n)); }
  void bytesThrough(std::string& v, std::string_view) { m_s.dat.bytes(v); }
  void dataEnds() {}

  template <class N, class V> void sizeOf(N& n, const V& v) { n = N(v.size()); }
  template <class T, class U> void derive(T& v, const U& value) { v = T(value); }
  // The variables are written in file order; one the style does not have
  // is written with its default.
  DwgDimValue& dimValue(std::vector<DwgDimValue>& values, std::int16_t code, DwgDimValue::Kind kind) {
    for (DwgDimValue& v : values)
      if (v.code == code) return v;
    m_spare = DwgDimValue();
    m_spare.code = code;
    m_spare.kind = kind;
    return m_spare;
  }
  // Vectors already hold their items; a count another field gives sizes
  // them so the two agree.
  template <class N, class V> void count(N n, V& v, std::size_t) {
    if (n >= 0 && std::size_t(n) != v.size()) v.resize(std::size_t(n));
  }
  template <class N> void handles(N n, std::vector<std::uint64_t>& v) {
    if (n >= 0 && std::size_t(n) != v.size()) v.resize(std::size_t(n));
    for (auto& h : v) H(h);
  }

 private:
  DwgObjectStreamsOut& m_s;
  DwgDimValue m_spare;
};
