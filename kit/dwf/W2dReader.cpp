#include "W2dReader.h"

#include "OdError.h"
#include "OdGsPalette.h"
#include "W2dExtendedAscii.h"
#include "W2dImages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kAngleUnit = 2 * std::numbers::pi / 65536.0;  // binary angles: 65536 to the turn

std::string hexName(unsigned op, int digits) {
  static const char* kHex = "0123456789ABCDEF";
  std::string s = "0x";
  for (int i = digits - 1; i >= 0; --i) s += kHex[(op >> (4 * i)) & 0xF];
  return s;
}

}  // namespace

const std::vector<W2dColor>& w2dDefaultColorMap() {
  static const std::vector<W2dColor> map = [] {
    std::vector<W2dColor> m(256);
    const ODCOLORREF* palette = odcmAcadLightPalette();
    // Index 0 is black ink on the sheet; the others are the drawing palette.
    m[0] = {0, 0, 0, 255, 0};
    for (int i = 1; i < 256; ++i) {
      m[std::size_t(i)] = {ODGETRED(palette[i]), ODGETGREEN(palette[i]), ODGETBLUE(palette[i]), 255, i};
    }
    return m;
  }();
  return map;
}

W2dReader::W2dReader(std::string_view data, W2dLimits limits)
    : m_data(data), m_limits(limits), m_colorMap(w2dDefaultColorMap()) {
  m_state.color = m_colorMap[0];
}

void W2dReader::fail(const char* what) const {
  throw OdError(eCorruptedFile, OdString("W2D stream damaged at byte ") + OdString(std::to_string(m_pos).c_str()) +
                                    OdString(": ") + OdString(what));
}

void W2dReader::need(std::size_t n) const {
  if (n > m_data.size() - m_pos) fail("operand cut short");
}

std::uint8_t W2dReader::u8() {
  need(1);
  return static_cast<std::uint8_t>(m_data[m_pos++]);
}
std::uint16_t W2dReader::u16() {
  need(2);
  std::uint16_t v = std::uint16_t(std::uint8_t(m_data[m_pos]) | (std::uint8_t(m_data[m_pos + 1]) << 8));
  m_pos += 2;
  return v;
}
std::int16_t W2dReader::s16() { return static_cast<std::int16_t>(u16()); }
std::uint32_t W2dReader::u32() {
  need(4);
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(m_data[m_pos + std::size_t(i)]);
  m_pos += 4;
  return v;
}
std::int32_t W2dReader::s32() { return static_cast<std::int32_t>(u32()); }

std::size_t W2dReader::count8() {
  std::size_t n = u8();
  if (n == 0) n = 256 + std::size_t(u16());
  return n;
}

W2dPoint W2dReader::note(W2dPoint p) {
  m_out.minX = std::min(m_out.minX, p.x);
  m_out.minY = std::min(m_out.minY, p.y);
  m_out.maxX = std::max(m_out.maxX, p.x);
  m_out.maxY = std::max(m_out.maxY, p.y);
  return p;
}

W2dPoint W2dReader::relative16() {
  const double dx = s16();
  const double dy = s16();
  m_last = {m_last.x + dx, m_last.y + dy};
  return note(m_last);
}
W2dPoint W2dReader::relative32() {
  const double dx = s32();
  const double dy = s32();
  m_last = {m_last.x + dx, m_last.y + dy};
  return note(m_last);
}
W2dPoint W2dReader::absolute32() {
  const double x = u32();
  const double y = u32();
  m_last = {x, y};
  return note(m_last);
}

void W2dReader::addPoints(std::size_t n) {
  m_points += n;
  if (m_points > m_limits.maxPoints) throw OdError(eLimitExceeded, OdString("W2D stream has too many points"));
}

