// Records of the symbol tables other than blocks: layers, linetypes, text
// styles, views, viewports, user coordinate systems, dimension styles and
// registered applications.
#pragma once
#include "OdDbObject.h"
#include "OdCmColor.h"
#include <span>
#include <vector>

// Base of every table record: its name and the flags of group 70
// (16 depends on an external reference, 32 that reference is resolved).
class OdDbSymbolTableRecord : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbSymbolTableRecord);

 public:
  const OdString& getName() const { return m_name; }
  OdString name() const { return m_name; }
  // Renames the record and keeps its table's index right.
  void setName(const OdString& name);
  bool isDependent() const { return (m_flags & 16) != 0; }
  bool isResolved() const { return (m_flags & 32) != 0; }
  OdInt16 flags() const { return m_flags; }
  void setFlags(OdInt16 f) { m_flags = f; }

 private:
  OdString m_name;
  OdInt16 m_flags = 0;
};

// Layer (LAYER).
class OdDbLayerTableRecord : public OdDbSymbolTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbLayerTableRecord);

 public:
  // Off is stored as a negative colour number in DXF; frozen and locked in group 70 (1, 4).
  bool isOff() const { return m_off; }
  void setIsOff(bool on) { m_off = on; }
  bool isFrozen() const { return (flags() & 1) != 0; }
  void setIsFrozen(bool on) { setFlags(on ? OdInt16(flags() | 1) : OdInt16(flags() & ~1)); }
  bool isLocked() const { return (flags() & 4) != 0; }
  void setIsLocked(bool on) { setFlags(on ? OdInt16(flags() | 4) : OdInt16(flags() & ~4)); }
  bool isPlottable() const { return m_plottable; }
  void setIsPlottable(bool on) { m_plottable = on; }
  OdCmColor color() const { return OdCmColor(m_color); }
  void setColor(const OdCmColor& c) { m_color = c.entityColor(); }
  OdInt16 colorIndex() const { return m_color.colorIndex(); }
  void setColorIndex(OdInt16 i) { m_color.setColorIndex(i); }
  OdDbObjectId linetypeObjectId() const { return OdDbObjectId(m_linetype); }
  void setLinetypeObjectId(OdDbObjectId id) { m_linetype = id.stub(); }
  OdDb::LineWeight lineWeight() const { return OdDb::LineWeight(m_lineWeight); }
  void setLineWeight(OdDb::LineWeight lw) { m_lineWeight = OdInt16(lw); }
  OdCmTransparency transparency() const { return m_transparency; }
  void setTransparency(const OdCmTransparency& t) { m_transparency = t; }
  OdDbObjectId plotStyleNameId() const { return OdDbObjectId(m_plotStyle); }
  void setPlotStyleName(OdDbObjectId id) { m_plotStyle = id.stub(); }
  OdDbObjectId materialId() const { return OdDbObjectId(m_material); }
  void setMaterialId(OdDbObjectId id) { m_material = id.stub(); }
  const OdString& description() const { return m_description; }
  void setDescription(const OdString& d) { m_description = d; }

 private:
  OdString m_description;
  OdDbStub* m_linetype = nullptr;
  OdDbStub* m_plotStyle = nullptr;
  OdDbStub* m_material = nullptr;
  OdCmEntityColor m_color{OdCmEntityColor::kByACI};
  OdCmTransparency m_transparency{255};
  OdInt16 m_lineWeight = OdDb::kLnWtByLwDefault;
  bool m_off = false, m_plottable = true;
};

// One element of a linetype pattern: a dash (positive), a gap (negative) or
// a dot (0), optionally with a text or a shape drawn at its start.
struct OdDbLinetypeDash {
  double length = 0;
  // Group 74 flags: 1 absolute rotation, 2 text, 4 shape, 8 upright text
  // (turned so that it never reads upside down).
  OdInt16 complexType = 0;
  OdInt16 shapeNumber = 0;  // shape number, or index of the text in the style
  OdDbObjectId styleId;     // STYLE record of the text or shape file
  double scale = 1, rotation = 0;
  OdGeVector2d offset;
  OdString text;
  bool isText() const { return (complexType & 2) != 0; }
  bool isShape() const { return (complexType & 4) != 0; }
  bool isRotationAbsolute() const { return (complexType & 1) != 0; }
  bool isTextUpright() const { return (complexType & 8) != 0; }
};

