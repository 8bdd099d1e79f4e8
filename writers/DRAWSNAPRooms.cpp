// The viewer-script writer's room and link objects and paths, and the coarse
// outline of the view drawn by drawThumb.
#include <algorithm>
#include <cmath>

#include "ConsoleTrace.h"
#include "DRAWSNAP.h"

using writertext::jsString;
using writertext::number;

namespace {

// A node is a room when it holds more than two outlines.
bool isRoom(const NodeRecord& node) { return node.paths.size() > 2; }

const char* const kRoomAttributes[] = {"FirstName",  "LastName", "Phone",     "Building", "Floor",
                                       "Department", "Division", "Dept Name", "Category", "Type"};

}  // namespace

bool DRAWSNAP::HasRoomObjects() const { return std::any_of(nodes.begin(), nodes.end(), isRoom); }

void DRAWSNAP::OutputRooms(bool drawingForm) {
  int n = 0;
  for (const NodeRecord& node : nodes) {
    if (!isRoom(node)) continue;
    ++n;
    if (drawingForm) {
      out() << "var uItem" << n << "=paper.path(\"";
      OutputRoomPath(node.paths);
      out() << "\").data(\"node\",\"NODE_" << n << "\");\nrsRooms.push(uItem" << n << ");\n";
      continue;
    }
    if (n > 1) out() << ",\n";
    std::string name = jsString(node.nodeName);
    out() << "\t\t\t\t\tNODE_" << n << ": {\n"
          << "\t\t\t\t\t\tname: \"" << name << "\",\n"
          << "\t\t\t\t\t\tid: \"" << name << "\",\n"
          << "\t\t\t\t\t\ttype: \"Space\",\n"
          << "\t\t\t\t\t\tattributeStatus: \"unpopulated\",\n"
          << "\t\t\t\t\t\tattributes: [{ name: \"Room Id\", value: \"\"},\n";
    for (const char* attribute : kRoomAttributes)
      out() << "\t\t\t\t\t\t\t\t{ name: \"" << attribute << "\", value: \"\"},\n";
    out() << "\t\t\t\t\t\t\t\t{ name: \"Standard\", value: \"\"}],\n"
          << "\t\t\t\t\t\toccupancy: \"\",\n"
          << "\t\t\t\t\t\ttags: { 1: \"\"},\n"
          << "\t\t\t\t\t\tlinked: true\n"
          << "\t\t\t\t\t\t}";
  }
}

void DRAWSNAP::OutputRoomPath(const PathList& paths) {
  int items = 0;
  for (const PathRecord& path : paths) {
    std::size_t count = std::min(path.points.size(), std::size_t(std::max(path.pointCount, 0)));
    if (count == 0) continue;
    double refX = path.points[0].x, refY = path.points[0].y;
    out() << "M" << X(refX) << "," << Y(H() - refY);
    ++items;
    for (std::size_t i = 1; i < count; ++i) {
      const CapturePoint& p = path.points[i];
      if (!(std::abs(p.x - refX) < tolerance && std::abs(p.y - refY) < tolerance)) {
        WriteStep(refX, refY, p.x, p.y);
        ++items;
      }
      refX = p.x;
      refY = p.y;
      if (items > 10) {
        out() << " ";
        items = 0;
      }
    }
  }
}

void DRAWSNAP::OutputUrls(bool drawingForm) {
  std::size_t n = nodes.size();
  bool first = true;
  for (const LinkRecord& link : links) {
    ++n;
    std::string url = jsString(link.url);
    if (drawingForm) {
      out() << "var uItem" << n << " = paper.path(\"";
      OutputLinkPath(link);
      out() << "\").data(\"node\",\"URL_" << n << "\", \"name\",\"" << url << "\");\nrsURLs.push(uItem" << n << ");\n";
      continue;
    }
    if (!first) out() << ",\n";
    first = false;
    out() << "\t\t\t\t\tURL_" << n << ": {\n"
          << "\t\t\t\t\t\tname: \"" << url << "\",\n"
          << "\t\t\t\t\t\tid: \"URL_" << n << "\",\n"
          << "\t\t\t\t\t\tcomment: \"" << jsString(link.description) << "\",\n"
          << "\t\t\t\t\t\turl: \"" << url << "\",\n"
          << "\t\t\t\t\t\tlayer: \"\",\n"
          << "\t\t\t\t\t\tgroup: \"\",\n"
          << "\t\t\t\t\t\tlinked: true\n"
          << "\t\t\t\t\t\t}";
  }
}

