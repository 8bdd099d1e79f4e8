// The "RecomputeDimBlock" module: draws dimensions whose block is missing
// or empty (drawings written by programs that leave the block to the
// reader) from their definition points and dimension variables.
#pragma once
#include "OdDbDimension.h"
#include "OdGiDimBlockBuilder.h"
#include "OdGiWorldDraw.h"
#include "OdRxModule.h"

class OdGiDimRecomputeModule : public OdRxModule {
 public:
  using OdRxModule::OdRxModule;
  // Draws the dimension's rebuilt graphics through wd.
  void draw(const OdDbDimension& dim, OdGiWorldDraw& wd) const;
};

// Entry function of the module for the program's module map.
OdRxModule* odRecomputeDimBlockModuleEntry(const OdString& name);

// Width of MTEXT contents in the style's font, measured through wd's fonts.
OdGiDimBlockBuilder::TextMeasure odGiDimTextMeasure(OdDbObjectId textStyle, OdGiWorldDraw& wd);
