// Curves to points. Every part of the kit that needs a curve as points
// (simplifier, clipping, extents, bulges, linetypes) uses these, so the
// tolerance and the cap on the point count are applied in one place.
#pragma once
#include "OdGiCurves.h"
#include "OdGeVectors.h"
#include <vector>

namespace OdGiTessellation {

// Most segments one arc or ellipse is broken into, whatever the tolerance
// asks (a full circle of radius 5000 device units then strays below half a
// unit), and most segments of one spline.
constexpr int kMaxSegmentsPerCurve = 256;
constexpr int kMaxSegmentsPerSpline = 1024;
// Segments for a whole circle when the tolerance is unusable (0, negative, NaN).
constexpr int kDefaultCircleSegments = 128;

// Number of segments for an arc of the given radius and sweep (radians) so
// that no chord strays more than deviation from the arc; at least 1, at
// most the cap.
int arcSegmentCount(double radius, double sweep, double deviation, int cap = kMaxSegmentsPerCurve);

// Points of center + a*cos(t) + b*sin(t) for t from start by sweep (both
// ends included). a and b are the radius vectors (equal and perpendicular
// for a circle).
void appendEllipticalArc(std::vector<OdGePoint3d>& out, const OdGePoint3d& center, const OdGeVector3d& a,
                         const OdGeVector3d& b, double start, double sweep, double deviation,
                         int cap = kMaxSegmentsPerCurve);

// Points of a circular arc given by its start vector (from the centre) and
// the plane normal; sweep counter-clockwise around the normal.
void appendCircularArc(std::vector<OdGePoint3d>& out, const OdGePoint3d& center, double radius,
                       const OdGeVector3d& normal, const OdGeVector3d& startVector, double sweep, double deviation,
                       int cap = kMaxSegmentsPerCurve);

// Points of the arc segment between two vertices with the given bulge
// (tan of a quarter of the included angle; positive is counter-clockwise
// around the normal). The first point is not appended, the last is.
void appendBulgeSegment(std::vector<OdGePoint3d>& out, const OdGePoint3d& from, const OdGePoint3d& to, double bulge,
                        const OdGeVector3d& normal, double deviation, int cap = kMaxSegmentsPerCurve);

// Points of a NURBS curve; inconsistent data gives the control polygon
// (clipped to finite values) so that a damaged spline still shows.
void appendNurbs(std::vector<OdGePoint3d>& out, const OdGiNurbsCurve& curve, double deviation,
                 int cap = kMaxSegmentsPerSpline);

// Circle through three points: false when they are collinear or coincide.
bool circleThrough(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3, OdGePoint3d& center,
                   double& radius, OdGeVector3d& normal);

}  // namespace OdGiTessellation
