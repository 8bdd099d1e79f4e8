#include "OdDbSymbolTableRecords.h"

#include "OdDbSymbolTable.h"
#include "OdGeMatrix3d.h"

#include <algorithm>
#include <numbers>

ODRX_DEFINE_MEMBERS(OdDbSymbolTableRecord, OdDbObject, "")
ODRX_DEFINE_MEMBERS(OdDbLayerTableRecord, OdDbSymbolTableRecord, "LAYER")
ODRX_DEFINE_MEMBERS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord, "LTYPE")
ODRX_DEFINE_MEMBERS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord, "STYLE")
ODRX_DEFINE_MEMBERS(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord, "")
ODRX_DEFINE_MEMBERS(OdDbViewTableRecord, OdDbAbstractViewTableRecord, "VIEW")
ODRX_DEFINE_MEMBERS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord, "VPORT")
ODRX_DEFINE_MEMBERS(OdDbUCSTableRecord, OdDbSymbolTableRecord, "UCS")
ODRX_DEFINE_MEMBERS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord, "DIMSTYLE")
ODRX_DEFINE_MEMBERS(OdDbRegAppTableRecord, OdDbSymbolTableRecord, "APPID")

void OdDbSymbolTableRecord::setName(const OdString& name) {
  OdString old = m_name;
  m_name = name;
  if (auto table = odOpen<OdDbSymbolTable>(ownerId())) table->recordRenamed(this, old);
}

void OdDbTextStyleTableRecord::font(OdString& typeface, bool& bold, bool& italic, int& charset,
                                    int& pitchAndFamily) const {
  typeface = m_typeface;
  italic = (m_fontFlags & 0x1000000) != 0;
  bold = (m_fontFlags & 0x2000000) != 0;
  charset = m_fontFlags & 0xFF;
  pitchAndFamily = (m_fontFlags >> 8) & 0xFF;
}

void OdDbTextStyleTableRecord::setFont(const OdString& typeface, bool bold, bool italic, int charset,
                                       int pitchAndFamily) {
  m_typeface = typeface;
  m_fontFlags = (charset & 0xFF) | ((pitchAndFamily & 0xFF) << 8) | (italic ? 0x1000000 : 0) | (bold ? 0x2000000 : 0);
}

OdGeVector3d OdDbViewportTableRecord::upVector() const {
  // The view's y axis: the direction's arbitrary axes, turned by the twist.
  OdGeVector3d dir = viewDirection().isZeroLength() ? OdGeVector3d::kZAxis : viewDirection().normal();
  OdGeVector3d up = dir.isParallelTo(OdGeVector3d::kZAxis) ? OdGeVector3d::kYAxis : OdGeVector3d::kZAxis - dir * dir.z;
  up.normalize();
  return up.rotateBy(-viewTwist(), dir);
}

const OdDbDimStyleTableRecord::Value* OdDbDimStyleTableRecord::find(OdInt16 code) const {
  auto it = std::find_if(m_values.begin(), m_values.end(), [code](const Value& v) { return v.code == code; });
  return it == m_values.end() ? nullptr : &*it;
}

void OdDbDimStyleTableRecord::set(const Value& v) {
  auto it = std::find_if(m_values.begin(), m_values.end(), [&v](const Value& x) { return x.code == v.code; });
  if (it == m_values.end()) m_values.push_back(v);
  else *it = v;
}

std::span<const OdDbDimStyleTableRecord::Initial> OdDbDimStyleTableRecord::initialValues() {
  static constexpr Initial kInitial[] = {
      {40, 1.0},                   // DIMSCALE
      {41, 0.18},                  // DIMASZ
      {42, 0.0625},                // DIMEXO
      {43, 0.38},                  // DIMDLI
      {44, 0.18},                  // DIMEXE
      {49, 1.0},                   // DIMFXL
      {50, std::numbers::pi / 4},  // DIMJOGANG, in radians
      {73, 1},                     // DIMTIH
      {74, 1},                     // DIMTOH
      {140, 0.18},                 // DIMTXT
      {141, 0.09},                 // DIMCEN
      {143, 25.4},                 // DIMALTF
      {144, 1.0},                  // DIMLFAC
      {146, 1.0},                  // DIMTFAC
      {147, 0.09},                 // DIMGAP
      {171, 2},                    // DIMALTD
      {270, 2},                    // DIMUNIT
      {271, 4},                    // DIMDEC
      {272, 4},                    // DIMTDEC
      {273, 2},                    // DIMALTU
      {274, 2},                    // DIMALTTD
      {277, 2},                    // DIMLUNIT
      {278, '.'},                  // DIMDSEP
      {283, 1},                    // DIMTOLJ
      {287, 3},                    // DIMFIT
      {289, 3},                    // DIMATFIT
      {371, OdDb::kLnWtByBlock},   // DIMLWD
      {372, OdDb::kLnWtByBlock},   // DIMLWE
  };
  return kInitial;
}

double OdDbDimStyleTableRecord::initialValue(OdInt16 code) {
  const auto all = initialValues();
  const auto it = std::find_if(all.begin(), all.end(), [code](const Initial& i) { return i.code == code; });
  return it == all.end() ? 0.0 : it->value;
}

OdDbDimStyleTableRecord::Value OdDbDimStyleTableRecord::value(OdInt16 code) const {
  if (const Value* v = find(code)) return *v;
  Value v;
  v.code = code;
  v.real = initialValue(code);
  v.integer = OdInt32(v.real);
  return v;
}
