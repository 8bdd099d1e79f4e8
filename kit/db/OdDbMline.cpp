#include "OdDbMline.h"

ODRX_DEFINE_MEMBERS(OdDbMlineStyle, OdDbObject, "MLINESTYLE")
ODRX_DEFINE_MEMBERS(OdDbMline, OdDbEntity, "MLINE")

OdResult OdDbMline::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const OdDbMlineVertex& v : m_vertices) {
    ext.addPoint(v.position);
    // Elements lie along the miter at their offsets (the first parameter).
    for (const OdArray<double>& params : v.elementParams)
      if (!params.isEmpty()) ext.addPoint(v.position + v.miter * params[0]);
  }
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
