// Capture base: circles, arcs, ellipses, texts and their font groups, the
// empty-view placeholder, block groups, the capture dump and attribute pairs.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonRoutines.h"
#include "TRANS_BASE2.h"

namespace {
// Degrees to radians as the drawing's arc end points are computed.
constexpr double kDegree = 0.017453;
// Segments of a full circle when an arc becomes part of a node outline.
constexpr int kNodeArcSegments = 36;
// Characters of one attribute-file line.
constexpr int kAttributeLineLength = 256;

// The drawing's escapes in a text, rewritten in this order, each step on the
// result of the one before.
struct Rewrite {
  const wchar_t* from;
  const wchar_t* to;
};
constexpr Rewrite kTextRewrites[] = {{L"\\'", L"'"},
                                     {L"\\\"", L"\""},
                                     {L"''", L"\""},
                                     {L"\\(L", L"("},
                                     {L"\\)", L")"},
                                     {L"\\U+", L"**u"},
                                     {L"\\'", L"**'"},
                                     {L"\\\"", L"**\""},
                                     {L"\\", L"\\\\"},
                                     {L"**u", L"\\u"},
                                     {L"**'", L"\\'"},
                                     {L"**\"", L"\\\""},
                                     {L"\\\\M+19900", L"\\u2122"}};

// Replaces from left to right within the string itself. The search text must not be empty, or the
// loop would never end.
void replaceEvery(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::wstring::npos) {
    text.replace(at, from.size(), to);
    // Resuming behind the inserted text keeps a replacement from being matched again; without it,
    // turning one backslash into two would never finish.
    at += to.size();
  }
}

// Matches the bare name in either case, such as TXT or Txt, but not a longer one such as txt.shx.
// Only ASCII letters are folded, so the result doesn't depend on the locale.
bool isTxtFont(const std::string& name) {
  if (name.size() != 3) return false;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return lower == "txt";
}
}  // namespace

// Takes centre and radius already scaled, and angles with endDeg not below startDeg. For 30 to 200
// degrees, first is 90, so the extremes at 90 and 180 are added and 270 ends the loop.
void TRANS_BASE2::updateArcExtents(double cx, double cy, double r, double startDeg, double endDeg) {
  // The end points, then every axis extreme that the sweep passes.
  UpdateExtents(r * std::cos(startDeg * kDegree) + cx, r * std::sin(startDeg * kDegree) + cy);
  UpdateExtents(r * std::cos(endDeg * kDegree) + cx, r * std::sin(endDeg * kDegree) + cy);
  const double first = std::ceil(startDeg / 90.0) * 90.0;
  int quarter = 0;
  // The limit of a full turn keeps a circle from 0 to 360 to the four extremes at 0, 90, 180 and
  // 270; 360 would only repeat the first.
  for (double a = first; a <= endDeg && a < startDeg + 360.0 && quarter < 4; a += 90.0, ++quarter) {
    int quadrant = int(std::lround(a / 90.0)) % 4;
    // The remainder of a negative number is negative in C++: -90 degrees gives -1, which becomes
    // quadrant 3, the lowest point.
    if (quadrant < 0) quadrant += 4;
    // Exact table values put the extremes precisely at centre plus or minus radius, with no
    // rounding from cos and sin.
    static constexpr double kCos[4] = {1, 0, -1, 0};
    static constexpr double kSin[4] = {0, 1, 0, -1};
    UpdateExtents(cx + r * kCos[quadrant], cy + r * kSin[quadrant]);
  }
}

