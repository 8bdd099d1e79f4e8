// Compares a drawing with the drawing a writer made of it and a reader read
// back: entities per block and kind, entity handles, the facts that place
// each entity (kind, linetype, normal, points), its extents, the names of
// layers, linetypes, text styles, blocks and layouts, and a few header
// values. Returns one line per difference, so that a test can show them and
// a fuzz target can stop on the first.
#pragma once

#include "EntityFacts.h"
#include "OdDbAll.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <charconv>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cvntest {

using KindCounts = std::map<std::string, int>;
// True for the source entities the written file is expected to hold.
using EntityKept = std::function<bool(const OdDbEntity&)>;

inline std::string upperName(const OdString& s) {
  std::string u = s.toUtf8();
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Calls `f(blockName, entity)` for every entity of every block.
template <class F> void forEachEntity(OdDbDatabase& db, F f) {
  auto blocks = odOpen<OdDbSymbolTable>(db.getBlockTableId());
  if (!blocks) return;
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    if (!block) continue;
    const std::string name = upperName(block->getName());
    for (const OdDbObjectId& id : block->entityIds())
      if (auto e = odOpen<OdDbEntity>(id)) f(name, *e);
  }
}

// "BLOCK KIND" -> count, for every block of the drawing.
inline KindCounts entityKindCounts(OdDbDatabase& db, const EntityKept& kept = {}) {
  KindCounts counts;
  forEachEntity(db, [&](const std::string& block, const OdDbEntity& e) {
    if (!kept || kept(e)) ++counts[block + " " + e.isA()->dxfName().toUtf8()];
  });
  return counts;
}

inline std::set<std::string> recordNames(OdDbObjectId table) {
  std::set<std::string> names;
  if (auto t = odOpen<OdDbSymbolTable>(table))
    for (auto it = t->newIterator(); !it->done(); it->step())
      if (auto r = it->getRecord()) names.insert(upperName(r->getName()));
  return names;
}

inline std::set<std::string> layoutNames(OdDbDatabase& db) {
  std::set<std::string> names;
  for (const OdDbObjectId& id : db.layoutIds())
    if (auto l = odOpen<OdDbLayout>(id)) names.insert(l->getLayoutName().toUtf8());
  return names;
}

inline std::string describeCounts(const KindCounts& c) {
  std::string s;
  for (const auto& [k, n] : c) s += k + " " + std::to_string(n) + "\n";
  return s;
}

// `s` with control bytes and spaces shown as \xNN, so that names that differ
// only in them can be told apart in a report.
inline std::string visibleText(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string v;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u > 0x20 && u != 0x7F && c != '\\') v += c;
    else v.append("\\x").append(1, kHex[u >> 4]).append(1, kHex[u & 15]);
  }
  return v;
}

