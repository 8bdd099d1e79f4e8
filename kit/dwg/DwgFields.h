// How each kind of DWG object is stored: one field list per kind, with the
// version conditions inline. The lists are templates over a stream `S` so
// that reading (DwgFieldReader below) and writing (DwgFieldWriter) share
// them. A stream offers, for reference arguments:
//   B BB RC BS BL RL RD BD DD BD2 BD3 RD2 RD3 DD2 DD3 BE BT CMC T H
//   count(n, vector, minBits)  - a stored count sizing a vector
//   sizeOf(n, vector)          - the writer sets a count from its vector
//   derive(value, expression)  - the writer sets a flag from the fields
//   atLeast(v) atMost(v) between(lo, hi)
#pragma once
#include "DwgModel.h"
#include "OdError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// Reads fields from one object's streams.
class DwgFieldReader {
 public:
  static constexpr bool kWrites = false;
  explicit DwgFieldReader(DwgObjectStreams& s) : m_s(s) {}
  bool atLeast(DwgVersion v) const { return m_s.atLeast(v); }
  bool atMost(DwgVersion v) const { return m_s.atMost(v); }
  bool between(DwgVersion lo, DwgVersion hi) const { return atLeast(lo) && atMost(hi); }

  template <class T> void B(T& v) { v = T(m_s.dat.B()); }
  template <class T> void BB(T& v) { v = T(m_s.dat.BB()); }
  template <class T> void RC(T& v) { v = T(m_s.dat.RC()); }
  template <class T> void BS(T& v) { v = T(m_s.dat.BS()); }
  template <class T> void BL(T& v) { v = T(m_s.dat.BL()); }
  template <class T> void RL(T& v) { v = T(m_s.dat.RL()); }
  void RS(std::int16_t& v) { v = m_s.dat.RS(); }
  void RD(double& v) { v = real(m_s.dat.RD()); }
  void BD(double& v) { v = real(m_s.dat.BD()); }
  void DD(double& v, double def) { v = real(m_s.dat.DD(def)); }
  void BD2(DwgPoint2& p) { p = point(m_s.dat.BD2()); }
  void BD3(DwgPoint3& p) { p = point(m_s.dat.BD3()); }
  void RD2(DwgPoint2& p) { p = point(m_s.dat.RD2()); }
  void RD3(DwgPoint3& p) { p = point(m_s.dat.RD3()); }
  void DD2(DwgPoint2& p, DwgPoint2 def) { p = point(m_s.dat.DD2(def)); }
  void DD3(DwgPoint3& p, DwgPoint3 def) {
    p.x = real(m_s.dat.DD(def.x));
    p.y = real(m_s.dat.DD(def.y));
    p.z = real(m_s.dat.DD(def.z));
  }
  void BE(DwgPoint3& p) { p = point(m_s.dat.BE()); }
  void BT(double& v) { v = real(m_s.dat.BT()); }
  void CMC(DwgColor& c) {
    if (!atLeast(DwgVersion::R2007)) {
      c = m_s.dat.CMC();
      return;
    }
    // From 2007 on the colour and book names are in the text stream.
    c = DwgColor();
    c.index = m_s.dat.BS();
    c.rgb = std::uint32_t(m_s.dat.BL());
    std::uint8_t flags = m_s.dat.RC();
    if (flags & 1) c.name = m_s.text();
    if (flags & 2) c.book = m_s.text();
    c.applyMethod();
  }
  void T(std::wstring& s) { s = m_s.text(); }
  void H(std::uint64_t& h) { h = m_s.ref(); }
  // A handle stored as a value in the data stream, not as a reference.
  void handleValue(std::uint64_t& h) { h = m_s.dat.H().value; }
  // An entity stored inside this one, from its entity mode on.
  void embeddedEntity(DwgObject& o) { dwgReadEntityFromMode(m_s, o); }
  void skipBytes(std::size_t n) { m_s.dat.skipBits(n * 8); }
  std::string bytes(std::size_t n) { return m_s.dat.rawBytes(n); }

  // Values the writer works out from others before writing them (counts,
  // flags saying which fields follow); reading takes them from the file.
  template <class N, class V> void sizeOf(N&, const V&) {}
  template <class T, class U> void derive(T&, const U&) {}
  // A run of bytes whose length is known already.
  void raw(std::string& v, std::size_t n) { v = m_s.dat.rawBytes(n); }
  // The bytes up to and including the first `marker`, or to the end of
  // the data stream when it has none.
  void bytesThrough(std::string& v, std::string_view marker) {
    v = m_s.dat.rawBytes(m_s.dat.bitsLeft() / 8);
    if (std::size_t at = v.find(marker); at != std::string::npos) v.resize(at + marker.size());
  }
  // The bits of the data stream not read yet.
  std::size_t dataLeft() const { return m_s.dat.bitsLeft(); }
  // The object's data must end here (what follows are its references).
  void dataEnds() {
    if (m_s.dat.bitsLeft() != 0) throw OdError(eCorruptedFile, OdString("DWG object data goes on past its fields"));
  }
  // The next dimension-style variable, in file order.
  DwgDimValue& dimValue(std::vector<DwgDimValue>& values, std::int16_t code, DwgDimValue::Kind kind) {
    DwgDimValue& v = values.emplace_back();
    v.code = code;
    v.kind = kind;
    return v;
  }

  // A count read from the file sizes `v`; each item needs at least
  // `minBits` of what is left, so damage cannot ask for a huge vector.
  template <class N, class V> void count(N n, V& v, std::size_t minBits) {
    if (n < 0) throw OdError(eCorruptedFile, OdString("negative count in DWG object"));
    std::size_t left = m_s.dat.bitsLeft() + m_s.hnd.bitsLeft() + m_s.str.bitsLeft();
    if (std::size_t(n) > left / std::max<std::size_t>(minBits, 1))
      throw OdError(eCorruptedFile, OdString("count larger than its DWG object"));
    v.resize(std::size_t(n));
  }
  // A handle count: each handle takes at least 8 bits of the handle stream.
  template <class N> void handles(N n, std::vector<std::uint64_t>& v) {
    if (n < 0 || std::size_t(n) > m_s.hnd.bitsLeft() / 8)
      throw OdError(eCorruptedFile, OdString("handle count larger than its DWG object"));
    v.resize(std::size_t(n));
    for (auto& h : v) H(h);
  }

 private:
  // A real beyond what the DXF reader takes (not finite, or larger than
  // 1e300) makes the object damaged, so that a drawing reads alike from
  // both formats and every drawing read can be written as DXF and read back.
  static double real(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e300)
      throw OdError(eCorruptedFile, OdString("real value out of range in DWG object"));
    return v;
  }
  static DwgPoint2 point(DwgPoint2 p) { return {real(p.x), real(p.y)}; }
  static DwgPoint3 point(DwgPoint3 p) { return {real(p.x), real(p.y), real(p.z)}; }

  DwgObjectStreams& m_s;
};

// ---------------------------------------------------------------------------
// Entities.

// The lighting of a view or viewport (2007 on), which drawing does not use:
// read over, and written with the defaults the kind of object has.
template <class S> void dwgFieldsLighting(S& s, bool defaultLighting) {
  if (!s.atLeast(DwgVersion::R2007)) return;
  bool defaultLights = defaultLighting;
  std::uint8_t lighting = defaultLighting ? 1 : 0;
  double brightness = 0, contrast = 0;
  DwgColor ambient;
  s.B(defaultLights);
  s.RC(lighting);
  s.BD(brightness);
  s.BD(contrast);
  s.CMC(ambient);
}

template <class S> void dwgFields(S& s, DwgLine& e) {
  if (s.atMost(DwgVersion::R14)) {
    s.BD3(e.start);
    s.BD3(e.end);
  } else {
    bool zZero = false;
    s.derive(zZero, e.start.z == 0 && e.end.z == 0);
    s.B(zZero);
    s.RD(e.start.x);
    s.DD(e.end.x, e.start.x);
    s.RD(e.start.y);
    s.DD(e.end.y, e.start.y);
    if (!zZero) {
      s.RD(e.start.z);
      s.DD(e.end.z, e.start.z);
    }
  }
  s.BT(e.thickness);
  s.BE(e.normal);
}

template <class S> void dwgFields(S& s, DwgPointEnt& e) {
  s.BD3(e.pos);
  s.BT(e.thickness);
  s.BE(e.normal);
  s.BD(e.xAngle);
}

template <class S> void dwgFieldsCircle(S& s, DwgCircle& e, bool arc) {
  s.BD3(e.center);
  s.BD(e.radius);
  s.BT(e.thickness);
  s.BE(e.normal);
  if (arc) {
    s.BD(e.startAngle);
    s.BD(e.endAngle);
  }
}

template <class S> void dwgFields(S& s, DwgEllipse& e) {
  s.BD3(e.center);
  s.BD3(e.major);
  s.BD3(e.normal);
  s.BD(e.ratio);
  s.BD(e.start);
  s.BD(e.end);
}

template <class S> void dwgFields(S& s, DwgRay& e) {
  s.BD3(e.base);
  s.BD3(e.dir);
}

// TEXT, and the text part of ATTRIB and ATTDEF.
template <class S> void dwgFieldsText(S& s, DwgTextData& e) {
  if (s.atMost(DwgVersion::R14)) {
    s.BD(e.elevation);
    s.RD2(e.insertion);
    s.RD2(e.alignment);
    s.BD3(e.normal);
    s.BD(e.thickness);
    s.BD(e.oblique);
    s.BD(e.rotation);
    s.BD(e.height);
    s.BD(e.widthFactor);
    s.T(e.text);
    s.BS(e.generation);
    s.BS(e.hAlign);
    s.BS(e.vAlign);
    return;
  }
  std::uint8_t present = 0;  // a set bit means the field keeps its default
  s.derive(present,
           std::uint8_t((e.elevation == 0 ? 0x01 : 0) | (e.alignment.x == 0 && e.alignment.y == 0 ? 0x02 : 0) |
                        (e.oblique == 0 ? 0x04 : 0) | (e.rotation == 0 ? 0x08 : 0) | (e.widthFactor == 1 ? 0x10 : 0) |
                        (e.generation == 0 ? 0x20 : 0) | (e.hAlign == 0 ? 0x40 : 0) | (e.vAlign == 0 ? 0x80 : 0)));
  s.RC(present);
  if (!(present & 0x01)) s.RD(e.elevation);
  s.RD2(e.insertion);
  if (!(present & 0x02)) s.DD2(e.alignment, e.insertion);
  s.BE(e.normal);
  s.BT(e.thickness);
  if (!(present & 0x04)) s.RD(e.oblique);
  if (!(present & 0x08)) s.RD(e.rotation);
  s.RD(e.height);
  if (!(present & 0x10)) s.RD(e.widthFactor);
  s.T(e.text);
  if (!(present & 0x20)) s.BS(e.generation);
  if (!(present & 0x40)) s.BS(e.hAlign);
  if (!(present & 0x80)) s.BS(e.vAlign);
}

template <class S> void dwgFieldsAttrib(S& s, DwgTextData& e, bool definition) {
  dwgFieldsText(s, e);
  if (s.atLeast(DwgVersion::R2010)) {
    std::uint8_t version = 0;
    s.RC(version);
  }
  if (s.atLeast(DwgVersion::R2018)) {
    std::uint8_t kind = 0;  // 1 single line; multi-line attributes carry an MTEXT first
    s.RC(kind);
    if (kind > 1) {
      // The embedded MTEXT from its entity mode on, then its own fields.
      DwgObject embedded;
      s.embeddedEntity(embedded);
      DwgMTextData& m = e.mtext.emplace();
      dwgFields(s, m);
      dwgFieldsMTextTail(s, m);
      std::int16_t annotativeSize = 0;
      s.BS(annotativeSize);
      if (annotativeSize > 0) {
        std::string annotative;
        s.count(annotativeSize, annotative, 8);
        s.skipBytes(annotative.size());
        std::uint64_t app = 0;
        std::int16_t unknown = 0;
        s.H(app);
        s.BS(unknown);
      }
    }
  }
  s.T(e.tag);
  s.BS(e.fieldLength);
  s.RC(e.flags);
  if (s.atLeast(DwgVersion::R2007)) s.B(e.lockPosition);
  if (definition) {
    if (s.atLeast(DwgVersion::R2010)) {
      std::uint8_t version = 0;
      s.RC(version);
    }
    s.T(e.prompt);
  }
}

template <class S> void dwgFieldsInsert(S& s, DwgInsertData& e, bool minsert) {
  s.BD3(e.position);
  if (s.atMost(DwgVersion::R14)) {
    s.BD3(e.scale);
  } else {
    unsigned flags = 0;
    s.derive(flags, e.scale.x == 1 && e.scale.y == 1 && e.scale.z == 1 ? 3u
                    : e.scale.x == e.scale.y && e.scale.x == e.scale.z ? 2u
                    : e.scale.x == 1                                   ? 1u
                                                                       : 0u);
    s.BB(flags);
    if (flags == 3) {
      e.scale = {1, 1, 1};
    } else if (flags == 2) {
      s.RD(e.scale.x);
      e.scale.y = e.scale.z = e.scale.x;
    } else {
      if (flags == 1) e.scale.x = 1.0;
      else s.RD(e.scale.x);
      s.DD(e.scale.y, e.scale.x);
      s.DD(e.scale.z, e.scale.x);
    }
  }
  s.BD(e.rotation);
  s.BD3(e.normal);
  s.B(e.hasAttribs);
  std::int32_t owned = 0;
  s.sizeOf(owned, e.owned);
  if (s.atLeast(DwgVersion::R2004) && e.hasAttribs) s.BL(owned);
  if (minsert) {
    s.BS(e.columns);
    s.BS(e.rows);
    s.BD(e.colSpacing);
    s.BD(e.rowSpacing);
  }
  s.H(e.block);
  if (!e.hasAttribs) return;
  if (s.atMost(DwgVersion::R2000)) {
    s.H(e.first);
    s.H(e.last);
  } else {
    s.handles(owned, e.owned);
  }
  s.H(e.seqEnd);
}