// Linetype (LTYPE).
class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbLinetypeTableRecord);

 public:
  const OdString& comments() const { return m_comments; }
  void setComments(const OdString& c) { m_comments = c; }
  double patternLength() const { return m_patternLength; }
  void setPatternLength(double l) { m_patternLength = l; }
  bool isScaledToFit() const { return m_scaledToFit; }
  void setIsScaledToFit(bool on) { m_scaledToFit = on; }
  int numDashes() const { return int(m_dashes.size()); }
  const std::vector<OdDbLinetypeDash>& dashes() const { return m_dashes; }
  std::vector<OdDbLinetypeDash>& dashes() { return m_dashes; }
  // Per-dash accessors; an index out of range gives 0 or an empty value.
  double dashLengthAt(int i) const { return valid(i) ? m_dashes[std::size_t(i)].length : 0; }
  OdDbObjectId shapeStyleAt(int i) const { return valid(i) ? m_dashes[std::size_t(i)].styleId : OdDbObjectId(); }
  OdInt16 shapeNumberAt(int i) const { return valid(i) ? m_dashes[std::size_t(i)].shapeNumber : OdInt16(0); }
  OdGeVector2d shapeOffsetAt(int i) const { return valid(i) ? m_dashes[std::size_t(i)].offset : OdGeVector2d(); }
  double shapeScaleAt(int i) const { return valid(i) ? m_dashes[std::size_t(i)].scale : 1.0; }
  double shapeRotationAt(int i) const { return valid(i) ? m_dashes[std::size_t(i)].rotation : 0.0; }
  bool shapeIsUcsOrientedAt(int i) const { return valid(i) && m_dashes[std::size_t(i)].isRotationAbsolute(); }
  OdString textAt(int i) const { return valid(i) ? m_dashes[std::size_t(i)].text : OdString(); }

 private:
  bool valid(int i) const { return i >= 0 && std::size_t(i) < m_dashes.size(); }
  std::vector<OdDbLinetypeDash> m_dashes;
  OdString m_comments;
  double m_patternLength = 0;
  bool m_scaledToFit = false;
};

// Text style (STYLE): font file or TrueType face, height, width, slant.
class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbTextStyleTableRecord);

 public:
  // Group 70: 1 the record describes a shape file, 4 vertical text.
  bool isShapeFile() const { return (flags() & 1) != 0; }
  void setIsShapeFile(bool on) { setFlags(on ? OdInt16(flags() | 1) : OdInt16(flags() & ~1)); }
  bool isVertical() const { return (flags() & 4) != 0; }
  void setIsVertical(bool on) { setFlags(on ? OdInt16(flags() | 4) : OdInt16(flags() & ~4)); }
  const OdString& fileName() const { return m_file; }
  void setFileName(const OdString& f) { m_file = f; }
  const OdString& bigFontFileName() const { return m_bigFont; }
  void setBigFontFileName(const OdString& f) { m_bigFont = f; }
  double textSize() const { return m_height; }
  void setTextSize(double h) { m_height = h; }
  double xScale() const { return m_width; }
  void setXScale(double w) { m_width = w; }
  double obliquingAngle() const { return m_oblique; }
  void setObliquingAngle(double a) { m_oblique = a; }
  double priorSize() const { return m_prior; }
  void setPriorSize(double s) { m_prior = s; }
  // Generation flags (group 71): 2 backwards, 4 upside down.
  OdInt16 flagBits() const { return m_generation; }
  void setFlagBits(OdInt16 f) { m_generation = f; }
  // TrueType face from the style's extended data (or set by a reader),
  // empty for shape fonts.
  void font(OdString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  void setFont(const OdString& typeface, bool bold, bool italic, int charset, int pitchAndFamily);

 private:
  OdString m_file, m_bigFont, m_typeface;
  double m_height = 0, m_width = 1, m_oblique = 0, m_prior = 2.5;
  OdInt32 m_fontFlags = 0;  // bit 24 italic, bit 25 bold, low byte charset, next pitch and family
  OdInt16 m_generation = 0;
};

