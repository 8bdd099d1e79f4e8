#include "OdGiCairoGeometry.h"

#include "OdGiFontCache.h"
#include "OdGiRasterImage.h"

#include "OdGiTextSupport.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#ifdef _WIN32
#include "WindowsFontFiles.h"
#else
#include <fontconfig/fcfreetype.h>
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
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

// Pixels added on each side of a primitive's rows when choosing the bands
// it reaches: anti-aliasing touches the pixel beside an edge.
constexpr double kBandMargin = 2.0;
// The ink of a text lies within this many ems before its start and after
// its end, and above and below its baseline; each character advances at
// most two ems (Latin, Greek and the like: the widest of them, ligature
// capitals such as "DZ", take under one and a half) or four (any other),
// and hinting may round every advance up by a pixel.
constexpr double kTextEmsOutside = 3.0;
constexpr double kTextEmsPerLatinChar = 2.0;
constexpr double kTextEmsPerChar = 4.0;
constexpr char32_t kFirstNonLatinChar = 0x370;

// What is kept before the bands draw it (points, texts and image pixels);
// the bands draw one such batch while the next is kept. Larger batches
// hold more memory; smaller ones wait more often for the slowest thread.
constexpr std::size_t kMaxKeptCoordinates = std::size_t(1) << 19;
constexpr std::size_t kMaxKeptTexts = std::size_t(1) << 13;
constexpr std::size_t kMaxKeptImageBytes = std::size_t(1) << 25;
// Bands of at least this many rows, and at most this many bands (four for
// each of eight threads, so that a thread with sparse bands still has work).
constexpr int kMinBandRows = 16;
constexpr int kMaxBands = 32;

// Premultiplied ARGB pixels of the image (top row first) with brightness
// and contrast (0 to 100, 50 leaves a channel as it is) and fade (0 to 100,
// towards white) applied; opaque unless the image's transparency is on.
std::vector<std::uint32_t> cairoPixels(const OdGiRasterImage& image, bool transparency, double brightness,
                                       double contrast, double fade) {
  const OdUInt32 w = image.pixelWidth(), h = image.pixelHeight(), depth = image.colorDepth();
  std::vector<std::uint32_t> out(std::size_t(w) * h);
  std::vector<OdUInt8> line(image.scanLineSize());
  std::uint8_t table[256];
  const double gain = std::clamp(contrast, 0.0, 100.0) / 50.0,
               shift = (std::clamp(brightness, 0.0, 100.0) - 50.0) * 2.55;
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

// The heap as FreeType's memory manager. A library made by FT_Init_FreeType
// owns a memory record that only FT_Done_FreeType frees, which would free it
// even while faces cairo keeps still hold the library; a library made on
// this constant record is wholly released by its last FT_Done_Library.
FT_Memory heapMemory() {
  static FT_MemoryRec_ record{
      nullptr, [](FT_Memory, long size) { return std::malloc(std::size_t(size)); },
      [](FT_Memory, void* block) { std::free(block); },
      [](FT_Memory, long, long size, void* block) { return std::realloc(block, std::size_t(size)); }};
  return &record;
}

// A FreeType library with the default modules, on the heap's memory
// manager; null when FreeType cannot make one.
FT_Library newFreeTypeLibrary() {
  FT_Library library = nullptr;
  if (FT_New_Library(heapMemory(), &library) != 0) return nullptr;
  FT_Add_Default_Modules(library);
  FT_Set_Default_Properties(library);
  return library;
}

// A FreeType face of the painter's own library, released with the cairo
// face made from it (cairo may keep that face after the painter is gone).
struct OwnedFace {
  FT_Library library;
  FT_Face face;
};

void releaseOwnedFace(void* p) {
  auto* owned = static_cast<OwnedFace*>(p);
  FT_Done_Face(owned->face);
  FT_Done_Library(owned->library);
  delete owned;
}

// Ties the FreeType face to the cairo face; false (and nothing owned) when
// cairo could not take it.
bool attachFace(cairo_font_face_t* face, FT_Library library, FT_Face ftFace) {
  static const cairo_user_data_key_t kFaceKey{};
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) return false;
  auto* owned = new OwnedFace{library, ftFace};
  FT_Reference_Library(library);
  if (cairo_font_face_set_user_data(face, &kFaceKey, owned, releaseOwnedFace) != CAIRO_STATUS_SUCCESS) {
    FT_Done_Library(library);
    delete owned;
    return false;
  }
  return true;
}

