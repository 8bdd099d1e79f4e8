#include "CaptureRecords.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>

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

void ColorGroup::releaseGeometry() {
  PathList().swap(paths);
  SegmentList().swap(lines);
  ArcList().swap(arcs);
  PathList().swap(fills);
  EllipseList().swap(ellipses);
  for (FontGroup& fonts : fontGroups) std::vector<TextItem>().swap(fonts.texts);
}

namespace {
bool sameFontSize(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)); }

// The band of a finite size: its magnitude's bits without the lowest 24.
// Two sizes within a relative 1e-9 of each other lie fewer than 2^24
// representable numbers apart (fewer than 1e-9 * 2^53), so that their bands
// are the same or neighbours; a size and its negative share a band.
std::uint64_t sizeBand(double size) { return (std::bit_cast<std::uint64_t>(size) & ~(std::uint64_t(1) << 63)) >> 24; }

std::uint64_t indexKey(std::size_t fontHash, std::uint64_t band) {
  // The band spreads through the key's bits as the font name's hash does.
  std::uint64_t key = (band + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
  key ^= std::uint64_t(fontHash) + (key << 6) + (key >> 2);
  return key;
}
}  // namespace

std::uint32_t& FontGroupList::headFor(std::uint64_t key) {
  Index& index = *index_;
  if (2 * (index.used + 1) > index.slots.size()) {
    // Half full at most, so that a search ends soon at an unused slot.
    std::vector<Slot> old(std::max<std::size_t>(64, 2 * index.slots.size()));
    old.swap(index.slots);
    index.used = 0;
    for (const Slot& slot : old) {
      if (slot.head != kNone) headFor(slot.key) = slot.head;
    }
  }
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t at = std::size_t(key ^ (key >> 29)) & mask;; at = (at + 1) & mask) {
    Slot& slot = index.slots[at];
    if (slot.head == kNone) {
      slot.key = key;
      ++index.used;
      return slot.head;
    }
    if (slot.key == key) return slot.head;
  }
}

void FontGroupList::addToIndex(std::size_t at) {
  const FontGroup& group = (*this)[at];
  index_->next.resize(at + 1, kNone);
  if (std::isfinite(group.size)) {
    std::uint32_t& head = headFor(indexKey(std::hash<std::string>()(group.fontName), sizeBand(group.size)));
    // Later groups go in front: every chain is searched in full for the
    // first group made that matches.
    index_->next[at] = head;
    head = std::uint32_t(at);
  } else {
    index_->unordered.push_back(at);
  }
}

void FontGroupList::reindex() {
  index_ = std::make_unique<Index>();
  for (; index_->indexed < this->size(); ++index_->indexed) addToIndex(index_->indexed);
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
  if (!index_ || index_->indexed != this->size()) reindex();
  const Index& index = *index_;
  std::size_t found = this->size();
  auto consider = [&](std::size_t at) {
    const FontGroup& group = (*this)[at];
    if (at < found && group.fontName == fontName && sameFontSize(group.size, size)) found = at;
  };
  if (std::isfinite(size) && !index.slots.empty()) {
    const std::size_t fontHash = std::hash<std::string>()(fontName);
    const std::uint64_t band = sizeBand(size);
    const std::size_t mask = index.slots.size() - 1;
    for (std::uint64_t near = band == 0 ? 0 : band - 1; near <= band + 1; ++near) {
      const std::uint64_t key = indexKey(fontHash, near);
      for (std::size_t at = std::size_t(key ^ (key >> 29)) & mask;; at = (at + 1) & mask) {
        const Slot& slot = index.slots[at];
        if (slot.head == kNone) break;
        if (slot.key == key) {
          for (std::uint32_t g = slot.head; g != kNone; g = index.next[g]) consider(g);
          break;
        }
      }
    }
  }
  for (std::size_t at : index.unordered) consider(at);
  if (found < this->size()) return (*this)[found];
  FontGroup group;
  group.fontName = fontName;
  group.size = size;
  push_back(std::move(group));
  addToIndex(index_->indexed);
  ++index_->indexed;
  return back();
}
