// The state and shared steps of turning a DWG file's objects (DwgModel) into
// a drawing database. One small function per object kind makes the
// database object; the kinds are listed in two tables keyed by object type
// or class name: entities (DwgBuildEntities.cpp, with the structured kinds
// in DwgBuildStructured.cpp) and tables, records and other objects
// (DwgBuildTables.cpp, DwgBuildObjects.cpp). Adding a kind touches one
// function and one table row.
#pragma once
#include "DwgModel.h"

#include "OdDbAll.h"
#include "OdDbReadValues.h"
#include "OdGeOcs.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class OdDbAuditInfo;

// Values as the database keeps them.
inline OdGePoint3d dwgPt(const DwgPoint3& p) { return {p.x, p.y, p.z}; }
inline OdGePoint3d dwgPt(const DwgPoint2& p, double z) { return {p.x, p.y, z}; }
inline OdGePoint2d dwgPt2(const DwgPoint2& p) { return {p.x, p.y}; }
inline OdGeVector3d dwgVec(const DwgPoint3& p) { return {p.x, p.y, p.z}; }
inline OdGeVector2d dwgVec2(const DwgPoint2& p) { return {p.x, p.y}; }
// Normals as the drawing uses them: zero or non-finite ones are the z axis.
inline OdGeVector3d dwgNormal(const DwgPoint3& p) { return odGeCleanNormal(dwgVec(p)); }
OdCmEntityColor dwgColor(const DwgColor& c);
// Line weights are stored as an index into the standard weights.
OdDb::LineWeight dwgLineWeight(int code);

class DwgBuilder {
 public:
  // With `lean`, the entities it notes are read again one at a time as
  // they are added.
  DwgBuilder(const DwgModel& m, OdDbDatabase& db, OdDbAuditInfo* audit, const DwgLeanEntities* lean = nullptr)
      : m_m(m), m_db(db), m_audit(audit), m_lean(lean) {}

  void run();

  const DwgModel& model() const { return m_m; }
  OdDbDatabase& db() { return m_db; }
  DwgVersion version() const { return m_m.version; }

  // The id of a handle (made ahead when the object comes later); null for 0.
  OdDbObjectId id(std::uint64_t h) { return h ? m_db.getOdDbObjectId(OdDbHandle(h), true) : OdDbObjectId(); }
  // The file's object of a handle (the first, when several have it).
  const DwgObject* find(std::uint64_t h) const;
  void report(const std::string& what, std::uint64_t h);

  // Adds the database object made of `o` under o's handle (a new one when an
  // earlier object holds it) with its extension dictionary, reactors and
  // extended data. Null when `o` was added already.
  OdDbObjectId add(OdDbObject* obj, const DwgObject& o, OdDbObjectId owner);
  // The extended data of `o` as a result buffer chain.
  OdResBufPtr xdata(const DwgObject& o);
  OdDbObjectId layerByName(const OdString& name);

  // A new entity of kind T with the common entity data of `o`.
  template <class T> OdSmartPtr<T> make(const DwgObject& o) {
    auto e = odMakeObject<T>();
    setCommon(*e, o);
    return e;
  }
  // An entity of a kind the kit does not know, kept with its common data.
  OdDbEntityPtr proxy(const DwgObject& o);
  void setCommon(OdDbEntity& e, const DwgObject& o);

  // A symbol table record of `o`, added to its table; null when it could not be added.
  template <class Record> OdSmartPtr<Record> addRecord(const DwgObject& o, const DwgTableEntry& e) {
    auto rec = odMakeObject<Record>();
    rec->setName(odDbSymbolName(OdString(e.name)));
    if (add(rec.get(), o, id(o.owner)).isNull()) return nullptr;
    // Text styles of shape files have no name: they are kept, not listed.
    if (!e.name.empty()) listRecord(*rec, o);
    return rec;
  }
  // The BLOCK or ENDBLK entity of a block record.
  template <class Marker, class Set> void addMarker(std::uint64_t h, OdDbObjectId block, Set&& set) {
    const DwgObject* o = find(h);
    if (!o || !o->isEntity) return;
    auto marker = odMakeObject<Marker>();
    setCommon(*marker, *o);
    OdDbObjectId mid = add(marker.get(), *o, block);
    if (!mid.isNull()) set(mid);
  }
  // R13-R14 dimension styles name their arrow blocks; they are looked up
  // once every block is known.
  void noteArrowName(OdDbObjectId style, OdInt16 code, const OdString& name) {
    m_arrowNames.push_back({style, code, name});
  }

