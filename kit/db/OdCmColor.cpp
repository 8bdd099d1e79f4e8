#include "OdCmColor.h"

#include <array>
#include <cmath>

OdInt16 OdCmEntityColor::colorIndex() const {
  switch (m_method) {
    case kByLayer: return kACIbyLayer;
    case kByBlock: return kACIbyBlock;
    case kForeground: return kACIforeground;
    case kNone: return kACInone;
    case kByACI:
    case kByPen: return OdInt16(m_r | (m_g << 8));
    default: return kACInone;  // a true colour has no index
  }
}

void OdCmEntityColor::setColorIndex(OdInt16 index) {
  m_r = m_g = m_b = 0;
  if (index == kACIbyLayer) m_method = kByLayer;
  else if (index == kACIbyBlock) m_method = kByBlock;
  else if (index == kACInone || index < 0 || index > 257) m_method = kNone;
  else {
    m_method = kByACI;
    m_r = OdUInt8(index & 0xFF);
    m_g = OdUInt8((index >> 8) & 0xFF);
  }
}

OdUInt32 OdCmEntityColor::color() const {
  if (m_method == kByColor) return (OdUInt32(m_method) << 24) | (OdUInt32(m_r) << 16) | (OdUInt32(m_g) << 8) | m_b;
  return (OdUInt32(m_method) << 24) | OdUInt32(OdUInt16(colorIndex()));
}

void OdCmEntityColor::setColor(OdUInt32 packed) {
  ColorMethod m = ColorMethod(packed >> 24);
  if (m == kByColor) {
    setRGB(OdUInt8(packed >> 16), OdUInt8(packed >> 8), OdUInt8(packed));
  } else if (m == kByACI || m == kByPen) {
    m_method = m;
    m_r = OdUInt8(packed);
    m_g = OdUInt8(packed >> 8);
    m_b = 0;
  } else if (m >= kByLayer && m <= kNone) {
    m_method = m;
    m_r = m_g = m_b = 0;
  } else {
    m_method = kNone;
  }
}

void OdCmTransparency::serializeIn(OdUInt32 v) {
  OdUInt8 m = OdUInt8(v >> 24);
  m_method = m <= kByAlpha ? transparencyMethod(m) : kErrorValue;
  m_alpha = OdUInt8(v & 0xFF);
}

namespace {

std::array<OdUInt32, 256> makeAciRgb() {
  std::array<OdUInt32, 256> t{};
  const OdUInt32 named[10] = {0,        0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                              0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  for (int i = 1; i < 10; ++i) t[i] = named[i];
  constexpr double levels[5] = {255, 204, 153, 127, 76};
  for (int i = 10; i < 250; ++i) {
    const double hue = double((i / 10) - 1) * 15.0;  // degrees
    // Full-saturation colour of the hue, components in 0..1.
    auto comp = [hue](double offset) {
      double h = std::fmod(hue + offset + 360.0, 360.0);
      if (h < 60) return h / 60.0;
      if (h < 180) return 1.0;
      if (h < 240) return (240 - h) / 60.0;
      return 0.0;
    };
    const double f[3] = {comp(120), comp(0), comp(240)};  // red peaks at 0, green at 120, blue at 240
    const int level = (i % 10) / 2;
    const bool pale = (i % 2) == 1;
    OdUInt32 rgb = 0;
    for (double x : f) rgb = (rgb << 8) | OdUInt32((pale ? 0.5 + x * 0.5 : x) * levels[level]);
    t[i] = rgb;
  }
  for (int i = 250; i < 256; ++i) {
    const auto g = OdUInt32(51.0 + double(i - 250) * 40.8);
    t[i] = (g << 16) | (g << 8) | g;
  }
  return t;
}

const std::array<OdUInt32, 256>& aciRgb() {
  static const std::array<OdUInt32, 256> table = makeAciRgb();
  return table;
}

}  // namespace

OdUInt32 odcmAciRgb(int index) { return index >= 1 && index <= 255 ? aciRgb()[std::size_t(index)] : 0; }

OdInt16 odcmNearestAci(OdUInt8 r, OdUInt8 g, OdUInt8 b) {
  OdInt16 best = 1;
  long bestDistance = -1;
  for (int i = 1; i < 256; ++i) {
    const OdUInt32 c = aciRgb()[std::size_t(i)];
    const long dr = long(c >> 16) - r, dg = long((c >> 8) & 0xFF) - g, db = long(c & 0xFF) - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = OdInt16(i);
      bestDistance = d;
    }
  }
  return best;
}