W2dShape& W2dReader::addShape(W2dShapeKind kind) {
  if (m_out.shapes.size() >= m_limits.maxShapes)
    throw OdError(eLimitExceeded, OdString("W2D stream has too many shapes"));
  if (m_stateIndex < 0) {
    if (m_out.attributes.empty() || !(m_out.attributes.back() == m_state)) m_out.attributes.push_back(m_state);
    m_stateIndex = int(m_out.attributes.size()) - 1;
  }
  W2dShape& s = m_out.shapes.emplace_back();
  s.kind = kind;
  s.attributes = m_stateIndex;
  return s;
}

void W2dReader::skip(const std::string& kind) { ++m_out.skipped[kind]; }

int W2dReader::addClip(W2dClip clip) {
  if (clip.points.size() > m_limits.maxClipPoints) {
    skip("clip region of more than " + std::to_string(m_limits.maxClipPoints) + " points");
    return -1;
  }
  addPoints(clip.points.size());
  m_out.clips.push_back(std::move(clip));
  return int(m_out.clips.size()) - 1;
}

void W2dReader::points(std::size_t n, bool wide, std::vector<W2dPoint>& out, std::size_t bytesEach) {
  // The count is checked against what is left of the stream before anything is reserved.
  if (n > (m_data.size() - m_pos) / bytesEach) fail("point count beyond the stream");
  addPoints(n);
  out.reserve(out.size() + n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(wide ? relative32() : relative16());
}

void W2dReader::polyline(bool wide) {
  const std::size_t n = count8();
  std::vector<W2dPoint> pts;
  points(n, wide, pts, wide ? 8 : 4);
  if (!m_visible || pts.empty()) return;
  // With fill mode on a polyline is an area, as the format defines.
  W2dShape& s = addShape(m_fill ? W2dShapeKind::Polygon : W2dShapeKind::Polyline);
  s.filled = m_fill;
  s.points = std::move(pts);
}

void W2dReader::polygon(bool wide) {
  const std::size_t n = count8();
  std::vector<W2dPoint> pts;
  points(n, wide, pts, wide ? 8 : 4);
  if (!m_visible || pts.empty()) return;
  W2dShape& s = addShape(W2dShapeKind::Polygon);
  s.filled = true;
  s.points = std::move(pts);
}

void W2dReader::polytriangle(bool wide) {
  const std::size_t n = count8();
  std::vector<W2dPoint> pts;
  points(n, wide, pts, wide ? 8 : 4);
  if (!m_visible || pts.size() < 3) return;
  W2dShape& s = addShape(W2dShapeKind::Triangles);
  s.filled = true;
  s.points = std::move(pts);
}

void W2dReader::gouraud(bool wide) {
  // Points with a colour each; drawn as a strip in the colour of its first point.
  const std::size_t n = count8();
  const std::size_t each = wide ? 12 : 8;
  if (n > (m_data.size() - m_pos) / each) fail("point count beyond the stream");
  addPoints(n);
  std::vector<W2dPoint> pts;
  pts.reserve(n);
  W2dColor first;
  for (std::size_t i = 0; i < n; ++i) {
    pts.push_back(wide ? relative32() : relative16());
    const std::uint32_t c = u32();
    if (i == 0)
      first = {std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF), 255, -1};
  }
  if (!m_visible || pts.size() < 3) return;
  const W2dAttributes saved = m_state;
  state().color = first;
  W2dShape& s = addShape(W2dShapeKind::Triangles);
  s.filled = true;
  s.points = std::move(pts);
  state() = saved;
}

void W2dReader::contourSet(bool wide) {
  const std::size_t contours = count8();
  if (contours > m_data.size() - m_pos) fail("contour count beyond the stream");
  std::vector<int> counts;
  counts.reserve(contours);
  std::size_t total = 0;
  for (std::size_t i = 0; i < contours; ++i) {
    const std::size_t n = count8();
    total += n;
    counts.push_back(int(n));
  }
  std::vector<W2dPoint> pts;
  points(total, wide, pts, wide ? 8 : 4);
  if (!m_visible || pts.empty()) return;
  W2dShape& s = addShape(W2dShapeKind::Contours);
  s.filled = true;
  s.points = std::move(pts);
  s.counts = std::move(counts);
}

