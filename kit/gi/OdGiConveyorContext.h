// What the stages of a view's conveyor may ask while primitives pass: the
// drawing context, the traits being drawn with and the effective (resolved)
// traits.
#pragma once
#include "OdGiContext.h"
#include "OdGiDrawable.h"
#include "OdGiSubEntityTraits.h"

class OdGiConveyorContext {
 public:
  virtual ~OdGiConveyorContext() = default;
  virtual OdGiContext& giContext() const = 0;
  virtual OdGiSubEntityTraits& subEntityTraits() const = 0;
  virtual const OdGiSubEntityTraitsData& effectiveTraits() const = 0;
  // The drawable being drawn (innermost), or null between drawables.
  virtual const OdGiDrawable* currentDrawable() const = 0;
};
