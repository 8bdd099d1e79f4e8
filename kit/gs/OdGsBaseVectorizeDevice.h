// Base of every vectorizing device: keeps the views, palette, background,
// output rectangle and properties, and renders the views in order on
// update(). Devices derive from it and override createView (to make their
// own views) and update.
#pragma once
#include "OdGsDevice.h"
#include <array>
#include <vector>

class OdGsBaseVectorizeDevice : public OdGsDevice {
 public:
  OdGsBaseVectorizeDevice();

  OdRxDictionaryPtr properties() override { return m_properties; }
  void setUserGiContext(OdGiContext* pCtx) override { m_context = pCtx; }
  OdGiContext* userGiContext() const override { return m_context.get(); }

  void onSize(const OdGsDCRect& outputRect) override { m_outputRect = outputRect; }
  void getSize(OdGsDCRect& outputRect) const override { outputRect = m_outputRect; }
  const OdGsDCRect& outputRect() const { return m_outputRect; }

  void setLogicalPalette(const ODCOLORREF* palette, int numColors) override;
  const ODCOLORREF* getLogicalPalette(int& numColors) const override;
  // Palette entry of an index colour (0..255; others give entry 7).
  ODCOLORREF getColor(OdUInt16 colorIndex) const;
  bool setBackgroundColor(ODCOLORREF color) override { m_background = color; return true; }
  ODCOLORREF getBackgroundColor() const override { return m_background; }

  // Default: a plain vectorizing view of this device (OdGsBaseVectorizeViewDef).
  OdGsViewPtr createView(const OdGsClientViewInfo* pViewInfo = nullptr,
                         bool bEnableLayerVisibilityPerView = false) override;
  void addView(OdGsView* pView) override;
  int numViews() const override { return int(m_views.size()); }
  OdGsView* viewAt(int index) const override;
  bool eraseView(OdGsView* pView) override;
  void eraseAllViews() override { m_views.clear(); }

  // Renders every view in the order they were added.
  void update(OdGsDCRect* pUpdatedRect = nullptr) override;

 protected:
  // Replaces the property dictionary (devices with live properties).
  void setProperties(const OdRxDictionaryPtr& props) { m_properties = props; }

 private:
  OdRxDictionaryPtr m_properties;
  OdGiContextPtr m_context;
  OdGsDCRect m_outputRect{0, 100, 0, 100};
  std::array<ODCOLORREF, 256> m_palette{};
  ODCOLORREF m_background = 0xFFFFFF;
  std::vector<OdGsViewPtr> m_views;
};
using OdGsBaseVectorizeDevicePtr = OdSmartPtr<OdGsBaseVectorizeDevice>;
