// Colours of entities and layers: by layer, by block, an index into the
// 256-entry colour table (ACI), or a true colour; plus transparency.
#pragma once
#include "OdString.h"

class OdCmEntityColor {
 public:
  enum ColorMethod : OdUInt8 {
    kByLayer = 0xC0,
    kByBlock = 0xC1,
    kByColor = 0xC2,
    kByACI = 0xC3,
    kByPen = 0xC4,
    kForeground = 0xC5,
    kLayerOff = 0xC6,
    kLayerFrozen = 0xC7,
    kNone = 0xC8
  };
  enum ACIcolorMethod : OdUInt16 {
    kACIbyBlock = 0,
    kACIforeground = 7,
    kACIbyLayer = 256,
    kACIclear = 0,
    kACInone = 257
  };

  constexpr OdCmEntityColor() = default;
  constexpr OdCmEntityColor(ColorMethod m) : m_method(m) {}
  constexpr OdCmEntityColor(OdUInt8 r, OdUInt8 g, OdUInt8 b) : m_method(kByColor), m_r(r), m_g(g), m_b(b) {}

  ColorMethod colorMethod() const { return m_method; }
  void setColorMethod(ColorMethod m) { m_method = m; }
  bool isByLayer() const { return m_method == kByLayer; }
  bool isByBlock() const { return m_method == kByBlock; }
  bool isByColor() const { return m_method == kByColor; }
  bool isByACI() const { return m_method == kByACI; }
  bool isForeground() const { return m_method == kForeground; }
  bool isNone() const { return m_method == kNone; }

  // ACI index: 0 ByBlock, 256 ByLayer, 257 none, 1..255 a colour.
  OdInt16 colorIndex() const;
  // Sets the method from the index (0, 256, 257 and 7 as the enumerations say).
  void setColorIndex(OdInt16 index);
  void setRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b) {
    m_method = kByColor;
    m_r = r;
    m_g = g;
    m_b = b;
  }
  OdUInt8 red() const { return m_r; }
  OdUInt8 green() const { return m_g; }
  OdUInt8 blue() const { return m_b; }
  // Packed method and value: method in the top byte, then red, green, blue (or the index).
  OdUInt32 color() const;
  void setColor(OdUInt32 packed);

  friend bool operator==(const OdCmEntityColor&, const OdCmEntityColor&) = default;

 private:
  ColorMethod m_method = kByLayer;
  OdUInt8 m_r = 0, m_g = 0, m_b = 0;  // true colour, or the index in m_r/m_g (low/high byte)
};

// A colour with its optional colour-book name.
class OdCmColor {
 public:
  OdCmColor() = default;
  OdCmColor(const OdCmEntityColor& c) : m_color(c) {}
  OdCmColor(OdCmEntityColor::ColorMethod m) : m_color(m) {}

  OdCmEntityColor::ColorMethod colorMethod() const { return m_color.colorMethod(); }
  void setColorMethod(OdCmEntityColor::ColorMethod m) { m_color.setColorMethod(m); }
  bool isByLayer() const { return m_color.isByLayer(); }
  bool isByBlock() const { return m_color.isByBlock(); }
  bool isByColor() const { return m_color.isByColor(); }
  bool isByACI() const { return m_color.isByACI(); }
  bool isForeground() const { return m_color.isForeground(); }
  bool isNone() const { return m_color.isNone(); }
  OdInt16 colorIndex() const { return m_color.colorIndex(); }
  void setColorIndex(OdInt16 i) { m_color.setColorIndex(i); }
  void setRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b) { m_color.setRGB(r, g, b); }
  OdUInt8 red() const { return m_color.red(); }
  OdUInt8 green() const { return m_color.green(); }
  OdUInt8 blue() const { return m_color.blue(); }
  OdUInt32 color() const { return m_color.color(); }
  void setColor(OdUInt32 packed) { m_color.setColor(packed); }
  const OdCmEntityColor& entityColor() const { return m_color; }
  OdString colorName() const { return m_name; }
  OdString bookName() const { return m_book; }
  void setNames(const OdString& colorName, const OdString& bookName = OdString()) {
    m_name = colorName;
    m_book = bookName;
  }

  friend bool operator==(const OdCmColor& a, const OdCmColor& b) { return a.m_color == b.m_color; }

 private:
  OdCmEntityColor m_color;
  OdString m_name, m_book;
};

// The red, green and blue (0xRRGGBB) of index colour 1-255 as shown on a
// dark background: 1-9 named colours and greys, 10-249 24 hues in steps of
// 15 degrees with five brightness levels each, every level full and pale
// (halfway to white), and 250-255 a grey ramp. Other indexes give black.
OdUInt32 odcmAciRgb(int index);
// The index colour (1-255) nearest a true colour, the lowest index among
// equally near ones: the index files keep beside a true colour for readers
// that know only indexes.
OdInt16 odcmNearestAci(OdUInt8 r, OdUInt8 g, OdUInt8 b);

// Transparency: method (by layer, by block, by alpha) and alpha 0 (clear) to 255 (solid).
class OdCmTransparency {
 public:
  enum transparencyMethod : OdUInt8 { kByLayer = 0, kByBlock = 1, kByAlpha = 2, kErrorValue = 3 };
  constexpr OdCmTransparency() = default;
  constexpr explicit OdCmTransparency(OdUInt8 alpha) : m_method(kByAlpha), m_alpha(alpha) {}
  transparencyMethod method() const { return m_method; }
  void setMethod(transparencyMethod m) { m_method = m; }
  OdUInt8 alpha() const { return m_alpha; }
  void setAlpha(OdUInt8 a) {
    m_method = kByAlpha;
    m_alpha = a;
  }
  bool isByLayer() const { return m_method == kByLayer; }
  bool isByBlock() const { return m_method == kByBlock; }
  bool isByAlpha() const { return m_method == kByAlpha; }
  bool isClear() const { return m_method == kByAlpha && m_alpha == 0; }
  bool isSolid() const { return m_method == kByAlpha && m_alpha == 255; }
  // Method in the top byte, alpha in the low byte (the form of DXF group 440).
  OdUInt32 serializeOut() const { return (OdUInt32(m_method) << 24) | m_alpha; }
  void serializeIn(OdUInt32 v);
  friend bool operator==(const OdCmTransparency&, const OdCmTransparency&) = default;

 private:
  transparencyMethod m_method = kByLayer;
  OdUInt8 m_alpha = 255;
};
