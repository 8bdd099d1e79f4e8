#include "OdDbFaces.h"

ODRX_DEFINE_MEMBERS(OdDbPoint, OdDbEntity, "POINT")
ODRX_DEFINE_MEMBERS(OdDbShape, OdDbEntity, "SHAPE")
ODRX_DEFINE_MEMBERS(OdDbFourPointEntity, OdDbEntity, "")
ODRX_DEFINE_MEMBERS(OdDbSolid, OdDbFourPointEntity, "SOLID")
ODRX_DEFINE_MEMBERS(OdDbTrace, OdDbFourPointEntity, "TRACE")
ODRX_DEFINE_MEMBERS(OdDbFace, OdDbFourPointEntity, "3DFACE")

OdResult OdDbPoint::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  ext.addPoint(m_pos);
  return eOk;
}

OdResult OdDbFourPointEntity::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const OdGePoint3d& p : m_pts) ext.addPoint(p);
  return eOk;
}