// Approximates the arc by chords that join up in nodeRun. The coordinates stay unscaled here
// because DrawSegment applies the scale itself.
void TRANS_BASE2::addArcToNode(double cx, double cy, double r, double startDeg, double endDeg) {
  if (!pCurrentNode) return;
  const double sweep = std::clamp(endDeg - startDeg, 0.0, 360.0);
  // One chord per 10 degrees, rounded up: a sweep of 90 gives 9 chords and a full circle 36. A
  // sweep of 5 would give one, so the minimum of 2 applies.
  const int steps = std::max(2, int(std::ceil(sweep / 360.0 * kNodeArcSegments)));
  const double toRadians = std::numbers::pi / 180.0;
  double px = cx + r * std::cos(startDeg * toRadians), py = cy + r * std::sin(startDeg * toRadians);
  for (int i = 1; i <= steps; ++i) {
    const double a = (startDeg + sweep * i / steps) * toRadians;
    const double qx = cx + r * std::cos(a), qy = cy + r * std::sin(a);
    DrawSegment(nodeRun, &pCurrentNode->paths, nullptr, px, py, qx, qy);
    // The next chord starts at exactly the point where this one ended, so DrawSegment sees no gap
    // and continues the run.
    px = qx;
    py = qy;
  }
}

int TRANS_BASE2::DrawCircle(int /*unused*/, double cx, double cy, double r) {
  try {
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (!(r >= tolerance) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return 0;
    SetPathAttributes(false);
    // The flag is read only after SetPathAttributes, because it depends on the layer that call
    // selects. On a node layer the circle becomes outline chords and no ellipse record.
    if (bNodeLayer) {
      addArcToNode(cx, cy, r, 0, 360);
      return 0;
    }
    const double sx = cx * scale, sy = cy * scale, sr = r * scale;
    UpdateExtents(sx + sr, sy + sr);
    UpdateExtents(sx - sr, sy - sr);
    // The first check was on the unscaled radius; this one is on the scaled radius. A circle that
    // shrinks to the tolerance or below has still widened the extents but leaves no record.
    if (sr > tolerance) {
      if (!pEllipses) {
        printLine("NULL Path in DrawCircle");
        return 0;
      }
      EllipseRecord circle;
      circle.cx = sx;
      circle.cy = sy;
      circle.rx = sr;
      // A circle carries its radius in rx alone; readers must go by kind and not take the zero ry
      // for a flat ellipse.
      circle.ry = 0;
      circle.lineWidth = lineWidth;
      circle.kind = EllipseRecord::kCircle;
      pEllipses->push_back(circle);
    }
  } catch (...) { printLine("Problem in DrawCircle"); }
  return 0;
}

int TRANS_BASE2::DrawArc(double cx, double cy, double r, double startAngle, double endAngle) {
  try {
    if (!(r >= tolerance) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) ||
        !std::isfinite(startAngle) || !std::isfinite(endAngle))
      return 0;
    SetPathAttributes(false);
    // These steps leave the start at or below the end, as the extents and node code need. An arc
    // from 350 to 10 becomes -10 to 10, a sweep of 20 degrees across zero.
    if (startAngle < 0) startAngle += 360;
    if (endAngle < 0) endAngle += 360;
    if (startAngle > endAngle) startAngle -= 360;
    // An arc never sweeps more than a full turn.
    if (endAngle - startAngle > 360) endAngle = startAngle + 360;
    if (bNodeLayer) {
      addArcToNode(cx, cy, r, startAngle, endAngle);
      return 0;
    }
    const double sx = cx * scale, sy = cy * scale, sr = r * scale;
    updateArcExtents(sx, sy, sr, startAngle, endAngle);
    SetPathAttributes(false);
    ArcRecord arc;
    arc.cx = sx;
    arc.cy = sy;
    arc.radius = sr;
    arc.startAngle = startAngle;
    arc.endAngle = endAngle;
    // AddArc fills in the line width, and reports a missing arc list; the extents have been
    // widened by then either way.
    AddArc(arc);
  } catch (...) { printLine("Problem in DrawArc"); }
  return 0;
}

