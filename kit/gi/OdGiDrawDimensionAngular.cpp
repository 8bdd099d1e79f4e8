// Graphics of angular dimensions (two lines, three points) and arc length
// dimensions: an arc about the vertex between two rays, extension lines
// out to it, arrowheads along it.
#include "OdGiDimBlockBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double wrap(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

struct Ray {
  double angle = 0;
  double nearest = 0, farthest = 0;  // extent along the ray of the measured geometry
};

// Intersection of lines a1-a2 and b1-b2 in the plane of n; false when parallel.
bool intersect(const OdGePoint3d& a1, const OdGePoint3d& a2, const OdGePoint3d& b1, const OdGePoint3d& b2,
               const OdGeVector3d& n, OdGePoint3d& at) {
  const OdGeVector3d da = a2 - a1, db = b2 - b1;
  const double denom = da.crossProduct(db).dotProduct(n);
  if (std::fabs(denom) < 1e-12 * (da.length() * db.length() + 1e-300)) return false;
  const double t = (b1 - a1).crossProduct(db).dotProduct(n) / denom;
  at = a1 + da * t;
  return finite(at);
}

class AngularBuilder {
 public:
  explicit AngularBuilder(OdGiDimBlockBuilder& b) : m_b(b), m_n(b.normal()) {}

  double angleOf(const OdGeVector3d& v) const { return m_b.planeX().angleTo(v - m_n * v.dotProduct(m_n), m_n); }
  OdGeVector3d dir(double a) const { return OdGeVector3d(m_b.planeX()).rotateBy(a, m_n); }

  // Draws the arc of radius r about c from ray 1 to ray 2 (counter-clockwise).
  void build(const OdGePoint3d& c, double r, const Ray& r1, const Ray& r2, double value, OdGiDimMeasure kind,
             const std::wstring& symbol) {
    const OdGiDimVars& v = m_b.vars();
    const double sweep = wrap(r2.angle - r1.angle);
    const Ray rays[2] = {r1, r2};
    for (int i = 0; i < 2; ++i) {
      if (v.integer(OdInt16(75 + i)) != 0) continue;
      const Ray& ray = rays[i];
      const OdGeVector3d d = dir(ray.angle);
      const auto part = i == 0 ? OdGiDimBlockBuilder::kExtLine1 : OdGiDimBlockBuilder::kExtLine2;
      if (ray.farthest < r) m_b.line(c + d * (ray.farthest + v.extOffset()), c + d * (r + v.extExtension()), part);
      else if (ray.nearest > r) m_b.line(c + d * (ray.nearest - v.extOffset()), c + d * (r - v.extExtension()), part);
    }
    const double asz = v.arrowSize();
    const double trim1 = m_b.arrowIsTick(1) ? -v.dimLineExtension() / r : m_b.arrowTrim(1) / r;
    const double trim2 = m_b.arrowIsTick(2) ? -v.dimLineExtension() / r : m_b.arrowTrim(2) / r;
    const OdGePoint3d tip1 = c + dir(r1.angle) * r, tip2 = c + dir(r2.angle) * r;
    m_b.arrow(1, tip1, tip1 - (c + dir(r1.angle + asz / r) * r));
    m_b.arrow(2, tip2, tip2 - (c + dir(r2.angle - asz / r) * r));

    const std::wstring text = m_b.measuredText(value, kind, symbol);
    const double width = m_b.textWidth(text);
    const double mid = r1.angle + sweep / 2;
    const OdGePoint3d dflt = c + dir(mid) * (r + (v.textAbove() ? v.textGap() + 0.6 * v.textHeight() : 0));
    const OdGePoint3d textPos = m_b.textPosition(dflt);
    const OdGeVector3d radial = (textPos - c).isZeroLength() ? dir(mid) : (textPos - c).normal();
    const double textAngle = angleOf(radial);
    const OdGeVector3d textDir = m_b.readable(m_n.crossProduct(radial), v.textInsideHorizontal());

    double from = r1.angle + trim1, to = r1.angle + sweep - trim2;
    const double textAt = r1.angle + wrap(textAngle - r1.angle);
    const double distance = c.distanceTo(textPos);
    if (!v.textAbove() && width > 0 && std::fabs(distance - r) < v.textHeight() / 2 && textAt > from && textAt < to) {
      const double half = (width / 2 + v.textGap()) / r;
      if (textAt - half > from) m_b.arc(c, r, from, textAt - half, OdGiDimBlockBuilder::kDimLine);
      if (textAt + half < to) m_b.arc(c, r, textAt + half, to, OdGiDimBlockBuilder::kDimLine);
    } else if (to > from) {
      m_b.arc(c, r, wrap(from), wrap(from) + (to - from), OdGiDimBlockBuilder::kDimLine);
    }
    m_b.text(text, textPos, textDir);
  }