template <class S> void dwgFieldsVertex(S& s, DwgVertexData& e, std::uint16_t type) {
  if (type == DwgType::VertexPfaceFace) {
    for (auto& f : e.face) s.BS(f);
    return;
  }
  s.RC(e.flags);
  s.BD3(e.pos);
  if (type != DwgType::Vertex2d) return;
  s.BD(e.startWidth);
  if (e.startWidth < 0) e.endWidth = e.startWidth = -e.startWidth;
  else s.BD(e.endWidth);
  s.BD(e.bulge);
  if (s.atLeast(DwgVersion::R2010)) s.BL(e.id);
  s.BD(e.tangent);
}

template <class S> void dwgFieldsPolyline(S& s, DwgPolylineData& e, std::uint16_t type) {
  switch (type) {
    case DwgType::Polyline2d:
      s.BS(e.flags);
      s.BS(e.curveType);
      s.BD(e.startWidth);
      s.BD(e.endWidth);
      s.BT(e.thickness);
      s.BD(e.elevation);
      s.BE(e.normal);
      break;
    case DwgType::Polyline3d:
      s.RC(e.splineFlags);
      s.RC(e.closedFlags);
      break;
    case DwgType::PolylinePface:
      s.BS(e.numVerts);
      s.BS(e.numFaces);
      break;
    default:
      s.BS(e.flags);
      s.BS(e.curveType);
      s.BS(e.mCount);
      s.BS(e.nCount);
      s.BS(e.mDensity);
      s.BS(e.nDensity);
      break;
  }
  std::int32_t owned = 0;
  s.sizeOf(owned, e.owned);
  if (s.atLeast(DwgVersion::R2004)) s.BL(owned);
  if (s.atMost(DwgVersion::R2000)) {
    s.H(e.first);
    s.H(e.last);
  } else {
    s.handles(owned, e.owned);
  }
  s.H(e.seqEnd);
}

template <class S> void dwgFields(S& s, DwgLwPolyline& e) {
  s.BS(e.flags);
  if (e.flags & 4) s.BD(e.constWidth);
  if (e.flags & 8) s.BD(e.elevation);
  if (e.flags & 2) s.BD(e.thickness);
  if (e.flags & 1) s.BD3(e.normal);
  std::int32_t nPoints = 0, nBulges = 0, nIds = 0, nWidths = 0;
  s.sizeOf(nPoints, e.points);
  s.sizeOf(nBulges, e.bulges);
  s.sizeOf(nIds, e.ids);
  s.sizeOf(nWidths, e.widths);
  s.BL(nPoints);
  if (e.flags & 16) s.BL(nBulges);
  if (s.atLeast(DwgVersion::R2010) && (e.flags & 1024)) s.BL(nIds);
  if (e.flags & 32) s.BL(nWidths);
  s.count(nPoints, e.points, 4);
  s.count(nBulges, e.bulges, 2);
  s.count(nIds, e.ids, 2);
  s.count(nWidths, e.widths, 4);
  for (std::size_t i = 0; i < e.points.size(); ++i) {
    if (s.atMost(DwgVersion::R14) || i == 0) s.RD2(e.points[i]);
    else s.DD2(e.points[i], e.points[i - 1]);
  }
  for (auto& b : e.bulges) s.BD(b);
  for (auto& id : e.ids) s.BL(id);
  for (auto& w : e.widths) {
    s.BD(w.first);
    s.BD(w.second);
  }
}

// SOLID and TRACE.
template <class S> void dwgFieldsSolid(S& s, DwgFace& e) {
  s.BT(e.thickness);
  double elevation = 0;
  s.derive(elevation, e.c[0].z);
  s.BD(elevation);
  for (auto& c : e.c) {
    DwgPoint2 p{c.x, c.y};
    s.RD2(p);
    c = {p.x, p.y, elevation};
  }
  s.BE(e.normal);
}

template <class S> void dwgFields3dFace(S& s, DwgFace& e) {
  if (s.atMost(DwgVersion::R14)) {
    for (auto& c : e.c) s.BD3(c);
    s.BS(e.invisible);
    return;
  }
  bool noFlags = false, zZero = false;
  s.derive(noFlags, e.invisible == 0);
  s.derive(zZero, e.c[0].z == 0);
  s.B(noFlags);
  s.B(zZero);
  s.RD(e.c[0].x);
  s.RD(e.c[0].y);
  if (!zZero) s.RD(e.c[0].z);
  for (int i = 1; i < 4; ++i) s.DD3(e.c[i], e.c[i - 1]);
  if (!noFlags) s.BS(e.invisible);
}

template <class S> void dwgFields(S& s, DwgShapeData& e) {
  s.BD3(e.insertion);
  s.BD(e.scale);
  s.BD(e.rotation);
  s.BD(e.widthFactor);
  s.BD(e.oblique);
  s.BD(e.thickness);
  s.BS(e.number);
  s.BD3(e.normal);
  s.H(e.style);
}

template <class S> void dwgFields(S& s, DwgMTextData& e) {
  s.BD3(e.insertion);
  s.BD3(e.normal);
  s.BD3(e.xDir);
  s.BD(e.rectWidth);
  if (s.atLeast(DwgVersion::R2007)) s.BD(e.rectHeight);
  s.BD(e.height);
  s.BS(e.attachment);
  s.BS(e.drawDir);
  s.BD(e.extHeight);
  s.BD(e.extWidth);
  s.T(e.text);
  if (s.atLeast(DwgVersion::R2000)) {
    s.BS(e.lineSpacingStyle);
    s.BD(e.lineSpacing);
    bool unknown = false;
    s.B(unknown);
  }
}

// What follows the text of an MTEXT: background fill (2004+), and from 2018
// on a repetition of the frame and the columns. A standalone MTEXT does not
// need them read; an MTEXT embedded in an attribute is followed by the
// attribute's own fields.
template <class S> void dwgFieldsMTextTail(S& s, DwgMTextData& e) {
  if (s.atLeast(DwgVersion::R2004)) {
    s.BL(e.background);
    if ((e.background & 1) || (s.atLeast(DwgVersion::R2018) && (e.background & 0x10))) {
      std::int32_t transparency = 0;
      s.BD(e.backgroundScale);
      s.CMC(e.backgroundColor);
      s.BL(transparency);
    }
  }
  if (!s.atLeast(DwgVersion::R2018)) return;
  bool notAnnotative = false;
  s.B(notAnnotative);
  if (!notAnnotative) return;
  std::int16_t version = 0, columnType = 0;
  bool defaultFlag = false;
  std::uint64_t app = 0;
  std::int32_t attachment = 0;
  DwgPoint3 xDir, insertion;
  double width = 0, height = 0, extWidth = 0, extHeight = 0;
  s.BS(version);
  s.B(defaultFlag);
  s.H(app);
  s.BL(attachment);
  s.BD3(xDir);
  s.BD3(insertion);
  s.BD(width);
  s.BD(height);
  s.BD(extWidth);
  s.BD(extHeight);
  s.BS(columnType);
  if (columnType == 0) return;
  std::int32_t columns = 0;
  double columnWidth = 0, gutter = 0;
  bool autoHeight = false, flowReversed = false;
  s.BL(columns);
  s.BD(columnWidth);
  s.BD(gutter);
  s.B(autoHeight);
  s.B(flowReversed);
  if (!autoHeight && columnType == 2) {
    std::vector<double> heights;
    s.count(columns, heights, 2);
    for (double& h : heights) s.BD(h);
  }
}

template <class S> void dwgFields(S& s, DwgSplineData& e) {
  if (s.atLeast(DwgVersion::R2013)) {
    s.BL(e.scenario);
    s.BL(e.flags1);
    s.BL(e.knotParam);
    // 2013+ stores the scenario as flags: bit 0 set means fit data.
    e.scenario = (e.flags1 & 1) ? 2 : 1;
  } else {
    s.BL(e.scenario);
  }
  s.BL(e.degree);
  std::int32_t nKnots = 0, nCtrl = 0, nFit = 0;
  s.sizeOf(nKnots, e.knots);
  s.sizeOf(nCtrl, e.ctrl);
  s.sizeOf(nFit, e.fit);
  if (e.scenario == 2) {
    s.BD(e.fitTol);
    s.BD3(e.startTan);
    s.BD3(e.endTan);
    s.BL(nFit);
  } else {
    s.B(e.rational);
    s.B(e.closed);
    s.B(e.periodic);
    s.BD(e.knotTol);
    s.BD(e.ctrlTol);
    s.BL(nKnots);
    s.BL(nCtrl);
    s.B(e.weighted);
  }
  s.count(nKnots, e.knots, 2);
  s.count(nCtrl, e.ctrl, 6);
  if (e.weighted) s.count(nCtrl, e.weights, 2);
  s.count(nFit, e.fit, 6);
  for (auto& k : e.knots) s.BD(k);
  for (std::size_t i = 0; i < e.ctrl.size(); ++i) {
    s.BD3(e.ctrl[i]);
    if (e.weighted) s.BD(e.weights[i]);
  }
  for (auto& p : e.fit) s.BD3(p);
}

template <class S> void dwgFieldsDimension(S& s, DwgDimensionData& e, std::uint16_t type) {
  if (s.atLeast(DwgVersion::R2010)) s.RC(e.version);
  s.BD3(e.normal);
  s.RD2(e.textMid);
  s.BD(e.elevation);
  s.RC(e.flags);
  s.T(e.userText);
  s.BD(e.textRotation);
  s.BD(e.horizDir);
  s.BD3(e.insScale);
  s.BD(e.insRotation);
  if (s.atLeast(DwgVersion::R2000)) {
    s.BS(e.attachment);
    s.BS(e.lineSpacingStyle);
    s.BD(e.lineSpacing);
    s.BD(e.measurement);
  }
  if (s.atLeast(DwgVersion::R2007)) {
    bool unknown = false, flip1 = false, flip2 = false;
    s.B(unknown);
    s.B(flip1);
    s.B(flip2);
  }
  s.RD2(e.clonePt);
  switch (type) {
    case DwgType::DimOrdinate:
      s.BD3(e.p10);
      s.BD3(e.p13);
      s.BD3(e.p14);
      s.RC(e.flags2);
      break;
    case DwgType::DimLinear:
      s.BD3(e.p13);
      s.BD3(e.p14);
      s.BD3(e.p10);
      s.BD(e.extRotation);
      s.BD(e.dimRotation);
      break;
    case DwgType::DimAligned:
      s.BD3(e.p13);
      s.BD3(e.p14);
      s.BD3(e.p10);
      s.BD(e.extRotation);
      break;
    case DwgType::DimAng3Pt:
      s.BD3(e.p10);
      s.BD3(e.p13);
      s.BD3(e.p14);
      s.BD3(e.p15);
      break;
    case DwgType::DimAng2Ln:
      s.RD2(e.p16);
      s.BD3(e.p13);
      s.BD3(e.p14);
      s.BD3(e.p15);
      s.BD3(e.p10);
      break;
    case DwgType::DimDiameter:
      // The diameter keeps its far chord point (DXF 10) after the chord
      // point (DXF 15), the other way round from the radius.
      s.BD3(e.p15);
      s.BD3(e.p10);
      s.BD(e.leaderLen);
      break;
    default:  // radius
      s.BD3(e.p10);
      s.BD3(e.p15);
      s.BD(e.leaderLen);
      break;
  }
  s.H(e.dimStyle);
  s.H(e.block);
}

// ---------------------------------------------------------------------------
// Table records and other objects.

template <class S> void dwgFieldsEntry(S& s, DwgTableEntry& e) {
  s.T(e.name);
  s.B(e.flag64);
  if (s.atMost(DwgVersion::R2004)) s.BS(e.xrefIndex);  // later files keep no index
  s.B(e.xdep);
}

template <class S> void dwgFields(S& s, DwgBlockHeaderData& e) {
  dwgFieldsEntry(s, e.entry);
  s.B(e.anonymous);
  s.B(e.hasAttribs);
  s.B(e.isXref);
  s.B(e.isOverlaid);
  if (s.atLeast(DwgVersion::R2000)) s.B(e.loaded);
  // An external reference keeps no list of its entities: neither the count
  // nor the handles are stored, whatever the list holds.
  const bool listsEntities = !e.isXref && !e.isOverlaid;
  std::int32_t owned = 0;
  if (listsEntities) s.sizeOf(owned, e.owned);
  if (s.atLeast(DwgVersion::R2004) && listsEntities) s.BL(owned);
  s.BD3(e.base);
  s.T(e.xrefPath);
  std::size_t inserts = 0;
  if (s.atLeast(DwgVersion::R2000)) {
    // One byte per inserting reference, ended by a zero byte.
    // Written without them: the references are found again on reading.
    for (;;) {
      std::uint8_t b = 0;
      s.RC(b);
      if (b == 0) break;
      ++inserts;
    }
    s.T(e.description);
    std::int32_t previewSize = 0;
    s.BL(previewSize);
    std::string preview;
    s.count(previewSize, preview, 8);
    s.skipBytes(preview.size());
  }
  if (s.atLeast(DwgVersion::R2007)) {
    s.BS(e.insUnits);
    s.B(e.explodable);
    s.RC(e.scaling);
  }
  s.H(e.entry.xrefBlock);
  s.H(e.blockEntity);
  if (s.atMost(DwgVersion::R2000)) {
    if (listsEntities) {
      s.H(e.firstEntity);
      s.H(e.lastEntity);
    }
  } else {
    s.handles(owned, e.owned);
  }
  s.H(e.endBlk);
  std::vector<std::uint64_t> insertRefs;
  s.handles(inserts, insertRefs);
  if (s.atLeast(DwgVersion::R2000)) s.H(e.layout);
}

