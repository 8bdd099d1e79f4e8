// The program's dumper: turns polylines and polygons into segments for the
// capture base (dropping points closer than eps to the previous one), and
// writes the indented console account of shapes and their text styles.
#pragma once

#include <ostream>

#include "CaptureRecords.h"
#include "OdGiDumper.h"

class OdGiDumperImpl : public OdGiDumper {
 public:
  OdGiDumperImpl();
  // Console lines go to out (standard output unless a test redirects them).
  explicit OdGiDumperImpl(std::ostream& out);

  void OutputMatrix(const OdString& label, const OdGeMatrix3d* matrix) override;
  void OutputLabel(const OdString& text) override;
  void OutputValue(const OdString& label, const OdString& value) override;
  void OutputPolyline(OdInt32 numPoints, const OdGePoint3d* points) override;
  void OutputTextStyle(const OdGiTextStyle* style) override;
  void OutputEdgeData(const OdGiEdgeData* edgeData, OdInt32 count) override;
  void OutputFaceData(const OdGiFaceData* faceData, OdInt32 count) override;
  void OutputVertexData(const OdGiVertexData* vertexData, OdInt32 count) override;
  void OutputColors(const OdUInt16* colors, OdInt32 count, const OdString& prefix) override;
  void OutputTrueColors(const OdCmEntityColor* colors, OdInt32 count, const OdString& prefix) override;
  void OutputObjectIds(OdDbStub* const* ids, OdInt32 count, const OdString& prefix, const OdString& kind) override;
  void OutputSelectionMarkers(const OdGsMarker* markers, OdInt32 count, const OdString& prefix) override;
  void OutputVisibility(const OdUInt8* visibility, OdInt32 count, const OdString& prefix) override;
  void OutputMappers(const OdGeMatrix3d* mappers, OdInt32 count, const OdString& prefix) override;
  void PushIndent() override { indent += 2; }
  void PopIndent() override { indent -= 2; }
  int GetIndent() const override { return indent; }
  void OutputTransparencies(const OdUInt8* alphas, OdInt32 count, const OdString& prefix) override;

 private:
  template <class T, class F>
  void outputList(const T* items, OdInt32 count, const OdString& heading, const OdString& prefix, F text);

  int indent = 0;
  // The points of the figure being sent, kept between figures so that their
  // storage is reused.
  PointList chain;
  std::ostream* out;
};
using OdGiDumperImplPtr = OdSmartPtr<OdGiDumperImpl>;
