// Paper-space viewport (VIEWPORT): a window on the paper showing model
// space through a view. The first viewport of a layout (number 1) is the
// paper itself, the layout's overall viewport.
#pragma once
#include "OdDbEntity.h"

class OdDbViewport : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbViewport);

 public:
  // Status flags of group 90.
  enum StatusFlags {
    kPerspective = 0x1,
    kFrontClip = 0x2,
    kBackClip = 0x4,
    kUcsFollow = 0x8,
    kFrontClipNotAtEye = 0x10,
    kUcsIcon = 0x20,
    kUcsIconAtOrigin = 0x40,
    kFastZoom = 0x80,
    kSnap = 0x100,
    kGrid = 0x200,
    kIsometricSnap = 0x400,
    kHidePlot = 0x800,
    kLockZoom = 0x4000,
    kNonRectClip = 0x10000,
    kViewportOff = 0x20000
  };
  // Centre on the paper (WCS of paper space) and size in paper units.
  OdGePoint3d centerPoint() const { return m_center; }
  void setCenterPoint(const OdGePoint3d& p) { m_center = p; }
  double width() const { return m_width; }
  void setWidth(double w) { m_width = w; }
  double height() const { return m_height; }
  void setHeight(double h) { m_height = h; }
  // Viewport number (group 69): 1 for the overall viewport; 0 or negative when off-screen.
  OdInt16 number() const { return m_number; }
  void setNumber(OdInt16 n) { m_number = n; }
  OdInt32 statusFlags() const { return m_status; }
  void setStatusFlags(OdInt32 f) { m_status = f; }
  bool isOn() const { return (m_status & kViewportOff) == 0 && m_on; }
  void setOn(bool on) {
    m_on = on;
    if (on) m_status &= ~kViewportOff;
    else m_status |= kViewportOff;
  }
  bool isPerspectiveOn() const { return (m_status & kPerspective) != 0; }
  bool isFrontClipOn() const { return (m_status & kFrontClip) != 0; }
  bool isBackClipOn() const { return (m_status & kBackClip) != 0; }
  bool isNonRectClipOn() const { return (m_status & kNonRectClip) != 0; }
  bool isLocked() const { return (m_status & kLockZoom) != 0; }

  // The model-space view: centre in display coordinates, height of the view, target, direction (towards the viewer).
  OdGePoint2d viewCenter() const { return m_viewCenter; }
  void setViewCenter(const OdGePoint2d& p) { m_viewCenter = p; }
  double viewHeight() const { return m_viewHeight; }
  void setViewHeight(double h) { m_viewHeight = h; }
  OdGePoint3d viewTarget() const { return m_target; }
  void setViewTarget(const OdGePoint3d& p) { m_target = p; }
  OdGeVector3d viewDirection() const { return m_direction; }
  void setViewDirection(const OdGeVector3d& v) { m_direction = v; }
  double twistAngle() const { return m_twist; }
  void setTwistAngle(double a) { m_twist = a; }
  double lensLength() const { return m_lens; }
  void setLensLength(double l) { m_lens = l; }
  double frontClipDistance() const { return m_front; }
  void setFrontClipDistance(double d) { m_front = d; }
  double backClipDistance() const { return m_back; }
  void setBackClipDistance(double d) { m_back = d; }
  OdInt16 circleSides() const { return m_circleSides; }
  void setCircleSides(OdInt16 n) { m_circleSides = n; }
  OdDb::RenderMode renderMode() const { return OdDb::RenderMode(m_renderMode); }
  void setRenderMode(OdDb::RenderMode m) { m_renderMode = OdInt8(m); }
  // Custom scale (paper units per model unit) as stored.
  double customScale() const { return m_customScale; }
  void setCustomScale(double s) { m_customScale = s; }
  // Entity clipping the viewport (a polyline or circle) when non-rectangular.
  OdDbObjectId nonRectClipEntityId() const { return OdDbObjectId(m_clipEntity); }
  void setNonRectClipEntityId(OdDbObjectId id) { m_clipEntity = id.stub(); }
  // The visual style the viewport shows its view in (files from 2007 on).
  OdDbObjectId visualStyleId() const { return OdDbObjectId(m_visualStyle); }
  void setVisualStyleId(OdDbObjectId id) { m_visualStyle = id.stub(); }
  // Layers frozen in this viewport only.
  const OdArray<OdDbObjectId>& frozenLayers() const { return m_frozen; }
  OdArray<OdDbObjectId>& frozenLayers() { return m_frozen; }
  bool isLayerFrozenInViewport(OdDbObjectId layer) const { return m_frozen.contains(layer); }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdArray<OdDbObjectId> m_frozen;
  OdGePoint3d m_center, m_target;
  OdGeVector3d m_direction = OdGeVector3d::kZAxis;
  OdGePoint2d m_viewCenter;
  OdDbStub* m_clipEntity = nullptr;
  OdDbStub* m_visualStyle = nullptr;
  double m_width = 0, m_height = 0, m_viewHeight = 1, m_twist = 0, m_lens = 50, m_front = 0, m_back = 0;
  double m_customScale = 1;
  OdInt32 m_status = 0;
  OdInt16 m_number = 0, m_circleSides = 100;
  OdInt8 m_renderMode = 0;
  bool m_on = true;
};

using OdDbViewportPtr = OdSmartPtr<OdDbViewport>;
