// The lightweight polyline as the polyline primitive reads it: vertices in
// the polyline's plane, bulges, widths and the closed flag.
#pragma once
#include "OdGeVectors.h"

class OdGiPolyline {
 public:
  virtual ~OdGiPolyline() = default;
  virtual unsigned int numVerts() const = 0;
  virtual bool isClosed() const = 0;
  virtual OdGeVector3d normal() const = 0;
  virtual double thickness() const = 0;
  virtual double elevation() const = 0;
  // Constant width; 0 when the polyline has none.
  virtual double getConstantWidth() const = 0;
  virtual bool hasWidth() const = 0;
  virtual bool hasBulges() const = 0;
  // Vertex in world coordinates (plane applied).
  virtual OdGePoint3d getPointAt(unsigned int index) const = 0;
  // Vertex in the polyline's own plane.
  virtual OdGePoint2d getPoint2dAt(unsigned int index) const = 0;
  virtual double getBulgeAt(unsigned int index) const = 0;
  virtual void getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const = 0;
};
