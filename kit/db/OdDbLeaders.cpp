#include "OdDbLeaders.h"

ODRX_DEFINE_MEMBERS(OdDbLeader, OdDbCurve, "LEADER")
ODRX_DEFINE_MEMBERS(OdDbMLeader, OdDbEntity, "MULTILEADER")

OdResult OdDbLeader::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const OdGePoint3d& p : m_vertices) ext.addPoint(p);
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