void W2dReader::bezier(bool wide) {
  // A start point and then control, control and end point per piece; kept
  // as the points of the curve sampled evenly.
  const std::size_t pieces = count8();
  const std::size_t each = wide ? 8 : 4;
  if (pieces > (m_data.size() - m_pos) / (3 * each)) fail("curve count beyond the stream");
  std::vector<W2dPoint> ctrl;
  points(1 + 3 * pieces, wide, ctrl, each);
  constexpr int kSteps = 16;
  addPoints(pieces * kSteps);
  std::vector<W2dPoint> pts;
  pts.reserve(1 + pieces * kSteps);
  pts.push_back(ctrl[0]);
  for (std::size_t p = 0; p < pieces; ++p) {
    const W2dPoint a = ctrl[3 * p], b = ctrl[3 * p + 1], c = ctrl[3 * p + 2], d = ctrl[3 * p + 3];
    for (int i = 1; i <= kSteps; ++i) {
      const double t = double(i) / kSteps, u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      pts.push_back({w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y});
    }
  }
  if (!m_visible) return;
  W2dShape& s = addShape(W2dShapeKind::Polyline);
  s.points = std::move(pts);
}

void W2dReader::circle(bool wide) {
  const W2dPoint c = wide ? relative32() : relative16();
  const double r = wide ? double(u32()) : double(u16());
  if (!m_visible) return;
  addPoints(1);
  W2dShape& s = addShape(W2dShapeKind::Arc);
  s.points = {c};
  s.radiusMajor = s.radiusMinor = r;
  s.filled = m_fill;
  note({c.x - r, c.y - r});
  note({c.x + r, c.y + r});
}

void W2dReader::arc32() {
  const W2dPoint c = relative32();
  const double r = u32();
  const double start = u16() * kAngleUnit, end = u16() * kAngleUnit;
  if (!m_visible) return;
  addPoints(1);
  W2dShape& s = addShape(W2dShapeKind::Arc);
  s.points = {c};
  s.radiusMajor = s.radiusMinor = r;
  s.start = start;
  s.end = end;
  s.filled = m_fill;
  note({c.x - r, c.y - r});
  note({c.x + r, c.y + r});
}

void W2dReader::ellipse32() {
  const W2dPoint c = relative32();
  const double rh = u32(), rv = u32();
  const double start = u16() * kAngleUnit, end = u16() * kAngleUnit, tilt = u16() * kAngleUnit;
  if (!m_visible) return;
  addPoints(1);
  W2dShape& s = addShape(W2dShapeKind::Arc);
  s.points = {c};
  s.radiusMajor = rh;
  s.radiusMinor = rv;
  s.start = start;
  s.end = end;
  s.tilt = tilt;
  s.filled = m_fill;
  const double r = std::max(rh, rv);
  note({c.x - r, c.y - r});
  note({c.x + r, c.y + r});
}

std::string W2dReader::binaryString() {
  std::string s;
  if (!readW2dString(m_data, m_pos, m_limits.maxTextBytes, s)) fail("text string damaged");
  return s;
}

void W2dReader::text(bool advanced) {
  const W2dPoint at = relative32();
  std::string str = binaryString();
  if (advanced) {
    // Overscore and underscore positions, the bounding box, then the
    // reserved positions: read only to get past them.
    for (int list = 0; list < 3; ++list) {
      if (list == 2) {
        need(32);
        m_pos += 32;
      }
      const std::size_t n = count8() - 1;  // the count is one more than the entries
      if (n > m_data.size() - m_pos) fail("text position count beyond the stream");
      for (std::size_t i = 0; i < n; ++i)
        if (u8() == 0) u16();
    }
  }
  if (!m_visible || str.empty()) return;
  addPoints(1);
  W2dShape& s = addShape(W2dShapeKind::Text);
  s.points = {at};
  s.text = std::move(str);
  s.font = m_font;
}

