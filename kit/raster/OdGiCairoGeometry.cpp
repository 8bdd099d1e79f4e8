#include "OdGiCairoGeometry.h"

#include "OdGiRasterImage.h"
#include "OdGiTextSupport.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "OdGiTextStyle.h"

namespace {
// Pixel coordinates beyond this are not drawn: they only come from
// degenerate views and would overflow cairo's fixed-point numbers.
constexpr double kMaxCoordinate = 1e7;

bool usable(const OdGePoint3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < kMaxCoordinate && std::fabs(p.y) < kMaxCoordinate;
}

// Cap height of a typical sans face as a share of its em size: a drawing's
// text height is the height of its capitals.
constexpr double kCapHeightPerEm = 0.72;
}  // namespace

OdGiCairoGeometry::~OdGiCairoGeometry() {
  for (auto& [name, face] : m_faces) cairo_font_face_destroy(face);
}

void OdGiCairoGeometry::applyColor() {
  cairo_set_source_rgb(m_cr, ODGETRED(m_color) / 255.0, ODGETGREEN(m_color) / 255.0, ODGETBLUE(m_color) / 255.0);
}

void OdGiCairoGeometry::polylineOut(OdInt32 numPoints, const OdGePoint3d* pts) {
  if (!m_cr || numPoints <= 0 || !pts) return;
  for (OdInt32 i = 0; i < numPoints; ++i)
    if (!usable(pts[i])) return;
  applyColor();
  cairo_set_line_width(m_cr, m_lineWidth);
  cairo_new_path(m_cr);
  cairo_move_to(m_cr, pts[0].x, pts[0].y);
  if (numPoints == 1) {
    // A point: a dot the size of the line width.
    cairo_close_path(m_cr);
  }
  for (OdInt32 i = 1; i < numPoints; ++i) cairo_line_to(m_cr, pts[i].x, pts[i].y);
  cairo_stroke(m_cr);
}

void OdGiCairoGeometry::polygonOut(OdInt32 numPoints, const OdGePoint3d* pts, const OdGeVector3d*) {
  if (!m_cr || numPoints <= 0 || !pts) return;
  for (OdInt32 i = 0; i < numPoints; ++i)
    if (!usable(pts[i])) return;
  applyColor();
  cairo_new_path(m_cr);
  cairo_move_to(m_cr, pts[0].x, pts[0].y);
  for (OdInt32 i = 1; i < numPoints; ++i) cairo_line_to(m_cr, pts[i].x, pts[i].y);
  cairo_close_path(m_cr);
  if (fillOn()) {
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
  } else {
    cairo_set_line_width(m_cr, m_lineWidth);
    cairo_stroke(m_cr);
  }
}

cairo_font_face_t* OdGiCairoGeometry::faceFor(const OdGiTextStyle* style) {
  // Stroke fonts and fonts that are not installed fall back to the sans face.
  std::string family = "sans-serif";
  bool italic = false, bold = false;
  if (style) {
    if (!style->typeface().isEmpty()) family = style->typeface().toUtf8();
    italic = style->isItalic();
    bold = style->isBold();
  }
  const std::string key = family + (italic ? "|i" : "|") + (bold ? "b" : "");
  if (auto it = m_faces.find(key); it != m_faces.end()) return it->second;

  struct PatternDeleter { void operator()(FcPattern* p) const { FcPatternDestroy(p); } };
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(nullptr, pattern.get(), &result));
  cairo_font_face_t* face = match ? cairo_ft_font_face_create_for_pattern(match.get())
                                  : cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  m_faces.emplace(key, face);
  return face;
}

void OdGiCairoGeometry::textProc(const OdGePoint3d& position, const OdGeVector3d& direction, const OdGeVector3d& upVector,
                                 const OdChar* msg, OdInt32 numChars, bool raw, const OdGiTextStyle* pTextStyle,
                                 const OdGeVector3d*) {
  if (!m_cr || !msg || !usable(position)) return;
  std::wstring text = numChars < 0 ? std::wstring(msg) : std::wstring(msg, std::size_t(numChars));
  if (!raw) text = odGiDecodePercentCodes(text);
  if (text.empty()) return;
  // The direction vector is as long as the text height times its width
  // factor, the up vector as long as the text height (a capital's height),
  // both in device units; the font's em is larger than a capital.
  OdGeVector3d u = direction / kCapHeightPerEm;
  OdGeVector3d v = upVector / kCapHeightPerEm;
  if (!std::isfinite(u.x + u.y + v.x + v.y) || v.length() < 0.5 || v.length() > kMaxCoordinate) return;

  cairo_save(m_cr);
  applyColor();
  cairo_set_font_face(m_cr, faceFor(pTextStyle));
  // Font space has y pointing down; the drawing's up vector points up the text.
  cairo_matrix_t fm;
  cairo_matrix_init(&fm, u.x, u.y, -v.x, -v.y, 0, 0);
  cairo_set_font_matrix(m_cr, &fm);
  cairo_move_to(m_cr, position.x, position.y);
  const std::string utf8 = OdString(text).toUtf8();
  cairo_show_text(m_cr, utf8.c_str());
  cairo_restore(m_cr);
}

