// The modeler data of regions, solids and bodies as tests find and compare it.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <map>

#include "OdDbAll.h"
#include "OdMdEdges.h"
#include "OdMdSectionData.h"

// The edges as text, numbers rounded to what both forms of a body keep.
inline std::vector<std::string> edgesText(std::string_view data) {
  std::vector<std::string> out;
  char buf[64];
  auto add = [&](std::string& s, double v) {
    std::snprintf(buf, sizeof buf, " %.6g", std::fabs(v) < 1e-9 ? 0.0 : v);
    s += buf;
  };
  for (const OdMdEdge& e : OdMd::edgesOf(data)) {
    std::string s = std::to_string(int(e.kind));
    for (const OdGePoint3d& p : {e.start, e.end, e.center}) {
      add(s, p.x);
      add(s, p.y);
      add(s, p.z);
    }
    add(s, e.sweep);
    for (const OdGePoint3d& p : e.controlPoints) add(s, p.x + p.y + p.z);
    out.push_back(std::move(s));
  }
  return out;
}

struct Solid {
  std::string kind;  // DXF name
  std::string data;
};

// Every region, solid and body by handle, with its modeler data from the
// entity or the drawing's ACDSDATA section.
inline std::map<OdUInt64, Solid> solidsOf(OdDbDatabase& db) {
  const OdMdSectionIndex section(db.acdsData());
  std::map<OdUInt64, Solid> out;
  auto blocks = odOpen<OdDbBlockTable>(db.getBlockTableId());
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    for (auto e = block->newIterator(); !e->done(); e->step()) {
      OdDbEntityPtr ent = e->entity();
      auto* m = OdDbModelerGeometry::cast(ent.get());
      if (!m) continue;
      const OdUInt64 handle = OdUInt64(ent->getDbHandle());
      out[handle] = {ent->isA()->dxfName().toUtf8(), m->acisData().empty() ? section.dataOf(handle) : m->acisData()};
    }
  }
  return out;
}
