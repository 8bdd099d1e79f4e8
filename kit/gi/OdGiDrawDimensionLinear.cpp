// Graphics of linear (rotated, aligned) and ordinate dimensions.
#include "OdGiDimBlockBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Distance of the text's middle above the line it stands on.
double textLift(const OdGiDimVars& v) { return v.textGap() + 0.6 * v.textHeight(); }

// The dimension line from d1 to d2 with its arrowheads, split around the
// text when the text sits on the line.
void dimensionLine(OdGiDimBlockBuilder& b, const OdGePoint3d& d1, const OdGePoint3d& d2, const OdGeVector3d& fallback,
                   const OdGePoint3d& textPos, const OdGeVector3d& textDir, double textWidth) {
  const OdGiDimVars& v = b.vars();
  const double len = d1.distanceTo(d2), asz = v.arrowSize();
  const OdGeVector3d dl = len > 1e-12 ? (d2 - d1) / len : fallback;
  const bool inside = len >= 2 * asz;
  double from = 0, to = len;  // along dl from d1
  if (inside) {
    from = b.arrowIsTick(1) ? -v.dimLineExtension() : b.arrowTrim(1);
    to = len - (b.arrowIsTick(2) ? -v.dimLineExtension() : b.arrowTrim(2));
    b.arrow(1, d1, -dl);
    b.arrow(2, d2, dl);
  } else {
    // Arrows outside, pointing in, with a stub of line beyond each.
    b.arrow(1, d1, dl);
    b.arrow(2, d2, -dl);
    b.line(d1 - dl * (b.arrowTrim(1) > 0 ? asz : 0), d1 - dl * (2 * asz), OdGiDimBlockBuilder::kDimLine);
    b.line(d2 + dl * (b.arrowTrim(2) > 0 ? asz : 0), d2 + dl * (2 * asz), OdGiDimBlockBuilder::kDimLine);
  }
  // Text on the line: the line stops a gap short of the text's box.
  const OdGeVector3d up = b.normal().crossProduct(textDir);
  const double across = std::fabs((textPos - d1).dotProduct(b.normal().crossProduct(dl)));
  const double at = (textPos - d1).dotProduct(dl);
  if (!v.textAbove() && textWidth > 0 && across < v.textHeight() / 2 && at > from && at < to) {
    // Where the line leaves the text's box, grown by the gap.
    const double cx = std::fabs(dl.dotProduct(textDir)), cy = std::fabs(dl.dotProduct(up));
    double half = 1e300;
    if (cx > 1e-9) half = std::min(half, (textWidth / 2 + v.textGap()) / cx);
    if (cy > 1e-9) half = std::min(half, (v.textHeight() / 2 + v.textGap()) / cy);
    if (at - half > from) b.line(d1 + dl * from, d1 + dl * (at - half), OdGiDimBlockBuilder::kDimLine);
    if (at + half < to) b.line(d1 + dl * to, d1 + dl * (at + half), OdGiDimBlockBuilder::kDimLine);
    return;
  }
  if (to > from) b.line(d1 + dl * from, d1 + dl * to, OdGiDimBlockBuilder::kDimLine);
}

}  // namespace

