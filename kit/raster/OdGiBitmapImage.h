// A rendered picture as the bitmap device hands it out: rows of blue, green,
// red (and alpha at 32 bits per pixel) bytes, each row padded to four bytes,
// the first scan line being the bottom row of the picture.
#pragma once
#include <vector>

#include "OdGiRasterImage.h"

class OdGiBitmapImage : public OdGiRasterImage {
 public:
  // Copies a top-down picture of packed 0xAARRGGBB pixels (cairo's layout)
  // with `stride` bytes per row.
  OdGiBitmapImage(const unsigned char* argb, int width, int height, int stride, OdUInt32 bitsPerPixel);

  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_bpp; }
  OdUInt32 scanLineSize() const override { return m_lineSize; }
  void scanLines(OdUInt8* buffer, OdUInt32 firstLine, OdUInt32 numLines = 1) const override;

 private:
  OdUInt32 m_width, m_height, m_bpp, m_lineSize;
  std::vector<OdUInt8> m_rows;  // bottom row first
};
