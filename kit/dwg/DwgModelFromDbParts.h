// The parts of turning a database into DWG objects, shared by the files
// that do tables, blocks and objects (DwgModelFromDb.cpp,
// DwgModelFromDbTables.cpp) and entities (DwgModelFromDbEntities.cpp).
#pragma once
#include "DwgBitWriter.h"
#include "DwgModelFromDb.h"
#include "DwgParallel.h"
#include "OdDbAll.h"
#include "OdMdSectionData.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

// Points and vectors of the database as the file keeps them.
inline DwgPoint3 dwgPoint(const OdGePoint3d& p) { return {p.x, p.y, p.z}; }
inline DwgPoint3 dwgPoint(const OdGeVector3d& v) { return {v.x, v.y, v.z}; }
inline DwgPoint2 dwgPoint(const OdGePoint2d& p) { return {p.x, p.y}; }
DwgColor dwgColor(const OdCmEntityColor& c);
// The file code of a line weight (29 by layer, 30 by block, 31 default).
std::uint8_t dwgLineWeightCode(int weight);
// The number of a $DWGCODEPAGE name ("ANSI_1252" -> 30).
int dwgCodePageNumber(const OdString& name);

class DwgModelMaker {
 public:
  DwgModelMaker(OdDbDatabase& db, DwgVersion v);
  DwgModelOut run();

  DwgVersion version() const { return m_v; }
  int codePage() const;
  OdDbDatabase& db() const { return m_db; }
  std::uint64_t h(OdDbObjectId id) const;
  std::uint64_t appHandle(const OdString& name) const;
  std::uint64_t layerHandle(const OdString& name) const;
  std::uint64_t newHandle();
  // A new object in file order; a handle that is zero or taken gets a new one.
  DwgObject& add(std::uint64_t handle, std::uint16_t type, std::string dxfName, bool entity);
  // The place of a new object, as add takes it, its handle made new when
  // zero or taken; the object there is not touched.
  std::size_t take(std::uint64_t& handle);
  // Owner, reactors, extension dictionary and extended data; the extension
  // dictionary is noted to be written with the objects.
  void common(DwgObject& o, const OdDbObject* obj, std::uint64_t owner);
  // The same fields, without noting the extension dictionary: reads the
  // object and changes `o` alone.
  void commonFields(DwgObject& o, const OdDbObject* obj, std::uint64_t owner) const;
  // Notes the object's extension dictionary, as common() does.
  void noteExtensionDictionary(const OdDbObject* obj);
  // Layer, linetype, colour, weight, visibility of an entity; reads the
  // entity and changes `o` alone.
  void entityCommon(DwgObject& o, const OdDbEntity* e) const;
  // The number of a class-defined kind, added to the classes when new.
  std::uint16_t classNumber(const char* dxfName);
  void skip(const std::string& kind);
  // Whether the file holds the object of this handle (so far).
  bool written(std::uint64_t handle) const { return m_out.objects.contains(handle); }

  // Adds the entity and what follows it (vertices, attributes, their end
  // marker); false when its kind is not written.
  bool addEntity(const OdDbEntity* e, std::uint64_t block, unsigned entMode);

  // Entities of the kinds whose fields come from the entity alone and the
  // handles it names, with no records after it: their place is taken in
  // file order, and their fields are filled apart, on any thread (only the
  // entity and its own object are touched).
  using EntityFields = void (*)(DwgModelMaker& m, const OdDbEntity* e, DwgObject& o);
  struct PlainEntity {
    const char* dxfName = nullptr;
    EntityFields fields = nullptr;
  };
  // The name and fields of a plain entity's kind; no fields for other kinds.
  static PlainEntity plainEntity(const OdDbEntity* e);

  // A region, solid or body with its modeler data in the form the version
  // keeps (DwgModelFromDbSolids.cpp); false, and noted, when the version
  // has no place for the data it has.
  bool addModeler(const OdDbModelerGeometry* e, std::uint64_t block, unsigned entMode);

  // A table with its grid and cells (DwgModelFromDbTableEntity.cpp); false,
  // and noted, when the version keeps tables in a form not written or the
  // grid does not fit.
  bool addTable(const OdDbTable* e, std::uint64_t block, unsigned entMode);
  // Whether a proxy object's groups fit its kind, so that it will be written
  // (DwgModelFromDbProxies.cpp).
  bool proxyObjectFits(const OdDbProxyObject* p) const;
  // A leader written, and whether the drawing gives it a hook line.
  void noteLeader(std::uint64_t handle, bool hookLine) { m_leaders.emplace_back(handle, hookLine); }

 private:
  void tables();
  void blocks();
  void blockEntities(const OdDbBlockTableRecord* block, std::uint64_t blockHandle, unsigned entMode,
                     DwgBlockHeaderData& header);
  void chain(const std::vector<std::uint64_t>& entities);
  // A plain entity whose place is taken: fills what addEntity would.
  struct PendingEntity {
    std::size_t place = 0;
    OdDbEntityPtr entity;
    EntityFields fields = nullptr;
    const char* dxfName = nullptr;
    std::uint64_t handle = 0;
  };
  void fillPlainEntities(std::vector<PendingEntity>& pending, std::uint64_t block, unsigned entMode);
  void objects();
  bool addObject(const OdDbObject* obj);
  // An object a DXF drawing kept as a proxy, for the kinds the file stores
  // with fields (DwgModelFromDbProxies.cpp); false when its groups do not fit.
  bool addProxyObject(const OdDbProxyObject* p);
  // A material, from its groups (DwgModelFromDbProxies.cpp); false when
  // they do not fit.
  bool addMaterial(const OdDbMaterial* m);
  // An entity a DXF drawing kept as a proxy, for the kinds the file stores
  // with fields (underlays); false when its groups do not fit.
  bool addProxyEntity(const OdDbProxyEntity* p, std::uint64_t block, unsigned entMode);
  // Once every object is added: entities whose needed object was not
  // written are left out, and references to objects the file does not
  // hold are dropped (DwgModelFromDbReferences.cpp).
  void dropDanglingReferences();
  // Once every object is added: each leader's text lists the leader among
  // its reactors exactly when a reader is to draw the leader's hook line.
  void tieLeaderTexts();
  void removeEntity(std::uint64_t handle);
  void header();
  std::uint64_t addChildren(DwgObject& parent, const OdDbVertexList& list, const OdDbEntity* owner,
                            std::uint64_t& first, std::uint64_t& last, std::vector<std::uint64_t>& owned);

  OdDbDatabase& m_db;
  DwgVersion m_v;
  DwgModelOut m_out;
  std::uint64_t m_next = 1;
  std::vector<OdDbObjectId> m_extensionDictionaries;
  // Entities and the object each cannot be written without.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> m_needed;
  std::vector<std::pair<std::uint64_t, bool>> m_leaders;
  // The binary modeler data of a DXF file's ACDSDATA section by entity
  // handle, gathered at the first solid that needs it.
  // The drawing's ACDSDATA section indexed by entity, made on first use.
  std::unique_ptr<OdMdSectionIndex> m_section;
  std::size_t m_sectionBytes = 0;  // modeler data bound for the data storage section
  // The helper threads of the parallel steps, kept from one to the next
  // (the entities go in many batches).
  DwgWorkers m_workers;
};
