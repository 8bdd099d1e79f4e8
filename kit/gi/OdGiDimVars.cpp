#include "OdGiDimVars.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDimension.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecords.h"
#include "OdResBuf.h"

#include <cmath>

namespace {

// Codes whose values name blocks in old drawings (R12 keeps arrow block
// names in 5, 6, 7 and the later ones keep handles in 342, 343, 344).
constexpr OdInt16 kBlockNameCodes[][2] = {{5, 342}, {6, 343}, {7, 344}};

OdDbObjectId blockByName(OdDbDatabase* db, const OdString& name) {
  if (!db || name.isEmpty()) return {};
  auto table = odOpen<OdDbSymbolTable>(db->getBlockTableId());
  return table ? table->getAt(name) : OdDbObjectId();
}

// Applies the "DSTYLE" pairs of the "ACAD" extended data.
void applyOverrides(const OdDbDimension& dim, OdGiDimVars& vars, OdDbDatabase* db) {
  OdResBufPtr rb = dim.xData(OdString(L"ACAD"));
  bool inList = false;
  int guard = 0;
  for (OdResBuf* p = rb.get(); p && ++guard < 100000; p = p->nextRb()) {
    if (!inList) {
      if (p->restype() == 1000 && p->getString() == OdString(L"DSTYLE")) {
        OdResBuf* open = p->nextRb();
        if (open && open->restype() == 1002 && open->getString() == OdString(L"{")) {
          inList = true;
          p = open;
        }
      }
      continue;
    }
    if (p->restype() == 1002) break;  // the closing brace
    if (p->restype() != 1070) continue;
    const OdInt16 code = p->getInt16();
    OdResBuf* value = p->nextRb();
    if (!value) break;
    OdGiDimVars::Value v;
    switch (value->restype()) {
      case 1040:
        v.real = value->getDouble();
        v.integer = OdInt32(std::isfinite(v.real) ? v.real : 0);
        break;
      case 1070:
      case 1071:
        v.integer = value->getInt32();
        v.real = v.integer;
        break;
      case 1000: v.text = value->getString(); break;
      case 1005:
        if (db) v.id = db->getOdDbObjectId(value->getHandle());
        break;
      default: break;
    }
    vars.set(code, v);
    p = value;
  }
}

}  // namespace

OdGiDimVars OdGiDimVars::of(const OdDbDimension& dim) {
  OdGiDimVars vars;
  vars.m_db = dim.database();
  auto style = odOpen<OdDbDimStyleTableRecord>(dim.dimensionStyle());
  if (!style && vars.m_db) style = odOpen<OdDbDimStyleTableRecord>(vars.m_db->getDIMSTYLE());
  if (style) {
    for (const auto& s : style->values()) vars.set(s.code, Value{s.real, s.integer, s.text, s.id, s.rgb});
    for (const auto& pair : kBlockNameCodes) {
      const Value* named = vars.find(pair[0]);
      if (named && !named->text.isEmpty() && vars.id(pair[1]).isNull()) {
        Value v;
        v.id = blockByName(vars.m_db, named->text);
        vars.set(pair[1], v);
      }
    }
  }
  applyOverrides(dim, vars, vars.m_db);
  return vars;
}

const OdGiDimVars::Value* OdGiDimVars::find(OdInt16 code) const {
  auto it = m_values.find(code);
  return it == m_values.end() ? nullptr : &it->second;
}

double OdGiDimVars::real(OdInt16 code) const {
  const Value* v = find(code);
  return v && std::isfinite(v->real) ? v->real : OdDbDimStyleTableRecord::initialValue(code);
}

OdInt32 OdGiDimVars::integer(OdInt16 code) const {
  const Value* v = find(code);
  return v ? v->integer : OdInt32(OdDbDimStyleTableRecord::initialValue(code));
}

OdString OdGiDimVars::text(OdInt16 code) const {
  const Value* v = find(code);
  return v ? v->text : OdString();
}

OdDbObjectId OdGiDimVars::id(OdInt16 code) const {
  const Value* v = find(code);
  return v ? v->id : OdDbObjectId();
}

double OdGiDimVars::scale() const {
  const double s = real(40);
  return s > 0 && s < 1e100 ? s : 1.0;
}

OdDbObjectId OdGiDimVars::arrowBlock(int which) const {
  if (which > 0 && integer(173) != 0) return id(OdInt16(which == 1 ? 343 : 344));
  return id(342);
}
