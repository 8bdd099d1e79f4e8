#include "OdDbBlockReference.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbTexts.h"

ODRX_DEFINE_MEMBERS(OdDbBlockReference, OdDbEntity, "INSERT")
ODRX_DEFINE_MEMBERS(OdDbMInsertBlock, OdDbBlockReference, "INSERT")

OdGeMatrix3d OdDbBlockReference::blockTransform() const {
  OdGePoint3d base;
  if (auto block = odOpen<OdDbBlockTableRecord>(blockTableRecord())) base = block->origin();
  return OdGeMatrix3d::translation(m_position.asVector()) * OdGeMatrix3d::planeToWorld(m_normal) *
         OdGeMatrix3d::rotation(m_rotation, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(m_scale) *
         OdGeMatrix3d::translation(-base.asVector());
}

OdDbObjectId OdDbBlockReference::appendAttribute(const OdSmartPtr<OdDbAttribute>& attr) {
  if (!attr) return OdDbObjectId();
  OdDbObjectId id = attr->objectId();
  if (id.isNull()) {
    OdDbDatabase* db = database();
    if (!db) throw OdError(eNoDatabase);
    id = db->addOdDbObject(attr.get(), objectId());
  }
  attr->setOwnerId(objectId());
  m_attributes.append(id);
  return id;
}

OdResult OdDbBlockReference::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  auto block = odOpen<OdDbBlockTableRecord>(blockTableRecord());
  if (!block) return eNotApplicable;
  OdGeExtents3d inner;
  if (block->getGeomExtents(inner) != eOk) return eNotApplicable;
  inner.transformBy(blockTransform());
  ext = inner;
  return eOk;
}
