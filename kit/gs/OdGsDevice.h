// A device: what the kit renders into. It owns views, an output rectangle,
// a logical palette, a background colour and a dictionary of named
// properties; update() renders every view.
#pragma once
#include "OdColorRef.h"
#include "OdGiContext.h"
#include "OdGsDCRect.h"
#include "OdGsView.h"
#include "OdRxDictionary.h"

class OdGsDevice : public OdRxObject {
 public:
  // Named device properties (for example "BitPerPixel" and "RasterImage" of
  // the bitmap device). Never null.
  virtual OdRxDictionaryPtr properties() = 0;

  // Drawing context the views draw with.
  virtual void setUserGiContext(OdGiContext* pCtx) = 0;
  virtual OdGiContext* userGiContext() const = 0;

  // Output rectangle in device coordinates; see OdGsDCRect for direction.
  virtual void onSize(const OdGsDCRect& outputRect) = 0;
  virtual void getSize(OdGsDCRect& outputRect) const = 0;

  // Index colour table (numColors entries, at most 256 are used).
  virtual void setLogicalPalette(const ODCOLORREF* palette, int numColors) = 0;
  virtual const ODCOLORREF* getLogicalPalette(int& numColors) const = 0;
  virtual bool setBackgroundColor(ODCOLORREF color) = 0;
  virtual ODCOLORREF getBackgroundColor() const = 0;

  // Views.
  virtual OdGsViewPtr createView(const OdGsClientViewInfo* pViewInfo = nullptr,
                                 bool bEnableLayerVisibilityPerView = false) = 0;
  virtual void addView(OdGsView* pView) = 0;
  virtual int numViews() const = 0;
  virtual OdGsView* viewAt(int index) const = 0;
  virtual bool eraseView(OdGsView* pView) = 0;
  virtual void eraseAllViews() = 0;

  // Renders every view into the device.
  virtual void update(OdGsDCRect* pUpdatedRect = nullptr) = 0;
  virtual void invalidate() {}
};
using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;