// One kept primitive: a polyline (a dot when it has one point), the outline
// or the inside of a polygon, a text or an image, with the rows of the
// picture it may touch.
struct Op {
  enum class Kind : std::uint8_t { Polyline, Outline, Fill, Text, Image };
  Kind kind;
  ODCOLORREF color;
  double lineWidth;
  std::size_t first, count;  // coordinates (x, y pairs) or the index of the text or image
  double top, bottom;
};

struct TextOp {
  double x, y;
  cairo_matrix_t fontMatrix;
  std::wstring text;
  std::string family;
  bool italic, bold;
};

struct ImageOp {
  std::vector<std::uint32_t> pixels;
  int width, height;
  cairo_matrix_t matrix;         // from image pixels to device coordinates
  std::vector<double> boundary;  // device x, y pairs of the clip
  bool enlarged;
};

}  // namespace

struct OdGiCairoGeometry::Recording {
  std::vector<Op> ops;
  std::vector<double> xy;
  std::vector<TextOp> texts;
  std::vector<ImageOp> images;
  std::size_t imageBytes = 0;

  void clear() {
    ops.clear();
    xy.clear();
    texts.clear();
    images.clear();
    imageBytes = 0;
  }
  bool full() const {
    return xy.size() >= kMaxKeptCoordinates || texts.size() >= kMaxKeptTexts || imageBytes >= kMaxKeptImageBytes;
  }
};

// Draws kept primitives on a context with its own faces: every painter
// has its own FreeType library and faces, so that painters on different
// threads never wait for one another's glyphs.
class OdGiCairoGeometry::Painter {
 public:
  Painter() { m_library = newFreeTypeLibrary(); }
  ~Painter() {
    for (auto& [name, face] : m_faces) cairo_font_face_destroy(face);
    for (auto& [name, face] : m_fallbackFaces) cairo_font_face_destroy(face);
#ifndef _WIN32
    for (auto& [face, chars] : m_faceChars) FcCharSetDestroy(chars);
#endif
    // Faces cairo still keeps hold their own reference to the library.
    if (m_library) FT_Done_Library(m_library);
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void draw(cairo_t* cr, const Op& op, const Recording& rec) {
    // The points of a path; a text or an image keeps none.
    const double* xy = op.kind == Op::Kind::Text || op.kind == Op::Kind::Image ? nullptr : rec.xy.data() + op.first;
    switch (op.kind) {
      case Op::Kind::Polyline:
        applyColor(cr, op.color);
        cairo_set_line_width(cr, op.lineWidth);
        cairo_new_path(cr);
        cairo_move_to(cr, xy[0], xy[1]);
        // A point: a dot the size of the line width.
        if (op.count == 1) cairo_close_path(cr);
        for (std::size_t i = 1; i < op.count; ++i) cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
        cairo_stroke(cr);
        break;
      case Op::Kind::Outline:
      case Op::Kind::Fill:
        applyColor(cr, op.color);
        cairo_new_path(cr);
        cairo_move_to(cr, xy[0], xy[1]);
        for (std::size_t i = 1; i < op.count; ++i) cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
        cairo_close_path(cr);
        if (op.kind == Op::Kind::Fill) {
          cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
          cairo_fill(cr);
        } else {
          cairo_set_line_width(cr, op.lineWidth);
          cairo_stroke(cr);
        }
        break;
      case Op::Kind::Text: drawText(cr, rec.texts[op.first], op.color); break;
      case Op::Kind::Image: drawImage(cr, rec.images[op.first]); break;
    }
  }

 private:
  static void applyColor(cairo_t* cr, ODCOLORREF color) {
    cairo_set_source_rgb(cr, ODGETRED(color) / 255.0, ODGETGREEN(color) / 255.0, ODGETBLUE(color) / 255.0);
  }

  void drawText(cairo_t* cr, const TextOp& t, ODCOLORREF color) {
    cairo_save(cr);
    applyColor(cr, color);
    cairo_font_face_t* face = faceFor(t.family, t.italic, t.bold);
    cairo_move_to(cr, t.x, t.y);
    // Runs of characters of one face: a character the style's face lacks is
    // drawn in a face that has it, each run going on where the last ended.
    std::size_t start = 0;
    cairo_font_face_t* current = nullptr;
    auto show = [&](std::size_t end, cairo_font_face_t* next) {
      if (end > start && current) {
        const std::string utf8 = OdString(t.text.substr(start, end - start)).toUtf8();
        cairo_show_text(cr, utf8.c_str());
      }
      if (next && next != current) {
        cairo_set_font_face(cr, next);
        cairo_set_font_matrix(cr, &t.fontMatrix);
      }
      current = next;
      start = end;
    };
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      const char32_t c = char32_t(t.text[i]);
      cairo_font_face_t* wanted = face;
      if (c >= 0x80 && !faceHasChar(face, c))
        if (cairo_font_face_t* other = fallbackFace(c)) wanted = other;
      if (wanted != current) show(i, wanted);
    }
    show(t.text.size(), nullptr);
    cairo_restore(cr);
  }