void DRAWSNAP::OutputLinkPath(const LinkRecord& link) {
  for (const PathRecord& path : link.paths) {
    std::size_t count = std::min(path.points.size(), std::size_t(std::max(path.pointCount, 0)));
    if (count < 2) continue;
    auto first = path.points.begin();
    auto last = first + std::ptrdiff_t(count);
    auto [minXIt, maxXIt] = std::minmax_element(first, last, [](auto& a, auto& b) { return a.x < b.x; });
    auto [minYIt, maxYIt] = std::minmax_element(first, last, [](auto& a, auto& b) { return a.y < b.y; });
    OutputBox(minXIt->x, minYIt->y, maxXIt->x, maxYIt->y);
  }
}

// A box whose shorter side is at least a quarter of its longer one.
void DRAWSNAP::OutputBox(double x0, double y0, double x1, double y1) {
  double w = x1 - x0;
  double h = y1 - y0;
  if (h > w && w < h / 4) {
    double cx = (x0 + x1) / 2;
    x0 = cx - h / 8;
    x1 = cx + h / 8;
  } else if (h < w / 4) {
    double cy = (y0 + y1) / 2;
    y0 = cy - w / 8;
    y1 = cy + w / 8;
  }
  double s = scale;
  out() << "M" << X(s * x0) << "," << Y(s * (H() - y0)) << "H" << X(s * x1) << "V" << Y(s * (H() - y1)) << "H"
        << X(s * x0) << "V" << Y(s * (H() - y0)) << "Z";
}

void DRAWSNAP::OutputThumbnail() {
  out() << "var layer_thumb;\nfunction drawThumb (paper){\n";
  bThumbStart = true;
  bThumbReopen = false;
  thumbThreshold = thumbnailFactor * double(std::max(GetPageHeight(), GetPageWidth()));
  int counter = 1;
  static constexpr const char* kClose =
      "\").attr({stroke: \"rgb(153,153,153,255)\" , \"stroke-width\" : lvjs_MinWidth})";
  for (const CaptureLayer& layer : currentView->layers) {
    for (const ColorGroup& group : layer.colorGroups) {
      if (!group.fills.empty()) OutputThumb(group.fills, counter);
      if (!group.paths.empty()) {
        OutputThumb(group.paths, counter);
        OutputThumb(group.lines, counter);
      }
      if (counter > 500 && !bThumbStart) {
        out() << kClose;
        counter = 0;
        bThumbReopen = true;
      }
    }
  }
  if (!bThumbStart) {
    if (!bThumbReopen) out() << kClose;
    out() << "\n);\nlayer_thumb.attr(hide);\n";
  }
  out() << "}\n\nthumbs_loaded = true;\n";
}

void DRAWSNAP::OutputThumb(const PathList& paths, int& counter) {
  try {
    for (const PathRecord& path : paths) {
      std::size_t count = std::min(path.points.size(), std::size_t(std::max(path.pointCount, 0)));
      if (count == 0) continue;
      CapturePoint ref = path.points[0];
      for (std::size_t i = 1; i < count; ++i) {
        const CapturePoint& p = path.points[i];
        if (std::abs(p.x - ref.x) > thumbThreshold || std::abs(p.y - ref.y) > thumbThreshold)
          WriteThumbSegment(ref.x, ref.y, p.x, p.y, counter);
        ref = p;
      }
    }
  } catch (const std::exception&) { printLine("Error in OutputThumb"); }
}

void DRAWSNAP::OutputThumb(const SegmentList& lines, int& counter) {
  try {
    for (const SegmentRecord& line : lines) {
      if (std::abs(line.x1 - line.x2) > thumbThreshold || std::abs(line.y1 - line.y2) > thumbThreshold)
        WriteThumbSegment(line.x1, line.y1, line.x2, line.y2, counter);
    }
  } catch (const std::exception&) { printLine("Error in OutputThumb"); }
}

void DRAWSNAP::WriteThumbSegment(double x1, double y1, double x2, double y2, int& counter) {
  if (bThumbStart) {
    out() << "layer_thumb = paper.group(\npaper.path(\"";
    bThumbStart = false;
  } else if (bThumbReopen) {
    out() << ",\npaper.path(\"";
    bThumbReopen = false;
  }
  out() << "M" << number(x1) << "," << number(H() - y1) << "L" << number(x2) << "," << number(H() - y2);
  if (++counter % 10 == 0) out() << " ";
}
