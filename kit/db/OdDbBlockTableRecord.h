// Block definitions (BLOCK_RECORD with its BLOCK ... ENDBLK): a named list
// of entities with a base point. Model space and every paper-space layout
// are blocks too; external references are blocks that stand for a file.
#pragma once
#include "OdDbSymbolTableRecords.h"
#include "OdDbObjectIterator.h"
#include "OdGeExtents3d.h"

#include "OdDbEntity.h"

class OdDbBlockTableRecord : public OdDbSymbolTableRecord {
  ODRX_DECLARE_MEMBERS(OdDbBlockTableRecord);

 public:
  // Block flags (group 70 of BLOCK): 1 anonymous, 2 has attribute
  // definitions, 4 external reference, 8 overlay, 16 dependent, 32 resolved.
  enum BlockFlags { kAnonymous = 1, kHasAttributes = 2, kXref = 4, kOverlay = 8 };
  OdInt16 blockFlags() const { return m_blockFlags; }
  void setBlockFlags(OdInt16 f) { m_blockFlags = f; }
  bool isAnonymous() const { return (m_blockFlags & kAnonymous) != 0; }
  bool hasAttributeDefinitions() const { return (m_blockFlags & kHasAttributes) != 0; }
  bool isFromExternalReference() const { return (m_blockFlags & kXref) != 0; }
  bool isFromOverlayReference() const { return (m_blockFlags & kOverlay) != 0; }
  // True for "*Model_Space" and the "*Paper_Space..." blocks.
  bool isLayout() const;

  OdGePoint3d origin() const { return m_origin; }
  void setOrigin(const OdGePoint3d& p) { m_origin = p; }
  // File of an external reference, as stored or as set after a search.
  const OdString& pathName() const { return m_path; }
  void setPathName(const OdString& p) { m_path = p; }
  OdDb::XrefStatus xrefStatus() const;
  void setXrefStatus(OdDb::XrefStatus s) { m_xrefStatus = OdInt8(s); }
  const OdString& comments() const { return m_comments; }
  void setComments(const OdString& c) { m_comments = c; }
  OdDbObjectId getLayoutId() const { return OdDbObjectId(m_layout); }
  void setLayoutId(OdDbObjectId id) { m_layout = id.stub(); }
  // BLOCK and ENDBLK entities, kept for their handles and layers.
  OdDbObjectId blockBeginId() const { return OdDbObjectId(m_begin); }
  void setBlockBeginId(OdDbObjectId id) { m_begin = id.stub(); }
  OdDbObjectId blockEndId() const { return OdDbObjectId(m_end); }
  void setBlockEndId(OdDbObjectId id) { m_end = id.stub(); }

  // Adds the entity to the block (and to the block's database when it is in
  // none yet) and makes the block its owner.
  OdDbObjectId appendOdDbEntity(OdDbEntity* entity);
  // Adds an entity that is already in the database by its id.
  void appendEntityId(OdDbObjectId id);
  // Entities in drawing order, skipping erased ones.
  OdDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipDeleted = true) const;
  const std::vector<OdDbObjectId>& entityIds() const { return m_entities; }
  std::size_t numEntities() const { return m_entities.size(); }

  // Extents of the entities in block coordinates (the union of what each
  // entity can report); eInvalidExtents-like eNotApplicable when none could.
  OdResult getGeomExtents(OdGeExtents3d& ext) const;

 private:
  std::vector<OdDbObjectId> m_entities;
  OdString m_path, m_comments;
  OdGePoint3d m_origin;
  OdDbStub* m_layout = nullptr;
  OdDbStub* m_begin = nullptr;
  OdDbStub* m_end = nullptr;
  OdInt16 m_blockFlags = 0;
  OdInt8 m_xrefStatus = -1;  // -1: derived from the flags
};

// The BLOCK and ENDBLK markers of a block definition.
class OdDbBlockBegin : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbBlockBegin);
};
class OdDbBlockEnd : public OdDbEntity {
  ODRX_DECLARE_MEMBERS(OdDbBlockEnd);
};

using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;