  static void drawImage(cairo_t* cr, const ImageOp& image) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())), CAIRO_FORMAT_ARGB32,
        image.width, image.height, image.width * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return;
    }
    cairo_save(cr);
    cairo_new_path(cr);
    for (std::size_t i = 0; i + 1 < image.boundary.size(); i += 2) {
      if (i == 0) cairo_move_to(cr, image.boundary[i], image.boundary[i + 1]);
      else cairo_line_to(cr, image.boundary[i], image.boundary[i + 1]);
    }
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_transform(cr, &image.matrix);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Enlarged pictures show their pixels as blocks; reduced ones are smoothed.
    cairo_pattern_set_filter(cairo_get_source(cr), image.enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
  }

#ifdef _WIN32
  cairo_font_face_t* faceFromFile(const std::string& path) {
    FT_Face ftFace = nullptr;
    if (!m_library || FT_New_Face(m_library, path.c_str(), 0, &ftFace) != 0) return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    if (!attachFace(face, m_library, ftFace)) {
      cairo_font_face_destroy(face);
      FT_Done_Face(ftFace);
      return nullptr;
    }
    return face;
  }

  // The registry's font list tells nothing of a face's characters: every
  // face is taken to have them all, and no other face is looked for.
  bool faceHasChar(cairo_font_face_t*, char32_t) const { return true; }
  cairo_font_face_t* fallbackFace(char32_t) { return nullptr; }
#else
  // A cairo face for a matched pattern, on a FreeType face of this
  // painter's own; the pattern's rendering options are kept.
  cairo_font_face_t* faceForPattern(FcPattern* pattern) {
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face ftFace = nullptr;
    if (!m_library || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch ||
        FT_New_Face(m_library, reinterpret_cast<const char*>(file), 0, &ftFace) != 0)
      return cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    if (index != 0) {
      FT_Done_Face(ftFace);
      ftFace = nullptr;
      if (FT_New_Face(m_library, reinterpret_cast<const char*>(file), index, &ftFace) != 0)
        return cairo_ft_font_face_create_for_pattern(pattern);
    }
    std::unique_ptr<FcPattern, void (*)(FcPattern*)> own(FcPatternDuplicate(pattern), FcPatternDestroy);
    if (!own) {
      FT_Done_Face(ftFace);
      return cairo_ft_font_face_create_for_pattern(pattern);
    }
    FcPatternDel(own.get(), FC_FT_FACE);
    FcPatternAddFTFace(own.get(), FC_FT_FACE, ftFace);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(own.get());
    if (!attachFace(face, m_library, ftFace)) {
      cairo_font_face_destroy(face);
      FT_Done_Face(ftFace);
      return cairo_ft_font_face_create_for_pattern(pattern);
    }
    return face;
  }

  bool faceHasChar(cairo_font_face_t* face, char32_t c) const {
    auto it = m_faceChars.find(face);
    return it == m_faceChars.end() || FcCharSetHasChar(it->second, FcChar32(c)) != FcFalse;
  }

  // A face for a character the style's face lacks: the first sans face
  // fontconfig finds that has it; null when none has.
  cairo_font_face_t* fallbackFace(char32_t c) {
    if (auto it = m_fallbackForChar.find(c); it != m_fallbackForChar.end()) return it->second;
    cairo_font_face_t* found = nullptr;
    struct PatternDeleter {
      void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    };
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    std::unique_ptr<FcCharSet, void (*)(FcCharSet*)> wanted(FcCharSetCreate(), FcCharSetDestroy);
    if (pattern && wanted && FcCharSetAddChar(wanted.get(), FcChar32(c))) {
      FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
      FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
      FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
      FcDefaultSubstitute(pattern.get());
      FcResult result = FcResultNoMatch;
      std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> sorted(
          FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result), FcFontSetDestroy);
      for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
        FcCharSet* chars = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
            !FcCharSetHasChar(chars, FcChar32(c)) ||
            FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
          continue;
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
        const std::string key = std::string(reinterpret_cast<const char*>(file)) + "#" + std::to_string(index);
        if (auto it = m_fallbackFaces.find(key); it != m_fallbackFaces.end()) {
          found = it->second;
          break;
        }
        std::unique_ptr<FcPattern, PatternDeleter> prepared(
            FcFontRenderPrepare(nullptr, pattern.get(), sorted->fonts[i]));
        if (!prepared) continue;
        found = faceForPattern(prepared.get());
        m_fallbackFaces.emplace(key, found);
      }
    }
    m_fallbackForChar.emplace(c, found);
    return found;
  }
