// Curve tolerance: how far a tessellated curve may stray from the true one,
// in the units of the space the curve is drawn in.
#pragma once
#include "OdGiCommon.h"
#include "OdGeVectors.h"

class OdGiDeviation {
 public:
  virtual ~OdGiDeviation() = default;
  virtual double deviation(OdGiDeviationType type, const OdGePoint3d& pt) const = 0;
};

// A deviation that answers one value for every question.
class OdGiFixedDeviation : public OdGiDeviation {
 public:
  explicit OdGiFixedDeviation(double value = 0.01) : m_value(value) {}
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return m_value; }
  void setValue(double v) { m_value = v; }

 private:
  double m_value;
};
