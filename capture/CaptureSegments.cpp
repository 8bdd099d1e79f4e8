// Capture base: routing of segments, joining of connected segments into runs,
// and the records that finished runs become.
#include <algorithm>
#include <cmath>

#include "CommonRoutines.h"
#include "TRANS_BASE2.h"

namespace {
// Points of a cubic Bezier curve between its ends.
constexpr int kBezierSteps = 10;

// std::hypot(dx, dy) < limit for a limit >= 0. The sum of squares settles
// nearly every case without the library call; only a sum within a relative
// 1e-9 of the limit's square, where its rounding could matter, asks hypot.
bool shorterThan(double dx, double dy, double limit) {
  const double squares = dx * dx + dy * dy;
  const double square = limit * limit;
  // Squares far from 1 lose their relative precision (or all of it).
  if (!(square > 1e-200 && square < 1e200)) return std::hypot(dx, dy) < limit;
  if (squares < square * (1 - 1e-9)) return true;
  if (squares > square * (1 + 1e-9)) return false;
  return std::hypot(dx, dy) < limit;
}
}  // namespace

bool TRANS_BASE2::AddSegment(bool fill, double x1, double y1, double x2, double y2) {
  // The selection is refreshed first, so that the route follows the layer the
  // segment is drawn on.
  SetPathAttributes(fill);
  return AddSegmentInSelection(fill, x1, y1, x2, y2);
}

bool TRANS_BASE2::AddSegmentInSelection(bool fill, double x1, double y1, double x2, double y2) {
  bool linkTaken = false;
  if (currentLink) {
    // The link gets the area; the geometry still belongs to its layer.
    linkTaken = DrawSegment(linkRun, &currentLink->paths, nullptr, x1, y1, x2, y2);
  }
  if (bNodeLayer) {
    if (pCurrentNode) DrawSegment(nodeRun, &pCurrentNode->paths, nullptr, x1, y1, x2, y2);
    return true;
  }
  if (fill) return DrawSegment(fillRun, pFills, nullptr, x1, y1, x2, y2) || linkTaken;
  if (IsRecentSegment(x1, y1, x2, y2)) return linkTaken;
  return DrawSegment(lineRun, pPaths, pLines, x1, y1, x2, y2) || linkTaken;
}

void TRANS_BASE2::AddSegmentChain(bool fill, std::span<const CapturePoint> chain) {
  if (chain.size() < 2) return;
  SetPathAttributes(fill);
  // Filing a segment never changes the selection, so the route it picked
  // holds for the whole figure.
  LinkRecord* const link = currentLink;
  const bool nodeLayer = bNodeLayer;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const double x1 = chain[i - 1].x, y1 = chain[i - 1].y, x2 = chain[i].x, y2 = chain[i].y;
    if (link) DrawSegment(linkRun, &link->paths, nullptr, x1, y1, x2, y2);
    if (nodeLayer) {
      if (pCurrentNode) DrawSegment(nodeRun, &pCurrentNode->paths, nullptr, x1, y1, x2, y2);
    } else if (fill) {
      DrawSegment(fillRun, pFills, nullptr, x1, y1, x2, y2);
    } else if (!IsRecentSegment(x1, y1, x2, y2)) {
      DrawSegment(lineRun, pPaths, pLines, x1, y1, x2, y2);
    }
  }
}

bool TRANS_BASE2::IsRecentSegment(double x1, double y1, double x2, double y2) {
  if (std::abs(x1 - x2) < tolerance && std::abs(y1 - y2) < tolerance) return true;
  auto near = [this](double a, double b) { return std::abs(a - b) < tolerance; };
  for (const auto& s : recentSegments) {
    if (near(x1, s.x1) && near(y1, s.y1) && near(x2, s.x2) && near(y2, s.y2)) return true;
    if (near(x2, s.x1) && near(y2, s.y1) && near(x1, s.x2) && near(y1, s.y2)) return true;
  }
  SegmentRecord remembered;
  remembered.x1 = x1;
  remembered.y1 = y1;
  remembered.x2 = x2;
  remembered.y2 = y2;
  recentSegments.push(remembered);
  return false;
}