 private:
  // One object of the file as the building sees it: kept whole by the
  // model, or an entity noted by a lean reading.
  struct Item {
    const DwgObject* whole = nullptr;
    const DwgEntityRef* ref = nullptr;
    std::uint16_t type() const { return whole ? whole->type : ref->type; }
    bool isEntity() const { return whole ? whole->isEntity : true; }
    std::uint64_t handle() const { return whole ? whole->handle : ref->handle; }
    std::uint64_t owner() const { return whole ? whole->owner : ref->owner; }
    unsigned entMode() const { return whole ? whole->ent.entMode : ref->entMode; }
    bool noLinks() const { return whole ? whole->ent.noLinks : ref->noLinks; }
    std::uint64_t next() const { return whole ? whole->ent.next : ref->next; }
  };
  static constexpr std::size_t kNone = std::size_t(-1);

  void setHeader(const DwgHeaderVars& h);
  void dropBrokenLinks();
  void resolveArrowNames();
  void numberViewports();
  void indexHandles();
  std::size_t indexOf(std::uint64_t h) const;
  // indexOf, trying `guess` first.
  std::size_t indexNear(std::uint64_t h, std::size_t guess) const;
  // An entity to add (its position in m_inFile): one of a block, or a child
  // of the block entity before it.
  // (Positions fit 32 bits: every object takes bytes of a file held in
  // memory, and the plan holds one step per object.)
  struct Step {
    std::uint32_t item;
    bool child;
  };
  std::vector<Step> drawingOrder();
  void addPlanned(const std::vector<Step>& plan);
  OdDbEntityPtr addEntity(const DwgObject& o);
  static OdDbVertexList* childList(OdDbEntity& parent);
  void addChild(OdDbEntity& parent, OdDbVertexList* list, const DwgObject& c);
  bool markAdded(const DwgObject& o);
  bool isBlockEntity(const Item& o) const;
  std::uint64_t blockOf(const Item& o) const;
  void listRecord(OdDbSymbolTableRecord& rec, const DwgObject& o);

  const DwgModel& m_m;
  OdDbDatabase& m_db;
  OdDbAuditInfo* m_audit;
  const DwgLeanEntities* m_lean;
  std::vector<Item> m_inFile;  // every object, in file order
  // The handles of m_inFile by position when the file lists them in
  // ascending order, as writers do; else empty, and m_byHandle holds
  // (handle, position in m_inFile) sorted, the first of a repeated handle first.
  std::vector<std::uint64_t> m_handles;
  std::vector<std::pair<std::uint64_t, std::size_t>> m_byHandle;
  std::unordered_set<const DwgObject*> m_added;  // objects kept whole
  std::vector<bool> m_leanAdded;                 // noted entities, by their position in m_inFile
  // Noted entities read whole: the one being added, and those looked up.
  const DwgObject* m_reading = nullptr;
  std::size_t m_readingItem = kNone;
  // (A cache: looking an entity up leaves the builder as it was.)
  mutable std::unordered_map<std::size_t, std::unique_ptr<DwgObject>> m_looked;
  // Entities whose linetype is ByBlock (true) or Continuous (false).
  std::vector<std::pair<OdDbObjectId, bool>> m_namedLinetypes;
  // Entities whose material is ByBlock, named by the material dictionary.
  std::vector<OdDbObjectId> m_byBlockMaterials;
  // Blocks that viewports were added to (the few a drawing has).
  std::vector<OdDbObjectId> m_viewportBlocks;
  struct ArrowName {
    OdDbObjectId style;
    OdInt16 code;
    OdString name;
  };
  std::vector<ArrowName> m_arrowNames;
};

