// Leaders: the classic LEADER and the MULTILEADER with its context data.
#pragma once
#include "OdDbEntity.h"

// LEADER: a polyline or spline path with an optional arrowhead, pointing
// from its annotation (MTEXT, tolerance or block reference) to a feature.
class OdDbLeader : public OdDbCurve {
  ODRX_DECLARE_MEMBERS(OdDbLeader);

 public:
  enum AnnoType { kMText = 0, kFcf = 1, kBlockRef = 2, kNoAnno = 3 };
  const OdArray<OdGePoint3d>& vertices() const { return m_vertices; }
  OdArray<OdGePoint3d>& vertices() { return m_vertices; }
  int numVertices() const { return int(m_vertices.size()); }
  OdGePoint3d vertexAt(int i) const { return m_vertices.at(unsigned(i)); }
  void appendVertex(const OdGePoint3d& p) { m_vertices.append(p); }
  bool hasArrowHead() const { return m_arrow; }
  void setHasArrowHead(bool on) { m_arrow = on; }
  bool hasHookLine() const { return m_hook; }
  void setHasHookLine(bool on) { m_hook = on; }
  bool isSplined() const { return m_splined; }
  void setSplined(bool on) { m_splined = on; }
  AnnoType annoType() const { return AnnoType(m_annoType); }
  void setAnnoType(AnnoType t) { m_annoType = OdInt8(t); }
  OdDbObjectId annotationObjId() const { return OdDbObjectId(m_annotation); }
  void setAnnotationObjId(OdDbObjectId id) { m_annotation = id.stub(); }
  OdDbObjectId dimensionStyle() const { return OdDbObjectId(m_style); }
  void setDimensionStyle(OdDbObjectId id) { m_style = id.stub(); }
  double annoHeight() const { return m_annoHeight; }
  void setAnnoHeight(double h) { m_annoHeight = h; }
  double annoWidth() const { return m_annoWidth; }
  void setAnnoWidth(double w) { m_annoWidth = w; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  OdGeVector3d horizontalDirection() const { return m_horizontal; }
  void setHorizontalDirection(const OdGeVector3d& v) { m_horizontal = v; }
  OdGeVector3d annotationOffset() const { return m_annoOffset; }
  void setAnnotationOffset(const OdGeVector3d& v) { m_annoOffset = v; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdArray<OdGePoint3d> m_vertices;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGeVector3d m_horizontal = OdGeVector3d::kXAxis;
  OdGeVector3d m_annoOffset;
  OdDbStub* m_annotation = nullptr;
  OdDbStub* m_style = nullptr;
  double m_annoHeight = 0, m_annoWidth = 0;
  bool m_arrow = true, m_hook = false, m_splined = false;
  OdInt8 m_annoType = kNoAnno;
};

// One leader line of a multileader: its points from the arrow end towards the landing.
struct OdDbMLeaderLine {
  OdArray<OdGePoint3d> points;
  OdInt32 index = 0;
};

// A group of leader lines that meet at one landing point.
struct OdDbMLeaderRoot {
  OdGePoint3d connectionPoint;  // group 10 of the leader root
  OdGeVector3d direction = OdGeVector3d::kXAxis;
  double doglegLength = 0;
  bool hasDogleg = true;
  OdArray<OdDbMLeaderLine> lines;
};

// Everything a MULTILEADER draws (its context data).
struct OdDbMLeaderContext {
  double scale = 1;
  OdGePoint3d contentBasePoint;
  double textHeight = 0, arrowSize = 0, landingGap = 0;
  // Text content.
  bool hasMText = false;
  OdString text;
  OdGePoint3d textLocation;
  OdGeVector3d textDirection = OdGeVector3d::kXAxis;
  OdGeVector3d textNormal = OdGeVector3d::kZAxis;
  double textRotation = 0, textWidth = 0, textDefinedHeight = 0, lineSpacingFactor = 1;
  OdInt16 textAttachment = 1, flowDirection = 1, lineSpacingStyle = 1;
  OdDbObjectId textStyle;
  OdCmEntityColor textColor;
  // Block content.
  bool hasBlock = false;
  OdDbObjectId blockId;
  OdGePoint3d blockPosition;
  OdGeScale3d blockScale;
  double blockRotation = 0;
  OdGeVector3d blockNormal = OdGeVector3d::kZAxis;
  OdCmEntityColor blockColor;
  // Plane of the content.
  OdGePoint3d planeOrigin;
  OdGeVector3d planeXDir = OdGeVector3d::kXAxis, planeYDir = OdGeVector3d::kYAxis;
  OdArray<OdDbMLeaderRoot> roots;
};

// MULTILEADER: leader lines with arrowheads and a text or block content.
class OdDbMLeader : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbMLeader);

 public:
  enum ContentType { kNoneContent = 0, kBlockContent = 1, kMTextContent = 2, kToleranceContent = 3 };
  enum LeaderType { kInVisibleLeader = 0, kStraightLeader = 1, kSplineLeader = 2 };
  const OdDbMLeaderContext& context() const { return m_context; }
  OdDbMLeaderContext& context() { return m_context; }
  OdDbObjectId leaderStyle() const { return OdDbObjectId(m_style); }
  void setLeaderStyle(OdDbObjectId id) { m_style = id.stub(); }
  ContentType contentType() const { return ContentType(m_contentType); }
  void setContentType(ContentType t) { m_contentType = OdInt8(t); }
  LeaderType leaderLineType() const { return LeaderType(m_leaderType); }
  void setLeaderLineType(LeaderType t) { m_leaderType = OdInt8(t); }
  OdCmEntityColor leaderLineColor() const { return m_leaderColor; }
  void setLeaderLineColor(const OdCmEntityColor& c) { m_leaderColor = c; }
  OdDbObjectId leaderLineTypeId() const { return OdDbObjectId(m_leaderLinetype); }
  void setLeaderLineTypeId(OdDbObjectId id) { m_leaderLinetype = id.stub(); }
  OdDb::LineWeight leaderLineWeight() const { return OdDb::LineWeight(m_leaderWeight); }
  void setLeaderLineWeight(OdDb::LineWeight w) { m_leaderWeight = OdInt16(w); }
  OdDbObjectId arrowSymbolId() const { return OdDbObjectId(m_arrow); }
  void setArrowSymbolId(OdDbObjectId id) { m_arrow = id.stub(); }
  double arrowSize() const { return m_context.arrowSize; }
  bool enableLanding() const { return m_landing; }
  void setEnableLanding(bool on) { m_landing = on; }
  bool enableDogleg() const { return m_dogleg; }
  void setEnableDogleg(bool on) { m_dogleg = on; }
  OdGeVector3d normal() const { return m_context.textNormal; }

 private:
  OdDbMLeaderContext m_context;
  OdDbStub* m_style = nullptr;
  OdDbStub* m_leaderLinetype = nullptr;
  OdDbStub* m_arrow = nullptr;
  OdCmEntityColor m_leaderColor;
  OdInt16 m_leaderWeight = OdDb::kLnWtByBlock;
  OdInt8 m_contentType = kMTextContent, m_leaderType = kStraightLeader;
  bool m_landing = true, m_dogleg = true;
};

using OdDbLeaderPtr = OdSmartPtr<OdDbLeader>;
using OdDbMLeaderPtr = OdSmartPtr<OdDbMLeader>;
