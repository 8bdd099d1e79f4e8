#include "DwgWriter.h"

#include "DwgBitWriter.h"
#include "DwgContainerWriter.h"
#include "DwgDataStorage.h"
#include "DwgHeaderFields.h"
#include "DwgModelFromDb.h"
#include "DwgObjectWriter.h"
#include "DwgParallel.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <system_error>
#include <thread>
#include <vector>

namespace {

// The data, text and handle streams of a section or object being written;
// before 2007 texts and references go with the data.
struct SectionStreams {
  SectionStreams(DwgVersion v, int codePage) : dat(v, codePage), str(v, codePage), hnd(v, codePage) {}
  DwgBitWriter dat, str, hnd;
  bool split() const { return dat.atLeast(DwgVersion::R2007); }

  // From 2007 on: the size in bits of data and texts, the data, the texts
  // with their size and a flag bit at the end, then the references.
  std::string take() {
    if (!split()) {
      dat.padByte();
      return dat.take();
    }
    DwgBitWriter out(dat.version(), dat.codePage());
    out.RL(0);
    out.append(dat);
    const std::size_t bits = str.bitPos();
    if (bits > 0) {
      out.append(str);
      if (bits < 0x8000) {
        out.RS(std::int16_t(bits));
      } else {
        out.RS(std::int16_t(bits >> 15));
        out.RS(std::int16_t(0x8000 | (bits & 0x7FFF)));
      }
    }
    out.B(bits > 0);
    out.patchRL(0, std::uint32_t(out.bitPos()));
    out.append(hnd);
    out.padByte();
    return out.take();
  }
};

// Writes the header list's fields.
class HeaderFieldWriter {
 public:
  explicit HeaderFieldWriter(SectionStreams& s) : m_s(s), m_w(s.dat) {}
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
  void T(std::wstring& s) {
    if (m_s.split()) m_s.str.TU(s);
    else m_w.TV(s);
  }
  void H(std::uint64_t& h) { (m_s.split() ? m_s.hnd : m_w).H(5, h); }
  void handseed(std::uint64_t& h) { m_w.H(0, h); }

 private:
  SectionStreams& m_s;
  DwgBitWriter& m_w;
};

std::string headerData(DwgModelOut& m) {
  SectionStreams streams(m.model.version, m.model.codePage);
  HeaderFieldWriter s(streams);
  dwgHeaderFields(s, m.model.header);
  dwgHeaderTail(s, m.tail);
  return streams.take();
}

// `perType`: the number of objects of each type (from 2004 on).
std::string classesData(const DwgModelOut& m, const std::vector<std::int32_t>& perType) {
  const DwgVersion v = m.model.version;
  SectionStreams streams(v, m.model.codePage);
  DwgBitWriter& w = streams.dat;
  auto text = [&](const std::wstring& s) {
    if (streams.split()) streams.str.TU(s);
    else w.TV(s);
  };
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
    text(c.appName);
    text(c.cppName);
    text(c.dxfName);
    w.B(c.wasZombie);
    w.BS(std::int16_t(c.itemClassId));
    if (v >= DwgVersion::R2004) {
      const bool known = c.number >= 0 && std::size_t(c.number) < perType.size();
      w.BL(known ? perType[std::size_t(c.number)] : 0);
      for (int i = 0; i < 4; ++i) w.BL(0);
    }
  }
  return streams.take();
}

DwgVersion toDwgVersion(OdDb::DwgVersion v) {
  switch (v) {
    case OdDb::vAC18: return DwgVersion::R2004;
    case OdDb::vAC24: return DwgVersion::R2010;
    case OdDb::vAC27: return DwgVersion::R2013;
    case OdDb::vAC32: return DwgVersion::R2018;
    default: return DwgVersion::R2000;
  }
}

}  // namespace

OdDb::DwgVersion odDwgWrittenVersion(OdDb::DwgVersion requested) {
  if (requested <= OdDb::vAC15) return OdDb::vAC15;
  if (requested <= OdDb::vAC18) return OdDb::vAC18;
  if (requested <= OdDb::vAC24) return OdDb::vAC24;  // 2007 files are not written: 2010 is the nearest
  if (requested <= OdDb::vAC27) return OdDb::vAC27;
  return OdDb::vAC32;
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
  // From 2010 on the section sizes have a high word, which files of these
  // maintenance releases keep.
  s.maintenance = v >= DwgVersion::R2010 ? 6 : 0;
  s.codePage = m.model.codePage;
  s.header = headerData(m);
  // Each object is encoded from its own fields alone, so they are encoded
  // in blocks on the usable cores, each into its own place in file order.
  // Places emptied while the objects were gathered are left out. The
  // objects of each type are counted in the same pass, for the classes.
  std::vector<DwgObject*> objects;
  objects.reserve(m.objects.size());
  std::vector<std::int32_t> perType;
  if (v >= DwgVersion::R2004) perType.assign(std::size_t(1) << 16, 0);
  for (std::size_t i = 0; i < m.objects.places(); ++i) {
    DwgObject& o = m.objects.at(i);
    if (!o.handle) continue;
    objects.push_back(&o);
    if (!perType.empty()) ++perType[o.type];
  }
  s.classes = classesData(m, perType);
  s.objects.resize(objects.size());
  // The fields are kept until all are encoded and then let go on one
  // thread (below): freed here, memory the model was made with would go
  // back to its arenas from every encoding thread at once, each free
  // waiting on the others for the arena's lock.
  odParallelBlocks(objects.size(), 4096, [&](std::size_t begin, std::size_t end) {
    DwgObjectEncoder encoder(v, m.model.codePage);
    for (std::size_t i = begin; i < end; ++i) s.objects[i] = {objects[i]->handle, encoder.encode(*objects[i])};
  });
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
  if (v >= DwgVersion::R2013 && !m.model.modelerData.empty()) s.dataStorage = dwgWriteDataStorage(m.model.modelerData);
  // The objects are encoded: they are released on a helper thread while
  // the container is written (joined when this ends, also on a throw).
  std::jthread release;
  try {
    release = std::jthread([done = std::move(m.objects)]() mutable { done = DwgObjectsOut(); });
  } catch (const std::system_error&) {}  // released here at the end instead
  result.bytes = dwgWriteContainer(s);
  return result;
}
