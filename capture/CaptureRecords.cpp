#include "CaptureRecords.h"

#include <algorithm>
#include <cmath>

namespace {
PointList leadingPoints(const PathRecord& source) {
  auto count = std::clamp<std::size_t>(std::size_t(std::max(source.pointCount, 0)), 0, source.points.size());
  return PointList(source.points.begin(), source.points.begin() + std::ptrdiff_t(count));
}
}  // namespace

PathRecord::PathRecord(const PathRecord& other) : lineWidth(other.lineWidth), points(leadingPoints(other)) {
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

namespace {
bool sameFontSize(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)); }
}  // namespace

void FontGroupList::reindex() {
  index_.clear();
  unordered_.clear();
  indexed_ = 0;
  for (const FontGroup& group : *this) {
    if (std::isfinite(group.size)) {
      index_[group.fontName].emplace(group.size, indexed_);
    } else {
      unordered_.push_back(indexed_);
    }
    ++indexed_;
  }
}

FontGroup& FontGroupList::groupFor(const std::string& fontName, double size) {
  if (this->size() < kFewGroups) {
    // Most colour groups hold texts of one or two fonts and sizes: a search
    // of every group is as quick as the index and keeps its memory. A group
    // of undefined size is found only by an undefined size, as below.
    const bool finite = std::isfinite(size);
    for (FontGroup& group : *this) {
      if (group.fontName == fontName && (finite || !std::isfinite(group.size)) && sameFontSize(group.size, size))
        return group;
    }
    FontGroup group;
    group.fontName = fontName;
    group.size = size;
    push_back(std::move(group));
    return back();
  }
  // Groups added or removed other than here: the index is made anew.
  if (indexed_ != this->size()) reindex();
  std::size_t found = this->size();
  auto consider = [&](std::size_t at) {
    const FontGroup& group = (*this)[at];
    if (at < found && group.fontName == fontName && sameFontSize(group.size, size)) found = at;
  };
  if (std::isfinite(size)) {
    if (auto sizes = index_.find(fontName); sizes != index_.end()) {
      // Every size within the relative tolerance lies inside this window.
      const double window = 4e-9 * std::abs(size);
      for (auto it = sizes->second.lower_bound(size - window); it != sizes->second.end() && it->first <= size + window;
           ++it)
        consider(it->second);
    }
  }
  for (std::size_t at : unordered_) consider(at);
  if (found < this->size()) return (*this)[found];
  FontGroup group;
  group.fontName = fontName;
  group.size = size;
  push_back(std::move(group));
  if (std::isfinite(size)) {
    index_[fontName].emplace(size, indexed_);
  } else {
    unordered_.push_back(indexed_);
  }
  ++indexed_;
  return back();
}