// Equal, or both not a number.
inline bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b) {
  return sameValue(a.x, b.x) && sameValue(a.y, b.y) && sameValue(a.z, b.z);
}
inline bool finitePoint(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

inline std::string vectorText(const OdGeVector3d& v) { return pointText(OdGePoint3d(v.x, v.y, v.z)); }

// The fields that make the kinds without placing facts what they are.
inline std::string keyFields(const OdDbEntity& e) {
  std::string s;
  if (auto* l = OdDbLeader::cast(&e)) {
    // A hook line's point (before the last) is drawn from the others; a
    // reader adds it where the format leaves it out.
    const auto& v = l->vertices();
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!(l->hasHookLine() && v.size() >= 3 && i + 2 == v.size())) s += pointText(v[i]);
    s += " arrow=" + std::to_string(l->hasArrowHead()) + " spline=" + std::to_string(l->isSplined()) +
         " anno=" + std::to_string(int(l->annoType())) + vectorText(l->horizontalDirection()) + vectorText(l->normal());
  } else if (auto* f = OdDbFcf::cast(&e)) {
    s = f->text().toUtf8() + pointText(f->location()) + vectorText(f->direction()) + vectorText(f->normal());
  } else if (auto* m = OdDbMline::cast(&e)) {
    s = pointText(m->startPoint()) + " scale=" + numberText(m->scale()) + " flags=" + std::to_string(m->flags()) +
        " elements=" + std::to_string(m->numElements());
    for (const OdDbMlineVertex& v : m->vertices()) {
      s += pointText(v.position) + vectorText(v.direction) + vectorText(v.miter);
      for (const auto& params : v.elementParams)
        for (double p : params) s.append(1, ' ').append(numberText(p));
    }
  } else if (auto* ml = OdDbMLeader::cast(&e)) {
    const OdDbMLeaderContext& cx = ml->context();
    s = ml->contentType() == OdDbMLeader::kMTextContent ? cx.text.toUtf8() + pointText(cx.textLocation) : "";
    if (cx.hasBlock && !cx.hasMText) s += " block" + pointText(cx.blockPosition);
    s += " base" + pointText(cx.contentBasePoint) + " type=" + std::to_string(int(ml->leaderLineType()));
    for (const OdDbMLeaderRoot& r : cx.roots) {
      s += " root" + pointText(r.connectionPoint);
      for (const OdDbMLeaderLine& l : r.lines)
        for (const OdGePoint3d& p : l.points) s += pointText(p);
    }
  } else if (auto* mesh = OdDbSubDMesh::cast(&e)) {
    for (const OdGePoint3d& p : mesh->vertices()) s += pointText(p);
    s += " faces";
    for (OdInt32 i : mesh->faceList()) s += " " + std::to_string(i);
  } else if (auto* t = OdDbTable::cast(&e)) {
    // The grid and the cells' kinds and merges; texts may change in a
    // version that keeps them in the drawing's code page.
    s = tableFacts(*t, false) + pointText(t->position());
  } else if (auto* r = OdDbRasterImage::cast(&e)) {
    s = pointText(r->origin()) + vectorText(r->uVector()) + vectorText(r->vVector()) +
        " size=" + numberText(r->imageSize().x) + "x" + numberText(r->imageSize().y) +
        " clip=" + std::to_string(r->isClipped()) + "/" + std::to_string(int(r->clipBoundaryType()));
    for (const OdGePoint2d& p : r->clipBoundary()) s += " " + numberText(p.x) + "," + numberText(p.y);
  }
  return s;
}

// The differences of `back` (read from the written file) from `src`.
inline std::vector<std::string> drawingDifferences(OdDbDatabase& src, OdDbDatabase& back, const EntityKept& kept) {
  std::vector<std::string> diffs;
  // Kinds a writer leaves out are left out of both sides: a writer may
  // leave out some entities of a kind and keep the others (a region without
  // modeler data beside regions with it); leftOutDifferences checks how many.
  const std::string want = describeCounts(entityKindCounts(src, kept)),
                    got = describeCounts(entityKindCounts(back, kept));
  if (want != got) diffs.push_back("entities per block and kind:\n" + got + "instead of\n" + want);
  std::vector<std::uint64_t> handles;
  forEachEntity(
      back, [&](const std::string&, const OdDbEntity& e) { handles.push_back(OdUInt64(e.objectId().getHandle())); });
  for (std::uint64_t h : handles) {
    auto a = odOpen<OdDbEntity>(src.getOdDbObjectId(OdDbHandle(h)));
    auto b = odOpen<OdDbEntity>(back.getOdDbObjectId(OdDbHandle(h)));
    if (!a || !b) {
      diffs.push_back("handle " + std::to_string(h) + " not an entity of the source");
      continue;
    }
    const std::string fa = entityFacts(*a) + keyFields(*a), fb = entityFacts(*b) + keyFields(*b);
    if (fa != fb) diffs.push_back("entity " + std::to_string(h) + ": " + fb + " instead of " + fa);
    // Every entity sits where it sat: its extents are the source entity's.
    // A leader's hook line point is left out: DWG files keep no such point
    // and a reader draws it from the leader's other points (which are
    // compared above), so a hook point elsewhere in the source moves.
    if (auto* l = OdDbLeader::cast(a.get()); l && l->hasHookLine()) continue;
    OdGeExtents3d ea, eb;
    if (a->getGeomExtents(ea) != eOk || !finitePoint(ea.minPoint()) || !finitePoint(ea.maxPoint())) continue;
    if (b->getGeomExtents(eb) != eOk) {
      diffs.push_back("entity " + std::to_string(h) + " lost its extents");
      continue;
    }
    const double tol = 1e-6 * std::max(1.0, (ea.maxPoint() - ea.minPoint()).length());
    if (!ea.minPoint().isEqualTo(eb.minPoint(), OdGeTol(tol)) || !ea.maxPoint().isEqualTo(eb.maxPoint(), OdGeTol(tol)))
      diffs.push_back(a->isA()->dxfName().toUtf8() + " " + std::to_string(h) + " moved: " + pointText(ea.minPoint()) +
                      pointText(ea.maxPoint()) + " to " + pointText(eb.minPoint()) + pointText(eb.maxPoint()));
  }
  const auto names = [&](const char* what, const std::set<std::string>& b, const std::set<std::string>& a) {
    if (a == b) return;
    std::string s = std::string(what) + " names differ:";
    for (const std::string& n : b) s.append(" ").append(visibleText(n));
    s += " instead of";
    for (const std::string& n : a) s.append(" ").append(visibleText(n));
    diffs.push_back(s);
  };
  names("layer", recordNames(back.getLayerTableId()), recordNames(src.getLayerTableId()));
  names("linetype", recordNames(back.getLinetypeTableId()), recordNames(src.getLinetypeTableId()));
  names("text style", recordNames(back.getTextStyleTableId()), recordNames(src.getTextStyleTableId()));
  names("block", recordNames(back.getBlockTableId()), recordNames(src.getBlockTableId()));
  names("layout", layoutNames(back), layoutNames(src));
  if (!sameValue(back.getLTSCALE(), src.getLTSCALE())) diffs.push_back("LTSCALE differs");
  if (back.getLUNITS() != src.getLUNITS()) diffs.push_back("LUNITS differs");
  if (back.getTILEMODE() != src.getTILEMODE()) diffs.push_back("TILEMODE differs");
  if (!samePoint(back.getEXTMIN(), src.getEXTMIN()) || !samePoint(back.getEXTMAX(), src.getEXTMAX()))
    diffs.push_back("EXTMIN/EXTMAX differ: " + pointText(back.getEXTMIN()) + pointText(back.getEXTMAX()) +
                    " instead of " + pointText(src.getEXTMIN()) + pointText(src.getEXTMAX()));
  auto layerA = odOpen<OdDbSymbolTableRecord>(src.getCLAYER()),
       layerB = odOpen<OdDbSymbolTableRecord>(back.getCLAYER());
  if (!layerA != !layerB || (layerA && upperName(layerA->getName()) != upperName(layerB->getName())))
    diffs.push_back("CLAYER differs");
  return diffs;
}

