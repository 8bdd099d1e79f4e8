// Dictionaries (named object lists) and the small named objects kept in
// them: extension records, placeholders, materials, and objects of kinds
// the kit does not know.
#pragma once
#include "OdDbObject.h"
#include "OdDbOtherEntities.h"
#include <map>

// Orders names without regard to letter case (then by exact text), the
// fixed order in which dictionaries are walked.
struct OdDbNameLess {
  bool operator()(const OdString& a, const OdString& b) const {
    int c = a.iCompare(b);
    return c != 0 ? c < 0 : a < b;
  }
};

class OdDbDictionaryIterator;
using OdDbDictionaryIteratorPtr = OdSmartPtr<OdDbDictionaryIterator>;

// A dictionary (DICTIONARY): names mapped to object ids, walked in sorted
// name order. Look-ups ignore letter case.
class OdDbDictionary : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbDictionary);

 public:
  OdDbObjectId getAt(const OdString& name) const;
  OdDbObjectPtr getAt(const OdString& name, OdDb::OpenMode mode) const { return getAt(name).openObject(mode); }
  bool has(const OdString& name) const { return !getAt(name).isNull(); }
  bool has(OdDbObjectId id) const;
  OdString nameAt(OdDbObjectId id) const;
  // Adds or replaces the entry; the object becomes owned by the dictionary.
  // An object not yet in a database is added to the dictionary's database.
  OdDbObjectId setAt(const OdString& name, OdDbObject* object);
  void setAt(const OdString& name, OdDbObjectId id);
  OdResult remove(const OdString& name);
  bool setName(const OdString& oldName, const OdString& newName);
  // Number of entries whose objects are not erased.
  unsigned numEntries() const;
  OdDbDictionaryIteratorPtr newIterator() const;
  // Hard ownership (group 280 = 0) as stored; kept for writing back.
  bool isHardOwner() const { return m_hardOwner; }
  void setHardOwner(bool on) { m_hardOwner = on; }
  // Duplicate record cloning (group 281).
  OdInt16 mergeStyle() const { return m_mergeStyle; }
  void setMergeStyle(OdInt16 m) { m_mergeStyle = m; }
  using Entries = std::map<OdString, OdDbObjectId, OdDbNameLess>;
  const Entries& entries() const { return m_entries; }

 private:
  Entries::const_iterator findEntry(const OdString& name) const;
  Entries m_entries;
  bool m_hardOwner = false;
  OdInt16 m_mergeStyle = 1;
};
using OdDbDictionaryPtr = OdSmartPtr<OdDbDictionary>;

// Walks a dictionary in sorted name order, skipping erased objects.
class OdDbDictionaryIterator : public OdRxObject {
 public:
  explicit OdDbDictionaryIterator(std::vector<std::pair<OdString, OdDbObjectId>> entries);
  bool done() const { return m_pos >= m_entries.size(); }
  bool next();
  OdString name() const { return done() ? OdString() : m_entries[m_pos].first; }
  OdDbObjectId objectId() const { return done() ? OdDbObjectId() : m_entries[m_pos].second; }
  OdDbObjectPtr getObject(OdDb::OpenMode mode = OdDb::kForRead) const { return objectId().openObject(mode); }

 private:
  void skip();
  std::vector<std::pair<OdString, OdDbObjectId>> m_entries;
  std::size_t m_pos = 0;
};

// A dictionary with a default entry (ACDBDICTIONARYWDFLT), as the plot style names use.
class OdDbDictionaryWithDefault : public OdDbDictionary {
  ODRX_DECLARE_MEMBERS(OdDbDictionaryWithDefault);

 public:
  OdDbObjectId defaultId() const { return m_default; }
  void setDefaultId(OdDbObjectId id) { m_default = id; }

 private:
  OdDbObjectId m_default;
};

// Application data record (XRECORD): a chain of typed values.
class OdDbXrecord : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbXrecord);

 public:
  OdResBufPtr rbChain() const { return m_data; }
  void setFromRbChain(const OdResBufPtr& chain) { m_data = chain; }

 private:
  OdResBufPtr m_data;
};

// Placeholder (ACDBPLACEHOLDER): an entry with no data, as plot style names are.
class OdDbPlaceHolder : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbPlaceHolder);
};

// Material (MATERIAL): its name and description, and its own groups (those
// after its subclass marker, name and description among them) as a drawing
// file gives them, so that the material is written back whole.
class OdDbMaterial : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbMaterial);

 public:
  const OdString& name() const { return m_name; }
  void setName(const OdString& n) { m_name = n; }
  const OdString& description() const { return m_description; }
  void setDescription(const OdString& d) { m_description = d; }
  const std::vector<OdDbDxfGroup>& groups() const { return m_groups; }
  std::vector<OdDbDxfGroup>& groups() { return m_groups; }

 private:
  OdString m_name, m_description;
  std::vector<OdDbDxfGroup> m_groups;
};

// An object of a kind the kit does not know, kept with its groups.
class OdDbProxyObject : public OdDbObject {
  ODRX_DECLARE_MEMBERS(OdDbProxyObject);

 public:
  const OdString& originalDxfName() const { return m_dxfName; }
  void setOriginalDxfName(const OdString& n) { m_dxfName = n; }
  const std::vector<OdDbDxfGroup>& groups() const { return m_groups; }
  std::vector<OdDbDxfGroup>& groups() { return m_groups; }

 private:
  OdString m_dxfName;
  std::vector<OdDbDxfGroup> m_groups;
};

using OdDbXrecordPtr = OdSmartPtr<OdDbXrecord>;
using OdDbMaterialPtr = OdSmartPtr<OdDbMaterial>;
using OdDbProxyObjectPtr = OdSmartPtr<OdDbProxyObject>;
