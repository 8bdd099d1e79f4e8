#include "DwgHeader.h"

#include "OdError.h"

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
  DwgBitReader probe(sec, s.version, s.codePage);
  probe.seekBit(endBit - 1);
  if (probe.B()) {
    std::size_t at = endBit - 1 - 16;
    probe.seekBit(at);
    std::size_t len = probe.RSu();
    if (len & 0x8000) {
      if (at < 16) corrupt("text size");
      at -= 16;
      probe.seekBit(at);
      len = (len & 0x7FFF) | (std::size_t(probe.RSu()) << 15);
    }
    if (len > at) corrupt("text size");
    h.str.seekBit(at - len);
    h.str.setBitLimit(at);
    r.setBitLimit(at - len);
  } else {
    h.str.setBitLimit(0);
    r.setBitLimit(endBit - 1);
  }
  return h;
}

}  // namespace

DwgHeaderVars dwgReadHeaderVars(const DwgSections& s) {
  DwgHeaderVars v;
  HeaderStreams h = openHeader(s);
  DwgBitReader& r = h.dat;
  const DwgVersion ver = s.version;
  const bool r14 = ver <= DwgVersion::R14;
  const bool upTo2000 = ver <= DwgVersion::R2000;
  const bool from2004 = ver >= DwgVersion::R2004;

  if (ver >= DwgVersion::R2013) r.BLL();  // REQUIREDVERSIONS
  for (int i = 0; i < 4; ++i) r.BD();     // fixed values
  for (int i = 0; i < 4; ++i) h.T();   // fixed texts
  r.BL();
  r.BL();
  if (r14) r.BS();
  if (upTo2000) h.H();  // current viewport entity header
  r.B();                // DIMASO
  r.B();                // DIMSHO
  if (r14) r.B();       // DIMSAV
  r.B();                // PLINEGEN
  r.B();                // ORTHOMODE
  r.B();                // REGENMODE
  v.fillMode = r.B();
  r.B();  // QTEXTMODE
  v.psLtScale = r.B();
  r.B();  // LIMCHECK
  if (r14) r.B();  // BLIPMODE
  if (from2004) r.B();
  r.B();  // USRTIMER
  r.B();  // SKPOLY
  v.angDir = r.B();
  r.B();  // SPLFRAME
  if (r14) {
    r.B();  // ATTREQ
    r.B();  // ATTDIA
  }
  v.mirrText = r.B();
  r.B();  // WORLDVIEW
  if (r14) r.B();  // WIREFRAME
  v.tileMode = r.B();
  r.B();  // PLIMCHECK
  r.B();  // VISRETAIN
  if (r14) r.B();  // DELOBJ
  r.B();           // DISPSILH
  r.B();           // PELLIPSE
  r.BS();          // PROXYGRAPHICS
  if (r14) r.BS(); // DRAGMODE
  r.BS();          // TREEDEPTH
  v.lunits = r.BS();
  v.luprec = r.BS();
  v.aunits = r.BS();
  v.auprec = r.BS();
  if (r14) r.BS();  // OSMODE
  r.BS();           // ATTMODE
  if (r14) r.BS();  // COORDS
  v.pdmode = r.BS();
  if (r14) r.BS();  // PICKSTYLE
  if (from2004) {
    r.BL();
    r.BL();
    r.BL();
  }
  for (int i = 0; i < 5; ++i) r.BS();  // USERI1-5
  for (int i = 0; i < 14; ++i) r.BS();  // SPLINESEGS ... TEXTQLTY
  v.ltScale = r.BD();
  v.textSize = r.BD();
  r.BD();  // TRACEWID
  r.BD();  // SKETCHINC
  r.BD();  // FILLETRAD
  r.BD();  // THICKNESS
  v.angBase = r.BD();
  v.pdSize = r.BD();
  r.BD();  // PLINEWID
  for (int i = 0; i < 5; ++i) r.BD();  // USERR1-5
  for (int i = 0; i < 4; ++i) r.BD();  // CHAMFERA-D
  r.BD();                              // FACETRES
  r.BD();                              // CMLSCALE
  v.celtScale = r.BD();
  if (ver <= DwgVersion::R2004) h.T();  // MENUNAME
  for (int i = 0; i < 4; ++i) r.BL();   // TDCREATE, TDUPDATE
  if (from2004) {
    r.BL();
    r.BL();
    r.BL();
  }
  for (int i = 0; i < 4; ++i) r.BL();  // TDINDWG, TDUSRTIMER
  r.CMC();                             // CECOLOR (its names, if any, are not needed)
  v.handseed = r.H().value;            // kept in the data stream in every version
  v.clayer = h.H();
  v.textStyle = h.H();
  v.celtype = h.H();
  if (ver >= DwgVersion::R2007) h.H();  // CMATERIAL
  v.dimStyle = h.H();
  h.H();  // CMLSTYLE
  if (!r14) r.BD();  // PSVPSCALE
  v.pInsBase = r.BD3();
  v.pExtMin = r.BD3();
  v.pExtMax = r.BD3();
  v.pLimMin = r.RD2();
  v.pLimMax = r.RD2();
  r.BD();  // ELEVATION
  for (int i = 0; i < 3; ++i) r.BD3();  // UCS origin and axes
  h.H();                                // UCSNAME
  if (!r14) {
    h.H();  // UCSORTHOREF
    r.BS();
    h.H();  // UCSBASE
    for (int i = 0; i < 6; ++i) r.BD3();
  }
  v.insBase = r.BD3();
  v.extMin = r.BD3();
  v.extMax = r.BD3();
  v.limMin = r.RD2();
  v.limMax = r.RD2();
  return v;
}
