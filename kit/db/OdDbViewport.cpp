#include "OdDbViewport.h"

ODRX_DEFINE_MEMBERS(OdDbViewport, OdDbEntity, "VIEWPORT")

OdResult OdDbViewport::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  ext.addPoint(m_center - OdGeVector3d(m_width / 2, m_height / 2, 0));
  ext.addPoint(m_center + OdGeVector3d(m_width / 2, m_height / 2, 0));
  return eOk;
}