template <class S> void dwgFields(S& s, DwgLayerData& e) {
  dwgFieldsEntry(s, e.entry);
  if (s.atMost(DwgVersion::R14)) {
    // Frozen, off (set for a layer turned off), frozen in new viewports, locked.
    s.B(e.frozen);
    s.B(e.off);
    s.B(e.frozenNewVp);
    s.B(e.locked);
  } else {
    std::int16_t values = 0;
    s.derive(values, std::int16_t((e.frozen ? 1 : 0) | (e.off ? 2 : 0) | (e.frozenNewVp ? 4 : 0) | (e.locked ? 8 : 0) |
                                  (e.plot ? 16 : 0) | ((e.lineWeight & 0x1F) << 5)));
    s.BS(values);
    e.frozen = values & 1;
    e.off = values & 2;
    e.frozenNewVp = values & 4;
    e.locked = values & 8;
    e.plot = values & 16;
    e.lineWeight = std::int16_t((values & 0x03E0) >> 5);
  }
  // A layer turned off keeps its colour index negative.
  DwgColor color = e.color;
  s.derive(color.index, std::int16_t(e.off ? -std::abs(e.color.index) : std::abs(e.color.index)));
  s.CMC(color);
  if (color.index < 0) {
    e.off = true;
    color.index = std::int16_t(-color.index);
  }
  e.color = color;
  s.H(e.entry.xrefBlock);
  if (s.atLeast(DwgVersion::R2000)) s.H(e.plotStyle);
  if (s.atLeast(DwgVersion::R2007)) s.H(e.material);
  s.H(e.ltype);
}

template <class S> void dwgFields(S& s, DwgLtypeData& e) {
  dwgFieldsEntry(s, e.entry);
  s.T(e.description);
  s.BD(e.patternLength);
  s.RC(e.alignment);
  std::uint8_t n = 0;
  s.sizeOf(n, e.dashes);
  s.RC(n);
  s.count(n, e.dashes, 16);
  bool hasText = false;
  for (auto& d : e.dashes) {
    s.BD(d.length);
    s.BS(d.shapeCode);
    s.RD(d.offset.x);
    s.RD(d.offset.y);
    s.BD(d.scale);
    s.BD(d.rotation);
    s.BS(d.shapeFlag);
    if (d.shapeFlag & 2) hasText = true;
  }
  // The texts of text dashes sit in a fixed area (written at its full size).
  const std::size_t area = s.atMost(DwgVersion::R2004) ? 256 : hasText ? 512 : 0;
  if (area > 0) {
    e.textArea.resize(area, '\0');
    s.raw(e.textArea, area);
  }
  s.H(e.entry.xrefBlock);
  for (auto& d : e.dashes) s.H(d.style);
}

template <class S> void dwgFields(S& s, DwgStyleData& e) {
  dwgFieldsEntry(s, e.entry);
  s.B(e.vertical);
  s.B(e.isShapeFile);
  s.BD(e.fixedHeight);
  s.BD(e.widthFactor);
  s.BD(e.oblique);
  s.RC(e.generation);
  s.BD(e.lastHeight);
  s.T(e.font);
  s.T(e.bigFont);
  s.H(e.entry.xrefBlock);
}

template <class S> void dwgFields(S& s, DwgAppIdData& e) {
  dwgFieldsEntry(s, e.entry);
  std::uint8_t unknown = 0;
  s.RC(unknown);
  s.H(e.entry.xrefBlock);
}

template <class S> void dwgFields(S& s, DwgDictionaryData& e) {
  std::int32_t n = 0;
  s.sizeOf(n, e.names);
  s.BL(n);
  if (s.atMost(DwgVersion::R14) && s.atLeast(DwgVersion::R14)) {
    std::uint8_t unknown = 0;
    s.RC(unknown);
  }
  if (s.atLeast(DwgVersion::R2000)) {
    s.BS(e.cloning);
    s.RC(e.hardOwner);
  }
  s.count(n, e.names, 8);
  for (auto& name : e.names) s.T(name);
  s.handles(n, e.items);
}

template <class S> void dwgFields(S& s, DwgLayoutData& e) {
  s.T(e.pageSetupName);
  s.T(e.printerName);
  s.BS(e.plotFlags);
  for (double& m : e.margins) s.BD(m);
  s.BD(e.paperWidth);
  s.BD(e.paperHeight);
  s.T(e.paperSize);
  s.BD2(e.plotOrigin);
  s.BS(e.paperUnits);
  s.BS(e.plotRotation);
  s.BS(e.plotType);
  s.BD2(e.windowMin);
  s.BD2(e.windowMax);
  if (s.atMost(DwgVersion::R2000)) s.T(e.plotViewName);
  s.BD(e.realUnits);
  s.BD(e.drawingUnits);
  s.T(e.styleSheet);
  s.BS(e.scaleType);
  s.BD(e.scaleFactor);
  s.BD2(e.paperImageOrigin);
  if (s.atLeast(DwgVersion::R2004)) {
    std::int16_t shadeMode = 0, shadeRes = 0, shadeDpi = 0;
    s.BS(shadeMode);
    s.BS(shadeRes);
    s.BS(shadeDpi);
  }
  s.T(e.name);
  s.BS(e.tabOrder);
  s.BS(e.flags);
  s.BD3(e.ucsOrigin);
  s.RD2(e.limMin);
  s.RD2(e.limMax);
  s.BD3(e.insBase);
  s.BD3(e.ucsX);
  s.BD3(e.ucsY);
  s.BD(e.elevation);
  s.BS(e.orthoType);
  s.BD3(e.extMin);
  s.BD3(e.extMax);
  std::int32_t viewports = 0;
  if (s.atLeast(DwgVersion::R2004)) s.BL(viewports);
  std::uint64_t unused = 0;
  if (s.atLeast(DwgVersion::R2004)) s.H(unused);  // plot view
  if (s.atLeast(DwgVersion::R2007)) s.H(unused);  // visual style
  s.H(e.block);
  s.H(e.lastViewport);
  if (s.atLeast(DwgVersion::R2000)) {
    s.H(unused);  // base UCS
    s.H(unused);  // named UCS
  }
}

template <class S> void dwgFieldsControl(S& s, DwgControlData& e, std::uint16_t type) {
  std::int32_t n = 0;
  s.sizeOf(n, e.entries);
  s.BL(n);
  if (type == DwgType::DimStyleControl && s.atLeast(DwgVersion::R2000)) {
    // A count of further references to styles the table owns; none written.
    std::uint8_t owned = 0;
    s.RC(owned);
  }
  s.handles(n, e.entries);
  // Model and paper space, and the ByBlock and ByLayer linetypes, are
  // kept apart from the entries.
  if (type == DwgType::BlockControl || type == DwgType::LtypeControl) {
    s.H(e.modelSpace);
    s.H(e.paperSpace);
  }
}

template <class S> void dwgFields(S& s, DwgViewportData& e) {
  s.BD3(e.center);
  s.BD(e.width);
  s.BD(e.height);
  if (s.atMost(DwgVersion::R14)) return;  // older viewports keep their view in extended data
  s.BD3(e.target);
  s.BD3(e.direction);
  s.BD(e.twist);
  s.BD(e.viewHeight);
  s.BD(e.lens);
  s.BD(e.front);
  s.BD(e.back);
  double snapAngle = 0;
  s.BD(snapAngle);
  s.RD2(e.viewCenter);
  DwgPoint2 snapBase, snapSpacing, gridSpacing;
  s.RD2(snapBase);
  s.RD2(snapSpacing);
  s.RD2(gridSpacing);
  s.BS(e.circleSides);
  if (s.atLeast(DwgVersion::R2007)) {
    std::int16_t gridMajor = 0;
    s.BS(gridMajor);
  }
  std::int32_t frozen = 0;
  s.sizeOf(frozen, e.frozenLayers);
  s.BL(frozen);
  s.BL(e.status);
  std::wstring styleSheet;
  s.T(styleSheet);
  s.RC(e.renderMode);
  // The UCS, shade plot and lighting settings: drawing does not need them.
  bool ucsAtOrigin = true, ucsPerViewport = true;
  DwgPoint3 ucsOrigin, ucsX{1, 0, 0}, ucsY{0, 1, 0};
  double ucsElevation = 0;
  std::int16_t orthoType = 0;
  s.B(ucsAtOrigin);
  s.B(ucsPerViewport);
  s.BD3(ucsOrigin);
  s.BD3(ucsX);
  s.BD3(ucsY);
  s.BD(ucsElevation);
  s.BS(orthoType);
  if (s.atLeast(DwgVersion::R2004)) {
    std::int16_t shadePlot = 0;
    s.BS(shadePlot);
  }
  dwgFieldsLighting(s, true);
  std::uint64_t unused = 0;
  if (s.atMost(DwgVersion::R14)) s.H(unused);
  s.handles(frozen, e.frozenLayers);
  s.H(e.clipBoundary);
  if (s.between(DwgVersion::R2000, DwgVersion::R2000)) s.H(unused);  // viewport entity header
  if (s.atLeast(DwgVersion::R2000)) {
    s.H(unused);  // named UCS
    s.H(unused);  // base UCS
  }
  if (s.atLeast(DwgVersion::R2007)) {
    s.H(unused);  // background
    s.H(e.visualStyle);
    s.H(unused);  // shade plot
    s.H(unused);  // sun
  }
}

template <class S> void dwgFields(S& s, DwgHatchData& e) {
  if (s.atLeast(DwgVersion::R2004)) {
    std::int32_t reserved = 0, nColors = 0;
    s.BL(e.gradient);
    s.BL(reserved);
    s.BD(e.gradAngle);
    s.BD(e.gradShift);
    s.BL(e.singleColor);
    s.BD(e.gradTint);
    s.sizeOf(nColors, e.gradColors);
    s.BL(nColors);
    s.count(nColors, e.gradColors, 16);
    for (auto& c : e.gradColors) {
      double unknownD = 0;
      std::int16_t unknownS = 0;
      std::uint8_t colorByte = 0;
      s.BD(unknownD);
      s.BS(unknownS);
      s.BL(c);
      s.RC(colorByte);
    }
    s.T(e.gradName);
  }
  s.BD(e.elevation);
  s.BD3(e.normal);
  s.T(e.name);
  s.B(e.solid);
  s.B(e.associative);
  std::int32_t nPaths = 0;
  s.sizeOf(nPaths, e.paths);
  s.BL(nPaths);
  s.count(nPaths, e.paths, 8);
  bool derived = false;
  for (auto& p : e.paths) {
    s.BL(p.flags);
    if (p.flags & 4) derived = true;
    if (!(p.flags & 2)) {
      std::int32_t nEdges = 0;
      s.sizeOf(nEdges, p.edges);
      s.BL(nEdges);
      s.count(nEdges, p.edges, 8);
      for (auto& g : p.edges) {
        s.RC(g.kind);
        switch (g.kind) {
          case 1:
            s.RD2(g.p0);
            s.RD2(g.p1);
            break;
          case 2:
            s.RD2(g.p0);
            s.BD(g.radius);
            s.BD(g.start);
            s.BD(g.end);
            s.B(g.ccw);
            break;
          case 3:
            s.RD2(g.p0);
            s.RD2(g.p1);
            s.BD(g.ratio);
            s.BD(g.start);
            s.BD(g.end);
            s.B(g.ccw);
            break;
          case 4: {
            std::int32_t nKnots = 0, nCtrl = 0, nFit = 0;
            s.sizeOf(nKnots, g.knots);
            s.sizeOf(nCtrl, g.ctrl);
            s.BL(g.degree);
            s.B(g.rational);
            s.B(g.periodic);
            s.BL(nKnots);
            s.BL(nCtrl);
            s.count(nKnots, g.knots, 2);
            s.count(nCtrl, g.ctrl, 128);
            if (g.rational) s.count(nCtrl, g.weights, 2);
            for (auto& k : g.knots) s.BD(k);
            for (std::size_t i = 0; i < g.ctrl.size(); ++i) {
              s.RD2(g.ctrl[i]);
              if (g.rational) s.BD(g.weights[i]);
            }
            if (s.atLeast(DwgVersion::R2010)) {
              s.sizeOf(nFit, g.fit);
              s.BL(nFit);
              s.count(nFit, g.fit, 128);
              for (auto& f : g.fit) s.RD2(f);
              if (nFit > 0) {
                s.RD2(g.startTan);
                s.RD2(g.endTan);
              }
            }
            break;
          }
          default: throw OdError(eCorruptedFile, OdString("unknown hatch edge"));
        }
      }
    } else {
      std::int32_t n = 0;
      s.B(p.hasBulges);
      s.B(p.closed);
      s.sizeOf(n, p.points);
      s.BL(n);
      s.count(n, p.points, 128);
      if (p.hasBulges) s.count(n, p.bulges, 2);
      for (std::size_t i = 0; i < p.points.size(); ++i) {
        s.RD2(p.points[i]);
        if (p.hasBulges) s.BD(p.bulges[i]);
      }
    }
    s.derive(p.numBoundary, std::int32_t(p.boundary.size()));
    s.BL(p.numBoundary);
  }
  s.BS(e.style);
  s.BS(e.patternType);
  if (!e.solid) {
    std::int16_t nLines = 0;
    s.BD(e.angle);
    s.BD(e.scale);
    s.B(e.isDouble);
    s.sizeOf(nLines, e.lines);
    s.BS(nLines);
    s.count(nLines, e.lines, 8);
    for (auto& l : e.lines) {
      std::int16_t nDashes = 0;
      s.BD(l.angle);
      s.BD2(l.base);
      s.BD2(l.offset);
      s.sizeOf(nDashes, l.dashes);
      s.BS(nDashes);
      s.count(nDashes, l.dashes, 2);
      for (auto& d : l.dashes) s.BD(d);
    }
  }
  if (derived) s.BD(e.pixelSize);
  std::int32_t nSeeds = 0;
  s.sizeOf(nSeeds, e.seeds);
  s.BL(nSeeds);
  s.count(nSeeds, e.seeds, 128);
  for (auto& p : e.seeds) s.RD2(p);
  for (auto& p : e.paths) s.handles(p.numBoundary, p.boundary);
}