void W2dReader::fontBinary() {
  const std::uint16_t fields = u16();
  if (fields & 0x0001) m_font.name = binaryString();
  if (fields & 0x0002) u8();  // character set
  if (fields & 0x0004) u8();  // pitch
  if (fields & 0x0008) u8();  // family
  if (fields & 0x0010) {
    const std::uint8_t style = u8();
    m_font.bold = style & 1;
    m_font.italic = style & 2;
  }
  if (fields & 0x0020) m_font.height = u32();
  if (fields & 0x0040) m_font.rotation = u16() * kAngleUnit;
  if (fields & 0x0080) m_font.widthScale = u16() / 1024.0;
  if (fields & 0x0100) u16();  // spacing
  if (fields & 0x0200) m_font.oblique = u16() * kAngleUnit;
  if (fields & 0x0400) u32();  // flags
}

void W2dReader::image(std::uint16_t format, std::size_t end) {
  // Columns, rows, two corners in relative coordinates (which move the
  // current point like any other), an identifier, the image's own colour
  // map for the mapped formats, then the size of the pixel data and the data.
  // Every operand lies before the closing '}' at end - 1.
  auto within = [&](std::size_t n) {
    if (m_pos > end - 1 || n > end - 1 - m_pos) fail("image operands beyond their opcode");
  };
  within(28);
  W2dImageData image;
  image.format = format;
  image.columns = u16();
  image.rows = u16();
  const W2dPoint lower = relative32(), upper = relative32();
  u32();
  const bool ownMap = format == 0x0002 || format == 0x0003 || format == 0x0005 || format == 0x000A;
  if (ownMap) {
    within(1);
    const std::size_t n = colorMapCount();
    within(n * 4 + 4);
    image.map = colorMapEntries(n);
  }
  within(4);
  const std::uint32_t size = u32();
  within(size);
  image.data = m_data.substr(m_pos, size);
  if (format == 0x000B) {
    skip("image");
    return;
  }
  W2dShape pixels;
  std::string reason;
  const std::size_t room = m_limits.maxImagePixels - m_imagePixels;
  switch (w2dDecodeImage(image, m_colorMap, room, pixels, reason)) {
    case W2dImageResult::Decoded: break;
    case W2dImageResult::NotDecoded:
      if (format == std::uint16_t(W2dImageFormat::Group3XMapped)) {
        // Its place stays visible as its frame.
        skip("image " + hexName(format, 4) + " (frame kept)");
        imageFrame(lower, upper);
        return;
      }
      skip("image");
      return;
    case W2dImageResult::TooLarge: throw OdError(eLimitExceeded, OdString("W2D stream: images too large"));
    case W2dImageResult::Damaged: fail(reason.c_str());
  }
  m_imagePixels += std::size_t(pixels.columns) * std::size_t(pixels.rows);
  if (!m_visible) return;
  addPoints(2);
  W2dShape& s = addShape(W2dShapeKind::Image);
  s.points = {lower, upper};
  s.columns = pixels.columns;
  s.rows = pixels.rows;
  s.pixels = std::move(pixels.pixels);
}

void W2dReader::viewport(std::size_t end) {
  // The binary form of "(Viewport": the viewport's name, then its outline as
  // a contour set (the contour count, the point count of each, the points in
  // relative coordinates of 32 bits); what follows the outline (the units of
  // the viewport) is passed over. Without operands the viewport ends; a name
  // without an outline leaves nothing to clip to. Like a clip rectangle the
  // outline does not count for the extents, but its points move the current
  // point as relative coordinates do.
  const std::size_t close = end - 1;
  auto within = [&](std::size_t n) {
    if (m_pos > close || n > close - m_pos) fail("viewport operands beyond their opcode");
  };
  if (m_pos >= close) {
    state().viewport = -1;
    return;
  }
  std::string name;
  if (!readW2dString(m_data.substr(0, close), m_pos, m_limits.maxTextBytes, name)) fail("viewport name damaged");
  if (m_pos >= close) {
    state().viewport = -1;
    return;
  }
  within(1);
  const std::size_t contours = count8();
  within(contours);
  W2dClip clip;
  std::size_t total = 0;
  for (std::size_t i = 0; i < contours; ++i) {
    within(1);
    const std::size_t n = count8();
    total += n;
    clip.counts.push_back(int(n));
  }
  within(0);
  if (total > (close - m_pos) / 8) fail("viewport points beyond their opcode");
  clip.points.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const double dx = s32();
    const double dy = s32();
    m_last = {m_last.x + dx, m_last.y + dy};
    clip.points.push_back(m_last);
  }
  state().viewport = clip.points.empty() ? -1 : addClip(std::move(clip));
}

