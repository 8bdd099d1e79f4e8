#include "OdGeEllipArc3d.h"

double OdGeEllipArc3d::sweep() const {
  double s = std::fmod(m_end - m_start, Oda2PI);
  if (s < 0) s += Oda2PI;
  if (s <= 1e-12) s = Oda2PI;
  return s;
}

std::vector<OdGePoint3d> OdGeEllipArc3d::samplePoints(int segments) const {
  segments = std::max(1, segments);
  std::vector<OdGePoint3d> pts;
  pts.reserve(std::size_t(segments) + 1);
  double sw = sweep();
  for (int i = 0; i <= segments; ++i) pts.push_back(evalPoint(m_start + sw * i / segments));
  return pts;
}