template <class S> void dwgFields(S& s, DwgToleranceData& e) {
  if (s.atMost(DwgVersion::R14)) {
    std::int16_t unknown = 0;
    double height = 0, gap = 0;
    s.BS(unknown);
    s.BD(height);
    s.BD(gap);
  }
  s.BD3(e.insertion);
  s.BD3(e.xDir);
  s.BD3(e.normal);
  s.T(e.text);
  s.H(e.dimStyle);
}

template <class S> void dwgFields(S& s, DwgLeaderData& e) {
  s.B(e.unknown);
  s.BS(e.annotType);
  s.BS(e.pathType);
  std::int32_t n = 0;
  s.sizeOf(n, e.points);
  s.BL(n);
  s.count(n, e.points, 6);
  for (auto& p : e.points) s.BD3(p);
  s.BD3(e.origin);
  s.BD3(e.normal);
  s.BD3(e.xDir);
  s.BD3(e.offset);
  if (s.atLeast(DwgVersion::R14)) s.BD3(e.endOffset);
  if (s.atMost(DwgVersion::R14)) {
    double gap = 0;
    s.BD(gap);
  }
  // The annotation's frame is kept by the leader before 2010; later files
  // leave it to the annotation.
  if (s.atMost(DwgVersion::R2007)) {
    s.BD(e.boxHeight);
    s.BD(e.boxWidth);
  }
  s.B(e.hookOnXDir);
  s.B(e.arrowHead);
  if (s.atMost(DwgVersion::R14)) {
    std::int16_t arrowType = 0, unknownS = 0, byBlockColor = 0;
    double arrowSize = 0;
    bool b1 = false, b2 = false, b3 = false, b4 = false;
    s.BS(arrowType);
    s.BD(arrowSize);
    s.B(b1);
    s.B(b2);
    s.BS(unknownS);
    s.BS(byBlockColor);
    s.B(b3);
    s.B(b4);
  } else {
    std::int16_t unknownS = 0;
    bool b1 = false, b2 = false;
    s.BS(unknownS);
    s.B(b1);
    s.B(b2);
  }
  s.H(e.annotation);
  s.H(e.dimStyle);
}

template <class S> void dwgFields(S& s, DwgImageData& e) {
  s.BL(e.classVersion);
  s.BD3(e.origin);
  s.BD3(e.u);
  s.BD3(e.v);
  s.RD(e.size.x);
  s.RD(e.size.y);
  s.BS(e.display);
  s.B(e.clipping);
  s.RC(e.brightness);
  s.RC(e.contrast);
  s.RC(e.fade);
  if (s.atLeast(DwgVersion::R2010)) s.B(e.clipInverted);
  s.BS(e.clipType);
  if (e.clipType == 1) {
    e.clip.resize(2);
    s.RD2(e.clip[0]);
    s.RD2(e.clip[1]);
  } else {
    std::int32_t n = 0;
    s.sizeOf(n, e.clip);
    s.BL(n);
    s.count(n, e.clip, 128);
    for (auto& p : e.clip) s.RD2(p);
  }
  s.H(e.imageDef);
  s.H(e.reactor);
}

template <class S> void dwgFields(S& s, DwgImageDefData& e) {
  s.BL(e.classVersion);
  s.RD(e.size.x);
  s.RD(e.size.y);
  s.T(e.path);
  s.B(e.loaded);
  s.RC(e.units);
  s.RD(e.pixelSize.x);
  s.RD(e.pixelSize.y);
}

template <class S> void dwgFields(S& s, DwgMLineData& e) {
  s.BD(e.scale);
  s.RC(e.justification);
  s.BD3(e.base);
  s.BD3(e.normal);
  s.BS(e.openClosed);
  s.RC(e.lines);
  std::int16_t n = 0;
  s.sizeOf(n, e.vertices);
  s.BS(n);
  s.count(n, e.vertices, 18);
  for (auto& v : e.vertices) {
    s.BD3(v.pos);
    s.BD3(v.dir);
    s.BD3(v.miter);
    s.count(e.lines, v.params, 4);
    s.count(e.lines, v.fills, 4);
    for (std::size_t l = 0; l < v.params.size(); ++l) {
      std::int16_t np = 0, nf = 0;
      s.sizeOf(np, v.params[l]);
      s.BS(np);
      s.count(np, v.params[l], 2);
      for (auto& p : v.params[l]) s.BD(p);
      s.sizeOf(nf, v.fills[l]);
      s.BS(nf);
      s.count(nf, v.fills[l], 2);
      for (auto& p : v.fills[l]) s.BD(p);
    }
  }
  s.H(e.style);
}

template <class S> void dwgFields(S& s, DwgMLineStyleData& e) {
  s.T(e.name);
  s.T(e.description);
  s.BS(e.flags);
  s.CMC(e.fill);
  s.BD(e.startAngle);
  s.BD(e.endAngle);
  std::uint8_t n = 0;
  s.sizeOf(n, e.elements);
  s.RC(n);
  s.count(n, e.elements, 4);
  for (auto& el : e.elements) {
    s.BD(el.offset);
    s.CMC(el.color);
    if (s.atMost(DwgVersion::R2013)) s.BS(el.ltIndex);
  }
  if (s.atLeast(DwgVersion::R2018))
    for (auto& el : e.elements) s.H(el.ltype);
}

// DIMSTYLE: the variables in the order the file keeps them, each noted with
// its DXF group code; then the references to the text style and (2000+) the
// arrow blocks and (2007+) the linetypes. R13-R14 name the arrow blocks.
template <class S> void dwgFields(S& s, DwgDimStyleData& e) {
  dwgFieldsEntry(s, e.entry);
  auto add = [&](std::int16_t code, DwgDimValue::Kind kind) -> DwgDimValue& {
    return s.dimValue(e.values, code, kind);
  };
  auto real = [&](std::int16_t code) { s.BD(add(code, DwgDimValue::Real).real); };
  auto bit = [&](std::int16_t code) { s.B(add(code, DwgDimValue::Int).integer); };
  auto shortValue = [&](std::int16_t code) { s.BS(add(code, DwgDimValue::Int).integer); };
  auto text = [&](std::int16_t code) { s.T(add(code, DwgDimValue::Text).text); };
  auto color = [&](std::int16_t code) { s.CMC(add(code, DwgDimValue::Color).color); };
  auto handle = [&](std::int16_t code) { s.H(add(code, DwgDimValue::Handle).handle); };
  auto byte = [&](std::int16_t code) { s.RC(add(code, DwgDimValue::Int).integer); };
  if (s.atMost(DwgVersion::R14)) {
    for (std::int16_t code : {71, 72, 73, 74, 75, 76, 170, 172, 173, 174, 175}) bit(code);
    byte(171);
    byte(78);
    bit(281);
    bit(282);
    byte(283);
    byte(280);
    byte(287);
    bit(288);
    for (std::int16_t code : {284, 285, 286, 77}) byte(code);
    for (std::int16_t code : {270, 275, 271, 272, 273, 274}) shortValue(code);
    for (std::int16_t code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 140, 141, 142, 143, 144, 145, 146, 147}) real(code);
    for (std::int16_t code : {3, 4, 5, 6, 7}) text(code);
    for (std::int16_t code : {176, 177, 178}) shortValue(code);
    s.H(e.entry.xrefBlock);
    handle(340);
    return;
  }
  text(3);
  text(4);
  for (std::int16_t code : {40, 41, 42, 43, 44, 45, 46, 47, 48}) real(code);
  if (s.atLeast(DwgVersion::R2007)) {
    real(49);
    real(50);
    shortValue(69);
    color(70);
  }
  for (std::int16_t code : {71, 72, 73, 74, 75, 76}) bit(code);
  for (std::int16_t code : {77, 78, 79}) shortValue(code);
  if (s.atLeast(DwgVersion::R2007)) shortValue(90);
  for (std::int16_t code : {140, 141, 142, 143, 144, 145, 146, 147, 148}) real(code);
  bit(170);
  shortValue(171);
  for (std::int16_t code : {172, 173, 174, 175}) bit(code);
  for (std::int16_t code : {176, 177, 178}) color(code);
  for (std::int16_t code : {179, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280}) shortValue(code);
  bit(281);
  bit(282);
  for (std::int16_t code : {283, 284, 285, 286}) shortValue(code);
  bit(288);
  shortValue(289);
  if (s.atLeast(DwgVersion::R2007)) bit(290);
  if (s.atLeast(DwgVersion::R2010)) {
    bit(295);
    real(297);  // alternate sub-unit factor
    text(298);
    real(299);  // sub-unit factor
    text(300);
  }
  shortValue(371);
  shortValue(372);
  bool unknown = false;
  s.B(unknown);
  s.H(e.entry.xrefBlock);
  for (std::int16_t code : {340, 341, 342, 343, 344}) handle(code);
  if (s.atLeast(DwgVersion::R2007))
    for (std::int16_t code : {345, 346, 347}) handle(code);
}

// ACAD_TABLE and TABLESTYLE (the structs in DwgModel.h say what is kept).
//
// Colours of tables and table styles: the 2004 form in every version.
template <class S> void dwgFieldsTableColor(S& s, DwgColor& c) {
  if (s.atLeast(DwgVersion::R2004)) return s.CMC(c);
  std::uint32_t rgb = 0;
  std::uint8_t flags = 0;
  s.derive(rgb, c.hasRgb         ? (0xC2000000u | (c.rgb & 0xFFFFFF))
                : c.index == 256 ? 0xC0000000u
                : c.index == 0   ? 0xC1000000u
                                 : (0xC3000000u | std::uint32_t(c.index & 0xFF)));
  s.derive(flags, (c.name.empty() ? 0 : 1) | (c.book.empty() ? 0 : 2));
  s.BS(c.index);
  s.BL(rgb);
  s.RC(flags);
  if (flags & 1) s.T(c.name);
  if (flags & 2) s.T(c.book);
  if constexpr (!S::kWrites) {
    c.rgb = rgb;
    c.applyMethod();
    if (c.hasRgb) c.rgb &= 0xFFFFFF;
    else c.rgb = 0;
  }
}

// A cell's value (2007 on). Texts are kept as their UTF-16 bytes.
template <class S> void dwgFieldsTableValue(S& s, DwgTableValue& v) {
  s.BL(v.flags);
  s.BL(v.dataType);
  if (!(v.flags & 1)) {
    if (v.dataType == 1) {
      s.BL(v.integer);
    } else if (v.dataType == 2) {
      s.BD(v.real);
    } else {
      std::int32_t n = 0;
      s.sizeOf(n, v.bytes);
      s.BL(n);
      s.count(n, v.bytes, 8);
      s.raw(v.bytes, std::size_t(n));
    }
  }
  s.BL(v.unitType);
  s.T(v.format);
  s.T(v.shown);
}

// The table content of 2010 on (tables, and the cell styles of table
// styles and cell style maps).
template <class S> void dwgFieldsGridFormat(S& s, DwgTableGridFormat& g) {
  s.BL(g.overrides);
  s.BL(g.type);
  dwgFieldsTableColor(s, g.color);
  s.BL(g.lineWeight);
  s.H(g.linetype);
  s.BL(g.visible);
  s.BD(g.spacing);
}

template <class S> void dwgFieldsContentFormat(S& s, DwgTableContentFormat& f) {
  s.BL(f.overrides);
  s.BL(f.flags);
  s.BL(f.dataType);
  s.BL(f.unitType);
  s.T(f.format);
  s.BD(f.rotation);
  s.BD(f.blockScale);
  s.BL(f.alignment);
  dwgFieldsTableColor(s, f.color);
  s.H(f.textStyle);
  s.BD(f.textHeight);
}

template <class S> void dwgFieldsCellStyle(S& s, DwgCellStyle& c) {
  s.BL(c.type);
  s.BS(c.dataFlags);
  if (!c.dataFlags) return;
  s.BL(c.overrides);
  s.BL(c.mergeFlags);
  dwgFieldsTableColor(s, c.background);
  s.BL(c.layout);
  dwgFieldsContentFormat(s, c.content);
  s.BS(c.marginFlags);
  if (c.marginFlags & 1)
    for (double& m : c.margins) s.BD(m);
  std::int32_t n = 0;
  s.sizeOf(n, c.borders);
  s.BL(n);
  s.count(n, c.borders, 2);
  for (DwgTableBorder& b : c.borders) {
    s.BL(b.edge);
    if (b.edge) dwgFieldsGridFormat(s, b.format);
  }
}

template <class S> void dwgFieldsCustomItems(S& s, std::int32_t& customData, std::vector<DwgTableCustomItem>& items) {
  s.BL(customData);
  std::int32_t n = 0;
  s.sizeOf(n, items);
  s.BL(n);
  s.count(n, items, 6);
  for (DwgTableCustomItem& i : items) {
    s.T(i.name);
    dwgFieldsTableValue(s, i.value);
  }
}

template <class S> void dwgFieldsCellContent(S& s, DwgTableCellContent& c) {
  s.BL(c.type);
  if (c.type == 1) dwgFieldsTableValue(s, c.value);
  else if (c.type == 2 || c.type == 4) s.H(c.object);  // a field or a block
  std::int32_t n = 0;
  s.sizeOf(n, c.attrs);
  s.BL(n);
  s.count(n, c.attrs, 8);
  for (DwgTableContentAttr& a : c.attrs) {
    s.H(a.attdef);
    s.T(a.text);
    s.BL(a.index);
  }
  s.BS(c.hasFormat);
  if (c.hasFormat) dwgFieldsContentFormat(s, c.format);
}