  Ray rayThrough(const OdGePoint3d& c, const OdGePoint3d& p) const {
    Ray ray;
    ray.angle = angleOf(p - c);
    ray.nearest = ray.farthest = c.distanceTo(p);
    return ray;
  }

  // The sector between rays a and b (each either way) that holds the angle at.
  static std::pair<Ray, Ray> sectorOf(const Ray& a, const Ray& b, double at) {
    double sweep = wrap(b.angle - a.angle);
    if (wrap(at - a.angle) <= sweep) return {a, b};
    return {b, a};
  }

 private:
  OdGiDimBlockBuilder& m_b;
  OdGeVector3d m_n;
};

// The ray of line p1-p2 from c on the side of angle `toward`, with the
// line's extent along it.
Ray lineRay(const AngularBuilder& ab, const OdGePoint3d& c, const OdGePoint3d& p1, const OdGePoint3d& p2, bool flip) {
  OdGeVector3d d = (p2 - p1).normal();
  if (flip) d = -d;
  Ray ray;
  ray.angle = ab.angleOf(d);
  const double t1 = (p1 - c).dotProduct(d), t2 = (p2 - c).dotProduct(d);
  ray.nearest = std::max(0.0, std::min(t1, t2));
  ray.farthest = std::max(0.0, std::max(t1, t2));
  return ray;
}

}  // namespace

void odGiBuildAngularDimension(OdGiDimBlockBuilder& b) {
  const OdDbDimension& dim = b.dimension();
  AngularBuilder ab(b);
  OdGePoint3d c, arcPt;
  Ray r1, r2;
  OdGiDimMeasure kind = OdGiDimMeasure::kAngular;
  std::wstring symbol;
  double arcRadius = 0;
  if (auto* a3 = OdDb3PointAngularDimension::cast(const_cast<OdDbDimension*>(&dim))) {
    c = a3->centerPoint(), arcPt = a3->arcPoint();
    if (!finite(c) || !finite(arcPt) || !finite(a3->xLine1Point()) || !finite(a3->xLine2Point())) return;
    r1 = ab.rayThrough(c, a3->xLine1Point());
    r2 = ab.rayThrough(c, a3->xLine2Point());
    std::tie(r1, r2) = AngularBuilder::sectorOf(r1, r2, ab.angleOf(arcPt - c));
  } else if (auto* arc = OdDbArcDimension::cast(const_cast<OdDbDimension*>(&dim))) {
    c = arc->centerPoint(), arcPt = arc->arcPoint();
    if (!finite(c) || !finite(arcPt) || !finite(arc->xLine1Point()) || !finite(arc->xLine2Point())) return;
    r1 = ab.rayThrough(c, arc->xLine1Point());
    r2 = ab.rayThrough(c, arc->xLine2Point());
    std::tie(r1, r2) = AngularBuilder::sectorOf(r1, r2, ab.angleOf(arcPt - c));
    arcRadius = c.distanceTo(arc->xLine1Point());
    kind = OdGiDimMeasure::kLinear;
    symbol = L"\u2229";
  } else {
    auto& a2 = static_cast<const OdDb2LineAngularDimension&>(dim);
    const OdGePoint3d l1s = a2.xLine1Start(), l1e = a2.xLine1End(), l2s = a2.xLine2Start(), l2e = a2.xLine2End();
    arcPt = a2.arcPoint();
    if (!finite(l1s) || !finite(l1e) || !finite(l2s) || !finite(l2e) || !finite(arcPt) || (l1e - l1s).isZeroLength() ||
        (l2e - l2s).isZeroLength() || !intersect(l1s, l1e, l2s, l2e, b.normal(), c))
      return;
    // Of the four sectors the two lines make, the one holding the arc point.
    const double at = ab.angleOf(arcPt - c);
    std::array<Ray, 4> rays = {lineRay(ab, c, l1s, l1e, false), lineRay(ab, c, l1s, l1e, true),
                               lineRay(ab, c, l2s, l2e, false), lineRay(ab, c, l2s, l2e, true)};
    double best = 10;
    for (int i = 0; i < 2; ++i)
      for (int j = 2; j < 4; ++j) {
        auto [a, z] = AngularBuilder::sectorOf(rays[i], rays[j], at);
        const double sweep = wrap(z.angle - a.angle);
        if (sweep < best) best = sweep, r1 = a, r2 = z;
      }
  }
  const double r = c.distanceTo(arcPt);
  if (!(r > 1e-12) || !std::isfinite(r)) return;
  const double sweep = wrap(r2.angle - r1.angle);
  const double value = kind == OdGiDimMeasure::kAngular ? sweep : sweep * arcRadius;
  ab.build(c, r, r1, r2, value, kind, symbol);
}
