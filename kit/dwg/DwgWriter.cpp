#include "DwgWriter.h"

#include "DwgBitWriter.h"
#include "DwgContainerWriter.h"
#include "DwgHeaderFields.h"
#include "DwgModelFromDb.h"
#include "DwgObjectWriter.h"
#include "OdDbDatabase.h"
#include "OdError.h"

namespace {

// Writes the header list's fields; references sit in the data stream up to
// 2004, as every value does.
class HeaderFieldWriter {
 public:
  explicit HeaderFieldWriter(DwgBitWriter& w) : m_w(w) {}
  bool atLeast(DwgVersion v) const { return m_w.atLeast(v); }
  bool atMost(DwgVersion v) const { return m_w.atMost(v); }
  template <class T> void B(T& v) { m_w.B(bool(v)); }
  template <class T> void BS(T& v) { m_w.BS(std::int16_t(v)); }
  template <class T> void BL(T& v) { m_w.BL(std::int32_t(v)); }
  template <class T> void RC(T& v) { m_w.RC(std::uint8_t(v)); }
  void BLL(std::uint64_t& v) { m_w.BLL(v); }
  void BD(double& v) { m_w.BD(v); }
  void RD2(DwgPoint2& p) { m_w.RD2(p); }
  void BD3(DwgPoint3& p) { m_w.BD3(p); }
  void CMC(DwgColor& c) { m_w.CMC(c); }
  void T(std::wstring& s) { m_w.TV(s); }
  void H(std::uint64_t& h) { m_w.H(5, h); }
  void handseed(std::uint64_t& h) { m_w.H(0, h); }

 private:
  DwgBitWriter& m_w;
};

std::string headerData(DwgModelOut& m) {
  DwgBitWriter w(m.model.version, m.model.codePage);
  HeaderFieldWriter s(w);
  dwgHeaderFields(s, m.model.header);
  dwgHeaderTail(s, m.tail);
  w.padByte();
  return w.take();
}

std::string classesData(const DwgModelOut& m) {
  const DwgVersion v = m.model.version;
  DwgBitWriter w(v, m.model.codePage);
  if (v >= DwgVersion::R2004) {
    int highest = DwgType::FirstClass - 1;
    for (const DwgClass& c : m.model.classes) highest = std::max(highest, c.number);
    w.BS(std::int16_t(highest));
    w.RC(0);
    w.RC(0);
    w.B(true);
  }
  for (const DwgClass& c : m.model.classes) {
    w.BS(std::int16_t(c.number));
    w.BS(std::int16_t(c.proxyFlags));
    w.TV(c.appName);
    w.TV(c.cppName);
    w.TV(c.dxfName);
    w.B(c.wasZombie);
    w.BS(std::int16_t(c.itemClassId));
    if (v >= DwgVersion::R2004) {
      std::int32_t count = 0;
      for (const auto& [h, o] : m.model.objects) count += o.type == c.number ? 1 : 0;
      w.BL(count);
      for (int i = 0; i < 4; ++i) w.BL(0);
    }
  }
  w.padByte();
  return w.take();
}

DwgVersion toDwgVersion(OdDb::DwgVersion v) {
  switch (v) {
    case OdDb::vAC18: return DwgVersion::R2004;
    default: return DwgVersion::R2000;
  }
}

}  // namespace

OdDb::DwgVersion odDwgWrittenVersion(OdDb::DwgVersion requested) {
  if (requested <= OdDb::vAC15) return OdDb::vAC15;
  if (requested <= OdDb::vAC18) return OdDb::vAC18;
  // The later versions keep their header variables and texts in separate
  // streams that this writer does not write yet: 2004 is the newest it writes.
  return OdDb::vAC18;
}

DwgWriteResult odWriteDwg(OdDbDatabase& db, const DwgWriteOptions& options) {
  DwgWriteResult result;
  OdDb::DwgVersion requested = options.version == OdDb::kDHL_Unknown ? db.originalFileVersion() : options.version;
  result.version = odDwgWrittenVersion(requested);
  if (result.version != requested)
    result.notes.push_back(std::string("DWG written as ") + odDwgVersionName(result.version) + " (the drawing is " +
                           (*odDwgVersionName(requested) ? odDwgVersionName(requested) : "an older version") + ")");
  const DwgVersion v = toDwgVersion(result.version);
  DwgModelOut m = dwgModelFromDb(db, v);
  for (const auto& [kind, count] : m.skipped)
    result.notes.push_back(std::to_string(count) + " " + kind + " not written to DWG");

  DwgWriteSections s;
  s.version = v;
  s.codePage = m.model.codePage;
  s.header = headerData(m);
  s.classes = classesData(m);
  s.objects.reserve(m.model.order.size());
  for (std::uint64_t h : m.model.order) {
    DwgObject& o = m.model.objects.at(h);
    s.objects.push_back({h, dwgEncodeObject(o, v, m.model.codePage)});
  }
  s.handSeed = m.handSeed;
  s.controls.block = m.tail.blockControl;
  s.controls.layer = m.tail.layerControl;
  s.controls.style = m.tail.styleControl;
  s.controls.ltype = m.tail.ltypeControl;
  s.controls.view = m.tail.viewControl;
  s.controls.ucs = m.tail.ucsControl;
  s.controls.vport = m.tail.vportControl;
  s.controls.appId = m.tail.appIdControl;
  s.controls.dimStyle = m.tail.dimStyleControl;
  s.controls.vpEntHdr = m.tail.vpEntHdrControl;
  s.controls.namedObjects = m.tail.namedObjects;
  s.controls.mlineStyles = m.tail.mlineStyleDict;
  s.controls.groups = m.tail.groupDict;
  s.measurement = int(db.getMEASUREMENT());
  result.bytes = dwgWriteContainer(s);
  return result;
}
