// Traits of the geometry being drawn: colour, layer, linetype, line weight,
// fill. OdGiSubEntityTraitsData is a value holding one set; the view
// resolves by-layer and by-block values before any primitive is drawn, so
// the effective traits hold only concrete values.
#pragma once
#include "OdCmColor.h"
#include "OdDbEnums.h"
#include "OdGiCommon.h"

struct OdDbStub;  // opaque object reference

class OdGiSubEntityTraitsData {
 public:
  const OdCmEntityColor& trueColor() const { return m_color; }
  OdUInt16 color() const { return OdUInt16(m_color.colorIndex()); }
  OdDbStub* layer() const { return m_layer; }
  OdDbStub* lineType() const { return m_linetype; }
  OdDb::LineWeight lineWeight() const { return m_lineWeight; }
  OdGiFillType fillType() const { return m_fillType; }
  double lineTypeScale() const { return m_ltScale; }
  double thickness() const { return m_thickness; }
  OdGsMarker selectionMarker() const { return m_marker; }

  void setTrueColor(const OdCmEntityColor& c) { m_color = c; }
  void setColor(OdUInt16 index) { m_color.setColorIndex(OdInt16(index)); }
  void setLayer(OdDbStub* l) { m_layer = l; }
  void setLineType(OdDbStub* l) { m_linetype = l; }
  void setLineWeight(OdDb::LineWeight w) { m_lineWeight = w; }
  void setFillType(OdGiFillType f) { m_fillType = f; }
  void setLineTypeScale(double s) { m_ltScale = s; }
  void setThickness(double t) { m_thickness = t; }
  void setSelectionMarker(OdGsMarker m) { m_marker = m; }

  // Equality of what a device sees (the selection marker is not a trait change).
  bool sameAppearance(const OdGiSubEntityTraitsData& o) const {
    return m_color == o.m_color && m_layer == o.m_layer && m_linetype == o.m_linetype &&
           m_lineWeight == o.m_lineWeight && m_fillType == o.m_fillType && m_ltScale == o.m_ltScale;
  }

 private:
  OdCmEntityColor m_color;
  OdDbStub* m_layer = nullptr;
  OdDbStub* m_linetype = nullptr;
  OdDb::LineWeight m_lineWeight = OdDb::kLnWt000;
  OdGiFillType m_fillType = kOdGiFillNever;
  double m_ltScale = 1.0;
  double m_thickness = 0.0;
  OdGsMarker m_marker = kNullSubentIndex;
};

// The traits a draw function sets while it draws. Setting a trait affects
// the primitives that follow.
class OdGiSubEntityTraits {
 public:
  virtual ~OdGiSubEntityTraits() = default;
  virtual void setColor(OdUInt16 colorIndex) = 0;
  virtual void setTrueColor(const OdCmEntityColor& color) = 0;
  virtual void setLayer(OdDbStub* layerId) = 0;
  virtual void setLineType(OdDbStub* linetypeId) = 0;
  virtual void setLineWeight(OdDb::LineWeight lw) = 0;
  virtual void setFillType(OdGiFillType fillType) = 0;
  virtual void setLineTypeScale(double scale) = 0;
  virtual void setSelectionMarker(OdGsMarker marker) = 0;

  virtual OdUInt16 color() const = 0;
  virtual OdCmEntityColor trueColor() const = 0;
  virtual OdDbStub* layer() const = 0;
  virtual OdDbStub* lineType() const = 0;
  virtual OdDb::LineWeight lineWeight() const = 0;
  virtual OdGiFillType fillType() const = 0;
  virtual double lineTypeScale() const = 0;
};
