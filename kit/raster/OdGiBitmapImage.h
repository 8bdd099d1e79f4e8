// A rendered picture as the bitmap device hands it out: rows of blue, green,
// red (and alpha at 32 bits per pixel) bytes, each row padded to four bytes,
// the first scan line being the bottom row of the picture.
//
// The pixels are kept as the device draws them (cairo's packed 0xAARRGGBB,
// top row first) and turned into scan lines when they are read, so that the
// picture is held only once.
#pragma once
#include <vector>

#include "OdGiRasterImage.h"

class OdGiBitmapImage : public OdGiRasterImage {
 public:
  // A picture of the given size, every pixel zero, to be drawn on through
  // pixels() with stride() bytes per row.
  OdGiBitmapImage(int width, int height, OdUInt32 bitsPerPixel);
  // Copies a top-down picture of packed 0xAARRGGBB pixels (cairo's layout)
  // with `stride` bytes per row.
  OdGiBitmapImage(const unsigned char* argb, int width, int height, int stride, OdUInt32 bitsPerPixel);

  unsigned char* pixels() { return reinterpret_cast<unsigned char*>(m_pixels.data()); }
  int stride() const { return int(m_width * 4); }

  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_bpp; }
  OdUInt32 scanLineSize() const override { return m_lineSize; }
  void scanLines(OdUInt8* buffer, OdUInt32 firstLine, OdUInt32 numLines = 1) const override;

 private:
  OdUInt32 m_width, m_height, m_bpp, m_lineSize;
  std::vector<OdUInt32> m_pixels;  // top row first
};
