// The PDF writer's drawing operations: the geometry of one colour group put
// onto the current page.
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <string_view>

#include "ConsoleTrace.h"
#include "DRAWPDF.h"
#include "PdfFontLookup.h"
#include "PdfPageContent.h"
#include "PdfToUnicode.h"
#include "GeometryRoutines.h"
#include "PdfDocument.h"
#include "SnapText.h"
#include "TextRoutines.h"

namespace {

// Captured widths are millimetres; the page measures in points.
constexpr double kPointsPerMillimetre = 2.83464567;
// libHaru draws nothing sensible for an arc without sweep.
constexpr double kMinArcSweep = 1e-6;
// Longest text handed to libHaru in one piece, in characters.
constexpr std::size_t kMaxTextLength = 16000;

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// A captured width in millimetres as a page line width in points.
double pageLineWidth(double width) { return std::isfinite(width) && width > 0 ? width * kPointsPerMillimetre : 0; }

// The text as libHaru's UTF-8 encoder takes it: the captured escapes decoded,
// characters beyond the basic plane (which the encoder cannot map) replaced.
std::wstring pdfText(const OdString& captured) {
  std::wstring decoded = writertext::decodeCapturedText(captured).wide();
  if (decoded.size() > kMaxTextLength) decoded.resize(kMaxTextLength);
  // Where wide characters are 16 bits a character beyond the basic plane
  // comes as a surrogate pair: it is replaced once, not per half.
  std::wstring text;
  text.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size();) {
    char32_t c = odNextCodePoint(decoded, i);
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    text += wchar_t(c);
  }
  return text;
}

}  // namespace

void DRAWPDF::SetPageLineWidth(PdfDocument& doc, double width) {
  doc.check(HPDF_Page_SetLineWidth(pdfPage, HPDF_REAL(pageLineWidth(width))), "Page_SetLineWidth");
}

void DRAWPDF::SetOutputColor(PdfDocument& doc, int colorIndex) {
  traceLine("Set OutputColor");
  ColorEntry entry{};
  if (colorIndex >= 0 && std::size_t(colorIndex) < colorTable.size()) entry = colorTable[std::size_t(colorIndex)];
  // The page is white: white (colour 7 of the drawing palette, drawn white
  // on a dark screen) is drawn black, as the SVG writer does.
  if (entry.r == 255 && entry.g == 255 && entry.b == 255) entry = ColorEntry{};
  float r = float(std::clamp<int>(entry.r, 0, 255)) / 255.0f;
  float g = float(std::clamp<int>(entry.g, 0, 255)) / 255.0f;
  float b = float(std::clamp<int>(entry.b, 0, 255)) / 255.0f;
  if (bGray || bMono) {
    float v = bGray ? float(GrayLevel(r, g, b)) : (r > 0.9f && g > 0.9f && b > 0.9f ? 1.0f : 0.0f);
    doc.check(HPDF_Page_SetGrayStroke(pdfPage, v), "Page_SetGrayStroke");
    doc.check(HPDF_Page_SetGrayFill(pdfPage, v), "Page_SetGrayFill");
  } else {
    doc.check(HPDF_Page_SetRGBStroke(pdfPage, r, g, b), "Page_SetRGBStroke");
    doc.check(HPDF_Page_SetRGBFill(pdfPage, r, g, b), "Page_SetRGBFill");
  }
}

bool DRAWPDF::OutputFill(PdfDocument& doc, const PathList& fills) { return OutputPathList(doc, fills, true); }

bool DRAWPDF::OutputPath(PdfDocument& doc, const PathList& paths) { return OutputPathList(doc, paths, false); }