int TRANS_BASE2::DrawEllipse(double cx, double cy, double rx, double ry, double, double) {
  try {
    if (!(rx >= tolerance) || !(ry >= tolerance)) return 0;
    SetPathAttributes(false);
    // Unlike circles and arcs, an ellipse on a node layer adds nothing to the node's outline.
    if (bNodeLayer) return 0;
    cx *= scale;
    cy *= scale;
    rx *= scale;
    ry *= scale;
    UpdateExtents(cx + rx, cy + ry);
    UpdateExtents(cx - rx, cy - ry);
    if (rx > tolerance && ry > tolerance && pEllipses) {
      EllipseRecord ellipse;
      ellipse.cx = cx;
      ellipse.cy = cy;
      ellipse.rx = rx;
      ellipse.ry = ry;
      ellipse.lineWidth = lineWidth;
      ellipse.kind = EllipseRecord::kEllipse;
      pEllipses->push_back(ellipse);
    }
  } catch (...) { printLine("Problem in DrawEllipse"); }
  return 0;
}

// With scale 1, height 2, width factor 1, five characters and a rotation of 90, w is 10 and h is
// 2, so the box runs from (x, y) to (x - 2, y + 10).
void TRANS_BASE2::updateTextExtents(const TextRecord& text, int characterCount) {
  // The text's body: a box of the text's height and an estimated advance of
  // one height per character, turned by the text's rotation.
  const double x = text.x * scale, y = text.y * scale;
  const double w = text.widthFactor * text.height * characterCount * scale;
  const double h = text.height * scale;
  const double a = text.rotation * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  UpdateExtents(x, y);
  // The insertion point is already counted here, so a text with an unusable size or rotation still
  // contributes that one point.
  if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(a)) return;
  UpdateExtents(x + w * c, y + w * s);
  UpdateExtents(x + w * c - h * s, y + w * s + h * c);
  UpdateExtents(x - h * s, y + h * c);
}

int TRANS_BASE2::DrawText(const TextRecord& record) {
  try {
    std::wstring lower = record.text.wide();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; });
    // A text that contains both xref, in any case, and .dwg somewhere after its first character is
    // skipped before it can touch the selection or the extents.
    if (lower.find(L"xref") != std::wstring::npos && lower.find(L".dwg", 1) != std::wstring::npos) return 0;
    if (record.text.isEmpty()) return 0;
    ApplyRequestedColor();
    CheckAttributes();
    // Texts on node layers are not captured; the layer is known only after
    // the selection above.
    if (bNodeLayer) return 0;
    const double size = scale * record.height;
    std::wstring rewritten = record.text.wide();
    for (const auto& step : kTextRewrites) replaceEvery(rewritten, step.from, step.to);
    updateTextExtents(record, record.text.getLength());
    if (currentLink) {
      const double n = double(rewritten.size());
      const double w = record.widthFactor * record.height * n, h = record.height;
      // The text's box becomes a closed outline in the link's area. Its points are unscaled
      // because ProcessURLPath hands them to DrawSegment, which scales. Clearing before and after
      // keeps the box apart from other points in the shared list.
      ClearPointList();
      AddPathPoint(record.x, record.y);
      AddPathPoint(record.x + w, record.y);
      AddPathPoint(record.x + w, record.y + h);
      AddPathPoint(record.x, record.y + h);
      AddPathPoint(record.x, record.y);
      ProcessURLPath();
      ClearPointList();
    }
    // SetFont may change the name it is given, so it gets a copy and the caller's record stays as
    // it was.
    std::string fontName = record.fontName;
    pCurrentFontGroup = SetFont(fontName, size);
    if (!pCurrentFontGroup) return 0;
    TextItem item;
    item.x = scale * record.x;
    item.y = scale * record.y;
    item.text = OdString(std::move(rewritten));
    item.rotation = record.rotation;
    item.widthFactor = record.widthFactor;
    pCurrentFontGroup->texts.push_back(std::move(item));
  } catch (...) { printLine("Problem in DrawText"); }
  return 0;
}

