// Iterator over a list of object ids (entities of a block, vertices of a
// polyline, attributes of an insert) that skips erased objects.
#pragma once
#include "OdDbObjectId.h"
#include <vector>

class OdDbEntity;

class OdDbObjectIterator : public OdRxObject {
 public:
  // Takes a copy of the list so that adding to the owner while iterating is safe.
  explicit OdDbObjectIterator(std::vector<OdDbObjectId> ids, bool skipErased = true);
  void start(bool atBeginning = true);
  bool done() const { return m_pos >= m_ids.size(); }
  void step(bool forward = true);
  OdDbObjectId objectId() const { return done() ? OdDbObjectId() : m_ids[m_pos]; }
  OdSmartPtr<OdDbEntity> entity(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
  bool seek(OdDbObjectId id);

 private:
  void skip(bool forward);
  std::vector<OdDbObjectId> m_ids;
  std::size_t m_pos = 0;
  bool m_skipErased;
};
using OdDbObjectIteratorPtr = OdSmartPtr<OdDbObjectIterator>;
