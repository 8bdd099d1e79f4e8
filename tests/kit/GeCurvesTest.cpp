// Curves of the geometry library: arc through three points, elliptical
// arcs, NURBS evaluation from control points and from fit points; and the
// directions the drawing readers make of stored vectors.
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeOcs.h"

#include <limits>

#include <gtest/gtest.h>

namespace {
constexpr double kTol = 1e-9;

TEST(GeCircArc, ThroughThreePoints) {
  OdGeCircArc3d arc;
  ASSERT_TRUE(arc.set(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0)));
  EXPECT_NEAR(arc.center().distanceTo(OdGePoint3d::kOrigin), 0, kTol);
  EXPECT_NEAR(arc.radius(), 1, kTol);
  EXPECT_NEAR(arc.sweep(), OdaPI, kTol);
  EXPECT_TRUE(arc.startPoint().isEqualTo(OdGePoint3d(1, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(arc.endPoint().isEqualTo(OdGePoint3d(-1, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(arc.evalPoint(arc.startAng() + OdaPI2).isEqualTo(OdGePoint3d(0, 1, 0), OdGeTol(1e-9)));
  // Clockwise order gives the other side: the arc still passes the middle point.
  ASSERT_TRUE(arc.set(OdGePoint3d(1, 0, 0), OdGePoint3d(0, -1, 0), OdGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(arc.evalPoint(arc.startAng() + arc.sweep() / 2).isEqualTo(OdGePoint3d(0, -1, 0), OdGeTol(1e-9)));
}

TEST(GeCircArc, CollinearPointsAreRefused) {
  OdGeCircArc3d arc;
  EXPECT_FALSE(arc.set(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2)));
  EXPECT_FALSE(arc.set(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(2, 2, 2)));
}

TEST(GeCircArc, NormalUsesTheArbitraryAxis) {
  // About -Z the reference axis is -X: angle 0 lies at centre - radius on x.
  OdGeCircArc3d arc(OdGePoint3d(5, 0, 0), OdGeVector3d(0, 0, -1), 2, 0, OdaPI2);
  EXPECT_TRUE(arc.startPoint().isEqualTo(OdGePoint3d(3, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(arc.endPoint().isEqualTo(OdGePoint3d(5, 2, 0), OdGeTol(1e-9)));
}

// A stored direction is made unit length whatever its size; one of zero
// length, too short to tell, or not finite gives the fallback.
TEST(GeOcs, CleanDirectionOfVectorsOfEverySize) {
  const double inf = std::numeric_limits<double>::infinity();
  const OdGeVector3d fallback(0, 0, 1);
  struct Case {
    OdGeVector3d stored, clean;
  };
  const Case cases[] = {
      {{3, 4, 0}, {0.6, 0.8, 0}},
      {{1, -6.3e293, 0}, {0, -1, 0}},
      {{1e300, 1e300, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}},
      {{-1.7e308, 0, 1.7e308}, {-std::sqrt(0.5), 0, std::sqrt(0.5)}},
      {{2e-12, 0, 0}, {1, 0, 0}},
      {{1e-13, 0, 0}, fallback},
      {{0, 0, 0}, fallback},
      {{1, inf, 0}, fallback},
      {{std::nan(""), 1, 0}, fallback},
  };
  for (const Case& c : cases) {
    const OdGeVector3d v = odGeCleanDirection(c.stored, fallback);
    EXPECT_TRUE(v.isEqualTo(c.clean, OdGeTol(1e-12))) << c.stored.x << "," << c.stored.y << "," << c.stored.z;
  }
}

TEST(GeEllipArc, EvaluatesParametersAndWrapsTheSweep) {
  OdGeEllipArc3d e(OdGePoint3d(0, 0, 0), OdGeVector3d(4, 0, 0), OdGeVector3d(0, 2, 0), 3 * OdaPI2, OdaPI2);
  EXPECT_NEAR(e.sweep(), OdaPI, kTol);  // from 270 degrees through 0 to 90
  auto pts = e.samplePoints(2);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(pts[0].isEqualTo(OdGePoint3d(0, -2, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(pts[1].isEqualTo(OdGePoint3d(4, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(pts[2].isEqualTo(OdGePoint3d(0, 2, 0), OdGeTol(1e-9)));
}

TEST(GeNurbCurve, RationalQuarterCircleIsExact) {
  double w = std::sqrt(0.5);
  OdGeNurbCurve3d c(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, w, 1});
  ASSERT_TRUE(c.isValid());
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) EXPECT_NEAR(c.evalPoint(t).asVector().length(), 1.0, 1e-12) << t;
  EXPECT_TRUE(c.evalPoint(0).isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(c.evalPoint(1).isEqualTo(OdGePoint3d(0, 1, 0)));
}

TEST(GeNurbCurve, InconsistentDefinitionFollowsControlPolygon) {
  struct Case {
    int degree;
    std::vector<double> knots;
  };
  for (const Case& k : {Case{3, {0, 1}}, Case{0, {0, 0, 1, 1}}, Case{1, {1, 0, 0, 1}}}) {
    OdGeNurbCurve3d c(k.degree, k.knots, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_FALSE(c.isValid());
    EXPECT_TRUE(c.evalPoint(1.5).isEqualTo(OdGePoint3d(1, 0.5, 0)));
    EXPECT_EQ(c.samplePoints().size(), 3u);
  }
}

TEST(GeNurbCurve, FitPointsLieOnTheCurve) {
  std::vector<OdGePoint3d> fit{{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 1, 0}, {6, 0, 0}};
  OdGeNurbCurve3d c = OdGeNurbCurve3d::fromFitPoints(fit, 3, OdGeVector3d(1, 1, 0), OdGeVector3d(1, -1, 0));
  ASSERT_TRUE(c.isValid());
  EXPECT_EQ(c.degree(), 3);
  // Every fit point is met by some parameter (sampled finely).
  auto pts = c.samplePoints(200, 100000);
  for (const OdGePoint3d& f : fit) {
    double best = 1e300;
    for (const OdGePoint3d& p : pts) best = std::min(best, p.distanceTo(f));
    EXPECT_LT(best, 1e-2) << f.x;
  }
  EXPECT_TRUE(c.evalPoint(c.startParam()).isEqualTo(fit.front(), OdGeTol(1e-9)));
  EXPECT_TRUE(c.evalPoint(c.endParam()).isEqualTo(fit.back(), OdGeTol(1e-9)));
}

TEST(GeNurbCurve, SamplingIsCapped) {
  // A clamped polyline of 5000 points: 4999 spans.
  std::vector<double> knots{0, 0};
  std::vector<OdGePoint3d> ctrl;
  for (int i = 0; i < 5000; ++i) ctrl.emplace_back(i, i % 2, 0);
  for (int i = 1; i < 4999; ++i) knots.push_back(i);
  knots.insert(knots.end(), {4999, 4999});
  OdGeNurbCurve3d c(1, knots, ctrl);
  ASSERT_TRUE(c.isValid());
  EXPECT_LE(c.samplePoints(8, 1000).size(), 1000u);
  EXPECT_TRUE(c.evalPoint(4999).isEqualTo(ctrl.back()));
}
}  // namespace

// Two fit points with end tangents: the cubic Bezier whose inner control
// points are a third of the tangents away from the ends. Tangents taken as
// the stored derivatives keep their length; otherwise the length of the fit
// polygon gives it.
TEST(GeNurbCurve, FitTangentsAsDirectionsOrAsDerivatives) {
  const std::vector<OdGePoint3d> fit{{0, 0, 0}, {3, 0, 0}};
  const OdGeVector3d ts(6, 6, 0), te(0, -3, 0);
  struct Case {
    bool derivatives;
    OdGePoint3d p1, p2;
  };
  const double d = 3 / std::sqrt(2.0);
  for (const Case& k : {Case{true, {2, 2, 0}, {3, 1, 0}}, Case{false, {d / 3 * 1, d / 3 * 1, 0}, {3, 1, 0}}}) {
    const OdGeNurbCurve3d c = OdGeNurbCurve3d::fromFitPoints(fit, 3, ts, te, k.derivatives);
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(c.knots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    ASSERT_EQ(c.controlPoints().size(), 4u);
    EXPECT_TRUE(c.controlPoints()[1].isEqualTo(k.p1, OdGeTol(1e-12))) << k.derivatives;
    EXPECT_TRUE(c.controlPoints()[2].isEqualTo(k.p2, OdGeTol(1e-12))) << k.derivatives;
  }
}
