#include "SvgGroupWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "ConsoleTrace.h"
#include "SvgPath.h"
#include "SvgText.h"

namespace svgw {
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

void GroupWriter::strokePathStart(double lineWidth, std::string_view attributes) {
  out_ += "<path stroke=\"" + colorName_ + "\" fill=\"none\"";
  out_ += attributes;
  out_ += " stroke-width=\"";
  appendNumber(out_, strokeWidth(lineWidth));
  out_ += "\" d=\"";
}

void GroupWriter::continueStroke(StrokeRun& run, double lineWidth) {
  if (run.open && lineWidth == run.width && position() - run.start <= kMaxPathData) return;
  if (run.open) out_ += "\" />";
  run.start = position();
  strokePathStart(lineWidth, "");
  run.width = lineWidth;
  run.open = true;
}

bool GroupWriter::lines(const SegmentList& segments) {
  if (segments.empty()) return false;
  PathData path(frame_.minX, frame_.maxY, frame_.precision);
  StrokeRun run;
  for (const SegmentRecord& s : segments) {
    continueStroke(run, s.lineWidth);
    path.moveTo(out_, s.x1 * frame_.scale, s.y1 * frame_.scale);
    path.lineTo(out_, s.x2 * frame_.scale, s.y2 * frame_.scale);
    flush();
  }
  out_ += "\" />\n";
  return true;
}

bool GroupWriter::paths(const PathList& records) {
  bool open = false;
  try {
    PathData path(frame_.minX, frame_.maxY, frame_.precision);
    double previous = -1;
    std::size_t elementStart = 0;
    for (const PathRecord& record : records) {
      const std::size_t count =
          std::min<std::size_t>(record.points.size(), std::size_t(std::max(record.pointCount, 0)));
      if (count >= 2) {
        if (!open || record.lineWidth != previous || position() - elementStart > kMaxPathData) {
          if (open) out_ += "\" />";
          elementStart = position();
          strokePathStart(record.lineWidth, " opacity=\".7\"");
          open = true;
        }
        path.append(out_, std::span<const CapturePoint>(record.points.data(), count));
        flush();
      }
      previous = record.lineWidth;
    }
  } catch (...) { printLine("Error in OutputPath"); }
  if (open) out_ += "\" />\n";
  return open;
}

bool GroupWriter::fill(const PathList& fills, double opacity) {
  bool open = false;
  try {
    PathData path(frame_.minX, frame_.maxY, frame_.precision);
    double previous = -1;
    std::size_t elementStart = 0;
    for (const PathRecord& record : fills) {
      const std::size_t count =
          std::min<std::size_t>(record.points.size(), std::size_t(std::max(record.pointCount, 0)));
      if (count < 2) continue;
      if (!open || record.lineWidth != previous || position() - elementStart > kMaxPathData) {
        if (open) out_ += " Z \"/>\n";
        elementStart = position();
        out_ += "<path fill=\"" + colorName_ + "\" opacity=\"";
        appendNumber(out_, opacity);
        out_ += "\" stroke-width=\"0\" d=\"";
        previous = record.lineWidth;
        open = true;
      }
      path.append(out_, std::span<const CapturePoint>(record.points.data(), count));
      flush();
    }
  } catch (...) { printLine("Error in OutputFill"); }
  if (open) out_ += " Z \"/>\n";
  return open;
}

bool GroupWriter::arcs(const ArcList& list) {
  if (list.empty()) return false;
  PathData path(frame_.minX, frame_.maxY, frame_.precision);
  auto arcTo = [&](double radius, bool large, double x, double y) {
    out_ += "A ";
    appendNumber(out_, radius);
    out_ += ' ';
    appendNumber(out_, radius);
    out_ += large ? " 0 1 0 " : " 0 0 0 ";
    appendPoint(x, y, ' ');
  };
  StrokeRun run;
  for (const ArcRecord& arc : list) {
    continueStroke(run, arc.lineWidth);
    const double start = arc.startAngle * kDegree;
    const double end = arc.endAngle * kDegree;
    const double sweep = arc.endAngle - arc.startAngle;
    out_ += 'M';
    appendPoint(arc.cx + arc.radius * std::cos(start), arc.cy + arc.radius * std::sin(start), ',');
    if (sweep >= 359.999) {
      // Start and end coincide; an arc command between equal points draws
      // nothing, so a full turn is written as two half turns.
      const double middle = start + std::numbers::pi;
      arcTo(arc.radius, false, arc.cx + arc.radius * std::cos(middle), arc.cy + arc.radius * std::sin(middle));
    }
    arcTo(arc.radius, sweep > 180 && sweep < 359.999, arc.cx + arc.radius * std::cos(end),
          arc.cy + arc.radius * std::sin(end));
    flush();
  }
  out_ += "\" />\n";
  return true;
}

bool GroupWriter::circleGroups(const EllipseList& ellipses) {
  if (ellipses.empty()) return false;
  // One group element per pen width, in the order the widths first appear;
  // which records are written is kept beside the list, not in a copy of it.
  std::vector<char> written(ellipses.size(), 0);
  bool wrote = false;
  for (std::size_t i = 0; i < ellipses.size(); ++i) {
    if (!written[i]) wrote = circlesOfWidth(ellipses, written, ellipses[i].lineWidth) || wrote;
  }
  return wrote;
}

bool GroupWriter::circles(EllipseList& ellipses, double width) {
  std::vector<char> written(ellipses.size(), 0);
  for (std::size_t i = 0; i < ellipses.size(); ++i) written[i] = ellipses[i].bWritten ? 1 : 0;
  const bool wrote = circlesOfWidth(ellipses, written, width);
  for (std::size_t i = 0; i < ellipses.size(); ++i) ellipses[i].bWritten = written[i] != 0;
  return wrote;
}

bool GroupWriter::circlesOfWidth(const EllipseList& ellipses, std::vector<char>& written, double width) {
  // The group carries the line width as the paths do; SVG's default width of
  // 1 would draw circles heavier than every other line.
  out_ += "<g fill=\"none\" stroke-width=\"";
  appendNumber(out_, strokeWidth(width));
  out_ += "\" ";
  if (isBlackOrWhite(colorName_)) {
    out_ += "stroke=\"black\" >\n";
  } else {
    out_ += "stroke=\"";
    out_ += colorName_;
    out_ += "\" >\n";
  }
  bool wrote = false;
  std::string x, y;
  for (std::size_t i = 0; i < ellipses.size(); ++i) {
    const EllipseRecord& r = ellipses[i];
    if (written[i] || r.lineWidth != width) continue;
    written[i] = 1;
    if (!(r.rx > 0.25)) continue;
    x.clear();
    y.clear();
    appendCoord(x, r.cx - frame_.minX, frame_.precision);
    appendCoord(y, frame_.maxY - r.cy, frame_.precision);
    if (r.kind == EllipseRecord::kEllipse) {
      out_ += "<ellipse cx=\"";
      out_ += x;
      out_ += "\" cy=\"";
      out_ += y;
      out_ += "\" rx=\"";
      appendNumber(out_, r.rx);
      out_ += "\" ry=\"";
      appendNumber(out_, r.ry);
      out_ += "\" ";
      if (r.rotation != 0) {
        out_ += "transform=\"rotate(";
        out_ += std::to_string(rotationAngle(r.rotation));
        out_ += ' ';
        out_ += x;
        out_ += ' ';
        out_ += y;
        out_ += ")\"";
      }
      out_ += " />\n";
    } else {
      out_ += "<circle cx=\"";
      out_ += x;
      out_ += "\" cy=\"";
      out_ += y;
      out_ += "\" r=\"";
      appendNumber(out_, r.rx);
      out_ += "\" />\n";
    }
    wrote = true;
  }
  out_ += "</g>\n";
  return wrote;
}

bool GroupWriter::fontGroups(const FontGroupList& groups) {
  bool styleOpen = false;
  bool wrote = false;
  std::string currentFont;
  for (const FontGroup& group : groups) {
    if (group.texts.empty()) continue;
    if (!styleOpen || group.fontName != currentFont) {
      if (styleOpen) out_ += "</g>\n";
      out_ += "<g style=\"font-family:'" + cssFontName(group.fontName) + "'; stroke:none; ";
      out_ += isBlackOrWhite(colorName_) ? "fill:black ;\" >\n" : "fill:" + colorName_ + ";\" >\n";
      currentFont = group.fontName;
      styleOpen = true;
    }
    out_ += "<g font-size=\"";
    appendNumber(out_, group.size * 0.9);
    out_ += "\" >\n";
    texts(group.texts);
    out_ += "</g>\n";
    wrote = true;
  }
  if (styleOpen) out_ += "</g>\n";
  return wrote;
}

bool GroupWriter::texts(const std::vector<TextItem>& items) {
  // The texts of the numbers are made once per text and appended in place.
  std::string stretch, x, y;
  for (const TextItem& t : items) {
    // The stretch as written: a factor that prints as 1 (the default, or a
    // width factor that differs from it only in the last bits) is left out.
    stretch.clear();
    if (frame_.useWidthFactor) {
      appendNumber(stretch, t.widthFactor / 0.9);
    } else {
      stretch += '1';
    }
    x.clear();
    y.clear();
    appendCoord(x, t.x - frame_.minX, frame_.precision);
    appendCoord(y, frame_.maxY - t.y, frame_.precision);
    out_ += "<text x=\"";
    out_ += x;
    out_ += "\" y=\"";
    out_ += y;
    out_ += "\" ";
    const bool stretched = stretch != "1";
    if (t.rotation != 0 || stretched) {
      out_ += "transform=\"";
      if (t.rotation != 0) {
        out_ += "rotate(";
        out_ += std::to_string(rotationAngle(t.rotation));
        out_ += ' ';
        out_ += x;
        out_ += ' ';
        out_ += y;
        out_ += ") ";
      }
      if (stretched) {
        // Stretches the text about its insertion point.
        out_ += "translate(";
        out_ += x;
        out_ += ' ';
        out_ += y;
        out_ += ") scale(";
        out_ += stretch;
        out_ += " 1) translate(";
        appendCoord(out_, -(t.x - frame_.minX), frame_.precision);
        out_ += ' ';
        appendCoord(out_, -(frame_.maxY - t.y), frame_.precision);
        out_ += ") ";
      }
      out_ += "\"";
    }
    out_ += ">";
    appendXml(out_, decodeCaptureText(t.text.wide()), false);
    out_ += "</text>\n";
  }
  return !items.empty();
}

void GroupWriter::colorGroup(const ColorGroup& group) {
  if (!group.fills.empty()) fill(group.fills, 0.7);
  if (!group.fontGroups.empty()) fontGroups(group.fontGroups);
  if (!group.paths.empty()) paths(group.paths);
  if (!group.lines.empty()) lines(group.lines);
  if (!group.arcs.empty()) arcs(group.arcs);
  if (!group.ellipses.empty()) circleGroups(group.ellipses);
}

std::size_t GroupWriter::workOf(const ColorGroup& group) {
  std::size_t work = 2 * group.lines.size() + 4 * (group.arcs.size() + group.ellipses.size());
  for (const PathRecord& record : group.paths) work += record.points.size();
  for (const PathRecord& record : group.fills) work += record.points.size();
  for (const FontGroup& fonts : group.fontGroups) work += fonts.texts.size() * 8;
  return work;
}

void GroupWriter::appendPoint(double x, double y, char sep) {
  appendCoord(out_, x - frame_.minX, frame_.precision);
  out_ += sep;
  appendCoord(out_, frame_.maxY - y, frame_.precision);
}

void GroupWriter::flush() {
  if (stream_ == nullptr || out_.size() < (1u << 16)) return;
  stream_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
  if (flushed_) *flushed_ += out_.size();
  out_.clear();
}

}  // namespace svgw