namespace {

// Points of paths formatted as one piece on a helper thread: about half a
// megabyte of page text, so that the pieces being formatted at once hold
// little memory.
constexpr std::size_t kPiecePoints = 1 << 15;

bool drawable(const PathRecord& path) {
  const std::size_t count = std::min(path.points.size(), std::size_t(std::max(path.pointCount, 0)));
  return count >= 2 && std::all_of(path.points.begin(), path.points.begin() + std::ptrdiff_t(count),
                                   [](const CapturePoint& p) { return finite(p.x, p.y); });
}

// Whether a path is open when the record at index from comes: a record
// drawn since the last change of line width.
bool pathOpenBefore(const PathList& paths, std::size_t from) {
  for (std::size_t j = from; j-- > 0;) {
    if (drawable(paths[j])) return true;
    if (paths[j].lineWidth != (j > 0 ? paths[j - 1].lineWidth : -1.0)) return false;
  }
  return false;
}

struct PathPiece {
  std::string text;
  bool drawn = false;
};

// The most text a piece of records and points can take: a width and a paint
// operator per record, two numbers and an operator per point.
std::size_t mostPieceText(std::size_t records, std::size_t points) {
  return records * (HPDF_REAL_LEN + 8) + points * (2 * HPDF_REAL_LEN + 6);
}

// The page text of paths[from, to), in the state the records before from
// leave the page in; only the last piece paints the path it leaves open. The
// text is written into room, whose memory the caller provides (and frees),
// so that helper threads do not keep heaps of their own.
PathPiece pathPiece(std::string room, const PathList& paths, std::size_t from, std::size_t to, bool fill, bool last,
                    const PdfPageMapping& map) {
  PathPiece piece;
  piece.text = std::move(room);
  std::string& text = piece.text;
  char number[2 * (PdfPageContent::kRealRoom + 1) + 4];
  auto point = [&](double x, double y, std::string_view op) {
    char* end = PdfPageContent::formatReal(number, HPDF_REAL(map.x(x)));
    *end++ = ' ';
    end = PdfPageContent::formatReal(end, HPDF_REAL(map.y(y)));
    text.append(number, std::size_t(end - number));
    text.append(op);
  };
  bool pending = pathOpenBefore(paths, from);
  auto paint = [&] {
    if (!pending) return;
    text.append(fill ? "f*\n" : "S\n");
    pending = false;
  };
  double previousWidth = from > 0 ? paths[from - 1].lineWidth : -1;
  for (std::size_t r = from; r < to; ++r) {
    const PathRecord& path = paths[r];
    if (path.lineWidth != previousWidth) {
      paint();
      char* end = PdfPageContent::formatReal(number, HPDF_REAL(pageLineWidth(path.lineWidth)));
      text.append(number, std::size_t(end - number));
      text.append(" w\n");
      previousWidth = path.lineWidth;
    }
    if (!drawable(path)) continue;
    const std::size_t count = std::min(path.points.size(), std::size_t(path.pointCount));
    CapturePoint at = path.points[0];
    point(at.x, at.y, " m\n");
    pending = piece.drawn = true;
    for (std::size_t i = 1; i < count; ++i) {
      const CapturePoint& p = path.points[i];
      if (std::abs(p.x - at.x) >= map.tolerance || std::abs(p.y - at.y) >= map.tolerance) {
        point(p.x, p.y, " l\n");
        at = p;
      }
    }
  }
  if (last) paint();
  return piece;
}

}  // namespace

bool writePdfPathList(const PathList& paths, bool fill, const PdfPageMapping& map, std::size_t piecePoints,
                      const std::function<void(std::string&&)>& put) {
  const std::size_t inFlight = pdfPiecesInFlight();
  std::deque<std::future<PathPiece>> pieces;
  bool drawn = false;
  auto putFirst = [&] {
    PathPiece piece = pieces.front().get();
    pieces.pop_front();
    put(std::move(piece.text));
    drawn |= piece.drawn;
  };
  std::size_t from = 0;
  while (from < paths.size()) {
    std::size_t to = from, points = 0;
    while (to < paths.size() && points < piecePoints) points += paths[to++].points.size();
    const bool last = to == paths.size();
    if (from == 0 && last) {
      // One piece: formatted here.
      PathPiece piece = pathPiece(std::string(), paths, 0, to, fill, true, map);
      put(std::move(piece.text));
      return piece.drawn;
    }
    if (pieces.size() >= inFlight) putFirst();
    std::string room;
    room.reserve(mostPieceText(to - from, points));
    pieces.push_back(
        std::async(std::launch::async, pathPiece, std::move(room), std::cref(paths), from, to, fill, last, map));
    from = to;
  }
  while (!pieces.empty()) putFirst();
  return drawn;
}

bool DRAWPDF::OutputPathList(PdfDocument&, const PathList& paths, bool fill) {
  PdfPageContent& content = *pageContent_;
  content.take();
  PdfPageMapping map = pageMap_;
  map.tolerance = tolerance;
  return writePdfPathList(paths, fill, map, kPiecePoints,
                          [&content](std::string&& text) { content.appendText(std::move(text)); });
}