// The outline of an image whose pixels cannot be decoded, so that its place
// on the sheet stays visible.
void W2dReader::imageFrame(W2dPoint lower, W2dPoint upper) {
  if (!m_visible) return;
  addPoints(4);
  W2dShape& s = addShape(W2dShapeKind::Polygon);
  s.filled = false;
  s.points = {lower, {upper.x, lower.y}, upper, {lower.x, upper.y}};
}

// A colour map's count byte: 0 stands for 256 entries.
std::size_t W2dReader::colorMapCount() {
  const std::size_t n = u8();
  return n == 0 ? 256 : n;
}

// n colour map entries of four bytes (red, green, blue, alpha); the caller has
// checked that they lie inside the opcode.
std::vector<W2dColor> W2dReader::colorMapEntries(std::size_t n) {
  std::vector<W2dColor> map;
  map.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    W2dColor c;
    c.r = u8();
    c.g = u8();
    c.b = u8();
    c.a = u8();
    c.index = int(i);
    map.push_back(c);
  }
  return map;
}

void W2dReader::extendedBinary() {
  // '{', the size of what follows (opcode, operands and the closing '}'),
  // the two-byte opcode.
  const std::uint32_t size = u32();
  if (size < 3 || size > m_data.size() - m_pos) fail("extended binary opcode size beyond the stream");
  const std::size_t end = m_pos + size;
  const std::uint16_t op = u16();
  if (op == 0x0001) {
    // Colour map: count (0 for 256), then RGBA per entry.
    const std::size_t n = colorMapCount();
    if (n * 4 > end - m_pos) fail("colour map beyond its opcode");
    m_colorMap = colorMapEntries(n);
  } else if (op >= 0x0002 && op <= 0x000C) {
    image(op, end);
  } else if (op == 0x0011) {
    compressed(end, Coding::Zlib);
  } else if (op == 0x0010 || op == 0x0123) {
    // The older coding (0x0123 in the earliest streams).
    compressed(end, Coding::History);
  } else if (op == 0x0131) {
    // The binary viewport is rare and its operands vary between writers: an
    // outline that does not fit its opcode is passed over like an opcode not
    // understood, and the page goes on.
    const W2dPoint last = m_last;
    try {
      viewport(end);
    } catch (const OdError&) {
      m_last = last;
      skip("{0x0131} (damaged viewport)");
    }
  } else if (op == 0x014B || op == 0x0143) {
    // Password or encryption of the stream: its drawing cannot be read.
    throw OdError(eDecryptionError, OdString("W2D stream is password-protected"));
  } else {
    std::string kind(1, '{');
    kind += hexName(op, 4);
    kind += '}';
    skip(kind);
  }
  m_pos = end;
  if (m_data[end - 1] != '}') fail("extended binary opcode not closed");
}

