#include "OdCmColor.h"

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
