#include "OdDbOtherEntities.h"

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
  return (col < numColumns() && i < m_cells.size()) ? m_cells[unsigned(i)] : OdString();
}

OdResult OdDbSubDMesh::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  for (const OdGePoint3d& p : m_vertices) ext.addPoint(p);
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
