// The dumper interface behind the geometry dumper: the polyline output that
// feeds the capture base, and an indented account of kit data on the console.
#pragma once

#include "OdCmColor.h"
#include "OdGeMatrix3d.h"
#include "OdGeVectors.h"
#include "OdGiCommon.h"
#include "OdGiGeometryData.h"
#include "OdGiTextStyle.h"
#include "OdString.h"
#include "RxObject.h"

class OdGiDumper : public OdRxObject {
 public:
  virtual void OutputMatrix(const OdString& label, const OdGeMatrix3d* matrix) = 0;
  virtual void OutputLabel(const OdString& text) = 0;
  virtual void OutputValue(const OdString& label, const OdString& value) = 0;
  virtual void OutputPolyline(OdInt32 numPoints, const OdGePoint3d* points) = 0;
  virtual void OutputTextStyle(const OdGiTextStyle* style) = 0;
  virtual void OutputEdgeData(const OdGiEdgeData* edgeData, OdInt32 count) = 0;
  virtual void OutputFaceData(const OdGiFaceData* faceData, OdInt32 count) = 0;
  virtual void OutputVertexData(const OdGiVertexData* vertexData, OdInt32 count) = 0;
  virtual void OutputColors(const OdUInt16* colors, OdInt32 count, const OdString& prefix) = 0;
  virtual void OutputTrueColors(const OdCmEntityColor* colors, OdInt32 count, const OdString& prefix) = 0;
  virtual void OutputObjectIds(OdDbStub* const* ids, OdInt32 count, const OdString& prefix, const OdString& kind) = 0;
  virtual void OutputSelectionMarkers(const OdGsMarker* markers, OdInt32 count, const OdString& prefix) = 0;
  virtual void OutputVisibility(const OdUInt8* visibility, OdInt32 count, const OdString& prefix) = 0;
  // Material mappers, given by their transforms.
  virtual void OutputMappers(const OdGeMatrix3d* mappers, OdInt32 count, const OdString& prefix) = 0;
  virtual void PushIndent() = 0;
  virtual void PopIndent() = 0;
  virtual int GetIndent() const = 0;
  virtual void OutputTransparencies(const OdUInt8* alphas, OdInt32 count, const OdString& prefix) = 0;
};
using OdGiDumperPtr = OdSmartPtr<OdGiDumper>;