bool TRANS_BASE2::DrawSegment(SegmentRun& run, PathList* paths, SegmentList* lines, double x1, double y1, double x2,
                              double y2) {
  try {
    x1 *= scale;
    y1 *= scale;
    x2 *= scale;
    y2 *= scale;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
    UpdateExtents(x1, y1);
    UpdateExtents(x2, y2);
    const double dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < tolerance / 2 && dy < tolerance / 2) return false;
    if (shorterThan(dx, dy, tolerance)) return false;
    if (!paths) return false;
    // A run only grows within the selection it was started in.
    if (!run.points.empty() && (run.paths != paths || run.lines != lines || run.width != lineWidth)) { FinishRun(run); }
    bool startsRun = true;
    if (!run.points.empty()) {
      const CapturePoint& last = run.points.back();
      const double gx = x1 - last.x, gy = y1 - last.y;
      startsRun = (gx == 0 && gy == 0) ? 0.0 >= tolerance : !shorterThan(gx, gy, tolerance);
    }
    if (startsRun) {
      FinishRun(run);
      run.paths = paths;
      run.lines = lines;
      run.width = lineWidth;
      AddPoint(run, x1, y1);
    }
    AddPoint(run, x2, y2);
    return true;
  } catch (...) {
    printLine("Error in DrawSegment");
    return false;
  }
}

void TRANS_BASE2::FinishRun(SegmentRun& run) {
  if (run.points.size() >= 3) {
    AddPolyline(run, run.paths);
  } else if (run.points.size() == 2 && run.lines) {
    AddLine(run, run.lines);
  } else if (run.points.size() == 2 && &run == &linkRun && run.paths) {
    // A link's area may be one segment (a single linked line): it is kept.
    AddPolyline(run, run.paths);
  }
  run.points.clear();
  run.paths = nullptr;
  run.lines = nullptr;
}

void TRANS_BASE2::FinishOpenRuns() {
  // A link run whose link is gone (the links are emptied per output file) has
  // nowhere to go.
  if (linkRun.paths) {
    bool alive =
        std::any_of(links.begin(), links.end(), [&](const LinkRecord& l) { return &l.paths == linkRun.paths; });
    if (!alive) linkRun = SegmentRun();
  }
  FinishRun(lineRun);
  FinishRun(fillRun);
  FinishRun(nodeRun);
  FinishRun(linkRun);
}

int TRANS_BASE2::AddPoint(SegmentRun& run, double x, double y) {
  try {
    run.points.emplace_back(x, y);
  } catch (...) { printLine("Problem in AddPoint"); }
  return 0;
}

int TRANS_BASE2::AddLine(SegmentRun& run, SegmentList* lines) {
  if (!lines) {
    printLine("NULL Path in AddLine");
    return 1;
  }
  try {
    if (run.points.size() < 2) return 0;
    SegmentRecord segment;
    segment.lineWidth = run.paths ? run.width : lineWidth;
    segment.x1 = run.points[0].x;
    segment.y1 = run.points[0].y;
    segment.x2 = run.points[1].x;
    segment.y2 = run.points[1].y;
    lines->push_back(segment);
  } catch (...) { printLine("Problem in AddLine"); }
  return 0;
}

int TRANS_BASE2::AddLine(SegmentRecord segment) {
  if (!pLines) {
    printLine("NULL Path in AddLine");
    return 1;
  }
  try {
    segment.lineWidth = lineWidth;
    pLines->push_back(segment);
  } catch (...) { printLine("Problem in AddLine"); }
  return 0;
}

int TRANS_BASE2::AddPolyline(SegmentRun& run, PathList* paths) {
  if (!paths) {
    printLine("NULL Path in AddPolyline");
    return 1;
  }
  try {
    PathRecord path;
    path.lineWidth = run.paths ? run.width : lineWidth;
    path.points = run.points;
    path.pointCount = int(path.points.size());
    paths->push_back(std::move(path));
  } catch (...) { printLine("Problem in AddPolyline"); }
  return 0;
}

int TRANS_BASE2::AddEntity(PathList* paths, PathRecord path) {
  if (!paths) {
    printLine("NULL Path in AddEntity");
    return 1;
  }
  try {
    path.lineWidth = lineWidth;
    paths->push_back(std::move(path));
  } catch (...) { printLine("Problem in AddEntity"); }
  return 0;
}

int TRANS_BASE2::AddArc(ArcRecord arc) {
  if (!pArcs) {
    printLine("NULL Path in AddArc");
    return 1;
  }
  try {
    arc.lineWidth = lineWidth;
    pArcs->push_back(arc);
  } catch (...) { printLine("Problem in AddArc"); }
  return 0;
}

