// Object coordinate systems of planar entities. A planar entity's normal
// picks its plane; points kept in the plane's coordinates turn into world
// coordinates by the arbitrary-axis rule. The drawing readers and writers of
// both formats clean and convert through these functions, so that a drawing
// reads and writes alike in either format.
#pragma once
#include "OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>

// A usable direction: a zero or non-finite vector becomes `fallback`, any
// other is made unit length. A vector whose length overflows is scaled down
// by its largest part first, so that it keeps its direction.
inline OdGeVector3d odGeCleanDirection(const OdGeVector3d& v, const OdGeVector3d& fallback) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || v.isZeroLength(OdGeTol(1e-12)))
    return fallback;
  if (std::isfinite(v.length())) return v.normal();
  const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  return OdGeVector3d(v.x / m, v.y / m, v.z / m).normal();
}

// A usable normal: zero or non-finite ones become the z axis, the default
// of files that leave the normal out.
inline OdGeVector3d odGeCleanNormal(const OdGeVector3d& n) { return odGeCleanDirection(n, OdGeVector3d::kZAxis); }

inline bool odGeIsPlusZ(const OdGeVector3d& n) { return n.x == 0 && n.y == 0 && n.z > 0; }

// A point in the object coordinates of the (clean) normal `n`, in world coordinates.
inline OdGePoint3d odGeOcsToWorld(const OdGePoint3d& p, const OdGeVector3d& n) {
  return odGeIsPlusZ(n) ? p : OdGeMatrix3d::planeToWorld(n) * p;
}

// A world point in the object coordinates of the normal `n`, as files keep
// the points of planar entities; unchanged for +Z.
inline OdGePoint3d odGeWorldToOcs(const OdGePoint3d& p, const OdGeVector3d& n) {
  return odGeIsPlusZ(n) ? p : OdGeMatrix3d::worldToPlane(n) * p;
}

// The x direction of a multi-line text: the stored one when usable, else
// the world x axis projected into the text's plane (readers of the format
// take the direction's default as world x, whatever the extrusion, so a
// mirrored plane does not turn the text round); the plane's own x axis when
// the plane stands across world x.
inline OdGeVector3d odGeTextDirection(const OdGeVector3d& stored, const OdGeVector3d& n) {
  OdGeVector3d x = OdGeVector3d::kXAxis - n * n.dotProduct(OdGeVector3d::kXAxis);
  return odGeCleanDirection(stored, x.length() < 1e-9 ? OdGeMatrix3d::arbitraryXAxis(n) : x.normal());
}
