// A raster image handed to or produced by a device: rows of packed pixels,
// the first scan line being the bottom row of the picture.
#pragma once
#include "RxObject.h"

class OdGiRasterImage : public OdRxObject {
 public:
  virtual OdUInt32 pixelWidth() const = 0;
  virtual OdUInt32 pixelHeight() const = 0;
  // Bits per pixel of the scan lines (24: blue, green, red bytes; 32: blue,
  // green, red, alpha).
  virtual OdUInt32 colorDepth() const = 0;
  // Bytes in one scan line, padding included.
  virtual OdUInt32 scanLineSize() const = 0;
  // Copies numLines scan lines starting at firstLine into the buffer, which
  // must hold numLines * scanLineSize() bytes. Lines outside the image are
  // not copied.
  virtual void scanLines(OdUInt8* buffer, OdUInt32 firstLine, OdUInt32 numLines = 1) const = 0;
};
using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;

// Recorded drawing of a metafile primitive; opaque to the kit.
class OdGiMetafile : public OdRxObject {};