#endif

  cairo_font_face_t* faceFor(const std::string& family, bool italic, bool bold) {
    const std::string key = family + (italic ? "|i" : "|") + (bold ? "b" : "");
    if (auto it = m_faces.find(key); it != m_faces.end()) return it->second;
#ifdef _WIN32
    auto file = findWindowsFontFile(family, bold, italic);
    cairo_font_face_t* face = file ? faceFromFile(file->path) : nullptr;
    if (!face) face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
#else
    // A face that is not installed is replaced by one of its own kind.
    auto match = odGiMatchFaceOfKind(family, bold, italic);
    cairo_font_face_t* face =
        match ? faceForPattern(match.get())
              : cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    FcCharSet* chars = nullptr;
    if (match && FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &chars) == FcResultMatch && chars)
      m_faceChars.emplace(face, FcCharSetCopy(chars));
#endif
    m_faces.emplace(key, face);
    return face;
  }

  FT_Library m_library = nullptr;
  std::map<std::string, cairo_font_face_t*> m_faces;  // owned references, by family and slant
#ifndef _WIN32
  std::map<cairo_font_face_t*, FcCharSet*> m_faceChars;  // owned copies of each face's character set
#endif
  std::map<char32_t, cairo_font_face_t*> m_fallbackForChar;   // not owned: faces of m_fallbackFaces
  std::map<std::string, cairo_font_face_t*> m_fallbackFaces;  // owned references, by file and face index
};

// The bands of one picture: a context per band on the picture's pixels,
// clipped to the band's rows, and a painter per thread. The bands' rows
// depend only on the picture's height: the anti-aliased pixels beside a
// band's edge may depend on where the edge lies, and with the edges fixed
// the picture is the same for any number of threads. Each thread draws a run of neighbouring bands, the runs
// chosen for every recording so that they hold about the same share of its
// estimated work; a primitive that reaches several bands of one run is
// drawn on them one after the other, so that a text's font and glyphs are
// made once for them all.
class OdGiCairoGeometry::Bands {
 public:
  Bands(unsigned char* data, int width, int height, int stride, unsigned threads) {
    threads = std::max(1u, threads);
#ifdef _WIN32
    // The Windows build draws on the calling thread: there, bands drawn by
    // several threads gave pixels other than one thread's, and a thread's
    // join could fail under Wine.
    threads = 1;
#endif
    const int count = std::clamp(height / kMinBandRows, 1, kMaxBands);
    for (int b = 0; b < count; ++b) {
      const int top = int(std::int64_t(height) * b / count), bottom = int(std::int64_t(height) * (b + 1) / count);
      Band band;
      band.surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, width, height, stride);
      band.cr = cairo_create(band.surface);
      cairo_set_antialias(band.cr, CAIRO_ANTIALIAS_GOOD);
      cairo_set_line_cap(band.cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(band.cr, CAIRO_LINE_JOIN_ROUND);
      cairo_rectangle(band.cr, 0, top, width, bottom - top);
      cairo_clip(band.cr);
      // Device coordinates are the image's pixels; whole numbers are pixel
      // centres, so thin lines stay sharp.
      cairo_translate(band.cr, 0.5, 0.5);
      band.top = top - 0.5;
      band.bottom = bottom - 0.5;
      m_bands.push_back(band);
    }
    const unsigned painters = std::min<unsigned>(threads, unsigned(count));
    for (unsigned t = 0; t < painters; ++t) m_painters.push_back(std::make_unique<Painter>());
  }
  ~Bands() {
    finish();
    for (Band& band : m_bands) {
      cairo_destroy(band.cr);
      cairo_surface_flush(band.surface);
      cairo_surface_destroy(band.surface);
    }
  }
  Bands(const Bands&) = delete;
  Bands& operator=(const Bands&) = delete;

