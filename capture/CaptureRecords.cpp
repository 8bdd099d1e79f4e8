#include "CaptureRecords.h"

#include <algorithm>

namespace {
PointList leadingPoints(const PathRecord& source) {
  auto count = std::clamp<std::size_t>(std::size_t(std::max(source.pointCount, 0)), 0, source.points.size());
  return PointList(source.points.begin(), source.points.begin() + std::ptrdiff_t(count));
}
}  // namespace

PathRecord::PathRecord(const PathRecord& other)
    : lineWidth(other.lineWidth), points(leadingPoints(other)) {
  pointCount = int(points.size());
}

PathRecord& PathRecord::operator=(const PathRecord& other) {
  if (this != &other) {
    lineWidth = other.lineWidth;
    points = leadingPoints(other);
    pointCount = int(points.size());
  }
  return *this;
}
