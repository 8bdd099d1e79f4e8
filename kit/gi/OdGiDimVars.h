// The dimension variables a dimension is drawn with: its style's values,
// replaced by the overrides kept in its extended data ("ACAD" application,
// "DSTYLE" list of group code and value pairs). Values are looked up by the
// dimension style's DXF group code; a value neither overridden nor stored
// in the style takes the style's initial value.
#pragma once
#include "OdDbObjectId.h"
#include "OdString.h"

#include <map>

class OdDbDimension;

class OdGiDimVars {
 public:
  struct Value {
    double real = 0;
    OdInt32 integer = 0;
    OdString text;
    OdDbObjectId id;
    OdInt32 rgb = -1;  // a colour's true colour (0xRRGGBB), or -1
  };

  // Variables of the dimension: style (or the drawing's current one), then overrides.
  static OdGiDimVars of(const OdDbDimension& dim);

  void set(OdInt16 code, const Value& v) { m_values[code] = v; }
  const Value* find(OdInt16 code) const;
  // The value, or the style's initial value when neither the style nor an
  // override gives one (a real that is not finite counts as not given).
  double real(OdInt16 code) const;
  OdInt32 integer(OdInt16 code) const;
  OdString text(OdInt16 code) const;
  OdDbObjectId id(OdInt16 code) const;

  // Sizes already multiplied by the overall scale (dimscale; 0 counts as 1).
  double scale() const;
  double arrowSize() const { return positive(real(41)) * scale(); }
  double extOffset() const { return finiteOr(real(42), 0) * scale(); }
  double extExtension() const { return finiteOr(real(44), 0) * scale(); }
  double dimLineExtension() const { return finiteOr(real(46), 0) * scale(); }
  double textHeight() const { return positive(real(140)) * scale(); }
  double textGap() const { return finiteOr(real(147), 0) * scale(); }
  double tickSize() const { return finiteOr(real(142), 0) * scale(); }
  // Text above the dimension line (dimtad != 0) or centred on it.
  bool textAbove() const { return integer(77) != 0; }
  bool textInsideHorizontal() const { return integer(73) != 0; }
  bool textOutsideHorizontal() const { return integer(74) != 0; }
  // Arrow blocks: first, second (when dimsah) and the common one; null id = closed filled.
  OdDbObjectId arrowBlock(int which) const;

 private:
  static double positive(double v) { return v > 0 && v < 1e100 ? v : 0.18; }
  static double finiteOr(double v, double d) { return v == v && v > -1e100 && v < 1e100 ? v : d; }
  std::map<OdInt16, Value> m_values;
  OdDbDatabase* m_db = nullptr;
};
