// Non-uniform rational B-spline curve: degree, knots, control points and
// optional weights; or made by interpolating fit points. Evaluation by de
// Boor's algorithm in homogeneous coordinates.
#pragma once
#include "OdGeMatrix3d.h"
#include <vector>

class OdGeNurbCurve3d {
 public:
  OdGeNurbCurve3d() = default;
  // Weights may be empty (all 1). An inconsistent definition (knot count not
  // control points + degree + 1, decreasing knots, degree < 1) makes
  // isValid() false; evaluation then follows the control polygon.
  OdGeNurbCurve3d(int degree, std::vector<double> knots, std::vector<OdGePoint3d> controlPoints,
                  std::vector<double> weights = {});
  // Cubic (or lower when there are few points) curve through the fit points,
  // chord-length parameters in [0, 1], optional end tangents (zero vectors:
  // free ends). Tangents give the end directions, with the length of the
  // fit polygon as their magnitude, unless `tangentsAsDerivatives` says they
  // are the curve's derivatives as stored (DWG files keep them so).
  static OdGeNurbCurve3d fromFitPoints(const std::vector<OdGePoint3d>& fitPoints, int degree = 3,
                                       const OdGeVector3d& startTangent = OdGeVector3d(),
                                       const OdGeVector3d& endTangent = OdGeVector3d(),
                                       bool tangentsAsDerivatives = false);

  bool isValid() const { return m_valid; }
  int degree() const { return m_degree; }
  const std::vector<double>& knots() const { return m_knots; }
  const std::vector<OdGePoint3d>& controlPoints() const { return m_ctrl; }
  const std::vector<double>& weights() const { return m_weights; }
  double startParam() const;
  double endParam() const;
  OdGePoint3d evalPoint(double t) const;
  // Points along the curve: `perSpan` per non-empty knot span, capped at maxPoints.
  std::vector<OdGePoint3d> samplePoints(int perSpan = 8, int maxPoints = 10000) const;

 private:
  int m_degree = 1;
  std::vector<double> m_knots;
  std::vector<OdGePoint3d> m_ctrl;
  std::vector<double> m_weights;
  bool m_valid = false;
};