namespace {

// Premultiplied ARGB pixels of the image (top row first) with brightness
// and contrast (0 to 100, 50 leaves a channel as it is) and fade (0 to 100,
// towards white) applied; opaque unless the image's transparency is on.
std::vector<std::uint32_t> cairoPixels(const OdGiRasterImage& image, bool transparency, double brightness,
                                       double contrast, double fade) {
  const OdUInt32 w = image.pixelWidth(), h = image.pixelHeight(), depth = image.colorDepth();
  std::vector<std::uint32_t> out(std::size_t(w) * h);
  std::vector<OdUInt8> line(image.scanLineSize());
  std::uint8_t table[256];
  const double gain = std::clamp(contrast, 0.0, 100.0) / 50.0, shift = (std::clamp(brightness, 0.0, 100.0) - 50.0) * 2.55;
  const double toWhite = std::clamp(fade, 0.0, 100.0) / 100.0;
  for (int c = 0; c < 256; ++c) {
    double x = std::clamp((c - 127.5) * gain + 127.5 + shift, 0.0, 255.0);
    table[c] = std::uint8_t(std::lround(x + (255.0 - x) * toWhite));
  }
  for (OdUInt32 y = 0; y < h; ++y) {
    image.scanLines(line.data(), h - 1 - y, 1);  // scan line 0 is the bottom row
    for (OdUInt32 x = 0; x < w; ++x) {
      const OdUInt8* p = line.data() + std::size_t(x) * (depth / 8);
      const std::uint32_t a = (depth == 32 && transparency) ? p[3] : 255;
      const std::uint32_t r = table[p[2]] * a / 255, g = table[p[1]] * a / 255, b = table[p[0]] * a / 255;
      out[std::size_t(y) * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return out;
}

}  // namespace

void OdGiCairoGeometry::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                                        const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary,
                                        OdUInt32 numBoundPts, bool transparency, double brightness, double contrast,
                                        double fade) {
  if (!m_cr || !pImage || (pImage->colorDepth() != 24 && pImage->colorDepth() != 32)) return;
  const OdUInt32 w = pImage->pixelWidth(), h = pImage->pixelHeight();
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return;
  // Pixel (x, y), y down from the top, lands at origin + u*x + v*(h - y).
  cairo_matrix_t m;
  cairo_matrix_init(&m, u.x, u.y, -v.x, -v.y, origin.x + v.x * h, origin.y + v.y * h);
  const double det = m.xx * m.yy - m.xy * m.yx;
  if (!std::isfinite(det + m.x0 + m.y0) || std::fabs(det) < 1e-12) return;
  std::vector<std::uint32_t> pixels = cairoPixels(*pImage, transparency, brightness, contrast, fade);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, int(w), int(h), int(w * 4));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  cairo_save(m_cr);
  // Clipped to the boundary, or to the picture's own rectangle: the
  // pattern's edge pixels are repeated outward so that its border stays sharp.
  const OdGePoint2d whole[4] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
  if (!uvBoundary || numBoundPts < 3) {
    uvBoundary = whole;
    numBoundPts = 4;
  }
  {
    cairo_new_path(m_cr);
    for (OdUInt32 i = 0; i < numBoundPts; ++i) {
      const OdGePoint2d& p = uvBoundary[i];
      const double x = origin.x + u.x * p.x + v.x * (h - p.y), y = origin.y + u.y * p.x + v.y * (h - p.y);
      if (i == 0) cairo_move_to(m_cr, x, y);
      else cairo_line_to(m_cr, x, y);
    }
    cairo_close_path(m_cr);
    cairo_clip(m_cr);
  }
  cairo_transform(m_cr, &m);
  cairo_set_source_surface(m_cr, surface, 0, 0);
  // Enlarged pictures show their pixels as blocks; reduced ones are smoothed.
  const bool enlarged = std::min(u.length(), v.length()) >= 1.0;
  cairo_pattern_set_filter(cairo_get_source(m_cr), enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
  cairo_paint(m_cr);
  cairo_restore(m_cr);
  cairo_surface_destroy(surface);
}
