#include "OdDbEntity.h"

#include "OdDbDatabase.h"
#include "OdDbSymbolTableRecords.h"

ODRX_DEFINE_MEMBERS(OdDbEntity, OdDbObject, "")
ODRX_DEFINE_MEMBERS(OdDbCurve, OdDbEntity, "")

OdString OdDbEntity::layer() const {
  auto rec = odOpen<OdDbLayerTableRecord>(layerId());
  return rec ? rec->getName() : OdString();
}

OdResult OdDbEntity::setLayer(const OdString& name) {
  OdDbDatabase* db = database();
  if (!db) return eNoDatabase;
  OdDbObjectId id = db->getLayerId(name);
  if (id.isNull()) return eKeyNotFound;
  m_layer = id.stub();
  return eOk;
}

OdString OdDbEntity::linetype() const {
  auto rec = odOpen<OdDbLinetypeTableRecord>(linetypeId());
  return rec ? rec->getName() : OdString(L"ByLayer");
}

OdResult OdDbEntity::setLinetype(const OdString& name) {
  OdDbDatabase* db = database();
  if (!db) return eNoDatabase;
  OdDbObjectId id = db->getLinetypeId(name);
  if (id.isNull()) return eKeyNotFound;
  m_linetype = id.stub();
  return eOk;
}

const std::string& OdDbEntity::proxyGraphics() const {
  static const std::string kNone;
  return extraIfAny() ? extraIfAny()->proxyGraphics : kNone;
}

void OdDbEntity::setProxyGraphics(std::string data) {
  if (extraIfAny() || !data.empty()) extra().proxyGraphics = std::move(data);
}

void OdDbEntity::setPlotStyleName(OdDbObjectId id) {
  if (extraIfAny() || !id.isNull()) extra().plotStyle = id.stub();
}

void OdDbEntity::setMaterial(OdDbObjectId id) {
  if (extraIfAny() || !id.isNull()) extra().material = id.stub();
}

OdResult OdDbEntity::getGeomExtents(OdGeExtents3d&) const { return eNotApplicable; }

void OdDbEntity::setPropertiesFrom(const OdDbEntity* o) {
  if (!o) return;
  m_layer = o->m_layer;
  m_linetype = o->m_linetype;
  setPlotStyleName(o->plotStyleNameId());
  setMaterial(o->materialId());
  m_ltScale = o->m_ltScale;
  m_color = o->m_color;
  m_transparency = o->m_transparency;
  m_lineWeight = o->m_lineWeight;
  m_invisible = o->m_invisible;
}
