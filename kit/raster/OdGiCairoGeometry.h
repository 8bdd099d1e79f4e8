// The bitmap device's end of the conveyor: polylines are stroked and
// polygons filled on a cairo context, with anti-aliasing, in device
// (pixel) coordinates; texts are drawn with the TrueType face fontconfig
// finds for the text style.
//
// Primitives are drawn either at once on a context (setTarget) or, for a
// whole picture, kept in order and drawn on horizontal bands of the picture
// by several threads (beginBands/endBands). Every band draws the kept
// primitives that reach it, in their order, on the same pixels with a clip
// to its rows, so the picture is the same whatever the number of threads.
#pragma once
#include <cairo.h>

#include <memory>
#include <vector>

#include "OdColorRef.h"
#include "OdGiGeometrySimplifier.h"

class OdGiCairoGeometry : public OdGiGeometrySimplifier {
 public:
  OdGiCairoGeometry();
  ~OdGiCairoGeometry() override;
  OdGiCairoGeometry(const OdGiCairoGeometry&) = delete;
  OdGiCairoGeometry& operator=(const OdGiCairoGeometry&) = delete;

  // The context drawn on at once; null stops drawing.
  void setTarget(cairo_t* cr) { m_cr = cr; }
  // Starts drawing on a picture of packed 32-bit pixels (cairo's RGB24
  // layout, already painted with its background) by `threads` threads; the
  // primitives that follow are drawn on it by endBands at the latest.
  // Coordinates are device pixels, whole numbers at pixel centres.
  void beginBands(unsigned char* data, int width, int height, int stride, unsigned threads);
  // Draws what is still kept and stops drawing on the picture.
  void endBands();

  void setColor(ODCOLORREF color) { m_color = color; }
  void setLineWidth(double pixels) { m_lineWidth = pixels < 1.0 ? 1.0 : pixels; }

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr) override;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& direction, const OdGeVector3d& upVector,
                const OdChar* msg, OdInt32 numChars, bool raw, const OdGiTextStyle* pTextStyle,
                const OdGeVector3d* pExtrusion = nullptr) override;
  // Paints the image's pixels through the map from pixels to device
  // coordinates, clipped to the boundary, with brightness, contrast and fade.
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                       bool transparency = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;

  struct Recording;
  class Painter;
  class Bands;

 private:
  bool drawing() const { return m_cr || m_bands; }
  // Draws the last kept primitive at once when there is a target, or hands
  // the kept primitives to the bands when they take much memory.
  void kept();

  cairo_t* m_cr = nullptr;
  ODCOLORREF m_color = 0;
  double m_lineWidth = 1.0;
  std::unique_ptr<Recording> m_recording;
  std::unique_ptr<Painter> m_painter;  // draws on m_cr
  std::unique_ptr<Bands> m_bands;
};