bool DRAWPDF::OutputLines(PdfDocument& doc, const SegmentList& lines) {
  PdfPageContent& content = *pageContent_;
  content.take();
  bool pending = false;
  bool drawn = false;
  double previousWidth = -1;
  for (const SegmentRecord& line : lines) {
    if (line.lineWidth != previousWidth) {
      if (pending) content.stroke();
      pending = false;
      SetPageLineWidth(doc, line.lineWidth);
      content.take();
      previousWidth = line.lineWidth;
    }
    if (!finite(line.x1, line.y1) || !finite(line.x2, line.y2)) continue;
    if (std::abs(line.x2 - line.x1) < tolerance && std::abs(line.y2 - line.y1) < tolerance) continue;
    content.moveTo(HPDF_REAL(pageX(line.x1)), HPDF_REAL(pageY(line.y1)));
    content.lineTo(HPDF_REAL(pageX(line.x2)), HPDF_REAL(pageY(line.y2)));
    pending = drawn = true;
  }
  if (pending) content.stroke();
  return drawn;
}

namespace {

// Records formatted as one piece on a helper thread: a few hundred kilobytes
// of page text.
constexpr std::size_t kPieceRecords = 1 << 12;

// The page text of records [0, count) formatted in pieces of perPiece by
// format(text, from, to) on helper threads, a bounded number at once, and
// handed to put in order; one piece is formatted here. Each piece's room,
// about textPerRecord characters a record, is taken here so that helper
// threads do not keep heaps of their own.
void formatInPieces(std::size_t count, std::size_t perPiece, std::size_t textPerRecord,
                    const std::function<void(std::string&, std::size_t, std::size_t)>& format,
                    const std::function<void(std::string&&)>& put) {
  if (count <= perPiece) {
    std::string text;
    text.reserve(count * textPerRecord);
    format(text, 0, count);
    put(std::move(text));
    return;
  }
  const std::size_t inFlight = pdfPiecesInFlight();
  std::deque<std::future<std::string>> pieces;
  auto putFirst = [&] {
    std::string text = pieces.front().get();
    pieces.pop_front();
    put(std::move(text));
  };
  for (std::size_t from = 0; from < count; from += perPiece) {
    const std::size_t to = std::min(count, from + perPiece);
    if (pieces.size() >= inFlight) putFirst();
    std::string room;
    room.reserve((to - from) * textPerRecord);
    pieces.push_back(std::async(
        std::launch::async,
        [&format, from, to](std::string text) {
          format(text, from, to);
          return text;
        },
        std::move(room)));
  }
  while (!pieces.empty()) putFirst();
}

// A line width as libHaru's HPDF_Page_SetLineWidth writes it.
void appendLineWidth(std::string& text, double width) {
  char number[PdfPageContent::kRealRoom];
  char* end = PdfPageContent::formatReal(number, HPDF_REAL(pageLineWidth(width)));
  text.append(number, std::size_t(end - number));
  text.append(" w\n");
}

bool drawableArc(const ArcRecord& arc, double factor) {
  const double radius = arc.radius * factor;
  const double sweep = std::min(arc.endAngle - arc.startAngle, 360.0);
  return finite(arc.cx, arc.cy) && std::isfinite(radius) && radius > 0 && sweep >= kMinArcSweep;
}

bool drawableCircle(const EllipseRecord& circle) {
  return circle.kind == EllipseRecord::kCircle && circle.rx > 0.25 && finite(circle.cx, circle.cy) &&
         std::isfinite(circle.rx);
}

}  // namespace

