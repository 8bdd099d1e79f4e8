// The drawing context of a vectorization: which drawing is drawn and the
// settings that are not part of a view (background, plot styles).
#pragma once
#include "OdColorRef.h"
#include "RxObject.h"

#include <memory>

class OdGiPlotStyleTable;
class OdGiFontCache;

class OdGiContext : public OdRxObject {
 public:
  // Background colour the palette is chosen for.
  virtual ODCOLORREF paletteBackground() const { return m_background; }
  virtual void setPaletteBackground(ODCOLORREF c) { m_background = c; }
  // Whether solids, traces, wide polylines and solid hatches are filled.
  virtual bool fillMode() const { return true; }
  // Plot style table in force, or null.
  virtual const OdGiPlotStyleTable* plotStyleTable() const { return nullptr; }
  // Whether line weights are shown.
  virtual bool lineWeightDisplay() const { return false; }
  // Fonts of the texts drawn in this context, each loaded once.
  OdGiFontCache& fontCache() const;

 private:
  ODCOLORREF m_background = 0xFFFFFF;
  mutable std::shared_ptr<OdGiFontCache> m_fontCache;
};
using OdGiContextPtr = OdSmartPtr<OdGiContext>;
