// Graphics of radius, diameter and jogged radius dimensions.
#include "OdGiDimBlockBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A leader along u through the chord point p of a circle about c, with the
// text inside or outside the circle and the arrowhead on the circle.
void radiusLeader(OdGiDimBlockBuilder& b, const OdGePoint3d& c, const OdGePoint3d& p, const OdGePoint3d& far,
                  const std::wstring& text) {
  const OdGiDimVars& v = b.vars();
  const OdGeVector3d u = (p - c).normal();
  const double r = c.distanceTo(p), asz = v.arrowSize(), width = b.textWidth(text);
  const OdGeVector3d n = b.normal();
  const OdGeVector3d outDir = b.readable(u, v.textOutsideHorizontal());
  const OdGePoint3d dflt =
      p + u * (2 * asz + width / 2 + v.textGap()) +
      (v.textAbove() ? n.crossProduct(outDir) * (v.textGap() + 0.6 * v.textHeight()) : OdGeVector3d());
  OdGePoint3d textPos = b.textPosition(dflt);
  const double s = (textPos - c).dotProduct(u);
  const bool outside = s > r;
  const OdGeVector3d textDir = b.readable(u, outside ? v.textOutsideHorizontal() : v.textInsideHorizontal());
  // Text moved by the user keeps its point on the line; the text stands above it.
  if ((b.dimension().dimTypeFlags() & 128) && v.textAbove())
    textPos += n.crossProduct(textDir) * (v.textGap() + 0.6 * v.textHeight());
  const double half = std::fabs(u.dotProduct(textDir)) * width / 2 + v.textGap();
  if (outside) {
    b.arrow(1, p, -u);
    b.line(p + u * b.arrowTrim(1), c + u * (v.textAbove() ? s + half : s - half), OdGiDimBlockBuilder::kDimLine);
    if (v.integer(172) != 0) b.line(far, p, OdGiDimBlockBuilder::kDimLine);  // dimtofl: line inside as well
  } else {
    b.arrow(1, p, u);
    b.line(c + u * (s - half), p - u * b.arrowTrim(1), OdGiDimBlockBuilder::kDimLine);
  }
  b.text(text, textPos, textDir);
}

void jogged(OdGiDimBlockBuilder& b, const OdDbRadialDimensionLarge& dim) {
  const OdGePoint3d c = dim.center(), p = dim.chordPoint(), oc = dim.overrideCenter(), j = dim.jogPoint();
  if (!finite(c) || !finite(p) || !finite(oc) || !finite(j) || c.distanceTo(p) < 1e-12) return;
  const OdGiDimVars& v = b.vars();
  const OdGeVector3d u = (p - c).normal();
  const std::wstring text = b.measuredText(c.distanceTo(p), OdGiDimMeasure::kLinear, L"R");
  // Along the radius from the chord point to the jog, across in a zig-zag,
  // then parallel to the radius to the override centre.
  const OdGePoint3d j1 = c + u * (j - c).dotProduct(u);
  const OdGePoint3d j2 = oc + u * (j - oc).dotProduct(u);
  double angle = std::isfinite(dim.jogAngle()) ? dim.jogAngle() : 0.785;
  angle = std::clamp(angle, 0.1, 1.5);
  const double across = j1.distanceTo(j2);
  const OdGePoint3d mid = j1 + (j2 - j1) * 0.5 + u * (across / 2 / std::tan(angle) * 0.5);
  b.arrow(1, p, u);
  b.line(p - u * b.arrowTrim(1), j1, OdGiDimBlockBuilder::kDimLine);
  b.line(j1, mid, OdGiDimBlockBuilder::kDimLine);
  b.line(mid, j2, OdGiDimBlockBuilder::kDimLine);
  b.line(j2, oc, OdGiDimBlockBuilder::kDimLine);
  const OdGeVector3d textDir = b.readable(u, v.textInsideHorizontal());
  const OdGePoint3d dflt = p - u * (2 * v.arrowSize() + b.textWidth(text) / 2) +
                           b.normal().crossProduct(textDir) * (v.textGap() + 0.6 * v.textHeight());
  b.text(text, b.textPosition(dflt), textDir);
}

}  // namespace

void odGiBuildRadialDimension(OdGiDimBlockBuilder& b) {
  const OdDbDimension& dim = b.dimension();
  if (auto* large = OdDbRadialDimensionLarge::cast(const_cast<OdDbDimension*>(&dim))) return jogged(b, *large);
  if (auto* r = OdDbRadialDimension::cast(const_cast<OdDbDimension*>(&dim))) {
    const OdGePoint3d c = r->center(), p = r->chordPoint();
    if (!finite(c) || !finite(p) || c.distanceTo(p) < 1e-12) return;
    radiusLeader(b, c, p, c, b.measuredText(c.distanceTo(p), OdGiDimMeasure::kLinear, L"R"));
    return;
  }
  auto& d = static_cast<const OdDbDiametricDimension&>(dim);
  OdGePoint3d p = d.chordPoint(), q = d.farChordPoint();
  if (!finite(p) || !finite(q) || p.distanceTo(q) < 1e-12) return;
  const OdGePoint3d c = p + (q - p) * 0.5;
  // The arrowhead goes to the end away from the text.
  const OdGePoint3d textAt = d.textPosition();
  if (finite(textAt) && textAt.distanceTo(q) > textAt.distanceTo(p) + 1e-6 * p.distanceTo(q)) std::swap(p, q);
  radiusLeader(b, c, p, q, b.measuredText(p.distanceTo(q), OdGiDimMeasure::kLinear, L"\u2205"));
}
