// Uniform view access to the objects that define a view: a viewport record
// (VPORT, such as *Active) and a paper-space viewport entity (VIEWPORT).
// The object is passed to every operation; get() answers whether an object
// is such a view.
#pragma once
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "RxObject.h"

class OdAbstractViewPE {
 public:
  // The protocol object for a view-defining object, or null for any other.
  static const OdAbstractViewPE* get(const OdRxObject* pViewObject);

  OdGePoint3d target(const OdRxObject* pVp) const;
  OdGeVector3d direction(const OdRxObject* pVp) const;  // from target towards the eye
  OdGeVector3d upVector(const OdRxObject* pVp) const;
  double fieldWidth(const OdRxObject* pVp) const;
  double fieldHeight(const OdRxObject* pVp) const;
  bool isPerspective(const OdRxObject* pVp) const;
  double lensLength(const OdRxObject* pVp) const;
  double viewTwist(const OdRxObject* pVp) const;
  bool isFrontClipOn(const OdRxObject* pVp) const;
  bool isBackClipOn(const OdRxObject* pVp) const;
  double frontClipDistance(const OdRxObject* pVp) const;
  double backClipDistance(const OdRxObject* pVp) const;

  // Sets the view: the object's view centre, height, width (or aspect),
  // direction, target and twist follow from the arguments.
  void setView(OdRxObject* pVp, const OdGePoint3d& target, const OdGeVector3d& direction, const OdGeVector3d& upVector,
               double fieldWidth, double fieldHeight, bool isPerspective,
               const OdGeVector2d& viewOffset = OdGeVector2d::kIdentity) const;

  // World to eye (target at the origin, direction along +z, up along +y) and back.
  OdGeMatrix3d worldToEye(const OdRxObject* pVp) const;
  OdGeMatrix3d eyeToWorld(const OdRxObject* pVp) const;

  // Extents, in eye coordinates, of the geometry the view shows (model
  // space for a viewport record and a viewport entity; the paper for the
  // overall paper viewport). False when there is none.
  bool viewExtents(const OdRxObject* pVp, OdGeExtents3d& extents) const;
  // Fits the view to those extents. False when there is nothing to fit.
  bool zoomExtents(OdRxObject* pVp) const;
};

// Fits a viewport record or a viewport entity to the extents of what it shows.
bool zoomExtents(OdRxObject* pViewObject);
