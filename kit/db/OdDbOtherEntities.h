// Remaining entity kinds: geometric tolerance (TOLERANCE), table
// (ACAD_TABLE), subdivision mesh (MESH), solids kept as their ACIS data
// (REGION, 3DSOLID, BODY), and the opaque record that keeps any entity kind
// the kit does not know.
#pragma once
#include "OdDbEntity.h"
#include <string>
#include <vector>

// Feature control frame (TOLERANCE): its text uses "%%v" to separate boxes and "^J" between lines.
class OdDbFcf : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbFcf);

 public:
  const OdString& text() const { return m_text; }
  void setText(const OdString& s) { m_text = s; }
  OdGePoint3d location() const { return m_location; }
  void setLocation(const OdGePoint3d& p) { m_location = p; }
  OdGeVector3d direction() const { return m_direction; }
  void setDirection(const OdGeVector3d& v) { m_direction = v; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  OdDbObjectId dimensionStyle() const { return OdDbObjectId(m_style); }
  void setDimensionStyle(OdDbObjectId id) { m_style = id.stub(); }

 private:
  OdString m_text;
  OdGePoint3d m_location;
  OdGeVector3d m_direction = OdGeVector3d::kXAxis, m_normal = OdGeVector3d::kZAxis;
  OdDbStub* m_style = nullptr;
};

// One cell of a table: its kind (1 text, 2 block), the edges it overrides,
// whether another cell's merge covers it, the rows and columns its own merge
// spans, and its content with the overrides of the style that shape it
// (alignment and text height; 0 when the style's apply).
struct OdDbTableCell {
  OdInt16 type = 1;
  OdUInt8 edgeFlags = 0;
  bool merged = false, autoFit = false;
  OdUInt32 mergedWidth = 1, mergedHeight = 1;
  double rotation = 0;
  OdString text;
  OdInt16 alignment = 0;
  double textHeight = 0;
  OdDbStub* block = nullptr;
  double blockScale = 1;
};

// Table (ACAD_TABLE): drawn from its anonymous block ("*T..."), like a block
// reference; the cell grid and its cells are kept for queries and writing.
class OdDbTable : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbTable);

 public:
  OdDbObjectId blockTableRecord() const { return OdDbObjectId(m_block); }
  void setBlockTableRecord(OdDbObjectId id) { m_block = id.stub(); }
  OdGePoint3d position() const { return m_position; }
  void setPosition(const OdGePoint3d& p) { m_position = p; }
  OdGeVector3d direction() const { return m_direction; }
  void setDirection(const OdGeVector3d& v) { m_direction = v; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  OdDbObjectId tableStyle() const { return OdDbObjectId(m_style); }
  void setTableStyle(OdDbObjectId id) { m_style = id.stub(); }
  unsigned numRows() const { return unsigned(m_rowHeights.size()); }
  unsigned numColumns() const { return unsigned(m_columnWidths.size()); }
  const OdArray<double>& rowHeights() const { return m_rowHeights; }
  OdArray<double>& rowHeights() { return m_rowHeights; }
  const OdArray<double>& columnWidths() const { return m_columnWidths; }
  OdArray<double>& columnWidths() { return m_columnWidths; }
  // The table's flags: 2 and 4 it has a block, 16 its rows go up, 32 its title is hidden.
  OdUInt16 tableFlags() const { return m_flags; }
  void setTableFlags(OdUInt16 f) { m_flags = f; }
  // Cells in row order (as many as were stored; may be fewer than rows x columns).
  const OdArray<OdDbTableCell>& cells() const { return m_cells; }
  OdArray<OdDbTableCell>& cells() { return m_cells; }
  OdString textString(unsigned row, unsigned col) const;
  // Block space to world: turned to the table's direction about its normal, moved to its position.
  OdGeMatrix3d blockTransform() const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdArray<double> m_rowHeights, m_columnWidths;
  OdArray<OdDbTableCell> m_cells;
  OdUInt16 m_flags = 0x16;
  OdGePoint3d m_position;
  OdGeVector3d m_direction = OdGeVector3d::kXAxis, m_normal = OdGeVector3d::kZAxis;
  OdDbStub* m_block = nullptr;
  OdDbStub* m_style = nullptr;
};

// Subdivision mesh (MESH): vertices and faces (each face: count, then vertex indices).
class OdDbSubDMesh : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbSubDMesh);

 public:
  OdInt32 subDLevel() const { return m_level; }
  void setSubDLevel(OdInt32 l) { m_level = l; }
  const OdArray<OdGePoint3d>& vertices() const { return m_vertices; }
  OdArray<OdGePoint3d>& vertices() { return m_vertices; }
  // Face list as stored: n, i1..in, n, ...
  const OdArray<OdInt32>& faceList() const { return m_faces; }
  OdArray<OdInt32>& faceList() { return m_faces; }
  // Edge list: pairs of vertex indices.
  const OdArray<OdInt32>& edgeList() const { return m_edges; }
  OdArray<OdInt32>& edgeList() { return m_edges; }
  // Crease of each edge, as stored (empty when none were).
  const OdArray<double>& edgeCreases() const { return m_creases; }
  OdArray<double>& edgeCreases() { return m_creases; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdArray<OdGePoint3d> m_vertices;
  OdArray<OdInt32> m_faces, m_edges;
  OdArray<double> m_creases;
  OdInt32 m_level = 0;
};

// One stored group: code and value text (binary values as hexadecimal text).
struct OdDbDxfGroup {
  OdInt16 code = 0;
  std::string value;
};

// Solid kept as its modeler (ACIS) data without interpretation; drawn from
// its proxy graphics when it has any.
class OdDbModelerGeometry : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbModelerGeometry);

 public:
  // ACIS text lines joined by newlines (old files) or the binary data (new ones).
  const std::string& acisData() const { return m_data; }
  void setAcisData(std::string d) { m_data = std::move(d); }
  void appendAcisData(std::string_view chunk) { m_data.append(chunk); }
  // The groups of its own part as a DXF file held them (from the 2013
  // format on they name the data kept in the file's ACDSDATA section).
  const std::vector<OdDbDxfGroup>& dxfGroups() const { return m_groups; }
  std::vector<OdDbDxfGroup>& dxfGroups() { return m_groups; }

 private:
  std::string m_data;
  std::vector<OdDbDxfGroup> m_groups;
};

class OdDbRegion : public OdDbModelerGeometry {
  ODRX_DECLARE_MEMBERS(OdDbRegion);
};
class OdDb3dSolid : public OdDbModelerGeometry {
  ODRX_DECLARE_MEMBERS(OdDb3dSolid);
};
class OdDbBody : public OdDbModelerGeometry {
  ODRX_DECLARE_MEMBERS(OdDbBody);
};

// An entity of a kind the kit does not know: its DXF name and the groups
// it had after the common ones, kept for writing back.
class OdDbProxyEntity : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbProxyEntity);

 public:
  const OdString& originalDxfName() const { return m_dxfName; }
  void setOriginalDxfName(const OdString& n) { m_dxfName = n; }
  const std::vector<OdDbDxfGroup>& groups() const { return m_groups; }
  std::vector<OdDbDxfGroup>& groups() { return m_groups; }

 private:
  OdString m_dxfName;
  std::vector<OdDbDxfGroup> m_groups;
};

using OdDbFcfPtr = OdSmartPtr<OdDbFcf>;
using OdDbTablePtr = OdSmartPtr<OdDbTable>;
using OdDbSubDMeshPtr = OdSmartPtr<OdDbSubDMesh>;
using OdDbProxyEntityPtr = OdSmartPtr<OdDbProxyEntity>;
