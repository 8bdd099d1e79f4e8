#include "OdDbBlockTableRecord.h"

#include "OdDbDatabase.h"
#include "OdParallelBlocks.h"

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

namespace {

// The blocks being measured on one thread, outermost first, and the boxes of
// the blocks measured within its outermost measurement.
struct Measurements {
  std::vector<const OdDbBlockTableRecord*> active;
  std::unordered_map<const OdDbBlockTableRecord*, OdGeExtents3d> measured;
};

// The calling thread's own measurements, made the first time it measures
// (each helper thread of a measurement in pieces has its own).
Measurements& threadMeasurements() {
  thread_local Measurements measurements;
  return measurements;
}

// A block being measured, for as long as this lives.
class Measuring {
 public:
  Measuring(Measurements& m, const OdDbBlockTableRecord* block) : m_m(m) { m_m.active.push_back(block); }
  ~Measuring() {
    m_m.active.pop_back();
    if (m_m.active.empty()) m_m.measured.clear();
  }
  Measuring(const Measuring&) = delete;
  Measuring& operator=(const Measuring&) = delete;

 private:
  Measurements& m_m;
};

}  // namespace

OdResult OdDbBlockTableRecord::getGeomExtents(OdGeExtents3d& ext) const {
  // Nested blocks are followed through the references; a reference back to a
  // block being measured is skipped (a damaged drawing may hold such a ring).
  // Within one outermost measurement each block is measured once, however
  // many references reach it: blocks that insert others many times over
  // would otherwise cost the product of their counts.
  Measurements& here = threadMeasurements();
  ext = OdGeExtents3d();
  if (const auto it = here.measured.find(this); it != here.measured.end()) {
    ext = it->second;
    return ext.isValidExtents() ? eOk : eNotApplicable;
  }
  if (std::find(here.active.begin(), here.active.end(), this) != here.active.end() || here.active.size() > 64)
    return eNotApplicable;
  auto measure = [this](std::size_t from, std::size_t to, OdGeExtents3d& box) {
    Measurements& m = threadMeasurements();
    Measuring measuring(m, this);
    for (std::size_t i = from; i < to; ++i) {
      auto ent = odOpen<OdDbEntity>(m_entities[i]);
      if (!ent) continue;
      OdGeExtents3d e;
      if (ent->getGeomExtents(e) == eOk) box.addExt(e);
    }
    if (m.active.size() > 1) m.measured.emplace(this, box);
  };
  // An outermost measurement of a large block (a layout of a big drawing)
  // runs in pieces on the usable cores, each piece an outermost measurement
  // of the block on its own thread. The pieces' boxes joined in order are
  // the box measured entity by entity: the lowest and highest values are
  // taken from the first point that has them either way.
  constexpr std::size_t kPiece = 8192;
  if (here.active.empty() && m_entities.size() > kPiece) {
    std::vector<OdGeExtents3d> pieces((m_entities.size() + kPiece - 1) / kPiece);
    odParallelBlocks(m_entities.size(), kPiece,
                     [&](std::size_t from, std::size_t to) { measure(from, to, pieces[from / kPiece]); });
    for (const OdGeExtents3d& piece : pieces) ext.addExt(piece);
  } else {
    measure(0, m_entities.size(), ext);
  }
  return ext.isValidExtents() ? eOk : eNotApplicable;
}