bool W2dReader::singleByteOpcode(std::uint8_t op) {
  switch (op) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case 0: return true;
    case 0x03: {  // colour RGBA
      W2dColor c;
      c.r = u8();
      c.g = u8();
      c.b = u8();
      c.a = u8();
      state().color = c;
      return true;
    }
    case 'c': {  // colour index
      const std::uint8_t i = u8();
      state().color = i < m_colorMap.size() ? m_colorMap[i] : w2dDefaultColorMap()[i];
      state().color.index = i;
      return true;
    }
    case 0x06: fontBinary(); return true;
    case 0x07: gouraud(false); return true;
    case 'g': gouraud(true); return true;
    case 0x0B: contourSet(false); return true;
    case 'k': contourSet(true); return true;
    case 0x0C:
    case 'l': {  // line
      const bool wide = op == 'l';
      std::vector<W2dPoint> pts;
      points(2, wide, pts, wide ? 8 : 4);
      if (m_visible) addShape(W2dShapeKind::Polyline).points = std::move(pts);
      return true;
    }
    case 0x8C: {  // several lines
      const std::size_t n = u8();
      std::vector<W2dPoint> pts;
      points(2 * n, false, pts, 4);
      if (!m_visible) return true;
      for (std::size_t i = 0; i + 1 < pts.size(); i += 2)
        addShape(W2dShapeKind::Polyline).points = {pts[i], pts[i + 1]};
      return true;
    }
    case 0x0E: state().objectNode += 1; return true;
    case 'n': state().objectNode += s16(); return true;
    case 'N': state().objectNode = long(u32()); return true;
    case 0x10: polyline(false); return true;
    case 'p': polyline(true); return true;
    case 0x19: polygon(false); return true;
    case 'y': polygon(true); return true;
    case 0x12: circle(false); return true;
    case 'r': circle(true); return true;
    case 0x92: arc32(); return true;
    case 'e': ellipse32(); return true;
    case 0x14: polytriangle(false); return true;
    case 't': polytriangle(true); return true;
    case 'w': polytriangle(true); return true;
    case 'b': bezier(true); return true;
    case 0x17: state().lineWeight = std::max(0, s32()); return true;
    case 0x18: text(true); return true;
    case 'x': text(false); return true;
    case 0x87: u16(); return true;  // marker glyph
    case 's': u32(); return true;   // marker size
    case 'm':
    case 0x8D: {  // markers: not drawn
      std::vector<W2dPoint> pts;
      points(count8(), op == 'm', pts, op == 'm' ? 8 : 4);
      skip(op == 'm' ? "m" : "0x8D");
      return true;
    }
    case 0xAC: {  // layer by number
      const std::size_t n = count8();
      state().layer = int(n);
      return true;
    }
    case 'O': absolute32(); return true;
    case 'F': m_fill = true; return true;
    case 'f': m_fill = false; return true;
    case 'V': m_visible = true; return true;
    case 'v': m_visible = false; return true;
    case '{': extendedBinary(); return true;
    default: return false;
  }
}

void W2dReader::readOpcodes() {
  while (!atEnd() && !m_done) {
    const std::size_t at = m_pos;
    const std::uint8_t op = u8();
    if (op == '(') {
      W2dExtendedAscii(*this, m_data, m_pos).read();
      continue;
    }
    // Single-byte ASCII opcodes with decimal operands.
    if (W2dExtendedAscii::isAsciiOpcode(op)) {
      W2dExtendedAscii(*this, m_data, m_pos).readSingle(op);
      continue;
    }
    if (!singleByteOpcode(op)) {
      // A single-byte opcode that is not understood has no extent to pass
      // over: the rest of the stream cannot be read.
      skip(hexName(op, 2));
      m_pos = at;
      m_done = true;
      break;
    }
  }
}

void W2dReader::compressed(std::size_t end, Coding coding) {
  // The opcodes inside continue the stream: same state, same current point.
  if (m_depth >= kMaxCompressedDepth) fail("compressed data nested too deeply");
  const std::size_t room = m_limits.maxInflatedBytes - m_inflated;
  const std::string_view packed = m_data.substr(m_pos, end - 1 - m_pos);
  std::string inflated = coding == Coding::Zlib ? w2dInflate(packed, room) : w2dExpandHistory(packed, room);
  m_inflated += inflated.size();
  const std::string_view outer = m_data;
  const std::size_t outerPos = m_pos;
  m_data = inflated;
  m_pos = 0;
  ++m_depth;
  try {
    readOpcodes();
  } catch (...) {
    m_data = outer;
    m_pos = outerPos;
    --m_depth;
    throw;
  }
  m_data = outer;
  m_pos = outerPos;
  --m_depth;
}

W2dGraphics W2dReader::read() {
  m_pos = 0;
  readOpcodes();
  return std::move(m_out);
}
