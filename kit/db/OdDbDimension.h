// Dimensions (DIMENSION, ARC_DIMENSION, LARGE_RADIAL_DIMENSION): the common part (its anonymous
// block with the drawn geometry, text, style, measurement) and one class per
// kind with its defining points. All points are in WCS.
#pragma once
#include "OdDbEntity.h"

class OdDbDimension : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbDimension);

 public:
  // The block (usually "*D...") holding the dimension as drawn.
  OdDbObjectId dimBlockId() const { return OdDbObjectId(m_block); }
  void setDimBlockId(OdDbObjectId id) { m_block = id.stub(); }
  // Where the block is inserted (group 12); normally the origin.
  OdGePoint3d dimBlockPosition() const { return m_blockPosition; }
  void setDimBlockPosition(const OdGePoint3d& p) { m_blockPosition = p; }
  // The extents of the block as drawn.
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdGePoint3d textPosition() const { return m_textPosition; }
  void setTextPosition(const OdGePoint3d& p) { m_textPosition = p; }
  // Override text: "" shows the measurement, "<>" stands for it, " " hides it.
  const OdString& dimensionText() const { return m_text; }
  void setDimensionText(const OdString& s) { m_text = s; }
  double textRotation() const { return m_textRotation; }
  void setTextRotation(double a) { m_textRotation = a; }
  double horizontalRotation() const { return m_horizontalRotation; }
  void setHorizontalRotation(double a) { m_horizontalRotation = a; }
  OdDbObjectId dimensionStyle() const { return OdDbObjectId(m_style); }
  void setDimensionStyle(OdDbObjectId id) { m_style = id.stub(); }
  // Measured value as stored (group 42); -1 when not stored.
  double measurement() const { return m_measurement; }
  void setMeasurement(double m) { m_measurement = m; }
  // Group 70 as stored: kind in the low bits, 32 block used by this
  // dimension only, 64 ordinate along X, 128 text moved by the user.
  OdInt16 dimTypeFlags() const { return m_typeFlags; }
  void setDimTypeFlags(OdInt16 f) { m_typeFlags = f; }
  OdInt16 attachment() const { return m_attachment; }
  void setAttachment(OdInt16 a) { m_attachment = a; }
  OdInt16 lineSpacingStyle() const { return m_spacingStyle; }
  void setLineSpacingStyle(OdInt16 s) { m_spacingStyle = s; }
  double lineSpacingFactor() const { return m_spacingFactor; }
  void setLineSpacingFactor(double f) { m_spacingFactor = f; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  double elevation() const { return m_elevation; }
  void setElevation(double e) { m_elevation = e; }

 private:
  OdString m_text;
  OdGePoint3d m_blockPosition, m_textPosition;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdDbStub* m_block = nullptr;
  OdDbStub* m_style = nullptr;
  double m_textRotation = 0, m_horizontalRotation = 0, m_measurement = -1, m_spacingFactor = 1, m_elevation = 0;
  OdInt16 m_typeFlags = 0, m_attachment = 5, m_spacingStyle = 1;
};

// Linear dimension aligned with its extension line origins (kind 1).
class OdDbAlignedDimension : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDbAlignedDimension);

 public:
  OdGePoint3d xLine1Point() const { return m_x1; }
  void setXLine1Point(const OdGePoint3d& p) { m_x1 = p; }
  OdGePoint3d xLine2Point() const { return m_x2; }
  void setXLine2Point(const OdGePoint3d& p) { m_x2 = p; }
  OdGePoint3d dimLinePoint() const { return m_dimLine; }
  void setDimLinePoint(const OdGePoint3d& p) { m_dimLine = p; }
  double oblique() const { return m_oblique; }
  void setOblique(double a) { m_oblique = a; }

 private:
  OdGePoint3d m_x1, m_x2, m_dimLine;
  double m_oblique = 0;
};

// Linear dimension along a given angle (kind 0, horizontal/vertical/rotated).
class OdDbRotatedDimension : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDbRotatedDimension);

 public:
  OdGePoint3d xLine1Point() const { return m_x1; }
  void setXLine1Point(const OdGePoint3d& p) { m_x1 = p; }
  OdGePoint3d xLine2Point() const { return m_x2; }
  void setXLine2Point(const OdGePoint3d& p) { m_x2 = p; }
  OdGePoint3d dimLinePoint() const { return m_dimLine; }
  void setDimLinePoint(const OdGePoint3d& p) { m_dimLine = p; }
  double rotation() const { return m_rotation; }
  void setRotation(double a) { m_rotation = a; }
  double oblique() const { return m_oblique; }
  void setOblique(double a) { m_oblique = a; }

 private:
  OdGePoint3d m_x1, m_x2, m_dimLine;
  double m_rotation = 0, m_oblique = 0;
};

// Angle between two lines (kind 2): line 1 from xLine1Start to xLine1End, line 2 likewise.
class OdDb2LineAngularDimension : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDb2LineAngularDimension);

 public:
  OdGePoint3d xLine1Start() const { return m_l1s; }
  void setXLine1Start(const OdGePoint3d& p) { m_l1s = p; }
  OdGePoint3d xLine1End() const { return m_l1e; }
  void setXLine1End(const OdGePoint3d& p) { m_l1e = p; }
  OdGePoint3d xLine2Start() const { return m_l2s; }
  void setXLine2Start(const OdGePoint3d& p) { m_l2s = p; }
  OdGePoint3d xLine2End() const { return m_l2e; }
  void setXLine2End(const OdGePoint3d& p) { m_l2e = p; }
  OdGePoint3d arcPoint() const { return m_arc; }
  void setArcPoint(const OdGePoint3d& p) { m_arc = p; }

 private:
  OdGePoint3d m_l1s, m_l1e, m_l2s, m_l2e, m_arc;
};

