// Reads a W2D graphics stream (the drawing of one DWF page, or a whole
// pre-package DWF file after its header) into W2dGraphics. Both forms of
// the opcodes are read: single-byte binary opcodes with relative and
// absolute coordinates of 16 and 32 bits, extended ASCII opcodes
// "(Name ...)" and extended binary opcodes "{size opcode ... }", among them
// raster images (decoded to RGBA) and compressed runs of opcodes (zlib, or
// the history-buffer coding of older streams), which are read as part of the
// stream. Clip rectangles and viewport outlines are
// kept with the drawing state; the shapes are cut to them later. Opcodes
// that are not understood are passed over (extended ones by their extent;
// a single-byte opcode cannot be, so the stream ends there) and counted by
// kind in W2dGraphics::skipped.
//
// Damage (a cut operand, a size beyond the stream, a count beyond the
// limits) throws OdError with a description.
#pragma once
#include "W2dGraphics.h"

#include <cstddef>
#include <string_view>

struct W2dLimits {
  std::size_t maxPoints = 20'000'000;  // every shape point of the stream together
  std::size_t maxShapes = 5'000'000;
  std::size_t maxTextBytes = 1 << 16;                     // one text string
  std::size_t maxImagePixels = 16'000'000;                // every image of the stream together
  std::size_t maxInflatedBytes = std::size_t(256) << 20;  // every compressed run, inflated, together
  int maxNesting = 64;                                    // nested parentheses of an extended ASCII opcode
  std::size_t maxClipPoints = 1024;                       // one clip region; larger ones are not applied
};

class W2dReader {
 public:
  explicit W2dReader(std::string_view data, W2dLimits limits = {});
  // Reads the stream from the start; a "(W2D V..." or "(DWF V..." header is
  // passed over like any extended ASCII opcode.
  W2dGraphics read();

 private:
  friend class W2dExtendedAscii;
  // Cursor helpers; each throws when the stream ends too early.
  std::uint8_t u8();
  std::size_t colorMapCount();
  std::vector<W2dColor> colorMapEntries(std::size_t n);
  std::int16_t s16();
  std::uint16_t u16();
  std::int32_t s32();
  std::uint32_t u32();
  void need(std::size_t n) const;
  bool atEnd() const { return m_pos >= m_data.size(); }
  int peek() const { return atEnd() ? -1 : static_cast<unsigned char>(m_data[m_pos]); }
  [[noreturn]] void fail(const char* what) const;

  // Counts: one byte, 0 meaning that an extended count of two bytes
  // (plus 256) follows.
  std::size_t count8();
  W2dPoint relative16();
  W2dPoint relative32();
  W2dPoint absolute32();
  W2dPoint note(W2dPoint p);

  bool singleByteOpcode(std::uint8_t op);
  void points(std::size_t n, bool wide, std::vector<W2dPoint>& out, std::size_t bytesEach);
  void polyline(bool wide);
  void polygon(bool wide);
  void polytriangle(bool wide);
  void contourSet(bool wide);
  void gouraud(bool wide);
  void bezier(bool wide);
  void circle(bool wide);
  void arc32();
  void ellipse32();
  void text(bool advanced);
  void fontBinary();
  void extendedBinary();
  void image(std::uint16_t format, std::size_t end);
  enum class Coding { Zlib, History };
  void compressed(std::size_t end, Coding coding);
  void viewport(std::size_t end);
  void imageFrame(W2dPoint lower, W2dPoint upper);
  void readOpcodes();
  std::string binaryString();

  W2dShape& addShape(W2dShapeKind kind);
  void addPoints(std::size_t n);
  void skip(const std::string& kind);

  std::string_view m_data;
  std::size_t m_pos = 0;
  W2dLimits m_limits;
  W2dGraphics m_out;
  // Drawing state.
  W2dAttributes m_state;
  int m_stateIndex = -1;  // index of m_state in m_out.attributes, -1 when changed since
  W2dFont m_font;
  std::vector<W2dColor> m_colorMap;
  W2dPoint m_last;
  bool m_fill = false, m_visible = true, m_done = false;
  std::size_t m_points = 0;
  std::size_t m_imagePixels = 0, m_inflated = 0;
  int m_depth = 0;  // compressed runs inside compressed runs
  static constexpr int kMaxCompressedDepth = 4;

 public:
  // Used by the extended ASCII reader.
  W2dGraphics& output() { return m_out; }
  W2dAttributes& state() {
    m_stateIndex = -1;
    return m_state;
  }
  W2dFont& font() { return m_font; }
  std::vector<W2dColor>& colorMap() { return m_colorMap; }
  void setFill(bool on) { m_fill = on; }
  bool fillMode() const { return m_fill; }
  bool visible() const { return m_visible; }
  void finish() { m_done = true; }
  W2dShape& shape(W2dShapeKind kind) { return addShape(kind); }
  void countPoints(std::size_t n) { addPoints(n); }
  void passOver(const std::string& kind) { skip(kind); }
  // Keeps a clip region; its index, or -1 (after noting it as passed over)
  // when it has more points than clipping is done for.
  int addClip(W2dClip clip);
  const W2dLimits& limits() const { return m_limits; }
  W2dPoint noteAbsolute(W2dPoint p) {
    m_last = p;
    return note(p);
  }
};

// The default colour map of a stream (256 entries, the drawing palette).
const std::vector<W2dColor>& w2dDefaultColorMap();
