#include "OdDbBlockTableRecord.h"

#include "OdDbDatabase.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

ODRX_DEFINE_MEMBERS(OdDbBlockTableRecord, OdDbSymbolTableRecord, "BLOCK_RECORD")
ODRX_DEFINE_MEMBERS(OdDbBlockBegin, OdDbEntity, "BLOCK")
ODRX_DEFINE_MEMBERS(OdDbBlockEnd, OdDbEntity, "ENDBLK")

bool OdDbBlockTableRecord::isLayout() const {
  const OdString& n = getName();
  return n.iCompare(L"*Model_Space") == 0 || n.left(12).iCompare(L"*Paper_Space") == 0;
}

OdDb::XrefStatus OdDbBlockTableRecord::xrefStatus() const {
  if (m_xrefStatus >= 0) return OdDb::XrefStatus(m_xrefStatus);
  if (!isFromExternalReference()) return OdDb::kXrfNotAnXref;
  // The BLOCK entity's flag 32 says the reference was resolved when saved.
  return ((m_blockFlags | flags()) & 32) ? OdDb::kXrfResolved : OdDb::kXrfUnloaded;
}

OdDbObjectId OdDbBlockTableRecord::appendOdDbEntity(OdDbEntity* entity) {
  if (!entity) throw OdError(eNullPtr);
  OdDbObjectId id = entity->objectId();
  if (id.isNull()) {
    OdDbDatabase* db = database();
    if (!db) throw OdError(eNoDatabase);
    id = db->addOdDbObject(entity, objectId());
    if (entity->layerId().isNull()) entity->setLayer(db->getLayerZeroId());
  }
  appendEntityId(id);
  return id;
}

void OdDbBlockTableRecord::appendEntityId(OdDbObjectId id) {
  if (auto obj = id.openObject()) obj->setOwnerId(objectId());
  m_entities.push_back(id);
}

OdDbObjectIteratorPtr OdDbBlockTableRecord::newIterator(bool atBeginning, bool skipDeleted) const {
  auto it = odMakeObject<OdDbObjectIterator>(m_entities, skipDeleted);
  if (!atBeginning) it->start(false);
  return it;
}

OdResult OdDbBlockTableRecord::getGeomExtents(OdGeExtents3d& ext) const {
  // Nested blocks are followed through the references; a reference back to a
  // block being measured is skipped (a damaged drawing may hold such a ring).
  // Within one outermost measurement each block is measured once, however
  // many references reach it: blocks that insert others many times over
  // would otherwise cost the product of their counts.
  thread_local std::vector<const OdDbBlockTableRecord*> active;
  thread_local std::unordered_map<const OdDbBlockTableRecord*, OdGeExtents3d> measured;
  ext = OdGeExtents3d();
  if (const auto it = measured.find(this); it != measured.end()) {
    ext = it->second;
    return ext.isValidExtents() ? eOk : eNotApplicable;
  }
  if (std::find(active.begin(), active.end(), this) != active.end() || active.size() > 64) return eNotApplicable;
  struct Measuring {
    explicit Measuring(const OdDbBlockTableRecord* block) { active.push_back(block); }
    ~Measuring() {
      active.pop_back();
      if (active.empty()) measured.clear();
    }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;
  } measuring(this);
  for (OdDbObjectId id : m_entities) {
    auto ent = odOpen<OdDbEntity>(id);
    if (!ent) continue;
    OdGeExtents3d e;
    if (ent->getGeomExtents(e) == eOk) ext.addExt(e);
  }
  if (active.size() > 1) measured.emplace(this, ext);
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