  // Starts drawing the primitives on other threads (on this one when one
  // painter draws them all) and returns the recording drawn before,
  // finished and emptied, to keep the next ones in.
  std::unique_ptr<Recording> start(std::unique_ptr<Recording> rec) {
    std::unique_ptr<Recording> done = finish();
    m_drawing = std::move(rec);
    if (!m_drawing || m_drawing->ops.empty()) return done;
    // One painter draws on this thread: no thread gains anything there.
    if (m_painters.size() == 1) {
      m_runs.assign(1, {0, m_bands.size()});
      work(0);
      return done;
    }
    placeRuns(*m_drawing);
    for (unsigned t = 0; t < m_painters.size(); ++t) {
      if (m_runs[t].first == m_runs[t].second) continue;
      try {
        m_threads.emplace_back(&Bands::work, this, t);
      } catch (const std::system_error&) {
        work(t);  // no thread to be had: drawn on this one
      }
    }
    return done;
  }

  // Waits until the primitives being drawn are drawn; returns their
  // recording, emptied.
  std::unique_ptr<Recording> finish() {
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
    std::unique_ptr<Recording> done = std::move(m_drawing);
    if (done) done->clear();
    return done;
  }

 private:
  struct Band {
    cairo_surface_t* surface;
    cairo_t* cr;
    double top, bottom;  // user coordinates of the band's first and past its last row
  };

  static bool reaches(const Op& op, const Band& band) { return op.bottom >= band.top && op.top <= band.bottom; }

  // A rough share of drawing time: a text costs its characters' glyphs
  // and a font of its own size and angle, a path its points, an image its
  // pixels.
  static double cost(const Op& op, const Recording& rec) {
    switch (op.kind) {
      case Op::Kind::Text: return 4.0 * double(1 + rec.texts[op.first].text.size());
      case Op::Kind::Image: {
        const ImageOp& image = rec.images[op.first];
        return 1.0 + double(image.width) * image.height / 1024.0;
      }
      default: return 1.0 + double(op.count) / 8.0;
    }
  }

  // Splits the bands into one run of neighbours per painter, each with
  // about the same share of the cost of the primitives that reach them.
  void placeRuns(const Recording& rec) {
    std::vector<double> bandCost(m_bands.size(), 0.0);
    double total = 0;
    for (const Op& op : rec.ops) {
      const double c = cost(op, rec);
      for (std::size_t b = 0; b < m_bands.size(); ++b)
        if (reaches(op, m_bands[b])) {
          bandCost[b] += c;
          total += c;
        }
    }
    const std::size_t runs = m_painters.size();
    m_runs.assign(runs, {0, 0});
    std::size_t b = 0;
    double sum = 0;
    for (std::size_t r = 0; r < runs; ++r) {
      const std::size_t first = b;
      const double share = total * double(r + 1) / double(runs);
      if (r + 1 == runs) b = m_bands.size();
      else
        while (b < m_bands.size() && sum + bandCost[b] / 2 < share) sum += bandCost[b++];
      m_runs[r] = {first, b};
    }
  }

  void work(unsigned t) {
    const Recording& rec = *m_drawing;
    const auto [first, last] = m_runs[t];
    for (const Op& op : rec.ops)
      for (std::size_t b = first; b < last; ++b)
        if (reaches(op, m_bands[b])) m_painters[t]->draw(m_bands[b].cr, op, rec);
  }

