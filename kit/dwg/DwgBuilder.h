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
  DwgBuilder(const DwgModel& m, OdDbDatabase& db, OdDbAuditInfo* audit) : m_m(m), m_db(db), m_audit(audit) {}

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
  void setHeader(const DwgHeaderVars& h);
  void dropBrokenLinks();
  void resolveArrowNames();
  void numberViewports();
  void addEntitiesInDrawingOrder();
  void addBlockEntity(const DwgObject& o);
  void addChildren(const DwgObject& o, OdDbEntity& parent);
  bool isBlockEntity(const DwgObject& o) const;
  std::uint64_t blockOf(const DwgObject& o) const;
  void listRecord(OdDbSymbolTableRecord& rec, const DwgObject& o);

  const DwgModel& m_m;
  OdDbDatabase& m_db;
  OdDbAuditInfo* m_audit;
  std::vector<const DwgObject*> m_inFile;  // every object, in file order
  std::unordered_map<std::uint64_t, std::vector<const DwgObject*>> m_children;
  std::unordered_set<const DwgObject*> m_added;
  // Entities whose linetype is ByBlock (true) or Continuous (false).
  std::vector<std::pair<OdDbObjectId, bool>> m_namedLinetypes;
  // Entities whose material is ByBlock, named by the material dictionary.
  std::vector<OdDbObjectId> m_byBlockMaterials;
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
// An object kept as its DXF groups: the common groups, then the subclass
// marker; the kind's own groups are appended to it.
OdDbProxyObjectPtr dwgProxyObject(const DwgObject& o, const char* subclass);
// The objects a DXF drawing keeps as proxies, from their fields
// (DwgModelFromDbProxies.cpp): colour book colours, multileader styles,
// scales, dictionary variables, image and wipeout display settings.
void dwgBuildProxyKind(DwgBuilder& b, const DwgObject& o);

// A table row's call: the function of the kind when the object's fields are
// of the kind's struct, `otherwise` when they are not (damaged objects).
template <class Fields, auto Build, auto Otherwise> auto dwgWithFields(DwgBuilder& b, const DwgObject& o) {
  if (const auto* d = std::get_if<Fields>(&o.fields)) return Build(b, o, *d);
  return Otherwise(b, o);
}