void odGiBuildLinearDimension(OdGiDimBlockBuilder& b) {
  const OdDbDimension& dim = b.dimension();
  OdGePoint3d x1, x2, dimPt;
  const OdGeVector3d n = b.normal(), planeY = n.crossProduct(b.planeX());
  OdGeVector3d u;
  if (auto* r = OdDbRotatedDimension::cast(const_cast<OdDbDimension*>(&dim))) {
    x1 = r->xLine1Point(), x2 = r->xLine2Point(), dimPt = r->dimLinePoint();
    const double rot = std::isfinite(r->rotation()) ? r->rotation() : 0.0;
    u = b.planeX() * std::cos(rot) + planeY * std::sin(rot);
  } else {
    auto* a = OdDbAlignedDimension::cast(const_cast<OdDbDimension*>(&dim));
    x1 = a->xLine1Point(), x2 = a->xLine2Point(), dimPt = a->dimLinePoint();
    u = x2 - x1;
    u -= n * u.dotProduct(n);
    u = u.isZeroLength() ? b.planeX() : u.normal();
  }
  if (!finite(x1) || !finite(x2) || !finite(dimPt)) return;
  const OdGiDimVars& v = b.vars();
  const OdGeVector3d perp = n.crossProduct(u);
  auto foot = [&](const OdGePoint3d& p) { return p + perp * (dimPt - p).dotProduct(perp); };
  const OdGePoint3d d1 = foot(x1), d2 = foot(x2);

  // Extension lines from a gap off the measured points to a little past the dimension line.
  const OdGePoint3d xs[2] = {x1, x2}, ds[2] = {d1, d2};
  for (int i = 0; i < 2; ++i) {
    if (v.integer(OdInt16(75 + i)) != 0) continue;  // dimse1, dimse2
    OdGeVector3d e = ds[i] - xs[i];
    e = e.isZeroLength() ? perp : e.normal();
    b.line(xs[i] + e * v.extOffset(), ds[i] + e * v.extExtension(),
           i == 0 ? OdGiDimBlockBuilder::kExtLine1 : OdGiDimBlockBuilder::kExtLine2);
  }

  const std::wstring text = b.measuredText(std::fabs((x2 - x1).dotProduct(u)), OdGiDimMeasure::kLinear, L"");
  const OdGeVector3d textDir = b.readable(u, v.textInsideHorizontal());
  const OdGePoint3d mid = d1 + (d2 - d1) * 0.5;
  const OdGeVector3d up = n.crossProduct(textDir);
  const OdGePoint3d textPos = b.textPosition(v.textAbove() ? mid + up * textLift(v) : mid);
  const double width = b.textWidth(text);
  if (v.integer(281) == 0 || v.integer(282) == 0)  // dimsd1, dimsd2 suppress the whole line here
    dimensionLine(b, d1, d2, u, textPos, textDir, width);
  b.text(text, textPos, textDir);
}

void odGiBuildOrdinateDimension(OdGiDimBlockBuilder& b) {
  auto& dim = static_cast<const OdDbOrdinateDimension&>(b.dimension());
  const OdGePoint3d o = dim.origin(), f = dim.definingPoint(), end = dim.leaderEndPoint();
  if (!finite(o) || !finite(f) || !finite(end)) return;
  const OdGiDimVars& v = b.vars();
  const OdGeVector3d n = b.normal(), planeY = n.crossProduct(b.planeX());
  // An X ordinate measures along X and its leader runs along Y, and the other way round.
  const OdGeVector3d measureAxis = dim.isUsingXAxis() ? b.planeX() : planeY;
  const OdGeVector3d leaderAxis = dim.isUsingXAxis() ? planeY : b.planeX();
  const double along = (end - f).dotProduct(leaderAxis);
  const OdGeVector3d u = along < 0 ? -leaderAxis : leaderAxis;
  const double reach = std::fabs(along), offset = (end - f).dotProduct(measureAxis);
  const double asz = v.arrowSize();

  const std::wstring text = b.measuredText(std::fabs((f - o).dotProduct(measureAxis)), OdGiDimMeasure::kLinear, L"");
  const double width = b.textWidth(text);
  const OdGeVector3d textDir = b.readable(u, v.textOutsideHorizontal());
  const OdGeVector3d up = n.crossProduct(textDir);
  const OdGePoint3d dflt =
      v.textAbove() ? end + u * (width / 2) + up * textLift(v) : end + u * (width / 2 + v.textGap());
  const OdGePoint3d textPos = b.textPosition(dflt);

  OdGePoint3d last = f + u * v.extOffset();
  if (std::fabs(offset) > 1e-9 && reach > 4 * asz) {
    // A jog over the last stretch brings the leader to the end point's side.
    const OdGePoint3d jogStart = f + u * (reach - 4 * asz);
    const OdGePoint3d jogEnd = f + u * (reach - 2 * asz) + measureAxis * offset;
    b.line(last, jogStart, OdGiDimBlockBuilder::kExtLine1);
    b.line(jogStart, jogEnd, OdGiDimBlockBuilder::kExtLine1);
    last = jogEnd;
  }
  double stop = reach;
  if (v.textAbove()) stop = std::max(stop, (textPos - f).dotProduct(u) + width / 2 + v.textGap());
  b.line(last, f + u * stop + measureAxis * offset, OdGiDimBlockBuilder::kExtLine1);
  b.text(text, textPos, textDir);
}