template <class S> void dwgFieldsContentCell(S& s, DwgTableContentCell& c) {
  s.BL(c.flags);
  s.T(c.tooltip);
  dwgFieldsCustomItems(s, c.customData, c.items);
  s.BL(c.hasLink);
  if (c.hasLink) {
    s.H(c.link);
    s.BL(c.linkRows);
    s.BL(c.linkColumns);
    s.BL(c.linkUnknown);
  }
  std::int32_t n = 0;
  s.sizeOf(n, c.contents);
  s.BL(n);
  s.count(n, c.contents, 6);
  for (DwgTableCellContent& x : c.contents) dwgFieldsCellContent(s, x);
  dwgFieldsCellStyle(s, c.style);
  s.BL(c.styleId);
  s.BL(c.hasGeometry);
  if (c.hasGeometry) {
    s.BL(c.geometryFlags);
    s.BD(c.widthWithGap);
    s.BD(c.heightWithGap);
    s.H(c.geometryObject);
    s.sizeOf(n, c.geometry);
    s.BL(n);
    s.count(n, c.geometry, 16);
    for (DwgTableCellGeometry& g : c.geometry) {
      s.BD3(g.topLeft);
      s.BD3(g.center);
      s.BD(g.contentWidth);
      s.BD(g.contentHeight);
      s.BD(g.width);
      s.BD(g.height);
      s.BL(g.flags);
    }
  }
}

template <class S> void dwgFieldsTableContent(S& s, DwgTableContentData& c) {
  s.T(c.name);
  s.T(c.description);
  std::int32_t n = 0;
  s.sizeOf(n, c.columns);
  s.BL(n);
  s.count(n, c.columns, 12);
  for (DwgTableContentColumn& col : c.columns) {
    s.T(col.name);
    dwgFieldsCustomItems(s, col.customData, col.items);
    dwgFieldsCellStyle(s, col.style);
    s.BL(col.styleId);
    s.BD(col.width);
  }
  s.sizeOf(n, c.rows);
  s.BL(n);
  s.count(n, c.rows, 14);
  for (DwgTableContentRow& row : c.rows) {
    std::int32_t cells = 0;
    s.sizeOf(cells, row.cells);
    s.BL(cells);
    // Every row has a cell per column, which bounds the grid by its cells.
    if (std::size_t(cells) != c.columns.size())
      throw OdError(eCorruptedFile, OdString("table row without a cell per column"));
    s.count(cells, row.cells, 18);
    for (DwgTableContentCell& cell : row.cells) dwgFieldsContentCell(s, cell);
    dwgFieldsCustomItems(s, row.customData, row.items);
    dwgFieldsCellStyle(s, row.style);
    s.BL(row.styleId);
    s.BD(row.height);
  }
  s.sizeOf(n, c.fields);
  s.BL(n);
  s.count(n, c.fields, 8);
  for (std::uint64_t& f : c.fields) s.H(f);
  dwgFieldsCellStyle(s, c.tableStyle);
  s.sizeOf(n, c.merged);
  s.BL(n);
  s.count(n, c.merged, 8);
  for (DwgTableMergedRange& m : c.merged) {
    s.BL(m.top);
    s.BL(m.left);
    s.BL(m.bottom);
    s.BL(m.right);
  }
  s.H(c.style);
}

template <class S> void dwgFieldsTableCell(S& s, DwgTableCell& c) {
  s.BS(c.type);
  s.RC(c.edgeFlags);
  s.B(c.merged);
  s.B(c.autoFit);
  s.BL(c.mergedWidth);
  s.BL(c.mergedHeight);
  s.BD(c.rotation);
  if (c.type == 1) {
    if (!s.atLeast(DwgVersion::R2007)) s.T(c.text);  // from 2007 on the value holds it
    s.H(c.field);
  } else if (c.type == 2) {
    s.H(c.block);
    s.BD(c.blockScale);
    s.B(c.hasAttrs);
    if (c.hasAttrs) {
      std::int16_t n = 0;
      s.sizeOf(n, c.attrs);
      s.BS(n);
      s.count(n, c.attrs, 4);
      for (auto& a : c.attrs) {
        s.H(a.attdef);
        s.BS(a.index);
        s.T(a.text);
      }
    }
  }
  s.B(c.hasOverrides);
  if (c.hasOverrides) {
    const std::int32_t& f = c.overrides;
    s.BL(c.overrides);
    s.RC(c.virtualEdges);
    if (f & 0x01) s.BS(c.alignment);
    if (f & 0x02) s.B(c.fillNone);
    if (f & 0x04) dwgFieldsTableColor(s, c.background);
    if (f & 0x08) dwgFieldsTableColor(s, c.content);
    if (f & 0x10) s.H(c.textStyle);
    if (f & 0x20) s.BD(c.textHeight);
    for (int k = 0; k < 4; ++k) {
      if (f & (0x40 << k)) dwgFieldsTableColor(s, c.edges[k].color);
      if (f & (0x400 << k)) s.BS(c.edges[k].lineWeight);
      if (f & (0x4000 << k)) s.BS(c.edges[k].visibility);
    }
  }
  if (s.atLeast(DwgVersion::R2007)) {
    s.BL(c.extended);
    dwgFieldsTableValue(s, c.value);
  }
}

template <class S> void dwgFields(S& s, DwgTableData& e) {
  dwgFieldsInsert(s, e.insert, false);
  if (s.atLeast(DwgVersion::R2010)) {
    s.RC(e.contentVersion);
    s.H(e.contentObject);
    s.BL(e.contentUnknown);
    if (s.atLeast(DwgVersion::R2013)) s.BL(e.contentUnknown2);
    else s.B(e.contentFlag);
    dwgFieldsTableContent(s, e.content);
    s.BS(e.flags);
    s.BD3(e.direction);
    s.BL(e.hasBreaks);
    if (e.hasBreaks) {
      s.BL(e.breaks.flags);
      s.BL(e.breaks.flowDirection);
      s.BD(e.breaks.spacing);
      s.BL(e.breaks.unknown1);
      s.BL(e.breaks.unknown2);
      std::int32_t n = 0;
      s.sizeOf(n, e.breaks.heights);
      s.BL(n);
      s.count(n, e.breaks.heights, 10);
      for (DwgTableBreakHeight& b : e.breaks.heights) {
        s.BD3(b.position);
        s.BD(b.height);
        s.BL(b.flags);
      }
    }
    std::int32_t ranges = 0;
    s.sizeOf(ranges, e.breakRows);
    s.BL(ranges);
    s.count(ranges, e.breakRows, 10);
    for (DwgTableBreakRows& b : e.breakRows) {
      s.BD3(b.position);
      s.BL(b.start);
      s.BL(b.end);
    }
    e.contentRead = true;
    return;
  }
  std::int32_t rows = 0, columns = 0;
  s.sizeOf(columns, e.columnWidths);
  s.sizeOf(rows, e.rowHeights);
  s.BS(e.flags);
  s.BD3(e.direction);
  s.BL(columns);
  s.BL(rows);
  s.count(columns, e.columnWidths, 2);
  s.count(rows, e.rowHeights, 2);
  for (auto& w : e.columnWidths) s.BD(w);
  for (auto& h : e.rowHeights) s.BD(h);
  s.H(e.style);  // the first reference after those of the block reference
  // Each cell takes at least 18 bits, which bounds a damaged grid size.
  s.count(std::int64_t(rows) * columns, e.cells, 18);
  for (auto& c : e.cells) dwgFieldsTableCell(s, c);
  s.B(e.hasOverrides);
  if (e.hasOverrides) {
    const std::int32_t& f = e.overrides;
    s.BL(e.overrides);
    if (f & ~0x7FFFFF) throw OdError(eCorruptedFile, OdString("table overrides of unknown kinds"));
    if (f & 0x01) s.B(e.titleSuppressed);
    if (f & 0x02) s.B(e.headerSuppressed);
    if (f & 0x04) s.BS(e.flowDirection);
    if (f & 0x08) s.BD(e.horizontalMargin);
    if (f & 0x10) s.BD(e.verticalMargin);
    for (int k = 0; k < 3; ++k)
      if (f & (0x20 << k)) dwgFieldsTableColor(s, e.rowColor[k]);
    for (int k = 0; k < 3; ++k)
      if (f & (0x100 << k)) s.B(e.rowFillNone[k]);
    for (int k = 0; k < 3; ++k)
      if (f & (0x800 << k)) dwgFieldsTableColor(s, e.rowFillColor[k]);
    for (int k = 0; k < 3; ++k)
      if (f & (0x4000 << k)) s.BS(e.rowAlignment[k]);
    for (int k = 0; k < 3; ++k)
      if (f & (0x20000 << k)) s.H(e.rowTextStyle[k]);
    for (int k = 0; k < 3; ++k)
      if (f & (0x100000 << k)) s.BD(e.rowTextHeight[k]);
  }
  // The borders' colours, weights and visibility, one bit per border.
  s.B(e.hasBorderColors);
  if (e.hasBorderColors) {
    s.BL(e.borderColorFlags);
    for (int k = 0; k < 18; ++k)
      if (e.borderColorFlags & (1 << k)) dwgFieldsTableColor(s, e.borderColors[k]);
  }
  s.B(e.hasBorderWeights);
  if (e.hasBorderWeights) {
    s.BL(e.borderWeightFlags);
    for (int k = 0; k < 18; ++k)
      if (e.borderWeightFlags & (1 << k)) s.BS(e.borderWeights[k]);
  }
  s.B(e.hasBorderVisibility);
  if (e.hasBorderVisibility) {
    s.BL(e.borderVisibilityFlags);
    for (int k = 0; k < 18; ++k)
      if (e.borderVisibilityFlags & (1 << k)) s.BS(e.borderVisibility[k]);
  }
  e.gridRead = true;
}

template <class S> void dwgFieldsNamedCellStyle(S& s, DwgNamedCellStyle& c) {
  dwgFieldsCellStyle(s, c.style);
  s.BL(c.id);
  s.BL(c.kind);
  s.T(c.name);
}

template <class S> void dwgFieldsTableStyle2010(S& s, DwgTableStyleData& e) {
  s.RC(e.version);
  s.T(e.description);
  s.BS(e.flowDirection);
  s.BS(e.flags);
  dwgFieldsCellStyle(s, e.tableStyle.style);
  s.BL(e.tableStyle.id);
  s.BL(e.tableStyle.kind);
  s.T(e.tableStyle.name);
  std::int32_t n = 0;
  s.sizeOf(n, e.cellStyles);
  s.BL(n);
  s.count(n, e.cellStyles, 8);
  for (DwgNamedCellStyle& c : e.cellStyles) {
    s.BL(c.key);
    dwgFieldsNamedCellStyle(s, c);
  }
}

template <class S> void dwgFields(S& s, DwgCellStyleMapData& e) {
  std::int32_t n = 0;
  s.sizeOf(n, e.cellStyles);
  s.BL(n);
  s.count(n, e.cellStyles, 8);
  for (DwgNamedCellStyle& c : e.cellStyles) dwgFieldsNamedCellStyle(s, c);
}

// TABLESTYLE: before 2010 three row styles, from then on cell styles.
template <class S> void dwgFields(S& s, DwgTableStyleData& e) {
  if (s.atLeast(DwgVersion::R2010)) return dwgFieldsTableStyle2010(s, e);
  s.T(e.description);
  s.BS(e.flowDirection);
  s.BS(e.flags);
  s.BD(e.horizontalMargin);
  s.BD(e.verticalMargin);
  s.B(e.titleSuppressed);
  s.B(e.headerSuppressed);
  for (auto& r : e.rows) {
    s.H(r.textStyle);
    s.BD(r.textHeight);
    s.BS(r.alignment);
    dwgFieldsTableColor(s, r.textColor);
    dwgFieldsTableColor(s, r.fillColor);
    s.B(r.fillOn);
    for (auto& b : r.borders) {
      s.BS(b.lineWeight);
      s.B(b.visible);
      dwgFieldsTableColor(s, b.color);
    }
    if (s.atLeast(DwgVersion::R2007)) {
      s.BL(r.dataType);
      s.BL(r.unitType);
      s.T(r.format);
    }
  }
}

// MESH: vertices, the face list (a count of vertices then their indexes,
// per face), the edges as pairs of vertex indexes and their creases.
template <class S> void dwgFields(S& s, DwgMeshData& e) {
  std::int32_t n = 0;
  s.BS(e.version);
  s.B(e.blendCrease);
  s.BL(e.level);
  s.sizeOf(n, e.vertices);
  s.BL(n);
  s.count(n, e.vertices, 6);
  for (auto& p : e.vertices) s.BD3(p);
  s.sizeOf(n, e.faces);
  s.BL(n);
  s.count(n, e.faces, 2);
  for (auto& f : e.faces) s.BL(f);
  s.derive(n, std::int32_t(e.edges.size() / 2));
  s.BL(n);
  if (n < 0 || n > std::numeric_limits<std::int32_t>::max() / 2)
    throw OdError(eCorruptedFile, OdString("mesh edge count"));
  s.count(2 * n, e.edges, 2);
  for (auto& v : e.edges) s.BL(v);
  s.sizeOf(n, e.creases);
  s.BL(n);
  s.count(n, e.creases, 2);
  for (auto& c : e.creases) s.BD(c);
}

// A pair of 3D points per break of a leader (start and end), kept only to
// read past them.
template <class S> void dwgFieldsBreaks(S& s) {
  std::int32_t n = 0;
  s.BL(n);
  std::vector<DwgPoint3> pairs;
  if (n < 0 || n > std::numeric_limits<std::int32_t>::max() / 2)
    throw OdError(eCorruptedFile, OdString("leader break count"));
  s.count(2 * n, pairs, 6);
  for (auto& p : pairs) s.BD3(p);
}

