// What a reader made of an entity, as text to compare between the DWG and
// the DXF reading of one drawing: its kind, linetype name, normal and the
// points that place it, in world coordinates.
#pragma once

#include "OdDbAll.h"

#include <cmath>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>

namespace cvntest {

inline std::string numberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return buf;
}

inline std::string pointText(const OdGePoint3d& p) {
  std::string s(1, '(');
  s.append(numberText(p.x)).append(1, ',').append(numberText(p.y)).append(1, ',').append(numberText(p.z));
  return s.append(1, ')');
}
inline std::string pointText(const OdGeVector3d& v) { return pointText(OdGePoint3d(v.x, v.y, v.z)); }

// The points that place the entity: centres, positions, corners.
inline std::string placeText(const OdDbEntity& e) {
  if (auto* c = OdDbCircle::cast(&e)) return pointText(c->center());
  if (auto* a = OdDbArc::cast(&e)) return pointText(a->center());
  if (auto* el = OdDbEllipse::cast(&e)) return pointText(el->center());
  if (auto* t = OdDbText::cast(&e)) return pointText(t->position()) + pointText(t->alignmentPoint());
  if (auto* r = OdDbBlockReference::cast(&e)) return pointText(r->position());
  if (auto* l = OdDbLine::cast(&e)) return pointText(l->startPoint()) + pointText(l->endPoint());
  if (auto* s = OdDbShape::cast(&e)) return pointText(s->position());
  if (auto* f = OdDbFourPointEntity::cast(&e)) {
    std::string t;
    for (int i = 0; i < 4; ++i) t += pointText(f->getPointAt(i));
    return t;
  }
  if (auto* d = OdDbDimension::cast(&e)) return pointText(d->textPosition()) + pointText(d->dimBlockPosition());
  if (auto* m = OdDbMText::cast(&e)) return pointText(m->location()) + pointText(m->direction());
  return "";
}

inline std::string normalText(const OdDbEntity& e) {
  if (auto* c = OdDbCircle::cast(&e)) return pointText(c->normal());
  if (auto* a = OdDbArc::cast(&e)) return pointText(a->normal());
  if (auto* el = OdDbEllipse::cast(&e)) return pointText(el->normal());
  if (auto* t = OdDbText::cast(&e)) return pointText(t->normal());
  if (auto* r = OdDbBlockReference::cast(&e)) return pointText(r->normal());
  if (auto* l = OdDbLine::cast(&e)) return pointText(l->normal());
  if (auto* m = OdDbMText::cast(&e)) return pointText(m->normal());
  if (auto* d = OdDbDimension::cast(&e)) return pointText(d->normal());
  return "";
}

inline std::string upperText(OdString s) { return s.makeUpper().toUtf8(); }

// Kind, linetype (upper case: the two formats may spell names differently),
// normal and placing points.
inline std::string entityFacts(const OdDbEntity& e) {
  return std::string(e.isA()->name().toUtf8()) + " lt=" + upperText(e.linetype()) + " n=" + normalText(e) +
         " at=" + placeText(e);
}

// A table's grid: rows x columns, direction, row heights and column widths,
// then per cell its kind, whether a merge covers it and the spans of its own
// merge; with `texts` also each cell's text, alignment and text height.
inline std::string tableFacts(const OdDbTable& t, bool texts) {
  std::string s = std::to_string(t.numRows()) + "x" + std::to_string(t.numColumns()) + pointText(t.direction());
  for (double h : t.rowHeights()) s += " h" + numberText(h);
  for (double w : t.columnWidths()) s += " w" + numberText(w);
  for (const OdDbTableCell& c : t.cells()) {
    s += " [" + std::to_string(c.type) + (c.merged ? "m" : "") + std::to_string(c.mergedWidth) + "x" +
         std::to_string(c.mergedHeight);
    if (texts) s += " '" + c.text.toUtf8() + "' a" + std::to_string(c.alignment) + " th" + numberText(c.textHeight);
    s += "]";
  }
  return s;
}

// Facts of every entity of every block, block by block in table order,
// entities in drawing order.
inline std::string drawingFacts(OdDbDatabase& db) {
  std::string s;
  auto table = odOpen<OdDbSymbolTable>(db.getBlockTableId());
  if (!table) return s;
  for (OdDbObjectId bid : table->recordIds()) {
    auto block = odOpen<OdDbBlockTableRecord>(bid);
    if (!block) continue;
    for (OdDbObjectId eid : block->entityIds())
      if (auto e = odOpen<OdDbEntity>(eid)) s += upperText(block->getName()) + ": " + entityFacts(*e) + "\n";
  }
  return s;
}

// Every text of a complex linetype, as "LINETYPE/element: text" (names upper case).
inline std::set<std::string> linetypeTexts(OdDbObjectId table) {
  std::set<std::string> texts;
  if (auto t = odOpen<OdDbSymbolTable>(table))
    for (auto it = t->newIterator(); !it->done(); it->step())
      if (auto* r = OdDbLinetypeTableRecord::cast(it->getRecord().get()))
        for (int i = 0; i < r->numDashes(); ++i)
          if (r->dashes()[std::size_t(i)].isText()) {
            std::string name = r->getName().toUtf8();
            for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
            texts.insert(name + "/" + std::to_string(i) + ": " + r->textAt(i).toUtf8());
          }
  return texts;
}

}  // namespace cvntest