// The database entity of an entity of the file (a proxy for kinds the kit
// does not know); null for those that make none (BLOCK, ENDBLK).
OdDbEntityPtr dwgBuildEntity(DwgBuilder& b, const DwgObject& o);
// Adds the table, record or other object of `o` to the database; entities
// and kinds that are not kept are passed over.
void dwgBuildTableOrObject(DwgBuilder& b, const DwgObject& o);

// The structured entity kinds (DwgBuildStructured.cpp).
OdDbEntityPtr dwgBuildDimension(DwgBuilder& b, const DwgObject& o, const DwgDimensionData& d);
OdDbEntityPtr dwgBuildHatch(DwgBuilder& b, const DwgObject& o, const DwgHatchData& d);
OdDbEntityPtr dwgBuildLeader(DwgBuilder& b, const DwgObject& o, const DwgLeaderData& d);
OdDbEntityPtr dwgBuildMLeader(DwgBuilder& b, const DwgObject& o, const DwgMLeaderData& d);
OdDbEntityPtr dwgBuildMLine(DwgBuilder& b, const DwgObject& o, const DwgMLineData& d);
OdDbEntityPtr dwgBuildTolerance(DwgBuilder& b, const DwgObject& o, const DwgToleranceData& d);
OdDbEntityPtr dwgBuildViewport(DwgBuilder& b, const DwgObject& o, const DwgViewportData& d);
OdDbEntityPtr dwgBuildTable(DwgBuilder& b, const DwgObject& o, const DwgTableData& d);
OdDbEntityPtr dwgBuildImage(DwgBuilder& b, const DwgObject& o, const DwgImageData& d);
OdDbEntityPtr dwgBuildMesh(DwgBuilder& b, const DwgObject& o, const DwgMeshData& d);

// The objects that are not symbol tables or records (DwgBuildObjects.cpp).
void dwgBuildDictionary(DwgBuilder& b, const DwgObject& o, const DwgDictionaryData& d);
void dwgBuildXRecord(DwgBuilder& b, const DwgObject& o, const DwgXRecordData& d);
void dwgBuildGroup(DwgBuilder& b, const DwgObject& o, const DwgGroupData& d);
void dwgBuildSortEnts(DwgBuilder& b, const DwgObject& o, const DwgSortEntsData& d);
void dwgBuildLayout(DwgBuilder& b, const DwgObject& o, const DwgLayoutData& d);
void dwgBuildMLineStyle(DwgBuilder& b, const DwgObject& o, const DwgMLineStyleData& d);
void dwgBuildImageDef(DwgBuilder& b, const DwgObject& o, const DwgImageDefData& d);
// A material, with the groups a DXF file gives it (DwgModelFromDbProxies.cpp).
void dwgBuildMaterial(DwgBuilder& b, const DwgObject& o, const DwgMaterialData& d);
// An object kept as its DXF groups: the common groups, then the subclass
// marker; the kind's own groups are appended to it.
OdDbProxyObjectPtr dwgProxyObject(const DwgObject& o, const char* subclass);
// The objects a DXF drawing keeps as proxies, from their fields
// (DwgModelFromDbProxies.cpp): colour book colours, multileader styles,
// scales, dictionary variables, image and wipeout display settings, clip
// boundaries, dimension ties, underlay definitions, visual styles and
// detail and section view styles.
void dwgBuildProxyKind(DwgBuilder& b, const DwgObject& o);
// The entities a DXF drawing keeps as proxies (underlays), as proxy
// entities with the groups of their own part.
OdDbEntityPtr dwgBuildProxyEntityKind(DwgBuilder& b, const DwgObject& o);

// A table row's call: the function of the kind when the object's fields are
// of the kind's struct, `otherwise` when they are not (damaged objects).
template <class Fields, auto Build, auto Otherwise> auto dwgWithFields(DwgBuilder& b, const DwgObject& o) {
  if (const auto* d = dwgFieldsIf<Fields>(o.fields)) return Build(b, o, *d);
  return Otherwise(b, o);
}
