// Element writers of the SVG writer: filled areas, texts, polylines, line
// segments, arcs, circles and ellipses of one colour group.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "ConsoleTrace.h"
#include "DRAWSVG.h"
#include "SvgPath.h"
#include "SvgText.h"

namespace {

// Stroke width of a path element: the record's width, at least 0.3.
double strokeWidth(double lineWidth) { return lineWidth > 0.3 ? lineWidth : 0.3; }

bool isBlackOrWhite(const std::string& colour) {
  auto equalsNoCase = [&](std::string_view other) {
    if (colour.size() != other.size()) return false;
    for (std::size_t i = 0; i < other.size(); ++i) {
      const char c = colour[i] >= 'A' && colour[i] <= 'Z' ? char(colour[i] - 'A' + 'a') : colour[i];
      if (c != other[i]) return false;
    }
    return true;
  };
  return equalsNoCase("black") || equalsNoCase("white");
}

// The whole-number part of 360 - rotation, for rotate(); 0 when not finite.
long long rotationAngle(double rotation) {
  const double angle = 360.0 - rotation;
  if (!std::isfinite(angle) || std::abs(angle) > 1e9) return 0;
  return static_cast<long long>(angle);
}

// A font name inside a quoted CSS string: quotes, backslashes and control
// characters, which could end the string or the declaration, are left out.
std::string cssFontName(const std::string& fontName) {
  std::string out;
  for (char c : fontName) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\'' || c == '"' || c == '\\' || c == ';' || b < 0x20 || b == 0x7F) continue;
    out += c;
  }
  return svgw::xmlAttrUtf8(out);
}

constexpr double kDegree = std::numbers::pi / 180.0;

// Path data of one element is kept well below the attribute length that XML
// parsers accept by default (libxml2 stops at ten million characters); longer
// geometry continues in a further element of the same attributes.
constexpr std::size_t kMaxPathData = 1u << 20;

}  // namespace

void DRAWSVG::WriteStrokePathStart(double lineWidth, std::string_view attributes) {
  m_out += "<path stroke=\"" + colorName + "\" fill=\"none\"";
  m_out += attributes;
  m_out += " stroke-width=\"";
  svgw::appendNumber(m_out, strokeWidth(lineWidth));
  m_out += "\" d=\"";
}

bool DRAWSVG::OutputLines(const SegmentList& lines) {
  if (lines.empty()) return false;
  svgw::PathData path(minX, maxY, precision);
  double previous = -1;
  bool first = true;
  std::size_t elementStart = 0;
  for (const SegmentRecord& s : lines) {
    if (first || s.lineWidth != previous || OutPosition() - elementStart > kMaxPathData) {
      if (!first) m_out += "\" />";
      elementStart = OutPosition();
      WriteStrokePathStart(s.lineWidth, "");
      previous = s.lineWidth;
      first = false;
    }
    path.moveTo(m_out, s.x1 * scale, s.y1 * scale);
    path.lineTo(m_out, s.x2 * scale, s.y2 * scale);
    FlushOut(false);
  }
  m_out += "\" />\n";
  return true;
}

bool DRAWSVG::OutputPath(const PathList& paths) {
  bool open = false;
  try {
    svgw::PathData path(minX, maxY, precision);
    double previous = -1;
    std::size_t elementStart = 0;
    for (const PathRecord& record : paths) {
      const std::size_t count =
          std::min<std::size_t>(record.points.size(), std::size_t(std::max(record.pointCount, 0)));
      if (count >= 2) {
        if (!open || record.lineWidth != previous || OutPosition() - elementStart > kMaxPathData) {
          if (open) m_out += "\" />";
          elementStart = OutPosition();
          WriteStrokePathStart(record.lineWidth, " opacity=\".7\"");
          open = true;
        }
        path.append(m_out, std::span<const CapturePoint>(record.points.data(), count));
        FlushOut(false);
      }
      previous = record.lineWidth;
    }
  } catch (...) { printLine("Error in OutputPath"); }
  if (open) m_out += "\" />\n";
  return open;
}

bool DRAWSVG::OutputFill(const PathList& fills, double opacity) {
  bool open = false;
  try {
    svgw::PathData path(minX, maxY, precision);
    double previous = -1;
    std::size_t elementStart = 0;
    for (const PathRecord& record : fills) {
      const std::size_t count =
          std::min<std::size_t>(record.points.size(), std::size_t(std::max(record.pointCount, 0)));
      if (count < 2) continue;
      if (!open || record.lineWidth != previous || OutPosition() - elementStart > kMaxPathData) {
        if (open) m_out += " Z \"/>\n";
        elementStart = OutPosition();
        m_out += "<path fill=\"" + colorName + "\" opacity=\"";
        svgw::appendNumber(m_out, opacity);
        m_out += "\" stroke-width=\"0\" d=\"";
        previous = record.lineWidth;
        open = true;
      }
      path.append(m_out, std::span<const CapturePoint>(record.points.data(), count));
      FlushOut(false);
    }
  } catch (...) { printLine("Error in OutputFill"); }
  if (open) m_out += " Z \"/>\n";
  return open;
}