// Common part of named views and viewport records: what is looked at and how.
class OdDbAbstractViewTableRecord : public OdDbSymbolTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbAbstractViewTableRecord);

 public:
  OdGePoint2d centerPoint() const { return m_center; }
  void setCenterPoint(const OdGePoint2d& p) { m_center = p; }
  double height() const { return m_height; }
  void setHeight(double h) { m_height = h; }
  double width() const { return m_width; }
  void setWidth(double w) { m_width = w; }
  OdGePoint3d target() const { return m_target; }
  void setTarget(const OdGePoint3d& p) { m_target = p; }
  OdGeVector3d viewDirection() const { return m_direction; }
  void setViewDirection(const OdGeVector3d& v) { m_direction = v; }
  double viewTwist() const { return m_twist; }
  void setViewTwist(double a) { m_twist = a; }
  double lensLength() const { return m_lens; }
  void setLensLength(double l) { m_lens = l; }
  double frontClipDistance() const { return m_front; }
  void setFrontClipDistance(double d) { m_front = d; }
  double backClipDistance() const { return m_back; }
  void setBackClipDistance(double d) { m_back = d; }
  // View mode bits of group 71: 1 perspective, 2 front clip, 4 back clip, 16 front clip not at eye.
  OdInt16 viewMode() const { return m_viewMode; }
  void setViewMode(OdInt16 m) { m_viewMode = m; }
  bool perspectiveEnabled() const { return (m_viewMode & 1) != 0; }
  bool frontClipEnabled() const { return (m_viewMode & 2) != 0; }
  bool backClipEnabled() const { return (m_viewMode & 4) != 0; }
  OdDb::RenderMode renderMode() const { return OdDb::RenderMode(m_renderMode); }
  void setRenderMode(OdDb::RenderMode m) { m_renderMode = OdInt8(m); }
  // The visual style the view is shown in (files from 2007 on).
  OdDbObjectId visualStyleId() const { return OdDbObjectId(m_visualStyle); }
  void setVisualStyleId(OdDbObjectId id) { m_visualStyle = id.stub(); }
  // UCS of the view (groups 110, 111, 112).
  OdGePoint3d ucsOrigin() const { return m_ucsOrigin; }
  OdGeVector3d ucsXAxis() const { return m_ucsX; }
  OdGeVector3d ucsYAxis() const { return m_ucsY; }
  void setUcs(const OdGePoint3d& o, const OdGeVector3d& x, const OdGeVector3d& y) {
    m_ucsOrigin = o;
    m_ucsX = x;
    m_ucsY = y;
  }

 private:
  OdGePoint2d m_center;
  OdGePoint3d m_target, m_ucsOrigin;
  OdGeVector3d m_direction = OdGeVector3d::kZAxis, m_ucsX = OdGeVector3d::kXAxis, m_ucsY = OdGeVector3d::kYAxis;
  double m_height = 1, m_width = 1, m_twist = 0, m_lens = 50, m_front = 0, m_back = 0;
  OdInt16 m_viewMode = 0;
  OdInt8 m_renderMode = 0;
  OdDbStub* m_visualStyle = nullptr;
};

// Named view (VIEW).
class OdDbViewTableRecord : public OdDbAbstractViewTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbViewTableRecord);

 public:
  bool isPaperspaceView() const { return (flags() & 1) != 0; }
  void setIsPaperspaceView(bool on) { setFlags(on ? OdInt16(flags() | 1) : OdInt16(flags() & ~1)); }
  const OdString& getCategoryName() const { return m_category; }
  void setCategoryName(const OdString& c) { m_category = c; }

 private:
  OdString m_category;
};

// Model-space viewport configuration (VPORT); "*Active" is the current one.
// The view height is height(); width() is height times the aspect ratio.
class OdDbViewportTableRecord : public OdDbAbstractViewTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbViewportTableRecord);

 public:
  OdGePoint2d lowerLeftCorner() const { return m_ll; }
  void setLowerLeftCorner(const OdGePoint2d& p) { m_ll = p; }
  OdGePoint2d upperRightCorner() const { return m_ur; }
  void setUpperRightCorner(const OdGePoint2d& p) { m_ur = p; }
  OdInt16 circleSides() const { return m_circleSides; }
  void setCircleSides(OdInt16 n) { m_circleSides = n; }
  OdGeVector3d upVector() const;

 private:
  OdGePoint2d m_ll, m_ur{1, 1};
  OdInt16 m_circleSides = 1000;
};