bool writePdfArcList(const ArcList& arcs, const PdfPageMapping& map, std::size_t pieceRecords,
                     const std::function<void(std::string&&)>& put) {
  // Each width is set where it changes, drawn or not, as the arcs come.
  auto format = [&arcs, &map](std::string& text, std::size_t from, std::size_t to) {
    double previousWidth = from > 0 ? arcs[from - 1].lineWidth : -1;
    for (std::size_t i = from; i < to; ++i) {
      const ArcRecord& arc = arcs[i];
      if (arc.lineWidth != previousWidth) {
        appendLineWidth(text, arc.lineWidth);
        previousWidth = arc.lineWidth;
      }
      if (!drawableArc(arc, map.factor)) continue;
      const double radius = arc.radius * map.factor;
      const double sweep = std::min(arc.endAngle - arc.startAngle, 360.0);
      // The page's arcs are measured clockwise from the upward vertical;
      // the captured arc runs counter-clockwise from the x axis, so it is
      // drawn from its end.
      double a1 = 90.0 - arc.endAngle;
      if (a1 < 0) a1 += 360.0 * std::ceil(-a1 / 360.0);
      const double endRad = arc.endAngle * kDegreesToRadians;
      const float cx = float(map.x(arc.cx));
      const float cy = float(map.y(arc.cy));
      PdfPageContent::appendPoint(text, HPDF_REAL(cx + radius * std::cos(endRad)),
                                  HPDF_REAL(cy + radius * std::sin(endRad)), " m\n");
      // An arc of a full turn is drawn as two halves, as one arc may not
      // turn that far.
      if (sweep >= 360.0 - kMinArcSweep) {
        PdfPageContent::appendArc(text, cx, cy, HPDF_REAL(radius), HPDF_REAL(a1), HPDF_REAL(a1 + 180.0), true);
        PdfPageContent::appendArc(text, cx, cy, HPDF_REAL(radius), HPDF_REAL(a1 + 180.0), HPDF_REAL(a1 + 360.0), true);
      } else {
        PdfPageContent::appendArc(text, cx, cy, HPDF_REAL(radius), HPDF_REAL(a1), HPDF_REAL(a1 + sweep), true);
      }
      text.append("S\n");
    }
  };
  formatInPieces(arcs.size(), pieceRecords, 160, format, put);
  return std::any_of(arcs.begin(), arcs.end(), [&map](const ArcRecord& arc) { return drawableArc(arc, map.factor); });
}

bool writePdfCircleList(EllipseList& circles, const PdfPageMapping& map, std::size_t pieceRecords,
                        const std::function<void(std::string&&)>& put) {
  // The drawn circles in page order, and where a width is set.
  struct Step {
    std::size_t index;
    bool setWidth;
  };
  std::vector<Step> steps;
  for (auto& circle : circles) circle.bWritten = false;
  for (std::size_t i = 0; i < circles.size(); ++i) {
    if (circles[i].bWritten) continue;
    const double width = circles[i].lineWidth;
    bool widthSet = false;
    for (std::size_t j = i; j < circles.size(); ++j) {
      EllipseRecord& circle = circles[j];
      if (circle.bWritten || circle.lineWidth != width) continue;
      circle.bWritten = true;
      if (!drawableCircle(circle)) continue;
      steps.push_back({j, !widthSet});
      widthSet = true;
    }
  }
  auto format = [&circles, &steps, &map](std::string& text, std::size_t from, std::size_t to) {
    for (std::size_t s = from; s < to; ++s) {
      const EllipseRecord& circle = circles[steps[s].index];
      if (steps[s].setWidth) appendLineWidth(text, circle.lineWidth);
      const double r = circle.rx * map.factor;
      PdfPageContent::appendPoint(text, HPDF_REAL(map.x(circle.cx) + r), HPDF_REAL(map.y(circle.cy)), " m\n");
      PdfPageContent::appendCircle(text, HPDF_REAL(map.x(circle.cx)), HPDF_REAL(map.y(circle.cy)), HPDF_REAL(r));
      text.append("S\n");
    }
  };
  formatInPieces(steps.size(), pieceRecords, 200, format, put);
  return !steps.empty();
}

bool DRAWPDF::OutputArcs(PdfDocument&, const ArcList& arcs) {
  PdfPageContent& content = *pageContent_;
  content.take();
  if (bTraceVerbose) {
    for (const ArcRecord& arc : arcs) {
      if (drawableArc(arc, pageMap_.factor)) traceLine("Output Arc");
    }
  }
  const bool drawn = writePdfArcList(arcs, pageMap_, kPieceRecords,
                                     [&content](std::string&& text) { content.appendText(std::move(text)); });
  traceLine("Done with Output Arcs");
  return drawn;
}

bool DRAWPDF::OutputCircleGroups(PdfDocument&, EllipseList& circles) {
  PdfPageContent& content = *pageContent_;
  content.take();
  return writePdfCircleList(circles, pageMap_, kPieceRecords,
                            [&content](std::string&& text) { content.appendText(std::move(text)); });
}

bool DRAWPDF::OutputFontGroups(PdfDocument& doc, const FontGroupList& groups) {
  traceLine("Output Fonts");
  bool drawn = false;
  for (const FontGroup& group : groups) {
    if (group.texts.empty()) continue;
    doc.check(HPDF_Page_SetTextRenderingMode(pdfPage, HPDF_FILL), "Page_SetTextRenderingMode");
    // Every text is drawn in the one font that the document set-up loaded.
    traceValue("Font Name", fontname);
    drawn |= OutputTexts(doc, group.texts, group.size * pageMap_.factor);
  }
  return drawn;
}

