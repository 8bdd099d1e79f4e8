// Rectangles and points in device (output) coordinates, whole pixels.
#pragma once
#include "OdaCommon.h"

struct OdGsDCPoint {
  long x = 0, y = 0;
  constexpr OdGsDCPoint() = default;
  constexpr OdGsDCPoint(long ax, long ay) : x(ax), y(ay) {}
  friend bool operator==(const OdGsDCPoint&, const OdGsDCPoint&) = default;
};

// m_min and m_max are the corners as given: a device whose y axis points
// down is described with m_min.y greater than m_max.y.
struct OdGsDCRect {
  OdGsDCPoint m_min, m_max;
  constexpr OdGsDCRect() = default;
  constexpr OdGsDCRect(const OdGsDCPoint& mn, const OdGsDCPoint& mx) : m_min(mn), m_max(mx) {}
  constexpr OdGsDCRect(long xmin, long xmax, long ymin, long ymax) : m_min(xmin, ymin), m_max(xmax, ymax) {}
  long width() const { return m_max.x > m_min.x ? m_max.x - m_min.x : m_min.x - m_max.x; }
  long height() const { return m_max.y > m_min.y ? m_max.y - m_min.y : m_min.y - m_max.y; }
  bool isNull() const { return m_min.x == m_max.x || m_min.y == m_max.y; }
  friend bool operator==(const OdGsDCRect&, const OdGsDCRect&) = default;
};