template <class S> void dwgFields(S& s, DwgMLeaderLine& l) {
  std::int32_t n = 0;
  s.sizeOf(n, l.points);
  s.BL(n);
  s.count(n, l.points, 6);
  for (auto& p : l.points) s.BD3(p);
  // Breaks: a segment index, then its start/end pairs; none are written.
  std::vector<std::int32_t> segments;
  s.sizeOf(n, segments);
  s.BL(n);
  s.count(n, segments, 4);
  for (auto& seg : segments) {
    s.BL(seg);
    dwgFieldsBreaks(s);
  }
  s.BL(l.index);
  if (s.atLeast(DwgVersion::R2010)) {
    std::int16_t type = 0;
    DwgColor color;
    std::uint64_t ltype = 0, arrow = 0;
    std::int32_t weight = 0, flags = 0;
    double arrowSize = 0;
    s.BS(type);
    s.CMC(color);
    s.H(ltype);
    s.BL(weight);
    s.BD(arrowSize);
    s.H(arrow);
    s.BL(flags);
  }
}

template <class S> void dwgFields(S& s, DwgMLeaderRoot& r) {
  bool valid = true;
  s.B(valid);
  s.B(r.hasDogleg);
  s.BD3(r.connection);
  s.BD3(r.direction);
  dwgFieldsBreaks(s);
  s.BL(r.index);
  s.BD(r.landing);
  std::int32_t n = 0;
  s.sizeOf(n, r.lines);
  s.BL(n);
  s.count(n, r.lines, 8);
  for (auto& l : r.lines) dwgFields(s, l);
  if (s.atLeast(DwgVersion::R2010)) {
    std::int16_t attachDir = 0;
    s.BS(attachDir);
  }
}

// The style's text and block settings that a multileader keeps again
// (overridable), the labels of its block's attributes and (2010+) the
// attachment directions; drawing takes them from the context data, so
// they are read over and written as the context gives them.
template <class S> void dwgFieldsMLeaderStyleSettings(S& s, DwgMLeaderData& e) {
  std::uint64_t textStyle = e.textStyle, block = e.block;
  std::int16_t leftAttach = 1, rightAttach = 1, angleType = 1, alignType = 0, connection = 0;
  std::int16_t ipeAlign = 0, justification = 1, attachDir = 0, topAttach = 9, bottomAttach = 9;
  DwgColor textColor = e.textColor, blockColor = e.blockColor;
  DwgPoint3 blockScale = e.blockScale;
  double blockRotation = e.blockRotation, scaleFactor = e.scale;
  bool frame = false, annotative = false, negative = false, extended = false;
  s.H(textStyle);
  s.BS(leftAttach);
  s.BS(rightAttach);
  s.BS(angleType);
  s.BS(alignType);
  s.CMC(textColor);
  s.B(frame);
  s.H(block);
  s.CMC(blockColor);
  s.BD3(blockScale);
  s.BD(blockRotation);
  s.BS(connection);
  s.B(annotative);
  std::int32_t n = 0;
  if (s.atMost(DwgVersion::R2007)) {
    // Arrowheads per leader line: a default flag and a reference each.
    std::vector<std::uint64_t> arrows;
    s.BL(n);
    s.count(n, arrows, 9);
    for (auto& a : arrows) {
      bool isDefault = false;
      s.B(isDefault);
      s.H(a);
    }
  }
  // Block attribute labels: the definition, its text, an index and a width.
  std::vector<std::wstring> labels;
  n = 0;
  s.BL(n);
  s.count(n, labels, 12);
  for (auto& label : labels) {
    std::uint64_t definition = 0;
    std::int16_t index = 0;
    double width = 0;
    s.H(definition);
    s.T(label);
    s.BS(index);
    s.BD(width);
  }
  s.B(negative);
  s.BS(ipeAlign);
  s.BS(justification);
  s.BD(scaleFactor);
  if (s.atLeast(DwgVersion::R2010)) {
    s.BS(attachDir);
    s.BS(topAttach);
    s.BS(bottomAttach);
  }
  if (s.atLeast(DwgVersion::R2013)) s.B(extended);
}

template <class S> void dwgFields(S& s, DwgMLeaderData& e) {
  if (s.atLeast(DwgVersion::R2010)) s.BS(e.version);
  // Context data.
  std::int32_t n = 0;
  s.sizeOf(n, e.roots);
  s.BL(n);
  s.count(n, e.roots, 16);
  for (auto& r : e.roots) dwgFields(s, r);
  std::int16_t leftAttach = 0, rightAttach = 0, alignType = 0, attachType = 0;
  s.BD(e.scale);
  s.BD3(e.contentBase);
  s.BD(e.textHeight);
  s.BD(e.arrowSize);
  s.BD(e.landingGap);
  s.BS(leftAttach);
  s.BS(rightAttach);
  s.BS(alignType);
  s.BS(attachType);
  s.B(e.hasText);
  if (e.hasText) {
    s.T(e.text);
    s.BD3(e.textNormal);
    s.H(e.textStyle);
    s.BD3(e.textLocation);
    s.BD3(e.textDirection);
    s.BD(e.textRotation);
    s.BD(e.textWidth);
    s.BD(e.textHeightDefined);
    s.BD(e.lineSpacing);
    s.BS(e.lineSpacingStyle);
    s.CMC(e.textColor);
    s.BS(e.textAttachment);
    s.BS(e.flowDirection);
    DwgColor background;
    double bgScale = 0, columnWidth = 0, gutter = 0;
    std::int32_t bgTransparency = 0;
    bool bgFill = false, bgMask = false, autoHeight = false, reversed = false, wordBreak = false, unknown = false;
    std::int16_t columnType = 0;
    s.CMC(background);
    s.BD(bgScale);
    s.BL(bgTransparency);
    s.B(bgFill);
    s.B(bgMask);
    s.BS(columnType);
    s.B(autoHeight);
    s.BD(columnWidth);
    s.BD(gutter);
    s.B(reversed);
    std::vector<double> sizes;  // column heights; none are written
    std::int32_t nSizes = 0;
    s.sizeOf(nSizes, sizes);
    s.BL(nSizes);
    s.count(nSizes, sizes, 2);
    for (auto& v : sizes) s.BD(v);
    s.B(wordBreak);
    s.B(unknown);
  } else {
    s.B(e.hasBlock);
    if (e.hasBlock) {
      s.H(e.block);
      s.BD3(e.blockNormal);
      s.BD3(e.blockLocation);
      s.BD3(e.blockScale);
      s.BD(e.blockRotation);
      s.CMC(e.blockColor);
      double matrix = 0;
      for (int i = 0; i < 16; ++i) s.BD(matrix);
    }
  }
  bool normalReversed = false;
  s.BD3(e.planeOrigin);
  s.BD3(e.planeX);
  s.BD3(e.planeY);
  s.B(normalReversed);
  std::int16_t topAttach = 0, bottomAttach = 0;
  if (s.atLeast(DwgVersion::R2010)) {
    s.BS(topAttach);
    s.BS(bottomAttach);
  }
  // The entity's own fields.
  std::int32_t overrides = 0;
  double landingDistance = 0, arrowSize = 0;
  s.H(e.style);
  s.BL(overrides);
  s.BS(e.leaderType);
  s.CMC(e.lineColor);
  s.H(e.lineType);
  s.BL(e.lineWeight);
  s.B(e.landing);
  s.B(e.dogleg);
  s.BD(landingDistance);
  s.H(e.arrow);
  s.BD(arrowSize);
  s.BS(e.contentType);
  dwgFieldsMLeaderStyleSettings(s, e);
}

template <class S> void dwgFields(S& s, DwgXRecordData& e) {
  std::int32_t n = 0;
  s.sizeOf(n, e.data);
  s.BL(n);
  s.count(n, e.data, 8);
  s.raw(e.data, e.data.size());
  if (s.atLeast(DwgVersion::R2000)) s.BS(e.cloning);
  // The references to the objects the data names follow; the data names
  // them itself, so they are not read.
}

template <class S> void dwgFields(S& s, DwgGroupData& e) {
  s.T(e.description);
  s.BS(e.unnamed);
  s.BS(e.selectable);
  std::int32_t n = 0;
  s.sizeOf(n, e.entities);
  s.BL(n);
  s.handles(n, e.entities);
}

template <class S> void dwgFields(S& s, DwgSortEntsData& e) {
  std::int32_t n = 0;
  s.sizeOf(n, e.sortHandles);
  s.BL(n);
  s.count(n, e.sortHandles, 8);
  for (auto& h : e.sortHandles) s.handleValue(h);
  s.H(e.block);
  s.handles(n, e.entities);
}

// MLEADERSTYLE: the kind's version (2010 on), the leader lines, the text
// content, the block content, then the style's scale and attachments.
template <class S> void dwgFields(S& s, DwgMLeaderStyleData& e) {
  if (s.atLeast(DwgVersion::R2010)) s.BS(e.version);
  s.BS(e.contentType);
  s.BS(e.mleaderOrder);
  s.BS(e.leaderOrder);
  s.BL(e.maxPoints);
  s.BD(e.firstAngle);
  s.BD(e.secondAngle);
  s.BS(e.leaderType);
  s.CMC(e.lineColor);
  s.H(e.lineType);
  s.BL(e.lineWeight);
  s.B(e.landing);
  s.BD(e.landingGap);
  s.B(e.dogleg);
  s.BD(e.landingDistance);
  s.T(e.description);
  s.H(e.arrow);
  s.BD(e.arrowSize);
  s.T(e.defaultText);
  s.H(e.textStyle);
  s.BS(e.leftAttach);
  s.BS(e.rightAttach);
  s.BS(e.textAngleType);
  s.BS(e.textAlignType);
  s.CMC(e.textColor);
  s.BD(e.textHeight);
  s.B(e.textFrame);
  s.B(e.alignLeft);
  s.BD(e.alignSpace);
  s.H(e.block);
  s.CMC(e.blockColor);
  s.BD3(e.blockScale);
  s.B(e.blockScaleOn);
  s.BD(e.blockRotation);
  s.B(e.blockRotationOn);
  s.BS(e.blockConnection);
  s.BD(e.scale);
  s.B(e.annotative);
  s.B(e.changed);
  s.BD(e.breakSize);
  if (s.atLeast(DwgVersion::R2010)) {
    s.BS(e.attachDir);
    s.BS(e.topAttach);
    s.BS(e.bottomAttach);
  }
  if (s.atLeast(DwgVersion::R2013)) s.B(e.textExtended);
}

template <class S> void dwgFields(S& s, DwgScaleData& e) {
  s.BS(e.flags);
  s.T(e.name);
  s.BD(e.paperUnits);
  s.BD(e.drawingUnits);
  s.B(e.unitScale);
}

template <class S> void dwgFields(S& s, DwgDictionaryVarData& e) {
  s.RC(e.schema);
  s.T(e.value);
}

template <class S> void dwgFields(S& s, DwgRasterVariablesData& e) {
  s.BL(e.version);
  s.BS(e.frame);
  s.BS(e.quality);
  s.BS(e.units);
}

template <class S> void dwgFields(S& s, DwgWipeoutVariablesData& e) { s.BS(e.frame); }

template <class S> void dwgFields(S& s, DwgSpatialFilterData& e) {
  std::int16_t n = 0;
  s.sizeOf(n, e.points);
  s.BS(n);
  s.count(n, e.points, 128);
  for (auto& p : e.points) s.RD2(p);
  s.BD3(e.normal);
  s.BD3(e.origin);
  s.BS(e.display);
  s.BS(e.frontClip);
  if (e.frontClip) s.BD(e.front);
  s.BS(e.backClip);
  if (e.backClip) s.BD(e.back);
  for (double& v : e.inverse) s.BD(v);
  for (double& v : e.clip) s.BD(v);
}

// Underlays and their definitions. The clip boundary's points are taken
// only when the object's data ends with them: an underlay whose data goes
// on (a boundary of another form) is not read.
template <class S> void dwgFields(S& s, DwgUnderlayData& e) {
  s.BD3(e.normal);
  s.BD3(e.insertion);
  s.BD(e.rotation);
  s.BD3(e.scale);
  s.RC(e.flags);
  s.RC(e.contrast);
  s.RC(e.fade);
  std::int32_t n = 0;
  s.sizeOf(n, e.clip);
  s.BL(n);
  s.count(n, e.clip, 128);
  for (auto& p : e.clip) s.RD2(p);
  if (n > 0) s.dataEnds();
  s.H(e.definition);
}

template <class S> void dwgFields(S& s, DwgUnderlayDefinitionData& e) {
  s.T(e.path);
  s.T(e.name);
}

// DIMASSOC. Each reference is an object snap point (AcDbOsnapPointRef).
// Between its subentity marker and its parameter the samples keep a value
// of zero, and false after its point; the parts of references these stand
// for (intersecting objects, a last point) are not read: an object that
// has them, or a reference of another class, is damaged to this list.
template <class S> void dwgFields(S& s, DwgDimAssocData& e) {
  s.H(e.dimension);
  s.BL(e.flags);
  s.B(e.transSpace);
  s.RC(e.rotatedType);
  if (e.flags < 0 || e.flags > 15) throw OdError(eCorruptedFile, OdString("DIMASSOC flags beyond its four points"));
  int n = 0;
  for (int bit = 0; bit < 4; ++bit) n += (e.flags >> bit) & 1;
  s.count(n, e.refs, 40);
  for (DwgDimAssocRef& r : e.refs) {
    s.T(r.className);
    if (r.className != L"AcDbOsnapPointRef")
      throw OdError(eCorruptedFile, OdString("DIMASSOC reference of a class not read"));
    s.RC(r.osnapType);
    std::int16_t objects = 0;
    s.sizeOf(objects, r.objects);
    s.BS(objects);
    s.handles(objects, r.objects);
    s.BS(r.subentType);
    s.BL(r.gsMarker);
    std::int32_t intersecting = 0;
    s.BL(intersecting);
    s.BD(r.param);
    s.BD3(r.point);
    bool lastPoint = false;
    s.B(lastPoint);
    if (intersecting != 0 || lastPoint)
      throw OdError(eCorruptedFile, OdString("DIMASSOC reference of a form not read"));
  }
  s.dataEnds();
}