// User coordinate system (UCS).
class OdDbUCSTableRecord : public OdDbSymbolTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbUCSTableRecord);

 public:
  OdGePoint3d origin() const { return m_origin; }
  void setOrigin(const OdGePoint3d& p) { m_origin = p; }
  OdGeVector3d xAxis() const { return m_x; }
  void setXAxis(const OdGeVector3d& v) { m_x = v; }
  OdGeVector3d yAxis() const { return m_y; }
  void setYAxis(const OdGeVector3d& v) { m_y = v; }

 private:
  OdGePoint3d m_origin;
  OdGeVector3d m_x = OdGeVector3d::kXAxis, m_y = OdGeVector3d::kYAxis;
};

// Dimension style (DIMSTYLE): its variables kept by DXF group code; the
// common ones have accessors, which give a variable the style does not
// list its initial value.
class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbDimStyleTableRecord);

 public:
  struct Value {
    OdInt16 code = 0;
    double real = 0;
    OdInt32 integer = 0;
    OdString text;
    OdDbObjectId id;
    // A colour variable's true colour (0xRRGGBB), or -1; `integer` then
    // holds the nearest index colour, which DXF files give.
    OdInt32 rgb = -1;
  };
  const Value* find(OdInt16 code) const;
  void set(const Value& v);
  double getReal(OdInt16 code, double dflt) const {
    const Value* v = find(code);
    return v ? v->real : dflt;
  }
  OdInt32 getInt(OdInt16 code, OdInt32 dflt) const {
    const Value* v = find(code);
    return v ? v->integer : dflt;
  }
  OdString getText(OdInt16 code) const {
    const Value* v = find(code);
    return v ? v->text : OdString();
  }
  OdDbObjectId getId(OdInt16 code) const {
    const Value* v = find(code);
    return v ? v->id : OdDbObjectId();
  }
  const std::vector<Value>& values() const { return m_values; }

  // AutoCAD's initial value of a variable in an imperial drawing, which a
  // style that does not list the variable has: DXF files leave out the
  // variables at these values. Variables not in the table start at zero
  // (or empty, or no object).
  struct Initial {
    OdInt16 code;
    double value;
  };
  static std::span<const Initial> initialValues();
  // The initial value of one variable (zero for those not in the table).
  static double initialValue(OdInt16 code);
  // The style's value of a variable, or its initial value when the style
  // does not list it.
  Value value(OdInt16 code) const;

  double dimscale() const { return value(40).real; }
  double dimasz() const { return value(41).real; }
  double dimexo() const { return value(42).real; }
  double dimexe() const { return value(44).real; }
  double dimtxt() const { return value(140).real; }
  double dimgap() const { return value(147).real; }
  double dimlfac() const { return value(144).real; }
  OdInt32 dimdec() const { return value(271).integer; }
  OdDbObjectId dimtxsty() const { return getId(340); }
  OdDbObjectId dimblk() const { return getId(342); }
  OdInt16 dimclrd() const { return OdInt16(getInt(176, 0)); }
  OdInt16 dimclre() const { return OdInt16(getInt(177, 0)); }
  OdInt16 dimclrt() const { return OdInt16(getInt(178, 0)); }

 private:
  std::vector<Value> m_values;
};

// Registered application (APPID): names the owner of extended data.
class OdDbRegAppTableRecord : public OdDbSymbolTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbRegAppTableRecord);
};

using OdDbLayerTableRecordPtr = OdSmartPtr<OdDbLayerTableRecord>;
using OdDbLinetypeTableRecordPtr = OdSmartPtr<OdDbLinetypeTableRecord>;
using OdDbTextStyleTableRecordPtr = OdSmartPtr<OdDbTextStyleTableRecord>;
using OdDbAbstractViewTableRecordPtr = OdSmartPtr<OdDbAbstractViewTableRecord>;
using OdDbViewTableRecordPtr = OdSmartPtr<OdDbViewTableRecord>;
using OdDbViewportTableRecordPtr = OdSmartPtr<OdDbViewportTableRecord>;
using OdDbUCSTableRecordPtr = OdSmartPtr<OdDbUCSTableRecord>;
using OdDbDimStyleTableRecordPtr = OdSmartPtr<OdDbDimStyleTableRecord>;
using OdDbRegAppTableRecordPtr = OdSmartPtr<OdDbRegAppTableRecord>;
