#include "OdDbRasterImage.h"

ODRX_DEFINE_MEMBERS(OdDbRasterImageDef, OdDbObject, "IMAGEDEF")
ODRX_DEFINE_MEMBERS(OdDbRasterImage, OdDbEntity, "IMAGE")
ODRX_DEFINE_MEMBERS(OdDbWipeout, OdDbRasterImage, "WIPEOUT")

OdResult OdDbRasterImage::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  OdGeVector3d u = m_u * m_size.x, v = m_v * m_size.y;
  ext.addPoint(m_origin);
  ext.addPoint(m_origin + u);
  ext.addPoint(m_origin + v);
  ext.addPoint(m_origin + u + v);
  return eOk;
}
