#include "OdDbDimension.h"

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
