// Draw functions of the four-point entities: SOLID and TRACE (filled
// areas), 3DFACE (edges, some of which may be invisible).
#include "OdDbFaces.h"
#include "OdGiDrawFunctions.h"

#include <cmath>
#include <vector>

namespace {

// Corners in outline order: the third and fourth points are stored crosswise.
std::vector<OdGePoint3d> filledOutline(const OdDbFourPointEntity& f) {
  std::vector<OdGePoint3d> pts{f.getPointAt(0), f.getPointAt(1), f.getPointAt(3), f.getPointAt(2)};
  if (pts[2] == pts[3]) pts.pop_back();  // a triangle repeats its third point
  return pts;
}

void drawFilled(const OdDbFourPointEntity& f, double thickness, const OdGeVector3d& normal, OdGiWorldDraw& wd) {
  wd.subEntityTraits().setFillType(kOdGiFillAlways);
  std::vector<OdGePoint3d> pts = filledOutline(f);
  OdGeVector3d n = normal.isZeroLength() ? OdGeVector3d::kZAxis : normal.normal();
  OdGeVector3d ext = n * thickness;
  bool extruded = thickness != 0 && std::isfinite(thickness);
  wd.geometry().polygonProc(OdInt32(pts.size()), pts.data(), &n, extruded ? &ext : nullptr);
}

}  // namespace

void odGiDrawSolid(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& s = static_cast<const OdDbSolid&>(e);
  drawFilled(s, s.thickness(), s.normal(), wd);
}

void odGiDrawTrace(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& t = static_cast<const OdDbTrace&>(e);
  drawFilled(t, t.thickness(), t.normal(), wd);
}

void odGiDrawFace(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& f = static_cast<const OdDbFace&>(e);
  OdGePoint3d pts[4] = {f.getPointAt(0), f.getPointAt(1), f.getPointAt(2), f.getPointAt(3)};
  int n = pts[2] == pts[3] ? 3 : 4;
  OdInt32 faceList[5] = {n, 0, 1, 2, 3};
  OdUInt8 vis[4];
  for (int i = 0; i < 4; ++i) vis[i] = f.isEdgeVisibleAt(i) ? kOdGiVisible : kOdGiInvisible;
  if (n == 3) vis[2] = (f.isEdgeVisibleAt(2) || f.isEdgeVisibleAt(3)) ? kOdGiVisible : kOdGiInvisible;
  OdGiEdgeData edges;
  edges.setVisibility(vis);
  wd.geometry().shellProc(4, pts, n + 1, faceList, &edges, nullptr, nullptr);
}
