#include "OdGiBitmapImage.h"

#include <algorithm>
#include <cstring>

OdGiBitmapImage::OdGiBitmapImage(int width, int height, OdUInt32 bitsPerPixel)
    : m_width(OdUInt32(std::max(width, 0))),
      m_height(OdUInt32(std::max(height, 0))),
      m_bpp(bitsPerPixel == 32 ? 32 : 24),
      m_lineSize((m_width * (m_bpp / 8) + 3) / 4 * 4),
      m_pixels(std::size_t(m_width) * m_height, 0) {}

OdGiBitmapImage::OdGiBitmapImage(const unsigned char* argb, int width, int height, int stride, OdUInt32 bitsPerPixel)
    : OdGiBitmapImage(width, height, bitsPerPixel) {
  for (OdUInt32 y = 0; y < m_height; ++y)
    std::memcpy(&m_pixels[std::size_t(y) * m_width], argb + std::size_t(y) * std::size_t(stride),
                std::size_t(m_width) * 4);
}

void OdGiBitmapImage::scanLines(OdUInt8* buffer, OdUInt32 firstLine, OdUInt32 numLines) const {
  if (!buffer || firstLine >= m_height) return;
  numLines = std::min(numLines, m_height - firstLine);
  const OdUInt32 bytesPerPixel = m_bpp / 8;
  for (OdUInt32 i = 0; i < numLines; ++i) {
    // Scan line y is picture row height - 1 - y.
    const OdUInt32* src = &m_pixels[std::size_t(m_height - 1 - (firstLine + i)) * m_width];
    OdUInt8* line = buffer + std::size_t(i) * m_lineSize;
    OdUInt8* dst = line;
    for (OdUInt32 x = 0; x < m_width; ++x) {
      const OdUInt32 px = src[x];
      dst[0] = OdUInt8(px & 0xFF);          // blue
      dst[1] = OdUInt8((px >> 8) & 0xFF);   // green
      dst[2] = OdUInt8((px >> 16) & 0xFF);  // red
      if (bytesPerPixel == 4) dst[3] = OdUInt8(px >> 24);
      dst += bytesPerPixel;
    }
    std::fill(dst, line + m_lineSize, OdUInt8(0));
  }
}
