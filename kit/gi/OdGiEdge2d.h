// Two-dimensional boundary edges (hatch and region boundaries): lines,
// circular arcs, elliptical arcs and splines in a plane.
#pragma once
#include "OdArray.h"
#include "OdGeVectors.h"
#include <vector>

struct OdGiEdge2d {
  enum Kind { kLine, kCircArc, kEllipArc, kSpline };
  Kind kind = kLine;
  // Line: start and end.
  OdGePoint2d start, end;
  // Circular arc: centre, radius, angles in radians, direction.
  // Elliptical arc: centre, major axis (as a vector), minor-to-major ratio.
  OdGePoint2d center;
  double radius = 0;
  OdGeVector2d majorAxis;
  double ratio = 1;
  double startAngle = 0, endAngle = 0;
  bool counterClockwise = true;
  // Spline: degree, control points, knots, optional weights.
  int degree = 3;
  std::vector<OdGePoint2d> controlPoints;
  std::vector<double> knots;
  std::vector<double> weights;
};
using OdGiEdge2dArray = OdArray<OdGiEdge2d>;
