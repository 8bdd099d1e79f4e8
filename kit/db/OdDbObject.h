// Base of everything stored in a drawing: identity (handle and id), owner,
// erased flag, extended data and an optional extension dictionary.
#pragma once
#include "OdDbObjectId.h"
#include "OdResBuf.h"
#include "OdError.h"
#include <memory>
#include <string>

class OdDbAuditInfo;

class OdDbObject : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdDbObject);

 public:
  OdDbObject();
  ~OdDbObject() override;
  OdDbObject(const OdDbObject&) = delete;
  OdDbObject& operator=(const OdDbObject&) = delete;

  OdDbObjectId objectId() const { return OdDbObjectId(m_stub); }
  OdDbObjectId id() const { return objectId(); }
  OdDbHandle getDbHandle() const;
  OdDbHandle handle() const { return getDbHandle(); }
  OdDbDatabase* database() const;
  bool isDBRO() const { return m_stub != nullptr; }
  OdDbObjectId ownerId() const { return OdDbObjectId(m_owner); }
  void setOwnerId(OdDbObjectId owner) { m_owner = owner.stub(); }

  bool isErased() const;
  // Marks the object erased (or brings it back); iterators skip erased objects.
  OdResult erase(bool erasing = true);

  // Opening is not locked in this kit; these keep the calling code's shape.
  void assertReadEnabled() const {}
  void assertWriteEnabled() {}
  void upgradeOpen() {}
  void downgradeOpen() {}
  bool isReadEnabled() const { return true; }
  bool isWriteEnabled() const { return true; }

  // Extended data. With an application name: that application's data,
  // starting with its 1001 group; without one: all of it. Null when none.
  OdResBufPtr xData(const OdString& regappName = OdString()) const;
  // Replaces the data of every application named (by a 1001 group) in the chain;
  // an application followed by no values removes its data.
  OdResult setXData(const OdResBuf* xdata);
  bool hasXData() const;

  OdDbObjectId extensionDictionary() const;
  void setExtensionDictionary(OdDbObjectId dict);
  // Handles of persistent reactors ({ACAD_REACTORS} groups), kept for writing back.
  const OdArray<OdDbObjectId>& reactorIds() const;
  void addReactor(OdDbObjectId id);

  // Protocol extensions answered by the object's class (see OdDbEntityHyperlinkPE).
  OdRxObject* queryX(const OdRxClass* protocolClass) const override;

  // Called by the database when the object is added.
  void setStub(OdDbStub* stub) { m_stub = stub; }
  OdDbStub* stub() const { return m_stub; }

 protected:
  // Rarely used parts, kept apart so that plain objects stay small; the
  // properties few entities have (plot style, material, proxy graphics) are
  // kept here too, so that an entity needs no second such part.
  struct Extra {
    OdResBufPtr xdata;
    OdDbObjectId extDict;
    OdArray<OdDbObjectId> reactors;
    OdDbStub* plotStyle = nullptr;
    OdDbStub* material = nullptr;
    std::string proxyGraphics;
  };
  Extra& extra();
  // Null until a rare part is set.
  const Extra* extraIfAny() const { return m_extra.get(); }

 private:
  OdDbStub* m_stub = nullptr;
  OdDbStub* m_owner = nullptr;
  std::unique_ptr<Extra> m_extra;
};

using OdDbObjectPtr = OdSmartPtr<OdDbObject>;

// Typed opening of an id: null when the id is null, erased or of another class.
template <class T>
OdSmartPtr<T> odOpen(OdDbObjectId id, OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) {
  OdDbObjectPtr p = id.openObject(mode, openErased);
  return OdSmartPtr<T>(T::cast(p.get()));
}