// Every text is drawn in the one embedded font, from its insertion point on
// the baseline, rotated and stretched by its width factor. libHaru's font
// size must lie between 1 and 600 points: smaller texts are set in size 1,
// larger ones at 600 scaled up by the text matrix to their true height.
bool DRAWPDF::OutputTexts(PdfDocument& doc, const std::vector<TextItem>& texts, double size) {
  traceLine("Output Texts");
  if (!std::isfinite(size)) size = 1;
  double fontSize = std::clamp(size, 1.0, double(HPDF_MAX_FONTSIZE));
  double matrixScale = size > fontSize ? size / fontSize : 1.0;
  traceLine("Set Font And Size");
  doc.check(HPDF_Page_SetFontAndSize(pdfPage, pdfFont, HPDF_REAL(fontSize)), "Page_SetFontAndSize");
  bool drawn = false;
  for (const TextItem& item : texts) {
    if (!finite(item.x, item.y)) continue;
    const std::wstring text = pdfText(item.text);
    if (text.empty()) continue;
    traceValue("Output Text", toUtf8(OdString(text)));
    double angle = std::isfinite(item.rotation) ? item.rotation * kDegreesToRadians : 0.0;
    double stretch = std::isfinite(item.widthFactor) && item.widthFactor > 0 ? item.widthFactor : 1.0;
    double c = std::cos(angle) * matrixScale;
    double s = std::sin(angle) * matrixScale;
    doc.check(HPDF_Page_BeginText(pdfPage), "Page_BeginText");
    doc.check(HPDF_Page_SetTextMatrix(pdfPage, HPDF_REAL(c * stretch), HPDF_REAL(s * stretch), HPDF_REAL(-s),
                                      HPDF_REAL(c), HPDF_REAL(pageX(item.x)), HPDF_REAL(pageY(item.y))),
              "Page_SetTextMatrix");
    // Runs of characters of one font, one after the other.
    HPDF_Font current = pdfFont;
    std::size_t start = 0;
    auto show = [&](std::size_t end, HPDF_Font next) {
      if (end > start) {
        const std::string run = toUtf8(OdString(text.substr(start, end - start)));
        doc.check(HPDF_Page_ShowText(pdfPage, run.c_str()), "Page_ShowText");
      }
      if (next != current)
        doc.check(HPDF_Page_SetFontAndSize(pdfPage, next, HPDF_REAL(fontSize)), "Page_SetFontAndSize");
      current = next;
      start = end;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
      HPDF_Font wanted = FontForChar(doc, char32_t(text[i]));
      if (wanted != current) show(i, wanted);
    }
    show(text.size(), pdfFont);
    doc.check(HPDF_Page_EndText(pdfPage), "Page_EndText");
    drawn = true;
  }
  return drawn;
}

HPDF_Font DRAWPDF::FontForChar(PdfDocument& doc, char32_t c) {
  if (c < 0x80 || !mainFontCoverage_ || mainFontCoverage_(c)) return pdfFont;
  if (auto it = fontForChar_.find(c); it != fontForChar_.end()) return it->second;
  HPDF_Font font = pdfFont;  // no font has it: the embedded font's empty glyph
  if (auto file = matchTrueTypeFontForChar(c)) {
    const std::string key = file->path + "#" + std::to_string(file->collectionIndex);
    if (auto loaded = fallbackFonts_.find(key); loaded != fallbackFonts_.end()) {
      font = loaded->second;
    } else {
      traceValue("Fallback Font", file->path);
      const char* name =
          file->collectionIndex >= 0
              ? HPDF_LoadTTFontFromFile2(doc.get(), file->path.c_str(), HPDF_UINT(file->collectionIndex), HPDF_TRUE)
              : HPDF_LoadTTFontFromFile(doc.get(), file->path.c_str(), HPDF_TRUE);
      HPDF_Font loadedFont = name ? HPDF_GetFont(doc.get(), name, "UTF-8") : nullptr;
      if (loadedFont) {
        pdfReplaceToUnicodeMap(loadedFont);
        font = loadedFont;
      } else {
        doc.clearError();  // a font that cannot be embedded: the character stays in the main font
      }
      fallbackFonts_.emplace(key, font);
    }
  }
  fontForChar_.emplace(c, font);
  return font;
}
