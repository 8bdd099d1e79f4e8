// Draw function of hatches: solid and gradient fills as filled polygons
// with their islands left empty, patterns as their lines clipped to the
// boundary, too dense patterns as the boundary alone.
#include "OdDbHatch.h"
#include "OdGiDrawFunctions.h"
#include "OdGiHatchFill.h"

#include <cmath>
#include <iostream>

namespace {

using namespace OdGiHatchFill;

OdGeVector3d unitNormal(const OdGeVector3d& n) { return n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal(); }

void drawBoundary(const std::vector<Loop>& loops, const OdGeMatrix3d& toWorld, OdGiWorldDraw& wd) {
  std::vector<OdGePoint3d> pts;
  for (const auto& l : loops) {
    pts.clear();
    for (const auto& p : l) pts.push_back(toWorld * OdGePoint3d(p.x, p.y, 0));
    if (pts.empty()) continue;
    pts.push_back(pts.front());
    wd.geometry().polylineProc(OdInt32(pts.size()), pts.data(), nullptr, nullptr, -1);
  }
}

}  // namespace

void odGiDrawHatch(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& hatch = static_cast<const OdDbHatch&>(e);
  const OdGeVector3d normal = unitNormal(hatch.normal());
  const double elevation = std::isfinite(hatch.elevation()) ? hatch.elevation() : 0.0;
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal) * OdGeMatrix3d::translation({0, 0, elevation});

  std::vector<Loop> loops;
  std::vector<bool> textBoxes;
  const double deviation = wd.worldDeviation(kOdGiMaxDevForCurve, toWorld * OdGePoint3d::kOrigin);
  for (const auto& loop : hatch.loops()) {
    if (loops.size() >= kMaxLoops || wd.isRegenAborted()) break;
    Loop pts = loopPoints(loop, deviation);
    if (pts.empty()) continue;
    loops.push_back(std::move(pts));
    textBoxes.push_back((loop.type & 8) != 0);
  }
  if (loops.empty()) return;
  const std::vector<Loop> active = activeLoops(loops, hatch.hatchStyle(), textBoxes);

  OdGiSubEntityTraits& traits = wd.subEntityTraits();
  if (hatch.isSolidFill() || hatch.isGradient()) {
    const OdCmEntityColor color = traits.trueColor();
    const OdGiFillType fill = traits.fillType();
    // A gradient is filled with its first colour.
    if (hatch.isGradient() && !hatch.gradientColors().isEmpty()) traits.setTrueColor(hatch.gradientColors()[0]);
    traits.setFillType(kOdGiFillAlways);
    std::vector<OdGePoint3d> pts;
    for (const auto& area : solidAreas(active)) {
      pts.clear();
      for (const auto& p : area) pts.push_back(toWorld * OdGePoint3d(p.x, p.y, 0));
      wd.geometry().polygonProc(OdInt32(pts.size()), pts.data(), &normal, nullptr);
    }
    traits.setFillType(fill);
    traits.setTrueColor(color);
    return;
  }

  std::vector<Segment> segments;
  if (hatch.patternLines().isEmpty() || !patternSegments(active, hatch.patternLines(), segments)) {
    if (!hatch.patternLines().isEmpty())
      std::cout << "Hatch " << hatch.patternName().toUtf8() << " " << hatch.handle().ascii().toUtf8()
                << ": pattern too dense, drawn as its boundary" << std::endl;
    drawBoundary(active, toWorld, wd);
    return;
  }
  for (const auto& s : segments) {
    if (wd.isRegenAborted()) return;
    OdGePoint3d pts[2] = {toWorld * OdGePoint3d(s.from.x, s.from.y, 0), toWorld * OdGePoint3d(s.to.x, s.to.y, 0)};
    wd.geometry().polylineProc(2, pts, &normal, nullptr, -1);
  }
}
