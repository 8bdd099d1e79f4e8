#include "OdDbCurves.h"

#include "OdGeAngleSteps.h"
#include "OdGeMatrix3d.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"

#include <cmath>

ODRX_DEFINE_MEMBERS(OdDbLine, OdDbCurve, "LINE")
ODRX_DEFINE_MEMBERS(OdDbRay, OdDbCurve, "RAY")
ODRX_DEFINE_MEMBERS(OdDbXline, OdDbCurve, "XLINE")
ODRX_DEFINE_MEMBERS(OdDbCircle, OdDbCurve, "CIRCLE")
ODRX_DEFINE_MEMBERS(OdDbArc, OdDbCurve, "ARC")
ODRX_DEFINE_MEMBERS(OdDbEllipse, OdDbCurve, "ELLIPSE")
ODRX_DEFINE_MEMBERS(OdDbSpline, OdDbCurve, "SPLINE")

namespace {
// Box of a thickness: the points moved along the normal.
void addExtruded(OdGeExtents3d& ext, const OdGePoint3d& p, const OdGeVector3d& normal, double thickness) {
  ext.addPoint(p);
  if (thickness != 0) ext.addPoint(p + normal.normal() * thickness);
}

// Visits 65 points of a curve at equal steps of its parameter from start
// over sweep: the curve's own point (exact(t)) where the angle steps are
// computed afresh, between them turned(cos, sin) from the turned cosine and
// sine, which agrees with the curve to a few units in the last place.
template <class Exact, class Turned, class Visit>
void visitSamples(double start, double sweep, Exact exact, Turned turned, Visit visit) {
  odGeVisitAngleSteps(start, sweep, 64,
                      [&](double t, double c, double s, bool fresh) { visit(fresh ? exact(t) : turned(c, s)); });
}
}  // namespace

OdResult OdDbLine::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  addExtruded(ext, m_start, m_normal, m_thickness);
  addExtruded(ext, m_end, m_normal, m_thickness);
  return eOk;
}

OdResult OdDbCircle::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  OdGeVector3d n = m_normal.normal();
  // Half-size of a circle's box along each axis: r * sqrt(1 - n_i^2).
  OdGeVector3d h(m_radius * std::sqrt(std::max(0.0, 1 - n.x * n.x)), m_radius * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                 m_radius * std::sqrt(std::max(0.0, 1 - n.z * n.z)));
  addExtruded(ext, m_center - h, n, m_thickness);
  addExtruded(ext, m_center + h, n, m_thickness);
  return eOk;
}

OdResult OdDbArc::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  const OdGeCircArc3d arc(m_center, m_normal, m_radius, m_start, m_end);
  const OdGePoint3d center = arc.center();
  const OdGeVector3d x = arc.refVec(), y = arc.normal().crossProduct(x);
  const double r = arc.radius();
  visitSamples(
      arc.startAng(), arc.sweep(), [&](double t) { return arc.evalPoint(t); },
      [&](double c, double s) { return center + x * (r * c) + y * (r * s); },
      [&](const OdGePoint3d& p) { addExtruded(ext, p, m_normal, m_thickness); });
  return eOk;
}

OdGeVector3d OdDbEllipse::minorAxis() const { return m_normal.normal().crossProduct(m_major) * m_ratio; }

namespace {
double paramToAngle(double t, double ratio) {
  double a = std::atan2(ratio * std::sin(t), std::cos(t));
  return a < 0 ? a + Oda2PI : a;
}
}  // namespace

double OdDbEllipse::startAngle() const { return paramToAngle(m_startParam, m_ratio); }
double OdDbEllipse::endAngle() const { return paramToAngle(m_endParam, m_ratio); }
bool OdDbEllipse::isClosed() const { return std::fabs(std::fabs(m_endParam - m_startParam) - Oda2PI) < 1e-9; }

OdResult OdDbEllipse::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  const OdGeEllipArc3d arc(m_center, m_major, minorAxis(), m_startParam, m_endParam);
  const OdGePoint3d center = arc.center();
  const OdGeVector3d major = arc.majorAxis(), minor = arc.minorAxis();
  visitSamples(
      arc.startParam(), arc.sweep(), [&](double t) { return arc.evalPoint(t); },
      [&](double c, double s) { return center + major * c + minor * s; },
      [&](const OdGePoint3d& p) { ext.addPoint(p); });
  return eOk;
}

OdResult OdDbSpline::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  // The curve lies inside the hull of its control points; fit points lie on it.
  for (const OdGePoint3d& p : m_ctrl) ext.addPoint(p);
  if (m_ctrl.isEmpty())
    for (const OdGePoint3d& p : m_fit) ext.addPoint(p);
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
