// The viewer-script writer's drawing proper: one paper group per layer, and
// in it per colour group a group of fills and texts and a group of strokes;
// then the layer table that ends drawDrawing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <future>
#include <locale>
#include <memory>
#include <sstream>
#include <utility>

#include "ConsoleTrace.h"
#include "OdUsableCores.h"
#include "DRAWSNAP.h"
#include "GeometryRoutines.h"
#include "TextRoutines.h"

using writertext::jsString;
using writertext::number;

namespace {

bool hasPoints(const PathList& paths) {
  return std::any_of(paths.begin(), paths.end(),
                     [](const PathRecord& p) { return p.pointCount > 0 && !p.points.empty(); });
}

bool hasTexts(const FontGroupList& groups) {
  return std::any_of(groups.begin(), groups.end(), [](const FontGroup& g) { return !g.texts.empty(); });
}

std::size_t usablePoints(const PathRecord& path) {
  std::size_t count = std::min(path.points.size(), std::size_t(std::max(path.pointCount, 0)));
  bool finite = std::all_of(path.points.begin(), path.points.begin() + std::ptrdiff_t(count),
                            [](const CapturePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
  return finite ? count : 0;
}

}  // namespace

namespace {
// Bytes of script a counted value of a colour group comes to at most, but
// for long texts: a point of a path is two coordinates and a step letter.
constexpr std::size_t kBytesPerWork = 32;
}  // namespace

void DRAWSNAP::OutputViewLayers() {
  // The colour groups are formatted by helpers on other threads in batches,
  // while the rest of the drawing's text is put together here; the pieces
  // are written in order.
  std::ostream* target = outStream;
  std::ostringstream between;
  between.imbue(std::locale::classic());
  outStream = &between;
  std::deque<std::future<std::string>> pending;
  GroupBatch batch;
  // Every batch in flight holds its text: a few are enough to keep the
  // writer busy, and the memory stays bounded.
  const std::size_t inFlight = std::clamp(odUsableCores(), 2u, 4u);
  auto writeReady = [&](std::size_t keep) {
    while (!pending.empty()) {
      if (pending.size() <= keep && pending.front().wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
      const std::string text = pending.front().get();
      target->write(text.data(), std::streamsize(text.size()));
      pending.pop_front();
    }
  };
  auto submit = [&] {
    if (batch.items.empty()) return;
    // A helper is no writer of its own: its construction stays out of the
    // verbose trace.
    const bool verbose = std::exchange(bTraceVerbose, false);
    std::unique_ptr<DRAWSNAP> helper(new DRAWSNAP(FormatterOf{*this}));
    bTraceVerbose = verbose;
    // The text is given room for the batch here, on the writer's thread, so
    // that the helper does not grow it: a buffer made and let go on the
    // writer's thread goes back to the system once written, where one grown
    // on a helper's thread stays with that thread's memory pool.
    std::string room;
    std::size_t size = 4096 + batch.work * kBytesPerWork;
    for (const GroupBatch::Item& item : batch.items) size += item.before.size();
    room.reserve(size);
    pending.push_back(std::async(std::launch::async, [helper = std::move(helper), items = std::move(batch.items),
                                                      room = std::move(room)]() mutable {
      std::ostringstream text(std::move(room));
      text.imbue(std::locale::classic());
      helper->outStream = &text;
      for (const GroupBatch::Item& item : items) {
        text << item.before;
        helper->WriteColorGroup(*item.group, item.id, item.color);
        // Written: its memory goes back while the rest is written.
        item.group->releaseGeometry();
      }
      return std::move(text).str();
    }));
    batch = GroupBatch();
    writeReady(inFlight);
  };
  groupSink_ = [&](ColorGroup& group, const std::string& id, const std::string& color) {
    batch.items.push_back({between.str(), &group, id, color});
    between.str(std::string());
    batch.work += groupWork(group);
    // Values a batch holds at least before a helper takes it.
    constexpr std::size_t kBatchWork = 100000;
    if (batch.work >= kBatchWork) submit();
  };
  try {
    OutputLayers(currentView->layers);
    for (GroupRecord& group : currentView->groups) {
      BeginScriptGroup(group.name);
      OutputLayers(group.layers);
      EndScriptGroup(group.name);
    }
  } catch (...) {
    groupSink_ = nullptr;
    outStream = target;
    throw;
  }
  groupSink_ = nullptr;
  submit();
  writeReady(0);
  outStream = target;
  const std::string rest = std::move(between).str();
  target->write(rest.data(), std::streamsize(rest.size()));
}

DRAWSNAP::DRAWSNAP(const FormatterOf& source) {
  // Only what the element writers read: the coordinate format, the page, the
  // scale and tolerance, and the pens.
  precision = source.writer.precision;
  tolerance = source.writer.tolerance;
  scale = source.writer.scale;
  pageHeight = source.writer.pageHeight;
  pageWidth = source.writer.pageWidth;
  lineWidths = source.writer.lineWidths;
}

std::size_t DRAWSNAP::groupWork(const ColorGroup& group) {
  std::size_t work = 16 + 2 * group.lines.size() + 4 * (group.arcs.size() + group.ellipses.size());
  for (const PathRecord& record : group.paths) work += record.points.size();
  for (const PathRecord& record : group.fills) work += record.points.size();
  for (const FontGroup& fonts : group.fontGroups) work += fonts.texts.size() * 8;
  return work;
}

void DRAWSNAP::BeginScriptGroup(const OdString& name) {
  traceValue("Group", name);
  if (name.find(OdString(L"TEXTNODE")) < 0) {
    groupName = name;
    bGroupOpen = 1;
    if (name.left(5) == OdString(L"NODE_")) bNodeGroup = true;
  }
}

void DRAWSNAP::EndScriptGroup(const OdString& name) {
  if (name.left(5) == OdString(L"NODE_")) bNodeGroup = false;
  if (bGroupOpen) {
    groupName.empty();
    bGroupOpen = 0;
  }
}

void DRAWSNAP::OutputLayers(LayerList& layers) {
  for (CaptureLayer& layer : layers) {
    if (layer.colorGroups.empty()) continue;
    std::string id = ids_.idFor(layer.name);
    out() << "layer_" << id << " = paper.group(\n";
    bool firstGroup = true;
    for (ColorGroup& group : layer.colorGroups) {
      bool fills = hasPoints(group.fills);
      bool texts = hasTexts(group.fontGroups);
      bool paths = hasPoints(group.paths);
      bool strokes = paths || !group.lines.empty() || !group.arcs.empty() || !group.ellipses.empty();
      if (!fills && !texts && !strokes) continue;
      if (!firstGroup) out() << ",\n";
      firstGroup = false;
      const std::string color = GetColorName(group.colorIndex);
      if (groupSink_) groupSink_(group, id, color);
      else WriteColorGroup(group, id, color);
    }
    out() << "\n);\nlayers_all.add(layer_" << id << ");\n";
  }
}

void DRAWSNAP::WriteColorGroup(const ColorGroup& group, const std::string& id, const std::string& color) {
  const bool fills = hasPoints(group.fills);
  const bool texts = hasTexts(group.fontGroups);
  const bool paths = hasPoints(group.paths);
  const bool strokes = paths || !group.lines.empty() || !group.arcs.empty() || !group.ellipses.empty();
  if (fills || texts) {
    out() << "paper.group(\n";
    bool wrote = fills && OutputPath(group.fills, true);
    if (texts) {
      if (wrote) out() << ",\n";
      OutputFontGroups(group.fontGroups);
    }
    out() << "\n).attr({fill:\"" << color << "\", \"stroke-width\" : lvjs_MinWidth, stroke:\"" << color
          << "\", \"fill-opacity\":\"1\", class: \"layer_" << id << "\"})";
  }
  if (strokes) {
    if (fills || texts) out() << ",\n";
    out() << "paper.group(\n";
    bool wrote = false;
    if (paths) wrote = OutputPath(group.paths, false);
    if (!group.lines.empty()) {
      if (wrote) out() << ",\n";
      wrote = OutputLines(group.lines) || wrote;
    }
    if (!group.arcs.empty()) {
      if (wrote) out() << ",\n";
      wrote = OutputArcs(group.arcs) || wrote;
    }
    if (!group.ellipses.empty()) {
      // Circles may all be too small to draw: the separator is written
      // only in front of what OutputCircleGroups actually writes.
      EllipseList circles = group.ellipses;
      bool drawable = std::any_of(circles.begin(), circles.end(), [](const EllipseRecord& e) {
        return e.rx > 0.25 && (e.kind == EllipseRecord::kCircle || e.kind == EllipseRecord::kEllipse);
      });
      if (drawable) {
        if (wrote) out() << ",\n";
        OutputCircleGroups(std::move(circles));
      }
    }
    out() << "\n).attr({fill:\"none\", \"fill-opacity\":\"0\", stroke:\"" << color
          << "\", \"stroke-width\" : lvjs_MinWidth, class: \"layer_" << id << "\"})";
  }
}

void DRAWSNAP::OutputLayerTable() {
  std::size_t n = layerIds.size();
  out() << "\nlayerTable = { numberOfLayers: " << n << ",\n\t\t\tlayers: [\n";
  for (std::size_t i = 0; i < n; ++i) {
    std::string id = toUtf8(layerIds[i]);
    out() << "\t\t\t\t\t\t{ layer: layer_" << id << ", layerClass: \"layer_" << id << "\", layerName: \""
          << jsString(layerNames[i]) << "\", status : \"ON\"}" << (i + 1 < n ? ",\n" : "\n");
  }
  out() << "\t\t\t\t\t ]\n};\n\n}\n\n";
  for (std::size_t i = 0; i < n; ++i) out() << "var layer_" << toUtf8(layerIds[i]) << ";\n";
  out() << "\nvar layerTable;\n";
}

// Paths (or fills) cut into runs of equal line width, one paper.path call per
// run, each ended by its pen.
bool DRAWSNAP::OutputPath(const PathList& paths, bool fill) {
  bool open = false;
  double previousWidth = 0;
  int runIndex = 0;
  int segments = 0;
  try {
    for (const PathRecord& path : paths) {
      std::size_t count = usablePoints(path);
      if (count == 0) continue;
      int index = GetLineWidthIndex(scale * path.lineWidth);
      if (!open) {
        out() << "paper.path(\"";
        open = true;
      } else if (path.lineWidth != previousWidth) {
        WritePen(fill, true, runIndex);
        out() << ",\npaper.path(\"";
      }
      previousWidth = path.lineWidth;
      runIndex = index;
      WritePathData(path.points, count, true, segments);
    }
  } catch (const std::exception&) { printLine(fill ? "Error in OutputFill" : "Error in OutputPath"); }
  if (open) WritePen(fill, true, runIndex);
  return open;
}

bool DRAWSNAP::OutputLines(const SegmentList& lines) {
  if (lines.empty()) return false;
  out() << "paper.path(\"";
  double previousWidth = lines.front().lineWidth;
  int runIndex = GetLineWidthIndex(scale * previousWidth);
  for (const SegmentRecord& line : lines) {
    if (line.lineWidth != previousWidth) {
      WritePen(false, true, runIndex);
      out() << ",\npaper.path(\"";
      previousWidth = line.lineWidth;
      runIndex = GetLineWidthIndex(scale * previousWidth);
    }
    double x1 = scale * line.x1, y1 = scale * line.y1, x2 = scale * line.x2, y2 = scale * line.y2;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) continue;
    out() << "M" << X(x1) << "," << Y(H() - y1);
    WriteStep(x1, y1, x2, y2);
  }
  WritePen(false, true, runIndex);
  return true;
}

bool DRAWSNAP::OutputArcs(const ArcList& arcs) {
  if (arcs.empty()) return false;
  out() << "paper.path(\"";
  double previousWidth = arcs.front().lineWidth;
  int runIndex = GetLineWidthIndex(scale * previousWidth);
  for (const ArcRecord& arc : arcs) {
    if (arc.lineWidth != previousWidth) {
      WritePen(false, true, runIndex);
      out() << ",\npaper.path(\"";
      previousWidth = arc.lineWidth;
      runIndex = GetLineWidthIndex(scale * previousWidth);
    }
    if (!std::isfinite(arc.cx) || !std::isfinite(arc.cy) || !std::isfinite(arc.radius) || !(arc.radius > 0) ||
        !std::isfinite(arc.startAngle) || !std::isfinite(arc.endAngle))
      continue;
    double sweep = std::min(arc.endAngle - arc.startAngle, 360.0);
    double sx, sy, ex, ey;
    polarPoint(sx, sy, arc.cx, arc.cy, arc.radius, arc.startAngle);
    polarPoint(ex, ey, arc.cx, arc.cy, arc.radius, arc.endAngle);
    std::string r = number(arc.radius);
    out() << "M" << X(sx) << "," << Y(H() - sy);
    if (sweep >= 359.999) {
      // An arc whose ends meet draws nothing in SVG: a full turn is two halves.
      double mx, my;
      polarPoint(mx, my, arc.cx, arc.cy, arc.radius, arc.startAngle + 180.0);
      out() << "A " << r << " " << r << " 0 0 0 " << X(mx) << " " << Y(H() - my);
      out() << "A " << r << " " << r << " 0 0 0 " << X(ex) << " " << Y(H() - ey);
    } else {
      out() << "A " << r << " " << r << " 0 " << (sweep > 180 ? 1 : 0) << " 0 " << X(ex) << " " << Y(H() - ey);
    }
  }
  WritePen(false, true, runIndex);
  return true;
}

void DRAWSNAP::WritePen(bool close, bool end, int index) {
  if (close) out() << "Z";
  if (end) out() << "\")";
  if (index == 1) out() << ".attr({\"stroke-width\" : lvjs_HatchLW })";
  else if (index == 0) out() << ".attr({\"stroke-width\" : lvjs_MinWidth})";
  else out() << ".attr({\"stroke-width\" : lvjs_LW" << index << "})";
}

namespace {
// A long path goes to the stream in pieces of about this size.
constexpr std::size_t kPathTextPiece = std::size_t(1) << 16;
}  // namespace

void DRAWSNAP::WritePathData(const PointList& points, std::size_t count, bool blanks, int& segments) {
  if (count == 0) return;
  // Paths are most of the file: the path's text is put together first and
  // goes to the stream in one piece.
  std::string& text = stepText_;
  text.clear();
  text += 'M';
  AppendCoordinate(text, points[0].x);
  text += ',';
  AppendCoordinate(text, H() - points[0].y);
  for (std::size_t i = 1; i < count; ++i) {
    AppendStep(text, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    if (blanks && ++segments > 10) {
      text += ' ';
      segments = 0;
    }
    if (text.size() >= kPathTextPiece) {
      out().write(text.data(), std::streamsize(text.size()));
      text.clear();
    }
  }
  out().write(text.data(), std::streamsize(text.size()));
}

void DRAWSNAP::WriteStep(double fromX, double fromY, double toX, double toY) {
  std::string& text = stepText_;
  text.clear();
  AppendStep(text, fromX, fromY, toX, toY);
  out().write(text.data(), std::streamsize(text.size()));
}

// One step of path data: horizontal, vertical or diagonal, relative when
// short, absolute (x, page height - y) otherwise.
void DRAWSNAP::AppendStep(std::string& step, double fromX, double fromY, double toX, double toY) {
  auto x = [&](double v) { AppendCoordinate(step, v); };
  auto y = [&](double v) { AppendCoordinate(step, v); };
  double dx = toX - fromX;
  double dy = toY - fromY;
  if (std::abs(dy) < tolerance) {
    if (std::abs(dx) < 100) {
      step += 'h';
      x(dx);
    } else {
      step += 'H';
      x(toX);
    }
  } else if (std::abs(dx) < tolerance) {
    if (std::abs(dy) < 100) {
      step += 'v';
      y(-dy);
    } else {
      step += 'V';
      y(H() - toY);
    }
  } else if (std::abs(dx) < 100 && std::abs(dy) < 100) {
    step += 'l';
    x(dx);
    step += ',';
    y(-dy);
  } else {
    step += 'L';
    x(toX);
    step += ',';
    y(H() - toY);
  }
}
