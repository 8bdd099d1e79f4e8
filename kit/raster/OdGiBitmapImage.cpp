#include "OdGiBitmapImage.h"

#include <algorithm>
#include <cstring>

OdGiBitmapImage::OdGiBitmapImage(const unsigned char* argb, int width, int height, int stride, OdUInt32 bitsPerPixel)
    : m_width(OdUInt32(std::max(width, 0))),
      m_height(OdUInt32(std::max(height, 0))),
      m_bpp(bitsPerPixel == 32 ? 32 : 24) {
  const OdUInt32 bytesPerPixel = m_bpp / 8;
  m_lineSize = (m_width * bytesPerPixel + 3) / 4 * 4;
  m_rows.assign(std::size_t(m_lineSize) * m_height, 0);
  for (OdUInt32 y = 0; y < m_height; ++y) {
    // Scan line y is picture row height - 1 - y.
    const auto* src = reinterpret_cast<const OdUInt32*>(argb + std::size_t(m_height - 1 - y) * std::size_t(stride));
    OdUInt8* dst = &m_rows[std::size_t(y) * m_lineSize];
    for (OdUInt32 x = 0; x < m_width; ++x) {
      const OdUInt32 px = src[x];
      dst[0] = OdUInt8(px & 0xFF);          // blue
      dst[1] = OdUInt8((px >> 8) & 0xFF);   // green
      dst[2] = OdUInt8((px >> 16) & 0xFF);  // red
      if (bytesPerPixel == 4) dst[3] = OdUInt8(px >> 24);
      dst += bytesPerPixel;
    }
  }
}

void OdGiBitmapImage::scanLines(OdUInt8* buffer, OdUInt32 firstLine, OdUInt32 numLines) const {
  if (!buffer || firstLine >= m_height) return;
  numLines = std::min(numLines, m_height - firstLine);
  std::memcpy(buffer, &m_rows[std::size_t(firstLine) * m_lineSize], std::size_t(numLines) * m_lineSize);
}