// The label a DWG writer's notes give an entity's kind.
inline std::string dwgNoteKind(const OdDbEntity& e) {
  const auto* proxy = OdDbProxyEntity::cast(&e);
  return proxy ? proxy->originalDxfName().toUtf8() + " (proxy)" : e.isA()->dxfName().toUtf8();
}

// The kinds a DWG writer's notes name as not written ("... KIND not
// written", "... KIND (proxy) not written" for the kinds a DXF drawing
// keeps as proxies) are not expected in its file.
inline EntityKept keptByDwgNotes(const std::vector<std::string>& notes) {
  return [notes](const OdDbEntity& e) {
    const std::string noted = " " + dwgNoteKind(e) + " not written";
    return std::none_of(notes.begin(), notes.end(),
                        [&](const std::string& note) { return note.find(noted) != std::string::npos; });
  };
}

// For each kind the notes name ("N KIND not written ..."), the file read
// back holds exactly N entities of that kind fewer than the source.
inline std::vector<std::string> leftOutDifferences(OdDbDatabase& src, OdDbDatabase& back,
                                                   const std::vector<std::string>& notes) {
  std::map<std::string, int> srcCount, backCount;
  forEachEntity(src, [&](const std::string&, const OdDbEntity& e) { ++srcCount[dwgNoteKind(e)]; });
  forEachEntity(back, [&](const std::string&, const OdDbEntity& e) { ++backCount[dwgNoteKind(e)]; });
  std::vector<std::string> diffs;
  for (const std::string& note : notes) {
    const std::size_t space = note.find(' '), tail = note.rfind(" not written");
    if (space == std::string::npos || tail == std::string::npos || tail <= space) continue;
    const std::string kind = note.substr(space + 1, tail - space - 1);
    int leftOut = 0;
    std::from_chars(note.data(), note.data() + space, leftOut);
    // Objects of the same name (not entities) are counted in the note too.
    if (srcCount[kind] == 0 || leftOut > srcCount[kind]) continue;
    if (backCount[kind] != srcCount[kind] - leftOut)
      diffs.push_back(kind + ": " + std::to_string(backCount[kind]) + " read back of " +
                      std::to_string(srcCount[kind]) + ", " + std::to_string(leftOut) + " noted as not written");
  }
  return diffs;
}

}  // namespace cvntest