// MATERIAL: the colours and maps in the order files store them; a colour's
// value only when it overrides the current one, a map's file name only when
// its source is an image file.
template <class S> void dwgFieldsMaterialColor(S& s, DwgMaterialColor& c) {
  s.RC(c.method);
  s.BD(c.factor);
  if (c.method == 1) s.BL(c.value);
}

template <class S> void dwgFieldsMaterialMap(S& s, DwgMaterialMap& m) {
  s.BD(m.blend);
  for (std::uint8_t& v : m.mapping) s.RC(v);
  for (double& v : m.transform) s.BD(v);
  s.RC(m.source);
  if (m.source == 1) s.T(m.file);
}

template <class S> void dwgFields(S& s, DwgMaterialData& e) {
  s.T(e.name);
  s.T(e.description);
  dwgFieldsMaterialColor(s, e.ambient);
  dwgFieldsMaterialColor(s, e.diffuse);
  dwgFieldsMaterialMap(s, e.maps[0]);
  dwgFieldsMaterialColor(s, e.specular);
  dwgFieldsMaterialMap(s, e.maps[1]);
  s.BD(e.gloss);
  dwgFieldsMaterialMap(s, e.maps[2]);
  s.BD(e.opacity);
  dwgFieldsMaterialMap(s, e.maps[3]);
  dwgFieldsMaterialMap(s, e.maps[4]);
  s.BD(e.refractionIndex);
  dwgFieldsMaterialMap(s, e.maps[5]);
  if (s.atLeast(DwgVersion::R2007)) {
    s.BD(e.translucence);
    s.BD(e.selfIllumination);
    s.BD(e.reflectivity);
    s.BL(e.illuminationModel);
    s.BL(e.channels);
    s.BL(e.mode);
  }
  s.dataEnds();
}

// Detail and section view styles. The model documentation part, then the
// style's own; values that the DXF groups give in one place are stored
// apart in places (the section identifier's position, extension and
// alignment and the bend extension come last, before the hatch angles).
template <class S> void dwgFieldsModelDoc(S& s, DwgModelDocViewStyle& d) {
  s.BS(d.version);
  s.T(d.description);
  s.B(d.modified);
  if (s.atLeast(DwgVersion::R2018)) {
    s.T(d.displayName);
    s.BL(d.flags);
  }
}

template <class S> void dwgFields(S& s, DwgDetailViewStyleData& e) {
  dwgFieldsModelDoc(s, e.doc);
  s.BS(e.version);
  s.BL(e.flags);
  s.H(e.idStyle);
  s.CMC(e.idColor);
  s.BD(e.idHeight);
  s.H(e.arrow);
  s.T(e.idText);
  s.BD(e.idSpacing);
  s.RC(e.idPlacement);
  s.CMC(e.arrowColor);
  s.BD(e.arrowSize);
  s.H(e.boundaryLtype);
  s.BL(e.boundaryWeight);
  s.CMC(e.boundaryColor);
  s.H(e.labelStyle);
  s.CMC(e.labelColor);
  s.BD(e.labelHeight);
  s.BL(e.labelAttachment);
  s.BD(e.labelOffset);
  s.BL(e.labelAlignment);
  s.T(e.labelPattern);
  s.H(e.connectionLtype);
  s.BL(e.connectionWeight);
  s.CMC(e.connectionColor);
  s.H(e.borderLtype);
  s.BL(e.borderWeight);
  s.CMC(e.borderColor);
  s.RC(e.showArrows);
  s.dataEnds();
}

template <class S> void dwgFields(S& s, DwgSectionViewStyleData& e) {
  dwgFieldsModelDoc(s, e.doc);
  s.BS(e.version);
  s.BL(e.flags);
  s.H(e.idStyle);
  s.CMC(e.idColor);
  s.BD(e.idHeight);
  s.H(e.arrowStart);
  s.H(e.arrowEnd);
  s.CMC(e.arrowColor);
  s.BD(e.arrowSize);
  s.T(e.excluded);
  s.BD(e.idOffset);
  s.H(e.planeLtype);
  s.BL(e.planeWeight);
  s.CMC(e.planeColor);
  s.H(e.bendLtype);
  s.BL(e.bendWeight);
  s.CMC(e.bendColor);
  s.BD(e.bendLength);
  s.BD(e.endLength);
  s.H(e.labelStyle);
  s.CMC(e.labelColor);
  s.BD(e.labelHeight);
  s.BL(e.labelAttachment);
  s.BD(e.labelOffset);
  s.BL(e.labelAlignment);
  s.T(e.labelPattern);
  s.CMC(e.hatchColor);
  s.CMC(e.hatchBackground);
  s.T(e.hatchPattern);
  s.BD(e.hatchScale);
  s.BL(e.hatchTransparency);
  s.B(e.hatchFlag1);
  s.B(e.hatchFlag2);
  s.BL(e.idPosition);
  s.BD(e.idExtension);
  s.BL(e.idAlignment);
  s.BD(e.bendExtension);
  std::int32_t n = 0;
  s.sizeOf(n, e.hatchAngles);
  s.BL(n);
  s.count(n, e.hatchAngles, 2);
  for (double& a : e.hatchAngles) s.BD(a);
  s.dataEnds();
}

// ACDB_BLOCKREPRESENTATION_DATA and ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION.
template <class S> void dwgFields(S& s, DwgBlockTieData& e) {
  s.BS(e.version);
  s.H(e.block);
  s.dataEnds();
}

// ACDBPERSSUBENTMANAGER and ACDBASSOCPERSSUBENTMANAGER: the values run to
// the end of the data (the associative manager's flag after them); each
// takes at least two bits, so the run is bounded by the object's size.
template <class S> void dwgFields(S& s, DwgSubentManagerData& e, bool assoc) {
  s.BL(e.version);
  if constexpr (S::kWrites) {
    for (std::int32_t& v : e.values) s.BL(v);
  } else {
    const std::size_t tail = assoc ? 1 : 0;
    while (s.dataLeft() > tail) s.BL(e.values.emplace_back());
  }
  if (assoc) s.B(e.flag);
  s.dataEnds();
}

// ACAD_EVALUATION_GRAPH.
template <class S> void dwgFields(S& s, DwgEvalGraphData& e) {
  s.BL(e.firstNode);
  s.BL(e.lastNode);
  std::int32_t nodes = 0;
  s.sizeOf(nodes, e.nodes);
  s.BL(nodes);
  s.count(nodes, e.nodes, 7 * 2 + 8);
  for (DwgEvalNode& n : e.nodes) {
    s.BL(n.id);
    s.BL(n.flags);
    s.BL(n.nextId);
    s.H(n.expression);
    for (std::int32_t& l : n.links) s.BL(l);
  }
  std::int32_t edges = 0;
  s.sizeOf(edges, e.edges);
  s.BL(edges);
  s.count(edges, e.edges, 10 * 2);
  for (DwgEvalEdge& d : e.edges) {
    s.BL(d.id);
    s.BL(d.flags);
    s.BL(d.refCount);
    s.BL(d.from);
    s.BL(d.to);
    for (std::int32_t& l : d.links) s.BL(l);
  }
  s.dataEnds();
}

// VISUALSTYLE. How each property is stored, as a letter: 'S' BS, 'L' BL,
// 'C' RC, 'B' B, 'D' BD, 'I' a real kept as a whole BL, 'M' CMC, 'T' text;
// '-' not stored. From 2013 on a property is stored as its kind says.
struct DwgVisualStyleProperty {
  char kind;  // L D M B T
  char before2010, in2010;
};

// clang-format off
inline constexpr DwgVisualStyleProperty kDwgVisualStyleLayout[kDwgVisualStyleProperties] = {
    // Faces: lighting model, lighting quality, colour mode, modifiers,
    // opacity, specular level, mono colour.
    {'L', 'S', 'S'}, {'L', 'S', 'S'}, {'L', 'S', 'S'}, {'L', 'L', 'L'}, {'D', 'D', 'D'}, {'D', 'D', 'D'},
    {'M', 'M', 'M'},
    // Edges: model, style, intersection and obscured colours and linetypes,
    // crease angle, modifiers, colour, opacity, width, overhang, jitter,
    // silhouette colour and width, halo gap, isolines, hide precision.
    {'L', 'S', 'S'}, {'L', 'L', 'L'}, {'M', 'M', 'M'}, {'M', 'M', 'M'}, {'L', 'S', 'S'}, {'L', 'S', 'S'},
    {'D', 'D', 'D'}, {'L', 'L', 'L'}, {'M', 'M', 'M'}, {'D', 'D', 'D'}, {'L', 'S', 'S'}, {'L', 'S', 'S'},
    {'L', 'S', 'S'}, {'M', 'M', 'M'}, {'L', 'S', 'S'}, {'L', 'C', 'S'}, {'L', 'S', 'S'}, {'B', 'B', 'B'},
    // Display: settings, brightness, shadow type.
    {'L', 'L', 'L'}, {'D', 'I', 'D'}, {'L', 'S', 'S'},
    // What files from 2013 on add.
    {'B', '-', '-'}, {'B', '-', '-'}, {'B', '-', '-'}, {'B', '-', '-'}, {'B', '-', '-'}, {'B', '-', '-'},
    {'B', '-', '-'}, {'B', '-', '-'}, {'B', '-', '-'}, {'L', '-', '-'}, {'D', '-', '-'}, {'D', '-', '-'},
    {'L', '-', '-'}, {'M', '-', '-'}, {'L', '-', '-'}, {'L', '-', '-'}, {'M', '-', '-'}, {'B', '-', '-'},
    {'L', '-', '-'}, {'L', '-', '-'}, {'L', '-', '-'}, {'B', '-', '-'}, {'L', '-', '-'}, {'M', '-', '-'},
    {'D', '-', '-'}, {'L', '-', '-'}, {'T', '-', '-'}, {'B', '-', '-'}, {'D', '-', '-'}, {'D', '-', '-'},
};
// clang-format on

// The order files before 2010 store the first 28 properties in; -1 marks
// where the edge style apply value sits among them.
inline constexpr int kDwgVisualStyleOldOrder[] = {0,  1,  2,  4,  5,  6,  3,  7,  8,  9,  10, 11, 13, 14, 15,
                                                  16, 17, 18, 19, 20, 21, 22, 23, 24, -1, 12, 25, 26, 27};

template <class S> void dwgFieldsVisualStyleValue(S& s, DwgVisualStyleValue& v, char how) {
  switch (how) {
    case 'S': s.BS(v.integer); break;
    case 'L': s.BL(v.integer); break;
    case 'C': s.RC(v.integer); break;
    case 'B': s.B(v.integer); break;
    case 'D': s.BD(v.real); break;
    case 'I': {
      std::int32_t whole = 0;
      s.derive(whole, std::clamp(v.real, -2147483648.0, 2147483647.0));
      s.BL(whole);
      v.real = whole;
      break;
    }
    case 'M': s.CMC(v.color); break;
    case 'T': s.T(v.text); break;
    default: break;
  }
}

template <class S> void dwgFields(S& s, DwgVisualStyleData& e) {
  s.T(e.description);
  s.BS(e.type);
  if (s.atMost(DwgVersion::R2007)) {
    for (int i : kDwgVisualStyleOldOrder) {
      if (i < 0) s.BS(e.edgeStyleApply);
      else dwgFieldsVisualStyleValue(s, e.values[std::size_t(i)], kDwgVisualStyleLayout[i].before2010);
    }
    if (s.atLeast(DwgVersion::R2007)) s.BD(e.unknown2007);
    s.B(e.internalOnly);
    return;
  }
  s.BS(e.layout);
  s.B(e.internalOnly);
  const bool all = s.atLeast(DwgVersion::R2013);
  for (std::size_t i = 0; i < kDwgVisualStyleProperties; ++i) {
    const char how = all ? kDwgVisualStyleLayout[i].kind : kDwgVisualStyleLayout[i].in2010;
    if (how == '-') break;
    dwgFieldsVisualStyleValue(s, e.values[i], how);
    s.BS(e.values[i].flag);
  }
}

template <class S> void dwgFields(S& s, DwgTextContextData& e) {
  s.BS(e.version);
  s.B(e.isDefault);
  s.H(e.scale);
  s.BS(e.horizontalMode);
  s.BD(e.rotation);
  s.RD2(e.insertion);
  s.RD2(e.alignment);
}

