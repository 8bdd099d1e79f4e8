// Geometric tolerances and constants of the kit.
#pragma once
#include <numbers>

constexpr double OdaPI = std::numbers::pi;
constexpr double Oda2PI = 2.0 * std::numbers::pi;
constexpr double OdaPI2 = std::numbers::pi / 2.0;

inline double OdaToRadian(double deg) { return deg * (OdaPI / 180.0); }
inline double OdaToDegree(double rad) { return rad * (180.0 / OdaPI); }

class OdGeTol {
 public:
  explicit OdGeTol(double t = 1e-10) : m_pt(t), m_vec(t) {}
  OdGeTol(double pt, double vec) : m_pt(pt), m_vec(vec) {}
  double equalPoint() const { return m_pt; }
  double equalVector() const { return m_vec; }
  void setEqualPoint(double v) { m_pt = v; }
  void setEqualVector(double v) { m_vec = v; }

 private:
  double m_pt;
  double m_vec;
};

// The tolerance every geometry operation uses unless given another one.
struct OdGeContext {
  static const OdGeTol& gTol() {
    static const OdGeTol tol(1e-10, 1e-10);
    return tol;
  }
};