// Changes the caller's name from txt to arial, so both names share one group. Returns null when no
// font list is selected or the lookup throws; callers then drop the text.
FontGroup* TRANS_BASE2::SetFont(std::string& fontName, double size) {
  try {
    if (isTxtFont(fontName)) fontName = "arial";
    if (!pFontGroups) return nullptr;
    // Sizes come out of transformed geometry: texts of one height differ in
    // the last bits by the path that led to them, and still share a group.
    const auto sameSize = [size](double other) {
      // The tolerance is relative to the larger size, so 10 and 10.000000001 match, and two zero
      // sizes are equal as well.
      return std::abs(other - size) <= 1e-9 * std::max(std::abs(other), std::abs(size));
    };
    if (pCurrentFontGroup && pCurrentFontGroup->fontName == fontName && sameSize(pCurrentFontGroup->size)) {
      return pCurrentFontGroup;
    }
    return &pFontGroups->groupFor(fontName, size);
  } catch (...) {
    printLine("Error in SetFont");
    return nullptr;
  }
}

void TRANS_BASE2::DrawEmptyView() {
  const double w = double(pageWidth), h = double(pageHeight);
  unitsCode = 0;
  maxX = w;
  maxY = h;
  minX = 0;
  minY = 0;
  const double halfH = std::abs(maxY - minY) / 2;
#ifdef _WIN32
  SetLayer(OdString(L"0"));  // the Windows program's empty view is on the layer "0"
#else
  SetLayer(OdString(L"0NODE_"));
#endif
  SetColorIndex(14);
  SetLineWidth(20);
  CheckAttributes();
  SetAttributes();
  // A frame 10 units inside the page.
  const double margin = 10;
  const CapturePoint corners[5] = {
      {margin, margin}, {w - margin, margin}, {w - margin, h - margin}, {margin, h - margin}, {margin, margin}};
  for (int i = 0; i < 4; ++i) {
    // DrawSegment multiplies by the scale, so the page coordinates are divided by it first. The
    // text item below bypasses that step and takes page units directly.
    DrawSegment(lineRun, pPaths, pLines, corners[i].x / scale, corners[i].y / scale, corners[i + 1].x / scale,
                corners[i + 1].y / scale);
  }
  // Four joined sides leave five points in the run, which is filed here as one closed polyline.
  FinishRun(lineRun);
  std::string font = "Arial";
  pCurrentFontGroup = SetFont(font, halfH / 7);
  if (pCurrentFontGroup) {
    TextItem item;
    item.x = 0.1 * w;
    item.y = 0.55 * h;
    item.text = OdString(L"Empty View");
    item.rotation = 20;
    item.widthFactor = 1;
    pCurrentFontGroup->texts.push_back(std::move(item));
  }
  UpdateExtents(0, 500);
  UpdateExtents(3000, 2500);
}

int TRANS_BASE2::BeginGroup(const OdString& blockName) {
  try {
    // Open runs are filed before the selection changes, so geometry drawn before the block doesn't
    // continue into it.
    FinishOpenRuns();
    // The throw lands in this method's own handler: the error is printed, the saved layer and
    // group state stay untouched, and the caller still gets 0.
    if (!pCurrentView) throw std::runtime_error("no view");
    GroupRecord group;
    group.name = blockName;
    // The group takes the innermost link and description open at this moment; changes to the
    // stacks afterwards don't reach it.
    if (!urlStack.empty()) group.url = urlStack.last();
    if (!descriptionStack.empty()) group.description = descriptionStack.last();
    pCurrentView->groups.push_back(std::move(group));
    pCurrentGroup = &pCurrentView->groups.back();
    if (!bInGroup) {
      // Groups do not nest; a second BeginGroup keeps the layer to go back to.
      pSavedLayer = pCurrentLayer;
      pSavedColorGroup = pCurrentColorGroup;
    }
    bInGroup = true;
    ClearSelection();
  } catch (...) { printValue("Error in BeginGroup", blockName); }
  return 0;
}

