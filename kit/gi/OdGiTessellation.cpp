#include "OdGiTessellation.h"

#include "OdGeAngleSteps.h"
#include "OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>

namespace OdGiTessellation {

int arcSegmentCount(double radius, double sweep, double deviation, int cap) {
  cap = std::max(cap, 1);
  double absSweep = std::fabs(sweep);
  if (!std::isfinite(radius) || !std::isfinite(absSweep) || radius <= 0 || absSweep == 0) return 1;
  absSweep = std::min(absSweep, Oda2PI);
  double n;
  if (!(deviation > 0) || !std::isfinite(deviation)) {
    n = kDefaultCircleSegments * absSweep / Oda2PI;
  } else if (deviation >= radius) {
    n = absSweep / (Oda2PI / 4);  // a quarter circle per segment at most
  } else {
    // The chord of angle a strays radius * (1 - cos(a/2)) from the arc.
    double a = 2.0 * std::acos(1.0 - deviation / radius);
    n = absSweep / a;
  }
  if (!std::isfinite(n)) return cap;
  return std::clamp(int(std::ceil(n)), 1, cap);
}

void appendEllipticalArc(std::vector<OdGePoint3d>& out, const OdGePoint3d& center, const OdGeVector3d& a,
                         const OdGeVector3d& b, double start, double sweep, double deviation, int cap) {
  double r = std::max(a.length(), b.length());
  int n = arcSegmentCount(r, sweep, deviation, cap);
  // Closed figures need a few segments to look like one.
  if (std::fabs(sweep) >= Oda2PI - 1e-12) n = std::max(n, std::min(cap, 8));
  out.reserve(out.size() + std::size_t(n) + 1);
  odGeVisitAngleSteps(start, sweep, n,
                      [&](double, double c, double s, bool) { out.push_back(center + a * c + b * s); });
}

void appendCircularArc(std::vector<OdGePoint3d>& out, const OdGePoint3d& center, double radius,
                       const OdGeVector3d& normal, const OdGeVector3d& startVector, double sweep, double deviation,
                       int cap) {
  OdGeVector3d n = normal.isZeroLength() ? OdGeVector3d::kZAxis : normal.normal();
  OdGeVector3d x = startVector - n * n.dotProduct(startVector);
  if (x.isZeroLength()) x = OdGeMatrix3d::arbitraryXAxis(n);
  x = x.normal() * radius;
  OdGeVector3d y = n.crossProduct(x);
  appendEllipticalArc(out, center, x, y, 0.0, sweep, deviation, cap);
}

void appendBulgeSegment(std::vector<OdGePoint3d>& out, const OdGePoint3d& from, const OdGePoint3d& to, double bulge,
                        const OdGeVector3d& normal, double deviation, int cap) {
  OdGeVector3d chord = to - from;
  double len = chord.length();
  if (bulge == 0 || !std::isfinite(bulge) || len <= 1e-12) {
    out.push_back(to);
    return;
  }
  OdGeVector3d n = normal.isZeroLength() ? OdGeVector3d::kZAxis : normal.normal();
  double sweep = 4.0 * std::atan(bulge);  // signed included angle
  double radius = len / (2.0 * std::sin(std::fabs(sweep) / 2.0));
  // Centre lies off the chord's middle, to the left for a positive bulge.
  OdGeVector3d left = n.crossProduct(chord).normal();
  double sagittaToCenter = radius * std::cos(sweep / 2.0);  // signed by the cosine
  OdGePoint3d mid = from + chord * 0.5;
  OdGePoint3d center = mid + left * (bulge > 0 ? sagittaToCenter : -sagittaToCenter);
  OdGeVector3d sv = from - center;
  std::vector<OdGePoint3d> pts;
  appendCircularArc(pts, center, radius, bulge > 0 ? n : -n, sv, std::fabs(sweep), deviation, cap);
  if (pts.size() > 1) {
    pts.back() = to;  // exact end
    out.insert(out.end(), pts.begin() + 1, pts.end());
  } else {
    out.push_back(to);
  }
}

namespace {

// De Boor evaluation of a (rational) B-spline at parameter u in span k.
OdGePoint3d evalNurbs(const OdGiNurbsCurve& c, std::size_t k, double u) {
  const int p = c.degree;
  std::vector<double> dx(std::size_t(p) + 1), dy(dx.size()), dz(dx.size()), dw(dx.size());
  for (int j = 0; j <= p; ++j) {
    std::size_t idx = k - std::size_t(p) + std::size_t(j);
    double w = c.weights.empty() ? 1.0 : c.weights[idx];
    const OdGePoint3d& P = c.controlPoints[idx];
    dx[j] = P.x * w;
    dy[j] = P.y * w;
    dz[j] = P.z * w;
    dw[j] = w;
  }
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      std::size_t i = k - std::size_t(p) + std::size_t(j);
      double denom = c.knots[i + std::size_t(p) + 1 - std::size_t(r)] - c.knots[i];
      double alpha = denom != 0 ? (u - c.knots[i]) / denom : 0.0;
      dx[j] = (1 - alpha) * dx[j - 1] + alpha * dx[j];
      dy[j] = (1 - alpha) * dy[j - 1] + alpha * dy[j];
      dz[j] = (1 - alpha) * dz[j - 1] + alpha * dz[j];
      dw[j] = (1 - alpha) * dw[j - 1] + alpha * dw[j];
    }
  double w = dw[p] != 0 ? dw[p] : 1.0;
  return {dx[p] / w, dy[p] / w, dz[p] / w};
}

bool finitePoint(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void appendNurbs(std::vector<OdGePoint3d>& out, const OdGiNurbsCurve& c, double deviation, int cap) {
  bool usable = c.isValid() && std::is_sorted(c.knots.begin(), c.knots.end()) &&
                std::all_of(c.knots.begin(), c.knots.end(), [](double k) { return std::isfinite(k); }) &&
                std::all_of(c.weights.begin(), c.weights.end(), [](double w) { return std::isfinite(w) && w > 0; });
  if (!usable) {
    for (const OdGePoint3d& p : c.controlPoints) {
      if (out.size() >= std::size_t(cap) + 1) break;
      if (finitePoint(p)) out.push_back(p);
    }
    return;
  }
  const std::size_t p = std::size_t(c.degree);
  const std::size_t nCtl = c.controlPoints.size();
  // Spans with a length; each gets segments by its control polygon's size.
  std::vector<std::size_t> spans;
  for (std::size_t k = p; k < nCtl; ++k)
    if (c.knots[k + 1] > c.knots[k]) spans.push_back(k);
  if (spans.empty()) return;
  double polygon = 0;
  for (std::size_t i = 1; i < nCtl; ++i) polygon += c.controlPoints[i].distanceTo(c.controlPoints[i - 1]);
  double dev = (deviation > 0 && std::isfinite(deviation)) ? deviation : polygon / 1000.0;
  // A span of chord length L bent like an arc of radius ~L needs about
  // sqrt(L / (8 dev)) segments; the count per span is then capped overall.
  int perSpanCap = std::max(2, cap / int(spans.size()));
  out.push_back(evalNurbs(c, spans.front(), c.knots[spans.front()]));
  for (std::size_t k : spans) {
    double spanLen = 0;
    for (std::size_t j = k - p; j < k; ++j) spanLen += c.controlPoints[j + 1].distanceTo(c.controlPoints[j]);
    double want = dev > 0 ? std::sqrt(spanLen / (8.0 * dev)) : 16.0;
    int n = std::clamp(int(std::ceil(std::isfinite(want) ? want : 16.0)), std::min(4, perSpanCap), perSpanCap);
    double u0 = c.knots[k], u1 = c.knots[k + 1];
    for (int i = 1; i <= n; ++i) out.push_back(evalNurbs(c, k, u0 + (u1 - u0) * double(i) / double(n)));
  }
}

bool circleThrough(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3, OdGePoint3d& center,
                   double& radius, OdGeVector3d& normal) {
  OdGeVector3d a = p2 - p1, b = p3 - p1;
  OdGeVector3d n = a.crossProduct(b);
  double n2 = n.lengthSqrd();
  if (!(n2 > 1e-24 * a.lengthSqrd() * b.lengthSqrd()) || n2 == 0) return false;
  // Circumcentre: p1 + ((|a|^2 b - |b|^2 a) x n) / (2 |n|^2)
  OdGeVector3d t = (b * a.lengthSqrd() - a * b.lengthSqrd()).crossProduct(n) / (2.0 * n2);
  center = p1 + t;
  radius = t.length();
  normal = n.normal();
  return std::isfinite(radius);
}

}  // namespace OdGiTessellation