bool DRAWSVG::OutputArcs(const ArcList& arcs) {
  if (arcs.empty()) return false;
  svgw::PathData path(minX, maxY, precision);
  double previous = -1;
  bool first = true;
  auto arcTo = [&](double radius, bool large, double x, double y) {
    m_out += "A ";
    svgw::appendNumber(m_out, radius);
    m_out += ' ';
    svgw::appendNumber(m_out, radius);
    m_out += large ? " 0 1 0 " : " 0 0 0 ";
    AppendPoint(x, y, ' ');
  };
  std::size_t elementStart = 0;
  for (const ArcRecord& arc : arcs) {
    if (first || arc.lineWidth != previous || OutPosition() - elementStart > kMaxPathData) {
      if (!first) m_out += "\" />";
      elementStart = OutPosition();
      WriteStrokePathStart(arc.lineWidth, "");
      previous = arc.lineWidth;
      first = false;
    }
    const double start = arc.startAngle * kDegree;
    const double end = arc.endAngle * kDegree;
    const double sweep = arc.endAngle - arc.startAngle;
    m_out += 'M';
    AppendPoint(arc.cx + arc.radius * std::cos(start), arc.cy + arc.radius * std::sin(start), ',');
    if (sweep >= 359.999) {
      // Start and end coincide; an arc command between equal points draws
      // nothing, so a full turn is written as two half turns.
      const double middle = start + std::numbers::pi;
      arcTo(arc.radius, false, arc.cx + arc.radius * std::cos(middle), arc.cy + arc.radius * std::sin(middle));
    }
    arcTo(arc.radius, sweep > 180 && sweep < 359.999, arc.cx + arc.radius * std::cos(end),
          arc.cy + arc.radius * std::sin(end));
    FlushOut(false);
  }
  m_out += "\" />\n";
  return true;
}

bool DRAWSVG::OutputCircleGroups(const EllipseList& ellipses) {
  if (ellipses.empty()) return false;
  EllipseList records = ellipses;
  for (EllipseRecord& r : records) r.bWritten = false;
  bool wrote = false;
  for (const EllipseRecord& r : records) {
    if (!r.bWritten) wrote = OutputCircles(records, r.lineWidth) || wrote;
  }
  return wrote;
}

bool DRAWSVG::OutputCircles(EllipseList& ellipses, double width) {
  // The group carries the line width as the paths do; SVG's default width of
  // 1 would draw circles heavier than every other line.
  m_out += "<g fill=\"none\" stroke-width=\"";
  svgw::appendNumber(m_out, strokeWidth(width));
  m_out += "\" ";
  m_out += isBlackOrWhite(colorName) ? "stroke=\"black\" >\n" : "stroke=\"" + colorName + "\" >\n";
  bool wrote = false;
  for (EllipseRecord& r : ellipses) {
    if (r.bWritten || r.lineWidth != width) continue;
    r.bWritten = true;
    if (!(r.rx > 0.25)) continue;
    const std::string x = svgw::coordText(r.cx - minX, precision);
    const std::string y = svgw::coordText(maxY - r.cy, precision);
    if (r.kind == EllipseRecord::kEllipse) {
      m_out += "<ellipse cx=\"" + x + "\" cy=\"" + y + "\" rx=\"";
      svgw::appendNumber(m_out, r.rx);
      m_out += "\" ry=\"";
      svgw::appendNumber(m_out, r.ry);
      m_out += "\" ";
      if (r.rotation != 0) {
        m_out += "transform=\"rotate(" + std::to_string(rotationAngle(r.rotation)) + " " + x + " " + y + ")\"";
      }
      m_out += " />\n";
    } else {
      m_out += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"";
      svgw::appendNumber(m_out, r.rx);
      m_out += "\" />\n";
    }
    wrote = true;
  }
  m_out += "</g>\n";
  return wrote;
}

bool DRAWSVG::OutputFontGroups(const FontGroupList& groups) {
  bool styleOpen = false;
  bool wrote = false;
  std::string currentFont;
  for (const FontGroup& group : groups) {
    if (group.texts.empty()) continue;
    if (!styleOpen || group.fontName != currentFont) {
      if (styleOpen) m_out += "</g>\n";
      m_out += "<g style=\"font-family:'" + cssFontName(group.fontName) + "'; stroke:none; ";
      m_out += isBlackOrWhite(colorName) ? "fill:black ;\" >\n" : "fill:" + colorName + ";\" >\n";
      currentFont = group.fontName;
      styleOpen = true;
    }
    m_out += "<g font-size=\"";
    svgw::appendNumber(m_out, group.size * 0.9);
    m_out += "\" >\n";
    OutputTexts(group.texts);
    m_out += "</g>\n";
    wrote = true;
  }
  if (styleOpen) m_out += "</g>\n";
  return wrote;
}

bool DRAWSVG::OutputTexts(const std::vector<TextItem>& texts) {
  for (const TextItem& t : texts) {
    // The stretch as written: a factor that prints as 1 (the default, or a
    // width factor that differs from it only in the last bits) is left out.
    const std::string stretch = bUseWidthFactor ? svgw::numberText(t.widthFactor / 0.9) : "1";
    const std::string x = svgw::coordText(t.x - minX, precision);
    const std::string y = svgw::coordText(maxY - t.y, precision);
    m_out += "<text x=\"" + x + "\" y=\"" + y + "\" ";
    if (t.rotation != 0 || stretch != "1") {
      m_out += "transform=\"";
      if (t.rotation != 0) m_out += "rotate(" + std::to_string(rotationAngle(t.rotation)) + " " + x + " " + y + ") ";
      if (stretch != "1") {
        // Stretches the text about its insertion point.
        m_out += "translate(" + x + " " + y + ") scale(" + stretch + " 1) translate(" +
                 svgw::coordText(-(t.x - minX), precision) + " " + svgw::coordText(-(maxY - t.y), precision) + ") ";
      }
      m_out += "\"";
    }
    m_out += ">";
    svgw::appendXml(m_out, svgw::decodeCaptureText(t.text.wide()), false);
    m_out += "</text>\n";
  }
  return !texts.empty();
}
