#include "OdDbBlockReference.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbTexts.h"

#include <algorithm>
#include <cmath>

ODRX_DEFINE_MEMBERS(OdDbBlockReference, OdDbEntity, "INSERT")
ODRX_DEFINE_MEMBERS(OdDbMInsertBlock, OdDbBlockReference, "INSERT")

OdGeMatrix3d OdDbBlockReference::blockTransform() const {
  OdGePoint3d base;
  if (auto block = odOpen<OdDbBlockTableRecord>(blockTableRecord())) base = block->origin();
  return OdGeMatrix3d::translation(m_position.asVector()) * OdGeMatrix3d::planeToWorld(m_normal) *
         OdGeMatrix3d::rotation(m_rotation, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(m_scale) *
         OdGeMatrix3d::translation(-base.asVector());
}

OdDbObjectId OdDbBlockReference::appendAttribute(const OdSmartPtr<OdDbAttribute>& attr) {
  if (!attr) return OdDbObjectId();
  OdDbObjectId id = attr->objectId();
  if (id.isNull()) {
    OdDbDatabase* db = database();
    if (!db) throw OdError(eNoDatabase);
    id = db->addOdDbObject(attr.get(), objectId());
  }
  attr->setOwnerId(objectId());
  m_attributes.append(id);
  return id;
}

namespace {
// Adds the extents of the reference's attributes (drawn with it).
void addAttributes(const OdDbBlockReference& ref, OdGeExtents3d& ext) {
  for (OdDbObjectIteratorPtr it = ref.attributeIterator(); !it->done(); it->step()) {
    auto attr = odOpen<OdDbAttribute>(it->objectId());
    OdGeExtents3d e;
    if (attr && !attr->isInvisible() && attr->getGeomExtents(e) == eOk) ext.addExt(e);
  }
}
}  // namespace

OdResult OdDbBlockReference::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  OdGeExtents3d inner;
  auto block = odOpen<OdDbBlockTableRecord>(blockTableRecord());
  if (block && block->getGeomExtents(inner) == eOk) {
    inner.transformBy(blockTransform());
    ext = inner;
  }
  addAttributes(*this, ext);
  return ext.isValidExtents() ? eOk : eNotApplicable;
}

OdResult OdDbMInsertBlock::getGeomExtents(OdGeExtents3d& ext) const {
  ext = OdGeExtents3d();
  // Every cell shows the block and the attributes.
  OdGeExtents3d cell;
  auto block = odOpen<OdDbBlockTableRecord>(blockTableRecord());
  if (block && block->getGeomExtents(cell) == eOk) cell.transformBy(blockTransform());
  addAttributes(*this, cell);
  if (cell.isValidExtents()) {
    // Cells are spaced along the reference's rotated axes, unscaled: the
    // array's box is the first cell's box moved to the four corner cells.
    const double dr = std::isfinite(rowSpacing()) ? rowSpacing() : 0.0;
    const double dc = std::isfinite(columnSpacing()) ? columnSpacing() : 0.0;
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal());
    const OdGeVector3d across = plane * OdGeVector3d(std::cos(rotation()), std::sin(rotation()), 0) *
                                (dc * double(std::max<OdUInt16>(1, columns()) - 1));
    const OdGeVector3d up = plane * OdGeVector3d(-std::sin(rotation()), std::cos(rotation()), 0) *
                            (dr * double(std::max<OdUInt16>(1, rows()) - 1));
    for (const OdGeVector3d& off : {OdGeVector3d(), across, up, across + up}) {
      OdGeExtents3d moved = cell;
      moved.transformBy(OdGeMatrix3d::translation(off));
      ext.addExt(moved);
    }
  }
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