// VIEW and VPORT share the view part; what follows it is read for VPORT up
// to the viewport's corners and zoom, the rest is not needed.
template <class S> void dwgFieldsView(S& s, DwgViewData& e, bool vport) {
  dwgFieldsEntry(s, e.entry);
  s.BD(e.height);
  s.BD(e.width);  // VPORT: aspect ratio times height
  s.RD2(e.center);
  s.BD3(e.target);
  s.BD3(e.direction);
  s.BD(e.twist);
  s.BD(e.lens);
  s.BD(e.front);
  s.BD(e.back);
  for (int bit = 0; bit < 4; ++bit) {
    bool b = (e.viewMode >> bit) & 1;
    s.B(b);
    if (b) e.viewMode = std::int16_t(e.viewMode | (1 << bit));
  }
  if (s.atLeast(DwgVersion::R2000)) s.RC(e.renderMode);
  dwgFieldsLighting(s, false);
  std::uint64_t unused = 0;
  if (!vport) {
    s.B(e.paperSpace);
    bool associatedUcs = false;
    if (s.atLeast(DwgVersion::R2000)) s.B(associatedUcs);
    // References: the external reference block, then (2007+) background,
    // visual style and sun.
    s.H(e.entry.xrefBlock);
    if (s.atLeast(DwgVersion::R2007)) {
      s.H(unused);
      s.H(e.visualStyle);
      s.H(unused);
    }
    return;
  }
  s.RD2(e.lowerLeft);
  s.RD2(e.upperRight);
  bool ucsFollow = false;
  s.B(ucsFollow);
  s.BS(e.circleSides);
  // Grid, snap and UCS settings: drawing does not need them.
  bool fastZoom = true, gridOn = false, snapOn = false, snapStyle = false;
  unsigned ucsIcon = 3;
  std::int16_t isoPair = 0;
  double snapRotation = 0;
  DwgPoint2 gridSpacing, snapBase, snapSpacing{1, 1};
  s.B(fastZoom);
  s.BB(ucsIcon);
  s.B(gridOn);
  s.RD2(gridSpacing);
  s.B(snapOn);
  s.B(snapStyle);
  s.BS(isoPair);
  s.BD(snapRotation);
  s.RD2(snapBase);
  s.RD2(snapSpacing);
  if (s.atLeast(DwgVersion::R2000)) {
    bool unknown = false, ucsPerViewport = true;
    DwgPoint3 ucsOrigin, ucsX{1, 0, 0}, ucsY{0, 1, 0};
    double elevation = 0;
    std::int16_t orthoType = 0;
    s.B(unknown);
    s.B(ucsPerViewport);
    s.BD3(ucsOrigin);
    s.BD3(ucsX);
    s.BD3(ucsY);
    s.BD(elevation);
    s.BS(orthoType);
  }
  // References: the external reference block, (2007+) background, visual
  // style and sun, (2000+) named and base UCS.
  s.H(e.entry.xrefBlock);
  if (s.atLeast(DwgVersion::R2007)) {
    s.H(unused);
    s.H(e.visualStyle);
    s.H(unused);
  }
  if (s.atLeast(DwgVersion::R2000)) {
    s.H(unused);
    s.H(unused);
  }
}

// REGION, 3DSOLID and BODY. Version 1 stores the ciphered text in blocks,
// each a size and its bytes, ending at a zero size; version 2 the binary
// form through its end marker; an empty one (2013+) keeps its data in the
// data storage section. The wireframe and silhouette data after it are not
// read: nothing in the object that drawing needs follows them, and the
// references have a stream of their own. Writing gives the tail of a solid
// without wireframe: version 1 and empty solids say so and close with a
// second empty flag; from 2007 on a zero word follows (and, for empty
// solids from 2013 on, a flag saying no revision identifier follows), and
// the references end with the history object.
template <class S> void dwgFields(S& s, DwgModelerData& e) {
  s.B(e.empty);
  if (!e.empty) {
    s.B(e.unknown);
    s.BS(e.version);
  }
  if (!e.empty && e.version == 1) {
    for (std::size_t i = 0;; ++i) {
      std::int32_t size = 0;
      s.derive(size, i < e.blocks.size() ? e.blocks[i].size() : 0);
      s.BL(size);
      if (size == 0) break;
      if (size < 0) throw OdError(eCorruptedFile, OdString("negative modeler block size in DWG object"));
      if (i == e.blocks.size()) e.blocks.emplace_back();
      s.raw(e.blocks[i], std::size_t(size));  // bounded by what the object holds
    }
  } else if (!e.empty && e.version == 2) {
    s.bytesThrough(e.binary, "End-of-ASM-data");
  }
  if constexpr (S::kWrites) {
    if (e.empty || e.version == 1) {
      bool wireframe = false, emptyAgain = true;
      s.B(wireframe);
      s.B(emptyAgain);
    }
    if (s.atLeast(DwgVersion::R2007)) {
      std::int32_t unknown = 0;
      s.BL(unknown);
    }
    if (e.empty && s.atLeast(DwgVersion::R2013)) {
      bool revision = false;
      s.B(revision);
    }
    if (s.atLeast(DwgVersion::R2007)) s.H(e.history);
  }
}

// The fields of the object's kind: those it holds (writing), or new ones
// (reading).
template <class T> T& dwgSlot(DwgObject& o) {
  if (auto* p = dwgFieldsIf<T>(o.fields)) return *p;
  return dwgFieldsEmplace<T>(o.fields);
}

// The fields of an object of any kind read or written, chosen by its type
// (class-defined kinds by their DXF name). False for kinds without a list.
template <class S> bool dwgObjectFields(S& s, DwgObject& o) {
  switch (o.type) {
    case DwgType::Line: dwgFields(s, dwgSlot<DwgLine>(o)); break;
    case DwgType::Point: dwgFields(s, dwgSlot<DwgPointEnt>(o)); break;
    case DwgType::Circle: dwgFieldsCircle(s, dwgSlot<DwgCircle>(o), false); break;
    case DwgType::Arc: dwgFieldsCircle(s, dwgSlot<DwgCircle>(o), true); break;
    case DwgType::Ellipse: dwgFields(s, dwgSlot<DwgEllipse>(o)); break;
    case DwgType::Ray:
    case DwgType::XLine: dwgFields(s, dwgSlot<DwgRay>(o)); break;
    case DwgType::Text: {
      auto& t = dwgSlot<DwgTextData>(o);
      dwgFieldsText(s, t);
      s.H(t.style);
      break;
    }
    case DwgType::Attrib:
    case DwgType::Attdef: {
      auto& t = dwgSlot<DwgTextData>(o);
      dwgFieldsAttrib(s, t, o.type == DwgType::Attdef);
      s.H(t.style);
      break;
    }
    case DwgType::Insert:
    case DwgType::MInsert: dwgFieldsInsert(s, dwgSlot<DwgInsertData>(o), o.type == DwgType::MInsert); break;
    case DwgType::Vertex2d:
    case DwgType::Vertex3d:
    case DwgType::VertexMesh:
    case DwgType::VertexPface:
    case DwgType::VertexPfaceFace: dwgFieldsVertex(s, dwgSlot<DwgVertexData>(o), o.type); break;
    case DwgType::Polyline2d:
    case DwgType::Polyline3d:
    case DwgType::PolylinePface:
    case DwgType::PolylineMesh: dwgFieldsPolyline(s, dwgSlot<DwgPolylineData>(o), o.type); break;
    case DwgType::Solid:
    case DwgType::Trace: dwgFieldsSolid(s, dwgSlot<DwgFace>(o)); break;
    case DwgType::Face3d: dwgFields3dFace(s, dwgSlot<DwgFace>(o)); break;
    case DwgType::Shape: dwgFields(s, dwgSlot<DwgShapeData>(o)); break;
    case DwgType::Region:
    case DwgType::Solid3d:
    case DwgType::Body: dwgFields(s, dwgSlot<DwgModelerData>(o)); break;
    case DwgType::MText: {
      auto& t = dwgSlot<DwgMTextData>(o);
      dwgFields(s, t);
      s.H(t.style);  // the style comes first among the references
      dwgFieldsMTextTail(s, t);
      break;
    }
    case DwgType::Spline: dwgFields(s, dwgSlot<DwgSplineData>(o)); break;
    case DwgType::DimOrdinate:
    case DwgType::DimLinear:
    case DwgType::DimAligned:
    case DwgType::DimAng3Pt:
    case DwgType::DimAng2Ln:
    case DwgType::DimRadius:
    case DwgType::DimDiameter: dwgFieldsDimension(s, dwgSlot<DwgDimensionData>(o), o.type); break;
    case DwgType::LwPolyline: dwgFields(s, dwgSlot<DwgLwPolyline>(o)); break;
    case DwgType::Hatch: dwgFields(s, dwgSlot<DwgHatchData>(o)); break;
    case DwgType::Viewport: dwgFields(s, dwgSlot<DwgViewportData>(o)); break;
    case DwgType::Tolerance: dwgFields(s, dwgSlot<DwgToleranceData>(o)); break;
    case DwgType::Leader: dwgFields(s, dwgSlot<DwgLeaderData>(o)); break;
    case DwgType::MLine: dwgFields(s, dwgSlot<DwgMLineData>(o)); break;
    case DwgType::MLineStyle: dwgFields(s, dwgSlot<DwgMLineStyleData>(o)); break;
    case DwgType::BlockHeader: dwgFields(s, dwgSlot<DwgBlockHeaderData>(o)); break;
    case DwgType::Layer: dwgFields(s, dwgSlot<DwgLayerData>(o)); break;
    case DwgType::Ltype: dwgFields(s, dwgSlot<DwgLtypeData>(o)); break;
    case DwgType::Style: dwgFields(s, dwgSlot<DwgStyleData>(o)); break;
    case DwgType::AppId: dwgFields(s, dwgSlot<DwgAppIdData>(o)); break;
    case DwgType::View: dwgFieldsView(s, dwgSlot<DwgViewData>(o), false); break;
    case DwgType::Vport: dwgFieldsView(s, dwgSlot<DwgViewData>(o), true); break;
    case DwgType::Ucs: dwgFieldsEntry(s, dwgSlot<DwgTableEntry>(o)); break;
    case DwgType::Block: s.T(dwgSlot<DwgTableEntry>(o).name); break;  // the block's name
    case DwgType::DimStyle: dwgFields(s, dwgSlot<DwgDimStyleData>(o)); break;
    case DwgType::Dictionary: dwgFields(s, dwgSlot<DwgDictionaryData>(o)); break;
    case DwgType::XRecord: dwgFields(s, dwgSlot<DwgXRecordData>(o)); break;
    case DwgType::Group: dwgFields(s, dwgSlot<DwgGroupData>(o)); break;
    case DwgType::Layout: dwgFields(s, dwgSlot<DwgLayoutData>(o)); break;
    case DwgType::BlockControl:
    case DwgType::LayerControl:
    case DwgType::StyleControl:
    case DwgType::LtypeControl:
    case DwgType::ViewControl:
    case DwgType::UcsControl:
    case DwgType::VportControl:
    case DwgType::AppIdControl:
    case DwgType::DimStyleControl:
    case DwgType::VpEntHdrControl: dwgFieldsControl(s, dwgSlot<DwgControlData>(o), o.type); break;
    default:
      // Kinds that only have class numbers.
      if (o.dxfName == "IMAGE" || o.dxfName == "WIPEOUT") dwgFields(s, dwgSlot<DwgImageData>(o));
      else if (o.dxfName == "IMAGEDEF") dwgFields(s, dwgSlot<DwgImageDefData>(o));
      else if (o.dxfName == "SORTENTSTABLE") dwgFields(s, dwgSlot<DwgSortEntsData>(o));
      else if (o.dxfName == "MESH") dwgFields(s, dwgSlot<DwgMeshData>(o));
      else if (o.dxfName == "MULTILEADER") dwgFields(s, dwgSlot<DwgMLeaderData>(o));
      else if (o.dxfName == "ACAD_TABLE") dwgFields(s, dwgSlot<DwgTableData>(o));
      else if (o.dxfName == "TABLESTYLE") dwgFields(s, dwgSlot<DwgTableStyleData>(o));
      else if (o.dxfName == "CELLSTYLEMAP") dwgFields(s, dwgSlot<DwgCellStyleMapData>(o));
      else if (o.dxfName == "DBCOLOR") s.CMC(dwgSlot<DwgDbColorData>(o).color);
      else if (o.dxfName == "MLEADERSTYLE") dwgFields(s, dwgSlot<DwgMLeaderStyleData>(o));
      else if (o.dxfName == "SCALE") dwgFields(s, dwgSlot<DwgScaleData>(o));
      else if (o.dxfName == "DICTIONARYVAR") dwgFields(s, dwgSlot<DwgDictionaryVarData>(o));
      else if (o.dxfName == "RASTERVARIABLES") dwgFields(s, dwgSlot<DwgRasterVariablesData>(o));
      else if (o.dxfName == "WIPEOUTVARIABLES") dwgFields(s, dwgSlot<DwgWipeoutVariablesData>(o));
      else if (o.dxfName == "SPATIAL_FILTER") dwgFields(s, dwgSlot<DwgSpatialFilterData>(o));
      else if (o.dxfName == "PDFUNDERLAY" || o.dxfName == "DWFUNDERLAY" || o.dxfName == "DGNUNDERLAY")
        dwgFields(s, dwgSlot<DwgUnderlayData>(o));
      else if (o.dxfName == "PDFDEFINITION" || o.dxfName == "DWFDEFINITION" || o.dxfName == "DGNDEFINITION")
        dwgFields(s, dwgSlot<DwgUnderlayDefinitionData>(o));
      else if (o.dxfName == "DIMASSOC") dwgFields(s, dwgSlot<DwgDimAssocData>(o));
      else if (o.dxfName == "ACDB_BLOCKREPRESENTATION_DATA" || o.dxfName == "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION")
        dwgFields(s, dwgSlot<DwgBlockTieData>(o));
      else if (o.dxfName == "ACDBPERSSUBENTMANAGER" || o.dxfName == "ACDBASSOCPERSSUBENTMANAGER")
        dwgFields(s, dwgSlot<DwgSubentManagerData>(o), o.dxfName == "ACDBASSOCPERSSUBENTMANAGER");
      else if (o.dxfName == "ACAD_EVALUATION_GRAPH") dwgFields(s, dwgSlot<DwgEvalGraphData>(o));
      else if (o.dxfName == "VISUALSTYLE") dwgFields(s, dwgSlot<DwgVisualStyleData>(o));
      else if (o.dxfName == "MATERIAL") dwgFields(s, dwgSlot<DwgMaterialData>(o));
      else if (o.dxfName == "ACDBDETAILVIEWSTYLE") dwgFields(s, dwgSlot<DwgDetailViewStyleData>(o));
      else if (o.dxfName == "ACDBSECTIONVIEWSTYLE") dwgFields(s, dwgSlot<DwgSectionViewStyleData>(o));
      else if (o.dxfName == "ACDB_TEXTOBJECTCONTEXTDATA_CLASS") dwgFields(s, dwgSlot<DwgTextContextData>(o));
      else if (o.dxfName == "LAYOUT") dwgFields(s, dwgSlot<DwgLayoutData>(o));  // R2000 writing; read as fixed
      else return false;
      break;
  }
  return true;
}