  std::vector<Band> m_bands;
  std::vector<std::unique_ptr<Painter>> m_painters;
  std::vector<std::pair<std::size_t, std::size_t>> m_runs;  // each painter's first and past its last band
  std::unique_ptr<Recording> m_drawing;                     // being drawn by m_threads
  std::vector<std::thread> m_threads;
};

OdGiCairoGeometry::OdGiCairoGeometry() : m_recording(std::make_unique<Recording>()) {}

OdGiCairoGeometry::~OdGiCairoGeometry() = default;

void OdGiCairoGeometry::beginBands(unsigned char* data, int width, int height, int stride, unsigned threads) {
  endBands();
  m_bands = std::make_unique<Bands>(data, width, height, stride, threads);
}

void OdGiCairoGeometry::endBands() {
  if (m_bands) {
    m_bands->start(std::move(m_recording));
    m_recording = m_bands->finish();
    m_bands.reset();
  }
  if (!m_recording) m_recording = std::make_unique<Recording>();
  m_recording->clear();
}

void OdGiCairoGeometry::kept() {
  if (m_cr) {
    if (!m_painter) m_painter = std::make_unique<Painter>();
    m_painter->draw(m_cr, m_recording->ops.back(), *m_recording);
    m_recording->clear();
  } else if (m_recording->full()) {
    // The bands draw these while the next ones are kept.
    m_recording = m_bands->start(std::move(m_recording));
    if (!m_recording) m_recording = std::make_unique<Recording>();
  }
}

namespace {

// Keeps the points' x and y and returns the rows they span.
std::pair<double, double> keepPoints(std::vector<double>& xy, OdInt32 numPoints, const OdGePoint3d* pts) {
  double top = pts[0].y, bottom = pts[0].y;
  for (OdInt32 i = 0; i < numPoints; ++i) {
    xy.push_back(pts[i].x);
    xy.push_back(pts[i].y);
    top = std::min(top, pts[i].y);
    bottom = std::max(bottom, pts[i].y);
  }
  return {top, bottom};
}

}  // namespace

void OdGiCairoGeometry::polylineOut(OdInt32 numPoints, const OdGePoint3d* pts) {
  if (!drawing() || numPoints <= 0 || !pts) return;
  for (OdInt32 i = 0; i < numPoints; ++i)
    if (!usable(pts[i])) return;
  const std::size_t first = m_recording->xy.size();
  const auto [top, bottom] = keepPoints(m_recording->xy, numPoints, pts);
  const double reach = m_lineWidth / 2 + kBandMargin;
  m_recording->ops.push_back(
      {Op::Kind::Polyline, m_color, m_lineWidth, first, std::size_t(numPoints), top - reach, bottom + reach});
  kept();
}

void OdGiCairoGeometry::polygonOut(OdInt32 numPoints, const OdGePoint3d* pts, const OdGeVector3d*) {
  if (!drawing() || numPoints <= 0 || !pts) return;
  for (OdInt32 i = 0; i < numPoints; ++i)
    if (!usable(pts[i])) return;
  const std::size_t first = m_recording->xy.size();
  const auto [top, bottom] = keepPoints(m_recording->xy, numPoints, pts);
  const bool fill = fillOn();
  const double reach = (fill ? 0.0 : m_lineWidth / 2) + kBandMargin;
  m_recording->ops.push_back({fill ? Op::Kind::Fill : Op::Kind::Outline, m_color, m_lineWidth, first,
                              std::size_t(numPoints), top - reach, bottom + reach});
  kept();
}

