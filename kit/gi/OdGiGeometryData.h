// Optional per-edge, per-face and per-vertex data of mesh and shell
// primitives. Each holds pointers into arrays owned by the caller; a null
// pointer means the data is absent.
#pragma once
#include "OdCmColor.h"
#include "OdDbEnums.h"
#include "OdGiCommon.h"
#include "OdGeVectors.h"

struct OdDbStub;  // opaque object reference (layers, linetypes, materials)

class OdGiEdgeData {
 public:
  const OdUInt16* colors() const { return m_colors; }
  const OdCmEntityColor* trueColors() const { return m_trueColors; }
  OdDbStub* const* layerIds() const { return m_layers; }
  OdDbStub* const* linetypeIds() const { return m_linetypes; }
  const OdGsMarker* selectionMarkers() const { return m_markers; }
  const OdUInt8* visibility() const { return m_visibility; }
  void setColors(const OdUInt16* p) { m_colors = p; }
  void setTrueColors(const OdCmEntityColor* p) { m_trueColors = p; }
  void setLayers(OdDbStub* const* p) { m_layers = p; }
  void setLinetypes(OdDbStub* const* p) { m_linetypes = p; }
  void setSelectionMarkers(const OdGsMarker* p) { m_markers = p; }
  void setVisibility(const OdUInt8* p) { m_visibility = p; }

 private:
  const OdUInt16* m_colors = nullptr;
  const OdCmEntityColor* m_trueColors = nullptr;
  OdDbStub* const* m_layers = nullptr;
  OdDbStub* const* m_linetypes = nullptr;
  const OdGsMarker* m_markers = nullptr;
  const OdUInt8* m_visibility = nullptr;
};

class OdGiFaceData {
 public:
  const OdUInt16* colors() const { return m_colors; }
  const OdCmEntityColor* trueColors() const { return m_trueColors; }
  OdDbStub* const* layerIds() const { return m_layers; }
  const OdGsMarker* selectionMarkers() const { return m_markers; }
  const OdUInt8* visibility() const { return m_visibility; }
  OdDbStub* const* materials() const { return m_materials; }
  const OdGeVector3d* normals() const { return m_normals; }
  const OdUInt8* transparency() const { return m_transparency; }
  void setColors(const OdUInt16* p) { m_colors = p; }
  void setTrueColors(const OdCmEntityColor* p) { m_trueColors = p; }
  void setLayers(OdDbStub* const* p) { m_layers = p; }
  void setSelectionMarkers(const OdGsMarker* p) { m_markers = p; }
  void setVisibility(const OdUInt8* p) { m_visibility = p; }
  void setMaterials(OdDbStub* const* p) { m_materials = p; }
  void setNormals(const OdGeVector3d* p) { m_normals = p; }
  void setTransparency(const OdUInt8* p) { m_transparency = p; }

 private:
  const OdUInt16* m_colors = nullptr;
  const OdCmEntityColor* m_trueColors = nullptr;
  OdDbStub* const* m_layers = nullptr;
  const OdGsMarker* m_markers = nullptr;
  const OdUInt8* m_visibility = nullptr;
  OdDbStub* const* m_materials = nullptr;
  const OdGeVector3d* m_normals = nullptr;
  const OdUInt8* m_transparency = nullptr;
};

class OdGiVertexData {
 public:
  const OdGeVector3d* normals() const { return m_normals; }
  OdGiOrientationType orientationFlag() const { return m_orientation; }
  const OdCmEntityColor* trueColors() const { return m_trueColors; }
  const OdGePoint3d* mappingCoords() const { return m_texCoords; }
  void setNormals(const OdGeVector3d* p) { m_normals = p; }
  void setOrientationFlag(OdGiOrientationType o) { m_orientation = o; }
  void setTrueColors(const OdCmEntityColor* p) { m_trueColors = p; }
  void setMappingCoords(const OdGePoint3d* p) { m_texCoords = p; }

 private:
  const OdGeVector3d* m_normals = nullptr;
  OdGiOrientationType m_orientation = kOdGiNoOrientation;
  const OdCmEntityColor* m_trueColors = nullptr;
  const OdGePoint3d* m_texCoords = nullptr;
};
