#include "OdGiCairoGeometry.h"

#include "OdGiTextSupport.h"

#include <cairo-ft.h>
#ifdef _WIN32
#include "WindowsFontFiles.h"
#else
#include <fontconfig/fontconfig.h>
#endif

#include <cmath>
#include <memory>

#include "OdGiTextStyle.h"

namespace {
// Pixel coordinates beyond this are not drawn: they only come from
// degenerate views and would overflow cairo's fixed-point numbers.
constexpr double kMaxCoordinate = 1e7;

#ifdef _WIN32
// One FreeType library for the faces of the process; each cairo face owns
// its FreeType face and releases it when cairo drops the face.
FT_Library freeTypeLibrary() {
  struct Library {
    FT_Library ft = nullptr;
    Library() { if (FT_Init_FreeType(&ft) != 0) ft = nullptr; }
    ~Library() { if (ft) FT_Done_FreeType(ft); }
  };
  static Library library;
  return library.ft;
}

cairo_font_face_t* faceFromFile(const std::string& path) {
  FT_Library lib = freeTypeLibrary();
  FT_Face ftFace = nullptr;
  if (!lib || FT_New_Face(lib, path.c_str(), 0, &ftFace) != 0) return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  static const cairo_user_data_key_t kFaceKey{};
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &kFaceKey, ftFace, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(ftFace);
    return nullptr;
  }
  return face;
}
#endif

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

#ifdef _WIN32
  auto file = findWindowsFontFile(family, bold, italic);
  cairo_font_face_t* face = file ? faceFromFile(file->path) : nullptr;
  if (!face) face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
#else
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
#endif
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
