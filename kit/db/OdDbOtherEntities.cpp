#include "OdDbOtherEntities.h"

#include "OdDbBlockTableRecord.h"
#include "OdGeMatrix3d.h"

#include <cmath>

ODRX_DEFINE_MEMBERS(OdDbFcf, OdDbEntity, "TOLERANCE")
ODRX_DEFINE_MEMBERS(OdDbTable, OdDbEntity, "ACAD_TABLE")
ODRX_DEFINE_MEMBERS(OdDbSubDMesh, OdDbEntity, "MESH")
ODRX_DEFINE_MEMBERS(OdDbModelerGeometry, OdDbEntity, "")
ODRX_DEFINE_MEMBERS(OdDbRegion, OdDbModelerGeometry, "REGION")
ODRX_DEFINE_MEMBERS(OdDb3dSolid, OdDbModelerGeometry, "3DSOLID")
ODRX_DEFINE_MEMBERS(OdDbBody, OdDbModelerGeometry, "BODY")
ODRX_DEFINE_MEMBERS(OdDbProxyEntity, OdDbEntity, "ACAD_PROXY_ENTITY")

OdString OdDbTable::textString(unsigned row, unsigned col) const {
  std::size_t i = std::size_t(row) * numColumns() + col;
  return (col < numColumns() && i < m_cells.size()) ? m_cells[unsigned(i)].text : OdString();
}

OdResult OdDbSubDMesh::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const OdGePoint3d& p : m_vertices) ext.addPoint(p);
  return ext.isValidExtents() ? eOk : eNotApplicable;
}

OdGeMatrix3d OdDbTable::blockTransform() const {
  auto finite = [](const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
  OdGeVector3d normal = m_normal;
  if (normal.isZeroLength() || !std::isfinite(normal.x + normal.y + normal.z)) normal = OdGeVector3d::kZAxis;
  normal = normal.normal();
  const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal);
  double angle = 0;
  if (!m_direction.isZeroLength() && std::isfinite(m_direction.x + m_direction.y + m_direction.z))
    angle = (plane * OdGeVector3d::kXAxis).angleTo(m_direction, normal);
  const OdGePoint3d at = finite(m_position) ? m_position : OdGePoint3d::kOrigin;
  return OdGeMatrix3d::translation(at - OdGePoint3d::kOrigin) * OdGeMatrix3d::rotation(angle, normal);
}

OdResult OdDbTable::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  auto block = odOpen<OdDbBlockTableRecord>(blockTableRecord());
  if (!block || block->getGeomExtents(ext) != eOk) return eNotApplicable;
  ext.transformBy(blockTransform());
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
