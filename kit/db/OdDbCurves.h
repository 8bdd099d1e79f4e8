// Lines and curves: LINE, RAY, XLINE, CIRCLE, ARC, ELLIPSE, SPLINE.
// Points are in world coordinates except where a comment says OCS; angles
// are in radians.
#pragma once
#include "OdDbEntity.h"

// A line segment (LINE); may be extruded by a thickness along its normal.
class OdDbLine : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbLine);

 public:
  OdGePoint3d startPoint() const { return m_start; }
  void setStartPoint(const OdGePoint3d& p) { m_start = p; }
  OdGePoint3d endPoint() const { return m_end; }
  void setEndPoint(const OdGePoint3d& p) { m_end = p; }
  double thickness() const { return m_thickness; }
  void setThickness(double t) { m_thickness = t; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdGePoint3d m_start, m_end;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_thickness = 0;
};

// A half-infinite line from a base point (RAY).
class OdDbRay : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbRay);

 public:
  OdGePoint3d basePoint() const { return m_base; }
  void setBasePoint(const OdGePoint3d& p) { m_base = p; }
  OdGeVector3d unitDir() const { return m_dir; }
  void setUnitDir(const OdGeVector3d& v) { m_dir = v; }

 private:
  OdGePoint3d m_base;
  OdGeVector3d m_dir = OdGeVector3d::kXAxis;
};

// An infinite construction line through a base point (XLINE).
class OdDbXline : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbXline);

 public:
  OdGePoint3d basePoint() const { return m_base; }
  void setBasePoint(const OdGePoint3d& p) { m_base = p; }
  OdGeVector3d unitDir() const { return m_dir; }
  void setUnitDir(const OdGeVector3d& v) { m_dir = v; }

 private:
  OdGePoint3d m_base;
  OdGeVector3d m_dir = OdGeVector3d::kXAxis;
};

// A full circle (CIRCLE) in the plane of its normal; the centre is in WCS.
class OdDbCircle : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbCircle);

 public:
  OdGePoint3d center() const { return m_center; }
  void setCenter(const OdGePoint3d& p) { m_center = p; }
  double radius() const { return m_radius; }
  void setRadius(double r) { m_radius = r; }
  double thickness() const { return m_thickness; }
  void setThickness(double t) { m_thickness = t; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  bool isClosed() const override { return true; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdGePoint3d m_center;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_radius = 0;
  double m_thickness = 0;
};

// A circular arc (ARC), counter-clockwise about its normal from the start
// to the end angle; angles are measured from the OCS x axis of the normal.
class OdDbArc : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbArc);

 public:
  OdGePoint3d center() const { return m_center; }
  void setCenter(const OdGePoint3d& p) { m_center = p; }
  double radius() const { return m_radius; }
  void setRadius(double r) { m_radius = r; }
  double startAngle() const { return m_start; }
  void setStartAngle(double a) { m_start = a; }
  double endAngle() const { return m_end; }
  void setEndAngle(double a) { m_end = a; }
  double thickness() const { return m_thickness; }
  void setThickness(double t) { m_thickness = t; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdGePoint3d m_center;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_radius = 0, m_start = 0, m_end = 0;
  double m_thickness = 0;
};

// An ellipse or elliptical arc (ELLIPSE). The major axis vector is in WCS
// and has the major radius as length; start and end are parameters of
// the parametric form center + cos(t)*major + sin(t)*minor (0 and 2pi
// for a full ellipse).
class OdDbEllipse : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbEllipse);

 public:
  OdGePoint3d center() const { return m_center; }
  void setCenter(const OdGePoint3d& p) { m_center = p; }
  OdGeVector3d majorAxis() const { return m_major; }
  void setMajorAxis(const OdGeVector3d& v) { m_major = v; }
  OdGeVector3d minorAxis() const;
  double radiusRatio() const { return m_ratio; }
  void setRadiusRatio(double r) { m_ratio = r; }
  double startParam() const { return m_startParam; }
  void setStartParam(double t) { m_startParam = t; }
  double endParam() const { return m_endParam; }
  void setEndParam(double t) { m_endParam = t; }
  // Angles from the major axis that correspond to the start and end parameters.
  double startAngle() const;
  double endAngle() const;
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  bool isClosed() const override;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdGePoint3d m_center;
  OdGeVector3d m_major = OdGeVector3d::kXAxis;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_ratio = 1, m_startParam = 0, m_endParam = Oda2PI;
};

// A NURBS curve (SPLINE): degree, knots, control points with optional
// weights, and/or the fit points it was made from.
class OdDbSpline : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbSpline);

 public:
  enum Flags { kClosed = 1, kPeriodic = 2, kRational = 4, kPlanar = 8, kLinear = 16 };
  OdInt16 flags() const { return m_flags; }
  void setFlags(OdInt16 f) { m_flags = f; }
  bool isClosed() const override { return (m_flags & kClosed) != 0; }
  bool isPeriodic() const { return (m_flags & kPeriodic) != 0; }
  bool isRational() const { return (m_flags & kRational) != 0; }
  bool isPlanar() const { return (m_flags & kPlanar) != 0; }
  int degree() const { return m_degree; }
  void setDegree(int d) { m_degree = d; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }

  const OdArray<double>& knots() const { return m_knots; }
  OdArray<double>& knots() { return m_knots; }
  const OdArray<OdGePoint3d>& controlPoints() const { return m_ctrl; }
  OdArray<OdGePoint3d>& controlPoints() { return m_ctrl; }
  // Empty when the curve is not rational; else one weight per control point.
  const OdArray<double>& weights() const { return m_weights; }
  OdArray<double>& weights() { return m_weights; }
  const OdArray<OdGePoint3d>& fitPoints() const { return m_fit; }
  OdArray<OdGePoint3d>& fitPoints() { return m_fit; }
  int numControlPoints() const { return int(m_ctrl.size()); }
  int numFitPoints() const { return int(m_fit.size()); }
  int numKnots() const { return int(m_knots.size()); }
  bool hasFitData() const { return !m_fit.isEmpty(); }

  double knotTolerance() const { return m_knotTol; }
  void setKnotTolerance(double t) { m_knotTol = t; }
  double controlPointTolerance() const { return m_ctrlTol; }
  void setControlPointTolerance(double t) { m_ctrlTol = t; }
  double fitTolerance() const { return m_fitTol; }
  void setFitTolerance(double t) { m_fitTol = t; }
  // Tangents at the fit data ends; zero vectors when not given.
  OdGeVector3d startTangent() const { return m_startTan; }
  void setStartTangent(const OdGeVector3d& v) { m_startTan = v; }
  OdGeVector3d endTangent() const { return m_endTan; }
  void setEndTangent(const OdGeVector3d& v) { m_endTan = v; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdArray<double> m_knots, m_weights;
  OdArray<OdGePoint3d> m_ctrl, m_fit;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGeVector3d m_startTan, m_endTan;
  double m_knotTol = 1e-10, m_ctrlTol = 1e-10, m_fitTol = 0;
  int m_degree = 3;
  OdInt16 m_flags = 0;
};

using OdDbLinePtr = OdSmartPtr<OdDbLine>;
using OdDbRayPtr = OdSmartPtr<OdDbRay>;
using OdDbXlinePtr = OdSmartPtr<OdDbXline>;
using OdDbCirclePtr = OdSmartPtr<OdDbCircle>;
using OdDbArcPtr = OdSmartPtr<OdDbArc>;
using OdDbEllipsePtr = OdSmartPtr<OdDbEllipse>;
using OdDbSplinePtr = OdSmartPtr<OdDbSpline>;
