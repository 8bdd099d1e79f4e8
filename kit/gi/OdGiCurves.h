// Curve descriptions carried by the elliptical-arc and NURBS primitives.
#pragma once
#include "OdGeVectors.h"
#include <vector>

// Elliptical arc: centre, major and minor axes (their lengths are the
// radii), start and end parameters in radians measured from the major axis
// towards the minor axis.
struct OdGiEllipArc {
  OdGePoint3d center;
  OdGeVector3d majorAxis{1, 0, 0};
  OdGeVector3d minorAxis{0, 1, 0};
  double startAngle = 0;
  double endAngle = 6.283185307179586;

  OdGePoint3d evalPoint(double t) const { return center + majorAxis * std::cos(t) + minorAxis * std::sin(t); }
  OdGeVector3d normal() const { return majorAxis.crossProduct(minorAxis).normal(); }
  bool isClosed() const { return std::fabs(endAngle - startAngle) >= 6.283185307179586 - 1e-9; }
};

// NURBS curve: degree, control points, knot vector and optional weights.
// Consistent data has knots.size() == controlPoints.size() + degree + 1 and
// weights empty or of the control points' size.
struct OdGiNurbsCurve {
  int degree = 3;
  std::vector<OdGePoint3d> controlPoints;
  std::vector<double> knots;
  std::vector<double> weights;
  bool isValid() const {
    return degree >= 1 && controlPoints.size() > std::size_t(degree) &&
           knots.size() == controlPoints.size() + std::size_t(degree) + 1 &&
           (weights.empty() || weights.size() == controlPoints.size());
  }
};