void OdGiCairoGeometry::textProc(const OdGePoint3d& position, const OdGeVector3d& direction,
                                 const OdGeVector3d& upVector, const OdChar* msg, OdInt32 numChars, bool raw,
                                 const OdGiTextStyle* pTextStyle, const OdGeVector3d*) {
  if (!drawing() || !msg || !usable(position)) return;
  std::wstring text = numChars < 0 ? std::wstring(msg) : std::wstring(msg, std::size_t(numChars));
  if (!raw) text = odGiDecodePercentCodes(text);
  if (text.empty()) return;
  // The direction vector is as long as the text height times its width
  // factor, the up vector as long as the text height (a capital's height),
  // both in device units; the font's em is larger than a capital.
  OdGeVector3d u = direction / kCapHeightPerEm;
  OdGeVector3d v = upVector / kCapHeightPerEm;
  if (!std::isfinite(u.x + u.y + v.x + v.y) || v.length() < 0.5 || v.length() > kMaxCoordinate) return;

  TextOp t;
  t.x = position.x;
  t.y = position.y;
  // Font space has y pointing down; the drawing's up vector points up the text.
  cairo_matrix_init(&t.fontMatrix, u.x, u.y, -v.x, -v.y, 0, 0);
  // Stroke fonts and fonts that are not installed fall back to the sans face.
  t.family = "sans-serif";
  t.italic = t.bold = false;
  if (pTextStyle) {
    if (!pTextStyle->typeface().isEmpty()) t.family = pTextStyle->typeface().toUtf8();
    t.italic = pTextStyle->isItalic();
    t.bold = pTextStyle->isBold();
  }
  // The rows the ink may reach: a box of ems around the characters.
  double along = kTextEmsOutside;
  for (wchar_t c : text) along += char32_t(c) < kFirstNonLatinChar ? kTextEmsPerLatinChar : kTextEmsPerChar;
  const double rounding = double(text.size());  // a pixel a character
  double top = position.y, bottom = position.y;
  for (double a : {-kTextEmsOutside, along})
    for (double b : {-kTextEmsOutside, kTextEmsOutside}) {
      const double y = position.y + a * u.y + b * v.y;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  t.text = std::move(text);
  m_recording->texts.push_back(std::move(t));
  m_recording->ops.push_back({Op::Kind::Text, m_color, m_lineWidth, m_recording->texts.size() - 1, 0,
                              top - kBandMargin - rounding, bottom + kBandMargin + rounding});
  kept();
}

void OdGiCairoGeometry::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                                        const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary,
                                        OdUInt32 numBoundPts, bool transparency, double brightness, double contrast,
                                        double fade) {
  if (!drawing() || !pImage || (pImage->colorDepth() != 24 && pImage->colorDepth() != 32)) return;
  const OdUInt32 w = pImage->pixelWidth(), h = pImage->pixelHeight();
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return;
  ImageOp image;
  image.width = int(w);
  image.height = int(h);
  // Pixel (x, y), y down from the top, lands at origin + u*x + v*(h - y).
  cairo_matrix_t& m = image.matrix;
  cairo_matrix_init(&m, u.x, u.y, -v.x, -v.y, origin.x + v.x * h, origin.y + v.y * h);
  const double det = m.xx * m.yy - m.xy * m.yx;
  if (!std::isfinite(det + m.x0 + m.y0) || std::fabs(det) < 1e-12) return;
  // Clipped to the boundary, or to the picture's own rectangle: the
  // pattern's edge pixels are repeated outward so that its border stays sharp.
  const OdGePoint2d whole[4] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
  if (!uvBoundary || numBoundPts < 3) {
    uvBoundary = whole;
    numBoundPts = 4;
  }
  double top = std::numeric_limits<double>::infinity(), bottom = -top;
  for (OdUInt32 i = 0; i < numBoundPts; ++i) {
    const OdGePoint2d& p = uvBoundary[i];
    const double x = origin.x + u.x * p.x + v.x * (h - p.y), y = origin.y + u.y * p.x + v.y * (h - p.y);
    image.boundary.push_back(x);
    image.boundary.push_back(y);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // A boundary cairo cannot place reaches every band.
  if (!std::isfinite(top) || !std::isfinite(bottom)) {
    top = -std::numeric_limits<double>::infinity();
    bottom = std::numeric_limits<double>::infinity();
  }
  image.enlarged = std::min(u.length(), v.length()) >= 1.0;
  image.pixels = cairoPixels(*pImage, transparency, brightness, contrast, fade);
  m_recording->imageBytes += image.pixels.size() * 4;
  m_recording->images.push_back(std::move(image));
  m_recording->ops.push_back({Op::Kind::Image, m_color, m_lineWidth, m_recording->images.size() - 1, 0,
                              top - kBandMargin, bottom + kBandMargin});
  kept();
}
