// Records of a captured drawing: views hold layers and block groups, layers
// hold colour groups, colour groups hold the geometry. All records are value
// types; lists that the capture base points into while it captures keep
// every element where it was made (StableList, or std::deque for the few
// lists of views, links and nodes), so the base's current pointers stay
// valid while new records arrive.
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OdGeVectors.h"
#include "OdString.h"

// A list whose elements never move once added: each is held on its own, and
// the list holds pointers to them. An empty list allocates nothing and a
// move allocates nothing, which matters here: a drawing with many block
// references makes a group, a layer and a colour group for each of them.
template <class T> class StableList {
 public:
  template <class Value, class Base> class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iterator() = default;
    explicit Iterator(Base it) : it_(it) {}
    reference operator*() const { return **it_; }
    pointer operator->() const { return it_->get(); }
    reference operator[](difference_type n) const { return *it_[n]; }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(it_++); }
    Iterator& operator--() {
      --it_;
      return *this;
    }
    Iterator operator--(int) { return Iterator(it_--); }
    Iterator& operator+=(difference_type n) {
      it_ += n;
      return *this;
    }
    Iterator& operator-=(difference_type n) {
      it_ -= n;
      return *this;
    }
    friend Iterator operator+(Iterator a, difference_type n) { return a += n; }
    friend Iterator operator+(difference_type n, Iterator a) { return a += n; }
    friend Iterator operator-(Iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.it_ - b.it_; }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.it_ == b.it_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.it_ <=> b.it_; }

   private:
    Base it_{};
  };
  using Items = std::vector<std::unique_ptr<T>>;
  using value_type = T;
  using size_type = std::size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = Iterator<T, typename Items::iterator>;
  using const_iterator = Iterator<const T, typename Items::const_iterator>;

  StableList() = default;
  StableList(const StableList& other) { *this = other; }
  StableList& operator=(const StableList& other) {
    if (this != &other) {
      Items copy;
      copy.reserve(other.items_.size());
      for (const auto& item : other.items_) copy.push_back(std::make_unique<T>(*item));
      items_ = std::move(copy);
    }
    return *this;
  }
  StableList(StableList&&) noexcept = default;
  StableList& operator=(StableList&&) noexcept = default;
  ~StableList() = default;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  T& operator[](std::size_t i) { return *items_[i]; }
  const T& operator[](std::size_t i) const { return *items_[i]; }
  T& at(std::size_t i) { return *items_.at(i); }
  const T& at(std::size_t i) const { return *items_.at(i); }
  T& front() { return *items_.front(); }
  const T& front() const { return *items_.front(); }
  T& back() { return *items_.back(); }
  const T& back() const { return *items_.back(); }
  void push_back(const T& value) { items_.push_back(std::make_unique<T>(value)); }
  void push_back(T&& value) { items_.push_back(std::make_unique<T>(std::move(value))); }
  template <class... Args> T& emplace_back(Args&&... args) {
    items_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return *items_.back();
  }
  iterator begin() { return iterator(items_.begin()); }
  iterator end() { return iterator(items_.end()); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

 private:
  Items items_;
};

// One point of a captured polyline, in captured (scaled) coordinates.
using CapturePoint = OdGePoint2d;
using PointList = std::vector<CapturePoint>;

// A polyline: an open path, a filled area, a node outline or a link area.
struct PathRecord {
  double lineWidth = 0;
  int pointCount = 0;  // equals points.size() when captured
  PointList points;

  PathRecord() = default;
  // Copies keep only the first pointCount points of the source.
  PathRecord(const PathRecord& other);
  PathRecord& operator=(const PathRecord& other);
  PathRecord(PathRecord&&) noexcept = default;
  PathRecord& operator=(PathRecord&&) noexcept = default;
  ~PathRecord() = default;
};

