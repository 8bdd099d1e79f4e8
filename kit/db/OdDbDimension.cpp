#include "OdDbDimension.h"

#include "OdDbBlockTableRecord.h"
#include "OdGeMatrix3d.h"

#include <cmath>

ODRX_DEFINE_MEMBERS(OdDbDimension, OdDbEntity, "DIMENSION")
ODRX_DEFINE_MEMBERS(OdDbAlignedDimension, OdDbDimension, "DIMENSION")
ODRX_DEFINE_MEMBERS(OdDbRotatedDimension, OdDbDimension, "DIMENSION")
ODRX_DEFINE_MEMBERS(OdDb2LineAngularDimension, OdDbDimension, "DIMENSION")
ODRX_DEFINE_MEMBERS(OdDb3PointAngularDimension, OdDbDimension, "DIMENSION")
ODRX_DEFINE_MEMBERS(OdDbDiametricDimension, OdDbDimension, "DIMENSION")
ODRX_DEFINE_MEMBERS(OdDbRadialDimension, OdDbDimension, "DIMENSION")
ODRX_DEFINE_MEMBERS(OdDbOrdinateDimension, OdDbDimension, "DIMENSION")
ODRX_DEFINE_MEMBERS(OdDbArcDimension, OdDbDimension, "ARC_DIMENSION")
ODRX_DEFINE_MEMBERS(OdDbRadialDimensionLarge, OdDbDimension, "LARGE_RADIAL_DIMENSION")

OdResult OdDbDimension::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  auto block = odOpen<OdDbBlockTableRecord>(dimBlockId());
  if (!block || block->getGeomExtents(ext) != eOk) return eNotApplicable;
  const OdGePoint3d at = m_blockPosition;
  if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
    ext.transformBy(OdGeMatrix3d::translation(at - OdGePoint3d::kOrigin));
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
