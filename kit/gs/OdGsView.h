// A view of a device: a camera on the drawing (position, target, up
// vector, field size), the part of the device's output rectangle it covers
// and the clip outline within it, and the drawables it shows.
#pragma once
#include "OdGiDrawable.h"
#include "OdDbEnums.h"
#include "OdGeMatrix3d.h"
#include <vector>

class OdGsDevice;
class OdGsModel;
struct OdDbStub;

// What the client tells the device about a view it creates.
struct OdGsClientViewInfo {
  OdDbStub* viewportObjectId = nullptr;  // viewport entity or viewport record the view shows
  OdUInt32 viewportFlags = 0;
};

class OdGsView : public OdRxObject {
 public:
  enum Projection { kParallel = 0, kPerspective = 1 };

  virtual OdGsDevice* device() const = 0;

  // Camera. fieldWidth and fieldHeight are the extent of the drawing shown
  // (the view keeps the aspect of its device area, so the larger of the
  // two ratios decides the scale).
  virtual void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                       double fieldWidth, double fieldHeight, Projection projection = kParallel) = 0;
  virtual OdGePoint3d position() const = 0;
  virtual OdGePoint3d target() const = 0;
  virtual OdGeVector3d upVector() const = 0;
  virtual double fieldWidth() const = 0;
  virtual double fieldHeight() const = 0;
  virtual bool isPerspective() const = 0;

  // Part of the device's output rectangle covered, in 0..1 of its width
  // and height.
  virtual void setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) = 0;
  virtual void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const = 0;
  // Clip outlines in device coordinates; empty means the viewport rectangle.
  virtual void setViewportClipRegion(const std::vector<std::vector<OdGePoint2d>>& polygons) = 0;
  virtual void viewportClipRegion(std::vector<std::vector<OdGePoint2d>>& polygons) const = 0;
  virtual void setViewportBorderVisibility(bool visible) = 0;
  virtual bool isViewportBorderVisible() const = 0;

  // Front and back clipping, distances along the view direction from the target.
  virtual void setEnableFrontClip(bool enable) = 0;
  virtual bool isFrontClipped() const = 0;
  virtual void setFrontClip(double distance) = 0;
  virtual double frontClip() const = 0;
  virtual void setEnableBackClip(bool enable) = 0;
  virtual bool isBackClipped() const = 0;
  virtual void setBackClip(double distance) = 0;
  virtual double backClip() const = 0;

  // Layers frozen in this view only.
  virtual void freezeLayer(OdDbStub* layerId) = 0;
  virtual void thawLayer(OdDbStub* layerId) = 0;
  virtual void clearFrozenLayers() = 0;
  virtual bool isLayerFrozenInView(OdDbStub* layerId) const = 0;

  // Drawables shown (block records of a space, or single objects).
  virtual bool add(OdGiDrawable* pDrawable, OdGsModel* pModel = nullptr) = 0;
  virtual bool erase(OdGiDrawable* pDrawable) = 0;
  virtual void eraseAll() = 0;

  // Transforms: world to eye (target at the origin, looking down -z, up
  // along +y), eye to device, and their product.
  virtual OdGeMatrix3d worldToEyeMatrix() const = 0;
  virtual OdGeMatrix3d eyeToScreenMatrix() const = 0;
  virtual OdGeMatrix3d worldToDeviceMatrix() const = 0;

  // Width in device units of a line weight (hundredths of a millimetre).
  virtual double lineweightToDcScale() const = 0;
  virtual int lineweightToPixels(OdDb::LineWeight lineWeight) const = 0;

  // Regenerates the view into its device.
  virtual void update() = 0;
};
using OdGsViewPtr = OdSmartPtr<OdGsView>;
