// Block references: INSERT (with its attributes) and the MINSERT array form.
#pragma once
#include "OdDbEntity.h"
#include "OdDbObjectIterator.h"
#include "OdDbPolylines.h"
#include "OdGeMatrix3d.h"

class OdDbAttribute;

// A reference to a block definition (INSERT): position and rotation in the
// OCS of the normal, scale factors, attributes.
class OdDbBlockReference : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbBlockReference);

 public:
  OdDbObjectId blockTableRecord() const { return OdDbObjectId(m_block); }
  void setBlockTableRecord(OdDbObjectId id) { m_block = id.stub(); }
  // Insertion point in WCS (the file's group 10 is in OCS; readers convert).
  OdGePoint3d position() const { return m_position; }
  void setPosition(const OdGePoint3d& p) { m_position = p; }
  OdGeScale3d scaleFactors() const { return m_scale; }
  void setScaleFactors(const OdGeScale3d& s) { m_scale = s; }
  double rotation() const { return m_rotation; }
  void setRotation(double a) { m_rotation = a; }
  OdGeVector3d normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& n) { m_normal = n; }
  // Block space to world: base point to origin, scale, rotate, OCS, position.
  OdGeMatrix3d blockTransform() const;

  // Attributes (OdDbAttribute), skipping erased ones.
  OdDbObjectIteratorPtr attributeIterator() const { return m_attributes.newIterator(); }
  const OdDbVertexList& attributeList() const { return m_attributes; }
  OdDbVertexList& attributeList() { return m_attributes; }
  // Adds an attribute to the database (when it is not yet in one) and to this reference.
  OdDbObjectId appendAttribute(const OdSmartPtr<OdDbAttribute>& attr);
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  OdDbVertexList m_attributes;
  OdDbStub* m_block = nullptr;
  OdGePoint3d m_position;
  OdGeScale3d m_scale;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_rotation = 0;
};

// A rectangular array of one block (INSERT with column or row counts above 1).
class OdDbMInsertBlock : public OdDbBlockReference {
  ODRX_DECLARE_MEMBERS(OdDbMInsertBlock);

 public:
  OdUInt16 columns() const { return m_columns; }
  void setColumns(OdUInt16 n) { m_columns = n; }
  OdUInt16 rows() const { return m_rows; }
  void setRows(OdUInt16 n) { m_rows = n; }
  double columnSpacing() const { return m_colSpacing; }
  void setColumnSpacing(double d) { m_colSpacing = d; }
  double rowSpacing() const { return m_rowSpacing; }
  void setRowSpacing(double d) { m_rowSpacing = d; }
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;

 private:
  double m_colSpacing = 0, m_rowSpacing = 0;
  OdUInt16 m_columns = 1, m_rows = 1;
};

using OdDbBlockReferencePtr = OdSmartPtr<OdDbBlockReference>;
using OdDbMInsertBlockPtr = OdSmartPtr<OdDbMInsertBlock>;
