// The bitmap device: renders the views the layout helper gives it into a
// picture with cairo and offers the result as the "RasterImage" property.
// "BitPerPixel" chooses 24 or 32 bits per pixel for that image.
#pragma once
#include <cairo.h>

#include "OdGiBitmapImage.h"
#include "OdGiCairoGeometry.h"
#include "OdGsBaseVectorizeDevice.h"
#include "OdRxModule.h"

class OdGsBitmapDevice : public OdGsBaseVectorizeDevice {
 public:
  // Largest picture the device renders (pixels on a side, pixels in all).
  static constexpr long kMaxSide = 30000;
  static constexpr long long kMaxPixels = 200'000'000;

  OdGsBitmapDevice();
  OdGsViewPtr createView(const OdGsClientViewInfo* pViewInfo = nullptr,
                         bool bEnableLayerVisibilityPerView = false) override;
  // Renders every view. The picture is the output rectangle's size; a size
  // that is empty or too large gives no image.
  void update(OdGsDCRect* pUpdatedRect = nullptr) override;

  OdGiCairoGeometry& geometry() { return m_geometry; }
  // Threads that draw the picture (by default one per core the process may
  // run on, at most kMaxThreads); the picture is the same for any number.
  static constexpr unsigned kMaxThreads = 8;
  void setThreads(unsigned threads) { m_threads = threads < 1 ? 1 : threads; }
  // The last rendered picture, or null.
  OdGiRasterImagePtr rasterImage() const;

 private:
  OdGiCairoGeometry m_geometry;
  unsigned m_threads;
};
using OdGsBitmapDevicePtr = OdSmartPtr<OdGsBitmapDevice>;

// The module "WinBitmap.txv": makes bitmap devices.
class OdGsBitmapModule : public OdRxModule {
 public:
  using OdRxModule::OdRxModule;
  OdGsDevicePtr createDevice() const;
};
using OdGsBitmapModulePtr = OdSmartPtr<OdGsBitmapModule>;

// Entry function for the program's static module map.
OdRxModule* odWinBitmapModuleEntry(const OdString& name);