// Angle at a centre between two points (kind 5).
class OdDb3PointAngularDimension : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDb3PointAngularDimension);

 public:
  OdGePoint3d centerPoint() const { return m_center; }
  void setCenterPoint(const OdGePoint3d& p) { m_center = p; }
  OdGePoint3d xLine1Point() const { return m_x1; }
  void setXLine1Point(const OdGePoint3d& p) { m_x1 = p; }
  OdGePoint3d xLine2Point() const { return m_x2; }
  void setXLine2Point(const OdGePoint3d& p) { m_x2 = p; }
  OdGePoint3d arcPoint() const { return m_arc; }
  void setArcPoint(const OdGePoint3d& p) { m_arc = p; }

 private:
  OdGePoint3d m_center, m_x1, m_x2, m_arc;
};

// Diameter (kind 3): two points on the circle, leader length.
class OdDbDiametricDimension : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDbDiametricDimension);

 public:
  OdGePoint3d chordPoint() const { return m_chord; }
  void setChordPoint(const OdGePoint3d& p) { m_chord = p; }
  OdGePoint3d farChordPoint() const { return m_farChord; }
  void setFarChordPoint(const OdGePoint3d& p) { m_farChord = p; }
  double leaderLength() const { return m_leader; }
  void setLeaderLength(double l) { m_leader = l; }

 private:
  OdGePoint3d m_chord, m_farChord;
  double m_leader = 0;
};

// Radius (kind 4): centre and a point on the circle.
class OdDbRadialDimension : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDbRadialDimension);

 public:
  OdGePoint3d center() const { return m_center; }
  void setCenter(const OdGePoint3d& p) { m_center = p; }
  OdGePoint3d chordPoint() const { return m_chord; }
  void setChordPoint(const OdGePoint3d& p) { m_chord = p; }
  double leaderLength() const { return m_leader; }
  void setLeaderLength(double l) { m_leader = l; }

 private:
  OdGePoint3d m_center, m_chord;
  double m_leader = 0;
};

// Ordinate (kind 6): distance of a feature from an origin along X or Y.
class OdDbOrdinateDimension : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDbOrdinateDimension);

 public:
  OdGePoint3d origin() const { return m_origin; }
  void setOrigin(const OdGePoint3d& p) { m_origin = p; }
  OdGePoint3d definingPoint() const { return m_defining; }
  void setDefiningPoint(const OdGePoint3d& p) { m_defining = p; }
  OdGePoint3d leaderEndPoint() const { return m_leaderEnd; }
  void setLeaderEndPoint(const OdGePoint3d& p) { m_leaderEnd = p; }
  bool isUsingXAxis() const { return (dimTypeFlags() & 64) != 0; }

 private:
  OdGePoint3d m_origin, m_defining, m_leaderEnd;
};

// Jogged radius (LARGE_RADIAL_DIMENSION): the radius line runs from the
// chord point towards an override centre, with a jog at the jog point.
class OdDbRadialDimensionLarge : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDbRadialDimensionLarge);

 public:
  OdGePoint3d center() const { return m_center; }
  void setCenter(const OdGePoint3d& p) { m_center = p; }
  OdGePoint3d chordPoint() const { return m_chord; }
  void setChordPoint(const OdGePoint3d& p) { m_chord = p; }
  OdGePoint3d overrideCenter() const { return m_override; }
  void setOverrideCenter(const OdGePoint3d& p) { m_override = p; }
  OdGePoint3d jogPoint() const { return m_jog; }
  void setJogPoint(const OdGePoint3d& p) { m_jog = p; }
  double jogAngle() const { return m_jogAngle; }
  void setJogAngle(double a) { m_jogAngle = a; }

 private:
  OdGePoint3d m_center, m_chord, m_override, m_jog;
  double m_jogAngle = 0.7853981633974483;
};

// Arc length (ARC_DIMENSION).
class OdDbArcDimension : public OdDbDimension {
  ODRX_DECLARE_MEMBERS(OdDbArcDimension);

 public:
  OdGePoint3d centerPoint() const { return m_center; }
  void setCenterPoint(const OdGePoint3d& p) { m_center = p; }
  OdGePoint3d xLine1Point() const { return m_x1; }
  void setXLine1Point(const OdGePoint3d& p) { m_x1 = p; }
  OdGePoint3d xLine2Point() const { return m_x2; }
  void setXLine2Point(const OdGePoint3d& p) { m_x2 = p; }
  OdGePoint3d arcPoint() const { return m_arc; }
  void setArcPoint(const OdGePoint3d& p) { m_arc = p; }
  double arcStartParam() const { return m_start; }
  void setArcStartParam(double t) { m_start = t; }
  double arcEndParam() const { return m_end; }
  void setArcEndParam(double t) { m_end = t; }

 private:
  OdGePoint3d m_center, m_x1, m_x2, m_arc;
  double m_start = 0, m_end = 0;
};

using OdDbDimensionPtr = OdSmartPtr<OdDbDimension>;
