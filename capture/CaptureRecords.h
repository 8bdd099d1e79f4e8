// Records of a captured drawing: views hold layers and block groups, layers
// hold colour groups, colour groups hold the geometry. All records are value
// types; lists that the capture base points into while it captures keep
// every element where it was made (StableList, or std::deque for the few
// lists of views, links and nodes), so the base's current pointers stay
// valid while new records arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OdGeVectors.h"
#include "OdString.h"
#include "StableList.h"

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

// A circle (kind 4, radius rx, ry 0) or an ellipse (kind 5). The numbers
// come first and the small members last, so that no padding lies between.
struct EllipseRecord {
  static constexpr int kCircle = 4;
  static constexpr int kEllipse = 5;
  double cx = 0, cy = 0;
  double rx = 0;
  double ry = 0;
  double lineWidth = 0;
  double rotation = 0;  // degrees of the x radius against the x axis (ellipses)
  int kind = kCircle;
  bool bWritten = false;  // set by a writer once it has written the record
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
// index by font name and size once there are more than a few, so that finding
// the group of a text does not search every group.
class FontGroupList : public StableList<FontGroup> {
 public:
  FontGroupList() = default;
  // A copy holds the groups; its index is made anew when it is needed.
  FontGroupList(const FontGroupList& other) : StableList<FontGroup>(other) {}
  FontGroupList& operator=(const FontGroupList& other) {
    StableList<FontGroup>::operator=(other);
    index_.reset();
    return *this;
  }
  FontGroupList(FontGroupList&&) noexcept = default;
  FontGroupList& operator=(FontGroupList&&) noexcept = default;
  ~FontGroupList() = default;

  // The first group made for the font whose size matches within a relative
  // 1e-9 (sizes come out of transformed geometry: texts of one height differ
  // in the last bits by the path that led to them, and still share a group);
  // a new group at the end when there is none.
  FontGroup& groupFor(const std::string& fontName, double size);

 private:
  // Below this many groups they are searched in full and not indexed.
  static constexpr std::size_t kFewGroups = 8;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // One place of the index: the groups of a font whose sizes fall in one
  // band, as the first of a chain through next; head kNone when unused.
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t head = kNone;
  };
  // Groups of finite size, hashed by font name and size band; several keys
  // may share a chain, which only makes it longer: every group of a chain
  // is compared in full. Made only for a list of many groups, so that the
  // many lists of a few groups stay small.
  struct Index {
    std::vector<Slot> slots;
    std::size_t used = 0;             // slots in use
    std::vector<std::uint32_t> next;  // the next group of the same chain, by position
    // Groups of infinite or undefined size, searched in full.
    std::vector<std::size_t> unordered;
    std::size_t indexed = 0;  // groups the index holds
  };
  void reindex();
  void addToIndex(std::size_t at);
  std::uint32_t& headFor(std::uint64_t key);
  std::unique_ptr<Index> index_;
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

  // Frees the geometry once a writer has written it; the group and its font
  // groups stay, empty.
  void releaseGeometry();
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