void TRANS_BASE2::ProcessURLPath() {
  if (!currentLink) return;
  try {
    CapturePoint p, q;
    if (!FirstPoint(p)) return;
    while (NextPoint(q)) {
      if (q.x == p.x && q.y == p.y) continue;
      DrawSegment(linkRun, &currentLink->paths, nullptr, p.x, p.y, q.x, q.y);
      p = q;
    }
  } catch (...) { printLine("Error in ProcessURLPath"); }
}

void TRANS_BASE2::ProcessNodePath() {
  if (!pCurrentNode) return;
  try {
    CapturePoint p, q;
    if (!FirstPoint(p)) return;
    while (NextPoint(q)) {
      if (q.x == p.x && q.y == p.y) continue;
      DrawSegment(nodeRun, &pCurrentNode->paths, nullptr, p.x, p.y, q.x, q.y);
      p = q;
    }
  } catch (...) { printLine("Error in ProcessNodePath"); }
}

void TRANS_BASE2::DrawPolyline(const PointList& points, bool fill) {
  try {
    SetPathAttributes(fill);
    if (points.empty() || scale == 0) return;
    PathRecord path;
    path.lineWidth = lineWidth;
    const double minStep = tolerance / scale;
    path.points.reserve(points.size());
    auto keep = [&](const CapturePoint& p) { path.points.emplace_back(p.x * scale, p.y * scale); };
    // The ends are always kept; an inner point is kept when it moves far
    // enough from the last kept one, and only the kept inner points (as
    // given, unscaled) widen the extents.
    keep(points.front());
    CapturePoint lastKept = points.front();
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      const CapturePoint& p = points[i];
      if (std::abs(p.x - lastKept.x) >= minStep || std::abs(p.y - lastKept.y) >= minStep) {
        keep(p);
        UpdateExtents(p.x, p.y);
        lastKept = p;
      }
    }
    if (points.size() > 1) keep(points.back());
    path.pointCount = int(path.points.size());
    // The path goes to one place: the current link, or else the fills or
    // the lines of the colour group.
    PathList* target = currentLink ? &currentLink->paths : (fill ? pFills : pPaths);
    if (target) target->push_back(std::move(path));
  } catch (...) { printLine("Problem in DrawPolyline"); }
}

void TRANS_BASE2::DrawPolyline(const PointList& points) { DrawPolyline(points, true); }

void TRANS_BASE2::AddBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  ClearPointList();
  AddPathPoint(x0, y0);
  double t = 0;
  for (int i = 1; i < kBezierSteps; ++i) {
    t += 1.0 / kBezierSteps;
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    AddPathPoint(a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
  }
  AddPathPoint(x3, y3);
  FlushPointList(false);
}

void TRANS_BASE2::FlushPointList(bool fill) {
  try {
    SetPathAttributes(fill);
    if (bNodeLayer) {
      ProcessNodePath();
      return;
    }
    // Segments reach an active link through AddSegment.
    CaptureBox box;
    if (GetBoundingBox(int(pointList.size()), pointList, box) != 0) return;
    const bool narrow = box.maxX - box.minX < tolerance;
    const bool flat = box.maxY - box.minY < tolerance;
    if (pointList.size() <= 4 && (narrow || flat)) {
      if (narrow && flat) return;
      if (narrow) {
        DrawLine(pointList.front().x, box.minY, pointList.back().x, box.maxY);
      } else {
        DrawLine(box.minX, pointList.front().y, box.maxX, pointList[std::min<std::size_t>(1, pointList.size() - 1)].y);
      }
      return;
    }
    // Any other list is drawn as its segments.
    for (std::size_t i = 1; i < pointList.size(); ++i) {
      DrawLine(pointList[i - 1].x, pointList[i - 1].y, pointList[i].x, pointList[i].y);
    }
  } catch (...) { printLine("Problem in DrawPolyline"); }
}

void TRANS_BASE2::DrawLine(double x1, double y1, double x2, double y2) {
  try {
    if (std::abs(x1 - x2) < tolerance && std::abs(y1 - y2) < tolerance) return;
    AddSegment(false, x1, y1, x2, y2);
  } catch (...) { printLine("Problem in DrawLine"); }
}
