// The element writer of the SVG writer: formats the filled areas, texts,
// polylines, line segments, arcs, circles and ellipses of one colour group
// into a text buffer. It reads only the records and the frame it is given, so
// several colour groups can be formatted at once, each into a buffer of its
// own, and joined in order afterwards.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "CaptureRecords.h"

namespace svgw {

// What places and scales the elements of one document.
struct GroupFrame {
  double minX = 0, maxY = 0;  // the document's upper left corner
  double scale = 1;           // applied to line segments as they are written
  int precision = 2;
  bool useWidthFactor = false;
};

class GroupWriter {
 public:
  // Appends to out. With a stream, out is handed to it whenever it holds
  // 64 KiB, and flushed counts the bytes handed on; without, out keeps it all.
  GroupWriter(std::string& out, const GroupFrame& frame, std::string colorName, std::ostream* stream = nullptr,
              std::size_t* flushed = nullptr)
      : out_(out), frame_(frame), colorName_(std::move(colorName)), stream_(stream), flushed_(flushed) {}

  // The elements of one colour group, in the writer's order.
  void colorGroup(const ColorGroup& group);

  // Each answers whether it wrote anything.
  bool fill(const PathList& fills, double opacity);
  bool fontGroups(const FontGroupList& groups);
  bool texts(const std::vector<TextItem>& texts);
  bool paths(const PathList& paths);
  bool lines(const SegmentList& lines);
  bool arcs(const ArcList& arcs);
  bool circleGroups(const EllipseList& ellipses);
  bool circles(EllipseList& ellipses, double width);

  // Opens a stroked path element of the colour, without fill, with the
  // further attributes given (each with its leading blank).
  void strokePathStart(double lineWidth, std::string_view attributes);

  // A rough measure of the text the group's elements come to, in units of
  // one path point (a segment two, an arc or circle four, a text eight), to
  // cut batches of similar work and to give their text room beforehand.
  static std::size_t workOf(const ColorGroup& group);

 private:
  // The open stroked path element of a run of records: its pen width and
  // where its text starts.
  struct StrokeRun {
    bool open = false;
    double width = -1;
    std::size_t start = 0;
  };
  // Ends the open element and opens another when the record's pen width
  // differs or the open element's path data has grown past its limit.
  void continueStroke(StrokeRun& run, double lineWidth);
  // The circles and ellipses of one pen width not yet written, as one group
  // element; written marks each record written, by position.
  bool circlesOfWidth(const EllipseList& ellipses, std::vector<char>& written, double width);
  void appendPoint(double x, double y, char sep);
  void flush();
  std::size_t position() const { return (flushed_ ? *flushed_ : 0) + out_.size(); }

  std::string& out_;
  GroupFrame frame_;
  std::string colorName_;
  std::ostream* stream_;
  std::size_t* flushed_;
};

}  // namespace svgw