// One line segment.
struct SegmentRecord {
  double lineWidth = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A circular arc drawn counter-clockwise from startAngle to endAngle (degrees,
// startAngle <= endAngle).
struct ArcRecord {
  double lineWidth = 0;
  double cx = 0, cy = 0;
  double radius = 0;
  double startAngle = 0, endAngle = 0;
};

// A circle (kind 4, radius rx, ry 0) or an ellipse (kind 5).
struct EllipseRecord {
  static constexpr int kCircle = 4;
  static constexpr int kEllipse = 5;
  double cx = 0, cy = 0;
  double rx = 0;
  double ry = 0;
  double lineWidth = 0;
  int kind = kCircle;
  bool bWritten = false;  // set by a writer once it has written the record
  double rotation = 0;    // degrees of the x radius against the x axis (ellipses)
};

// One placed text.
struct TextItem {
  double x = 0, y = 0;
  OdString text;
  double rotation = 0;     // degrees
  double widthFactor = 1;  // horizontal stretch of the characters
};

// The texts of one colour group that share a font name and size.
struct FontGroup {
  std::string fontName;
  double size = 0;
  bool bWritten = false;
  std::vector<TextItem> texts;
};

using PathList = std::vector<PathRecord>;
using SegmentList = std::vector<SegmentRecord>;
using ArcList = std::vector<ArcRecord>;
using EllipseList = std::vector<EllipseRecord>;

// The font groups of one colour group in the order they were made, with an
// index by font name and size, so that finding the group of a text does not
// search every group.
class FontGroupList : public StableList<FontGroup> {
 public:
  // The first group made for the font whose size matches within a relative
  // 1e-9 (sizes come out of transformed geometry: texts of one height differ
  // in the last bits by the path that led to them, and still share a group);
  // a new group at the end when there is none.
  FontGroup& groupFor(const std::string& fontName, double size);

 private:
  void reindex();
  // Finite sizes of each font, to the position of their group.
  std::map<std::string, std::multimap<double, std::size_t>, std::less<>> index_;
  // Groups of infinite or undefined size, searched in full.
  std::vector<std::size_t> unordered_;
  std::size_t indexed_ = 0;  // groups the index holds
};

// The geometry of one layer in one colour.
struct ColorGroup {
  OdString layerName;
  int colorIndex = 0;
  PathList paths;     // open polylines
  SegmentList lines;  // single line segments
  ArcList arcs;
  PathList fills;  // areas to be closed and filled
  EllipseList ellipses;
  FontGroupList fontGroups;
};

// One layer of a view or of a block group.
struct CaptureLayer {
  OdString name;
  OdString layerId;  // empty when captured; writers store their identifier here
  StableList<ColorGroup> colorGroups;
};

using LayerList = StableList<CaptureLayer>;

// One block-reference group of a view.
struct GroupRecord {
  OdString name;
  OdString url, description;  // the link active when the group began, or empty
  LayerList layers;
};

// One view pass.
// Kinds of view a pass opens in the capture base.
enum ViewKind : int {
  kViewLastSaved = 0,
  kViewModelSpace = 1,
  kViewPaperSpace = 2,
  kViewLayout = 3,
  kViewNamed = 4,
};

struct ViewRecord {
  OdString name;
  int kind = kViewLastSaved;  // a ViewKind
  LayerList layers;
  StableList<GroupRecord> groups;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The outlines drawn on one "NODE_" layer.
struct NodeRecord {
  OdString nodeName;
  PathList paths;
};

// One distinct hyperlink and the areas that activate it.
struct LinkRecord {
  OdString url, description;
  PathList paths;
  int kind = 0;  // 1 or 2, chosen by the writer that records the link
};

// One entry of the page list.
struct PageEntry {
  OdString pageName;
  OdString fileName;  // without its directory
};

// One colour-table entry, components 0 to 255.
struct ColorEntry {
  short r = 0, g = 0, b = 0;
};

// One (key, value) pair of an attribute file or of extended data.
struct AttributePair {
  std::string key, value;
};

// A text as the geometry dumper hands it to DrawText, in drawing units.
struct TextRecord {
  double x = 0, y = 0;
  OdString text;
  double rotation = 0;  // degrees
  double widthFactor = 1;
  std::string fontName;
  double height = 0;
};