int TRANS_BASE2::EndGroup(const OdString& blockName) {
  try {
    FinishOpenRuns();
    // Copied out before the members are reset. Because the members are then null, an EndGroup with
    // no BeginGroup before it restores nothing.
    CaptureLayer* layer = pSavedLayer;
    ColorGroup* group = pSavedColorGroup;
    pSavedLayer = nullptr;
    pSavedColorGroup = nullptr;
    bInGroup = false;
    ClearSelection();
    if (layer) {
      SetLayer(layer->name);
      attributeLayerName = layer->name;
      bSelectionNameCurrent = false;
      if (group) {
        pCurrentLayer = layer;
        // Both colours are set from the restored group, so the current and the requested colour
        // agree with the selection.
        currentColor = requestedColor = group->colorIndex;
        selectColorGroup(*layer, *group);
      }
    }
  } catch (...) { printValue("Error in EndGroup", blockName); }
  return 0;
}

int TRANS_BASE2::DumpCapture() {
  const std::string rule(76, '=');
  printLine(rule);
  for (auto& view : views) {
    // The dump moves the current view along, and it stays on the last view afterwards.
    pCurrentView = &view;
    printLine("View Name: " + escapeNonAscii(view.name));
    for (const auto& layer : view.layers) {
      printLine("LayerName: " + escapeNonAscii(layer.name));
      for (const auto& group : layer.colorGroups) {
        printLine("    Color:          " + std::to_string(group.colorIndex));
        printLine("    Path Count:     " + std::to_string(group.paths.size()));
        printLine("    Line Count:     " + std::to_string(group.lines.size()));
        printLine("    Arc Count:      " + std::to_string(group.arcs.size()));
        printLine("    Fills Count:    " + std::to_string(group.fills.size()));
        printLine("    Ellipses Count: " + std::to_string(group.ellipses.size()));
        printLine("    Fonts Count:    " + std::to_string(group.fontGroups.size()));
      }
    }
  }
  printLine(rule);
  return 0;
}

void TRANS_BASE2::LoadAttributeFile(const OdString& name) {
  attributeFileName = name;
  ReadAttributeFile(name);
}

// Returns 1 for an empty name, which keeps the pairs loaded earlier, and for a file that won't
// open, by which time they have been cleared.
int TRANS_BASE2::ReadAttributeFile(const OdString& name) {
  if (name.isEmpty()) return 1;
  attributePairs.clear();
  SFILE file;
  if (file.OpenFileWide(name, false, false) != 0) return 1;
  std::string line;
  std::vector<std::string> tokens;
  while (!file.IsEof()) {
    if (file.ReadLine(line, kAttributeLineLength) == 0) continue;
    tokens.clear();
    splitOnChars(line, "\t=", tokens);
    // Only lines with exactly two parts count: A=B is stored, while A=B=C splits into three and is
    // ignored. Duplicate keys are all stored, and lookups use the first.
    if (tokens.size() == 2) attributePairs.push_back(AttributePair{tokens[0], tokens[1]});
  }
  file.CloseFile();
  return 0;
}

// The key is first translated through the loaded pairs, then looked up in the given ones, ignoring
// case. The translated key stays with the caller even when nothing is found; value is then
// unchanged.
bool TRANS_BASE2::ExtractAttribute(std::string& key, const std::vector<AttributePair>& pairs, std::string& value) {
  try {
    for (const auto& alias : attributePairs) {
      if (equalsIgnoreCase(alias.key, key)) {
        key = alias.value;
        // Only one translation is made: with A to B and B to C loaded, the key A is looked up as
        // B.
        break;
      }
    }
    for (const auto& pair : pairs) {
      if (equalsIgnoreCase(pair.key, key)) {
        value = pair.value;
        return true;
      }
    }
  } catch (...) { printLine("Error in ExtractAttribute"); }
  return false;
}
