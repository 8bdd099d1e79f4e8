#include "OdDbDatabase.h"

#include <cmath>
#include <cwctype>
#include <string>
#include <unordered_set>

#include "OdDbAuditInfo.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDictionary.h"
#include "OdDbLayout.h"
#include "OdDbSymbolTableRecords.h"

ODRX_DEFINE_MEMBERS(OdDbDatabase, OdRxObject, "")

OdDbDatabase::OdDbDatabase() = default;

OdDbDatabase::~OdDbDatabase() {
  for (OdDbStub& s : m_stubs)
    if (s.object) {
      s.object->setStub(nullptr);
      s.object->release();
      s.object = nullptr;
    }
}

OdDbStub* OdDbDatabase::newStub(OdDbHandle h) {
  OdDbStub& s = m_stubs.emplace_back();
  s.handle = h;
  s.database = this;
  m_byHandle.insert(&s);
  if (h >= m_handseed) m_handseed = h + 1;
  return &s;
}

OdDbObjectId OdDbDatabase::addOdDbObject(OdDbObject* object, OdDbObjectId ownerId, OdDbHandle handle) {
  if (!object) throw OdError(eNullPtr);
  if (object->stub()) throw OdError(eInvalidInput, OdString(L"Object is already in a database"));
  if (handle.isNull()) handle = m_handseed;
  OdDbStub* stub;
  if ((stub = m_byHandle.find(handle.value())) != nullptr) {
    if (stub->object) throw OdError(eDuplicateKey, OdString(L"Duplicate handle ") + handle.ascii());
  } else {
    stub = newStub(handle);
  }
  object->addRef();
  stub->object = object;
  stub->flags |= OdDbStub::kLoaded;
  object->setStub(stub);
  if (!ownerId.isNull()) object->setOwnerId(ownerId);

  // The first table of each kind becomes the drawing's table.
  if (auto table = OdDbSymbolTable::cast(object)) {
    static const OdRxClass* const kKinds[kTableKindCount] = {
        OdDbBlockTable::desc(),     OdDbLayerTable::desc(),    OdDbLinetypeTable::desc(),
        OdDbTextStyleTable::desc(), OdDbViewTable::desc(),     OdDbUCSTable::desc(),
        OdDbViewportTable::desc(),  OdDbDimStyleTable::desc(), OdDbRegAppTable::desc()};
    for (int k = 0; k < kTableKindCount; ++k)
      if (table->isA() == kKinds[k] && m_tables[k].isNull()) m_tables[k] = OdDbObjectId(stub);
  }
  return OdDbObjectId(stub);
}

OdDbObjectId OdDbDatabase::getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound) {
  if (handle.isNull()) return OdDbObjectId();
  if (OdDbStub* stub = m_byHandle.find(handle.value())) return OdDbObjectId(stub);
  if (!createIfNotFound) return OdDbObjectId();
  return OdDbObjectId(newStub(handle));
}

namespace {
template <class T> OdSmartPtr<T> openAs(OdDbObjectId id) { return odOpen<T>(id, OdDb::kForWrite); }

OdDbObjectId recordId(OdDbObjectId tableId, const OdString& name) {
  auto table = odOpen<OdDbSymbolTable>(tableId);
  return table ? table->getAt(name) : OdDbObjectId();
}
}  // namespace

OdDbObjectId OdDbDatabase::getLayerId(const OdString& name) const { return recordId(getLayerTableId(), name); }
OdDbObjectId OdDbDatabase::getLinetypeId(const OdString& name) const { return recordId(getLinetypeTableId(), name); }
OdDbObjectId OdDbDatabase::getTextStyleId(const OdString& name) const { return recordId(getTextStyleTableId(), name); }
OdDbObjectId OdDbDatabase::getDimStyleId(const OdString& name) const { return recordId(getDimStyleTableId(), name); }
OdDbObjectId OdDbDatabase::getBlockId(const OdString& name) const { return recordId(getBlockTableId(), name); }

namespace {
OdDbObjectId namedEntry(OdDbObjectId dictId, const OdChar* name) {
  auto dict = odOpen<OdDbDictionary>(dictId);
  return dict ? dict->getAt(name) : OdDbObjectId();
}
}  // namespace

OdDbObjectId OdDbDatabase::getLayoutDictionaryId(bool createIfNotFound) {
  OdDbObjectId id = namedEntry(m_namedObjects, L"ACAD_LAYOUT");
  if (!createIfNotFound) return id;
  // A damaged drawing can name something else (or nothing) as its layout
  // dictionary; such an entry is replaced by an empty dictionary.
  if (!id.isNull() && odOpen<OdDbDictionary>(id)) return id;
  auto nod = odOpen<OdDbDictionary>(m_namedObjects);
  if (!nod) {
    auto newNod = odMakeObject<OdDbDictionary>();
    m_namedObjects = addOdDbObject(newNod.get());
    nod = newNod;
  }
  auto dict = odMakeObject<OdDbDictionary>();
  return nod->setAt(L"ACAD_LAYOUT", dict.get());
}
OdDbObjectId OdDbDatabase::getGroupDictionaryId() const { return namedEntry(m_namedObjects, L"ACAD_GROUP"); }
OdDbObjectId OdDbDatabase::getMLStyleDictionaryId() const { return namedEntry(m_namedObjects, L"ACAD_MLINESTYLE"); }
OdDbObjectId OdDbDatabase::getPlotStyleNameDictionaryId() const {
  return namedEntry(m_namedObjects, L"ACAD_PLOTSTYLENAME");
}
OdDbObjectId OdDbDatabase::getMaterialDictionaryId() const { return namedEntry(m_namedObjects, L"ACAD_MATERIAL"); }
OdDbObjectId OdDbDatabase::getImageDictionaryId() const { return namedEntry(m_namedObjects, L"ACAD_IMAGE_DICT"); }
OdDbObjectId OdDbDatabase::getVisualStyleDictionaryId() const {
  return namedEntry(m_namedObjects, L"ACAD_VISUALSTYLE");
}

OdDbObjectIdArray OdDbDatabase::layoutIds() {
  OdDbObjectIdArray ids;
  auto dict = odOpen<OdDbDictionary>(getLayoutDictionaryId(false));
  if (!dict) return ids;
  for (auto it = dict->newIterator(); !it->done(); it->next())
    if (odOpen<OdDbLayout>(it->objectId())) ids.append(it->objectId());
  return ids;
}

OdDbObjectId OdDbDatabase::findLayoutNamed(const OdString& name) {
  for (OdDbObjectId id : layoutIds()) {
    auto layout = odOpen<OdDbLayout>(id);
    if (layout && layout->getLayoutName().iCompare(name) == 0) return id;
  }
  return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::currentLayoutId() const {
  auto block = odOpen<OdDbBlockTableRecord>(getActiveLayoutBTRId());
  return block ? block->getLayoutId() : OdDbObjectId();
}

OdResult OdDbDatabase::setCurrentLayout(const OdString& name) {
  OdDbObjectId id = findLayoutNamed(name);
  if (id.isNull()) return eKeyNotFound;
  return setCurrentLayout(id);
}

OdResult OdDbDatabase::setCurrentLayout(OdDbObjectId layoutId) {
  auto layout = odOpen<OdDbLayout>(layoutId);
  if (!layout) return eKeyNotFound;
  OdDbObjectId block = layout->getBlockTableRecordId();
  if (block.isNull()) return eNotApplicable;
  if (block == m_modelSpace) {
    m_tilemode = true;
    return eOk;
  }
  m_tilemode = false;
  if (block != m_paperSpace) swapPaperSpaceBlocks(block);
  return eOk;
}

void OdDbDatabase::swapPaperSpaceBlocks(OdDbObjectId newPaperBlock) {
  auto newBlock = openAs<OdDbBlockTableRecord>(newPaperBlock);
  auto oldBlock = openAs<OdDbBlockTableRecord>(m_paperSpace);
  if (newBlock && oldBlock) {
    // The active paper-space block is always named "*Paper_Space".
    OdString newName = newBlock->getName();
    OdString oldName = oldBlock->getName();
    newBlock->setName(oldName);
    oldBlock->setName(newName);
  }
  m_paperSpace = newPaperBlock;
}

namespace {
template <class Record> OdDbObjectId ensureRecord(OdDbDatabase& db, OdDbObjectId tableId, const OdChar* name,
                                                  OdDbAuditInfo* audit, bool report = true) {
  auto table = odOpen<OdDbSymbolTable>(tableId);
  OdDbObjectId id = table->getAt(name);
  if (!id.isNull()) return id;
  if (audit && report)
    audit->reportError(OdString(L"Symbol table"), OdString(name), OdString(L"missing"), OdString(L"created"));
  auto rec = odMakeObject<Record>();
  rec->setName(name);
  (void)db;
  return table->add(rec.get());
}

// An anonymous block is named by its kind letter and a number ("*U3"). A
// block flagged anonymous whose name is the letter alone gets the number of
// its place among the blocks (the next free one if that name is taken), as a
// DWG file's anonymous blocks get theirs when read; a file written from the
// drawing then keeps the name it has here.
void numberAnonymousBlocks(OdDbDatabase& db) {
  auto table = odOpen<OdDbBlockTable>(db.getBlockTableId());
  if (!table) return;
  const std::vector<OdDbObjectId> ids = table->recordIds();
  std::size_t place = 0;
  for (OdDbObjectId id : ids) {
    if (id == db.getModelSpaceId() || id == db.getPaperSpaceId()) continue;
    const std::size_t number = place++;
    auto block = odOpen<OdDbBlockTableRecord>(id);
    if (!block || !block->isAnonymous()) continue;
    const OdString name = block->getName();
    const wchar_t letter = name.getLength() == 2 && name[0] == L'*' ? wchar_t(std::towupper(name[1])) : L'\0';
    if (letter < L'A' || letter > L'Z') continue;
    for (std::size_t n = number;; ++n) {
      const OdString numbered = name + OdString(std::to_wstring(n).c_str());
      if (table->getAt(numbered).isNull()) {
        block->setName(numbered);
        break;
      }
    }
  }
}
}  // namespace

// A drawing saved without its active viewport (old or hand-made files) is
// shown whole: the new viewport frames $EXTMIN/$EXTMAX when they are set,
// else the extents of model space's geometry.
void OdDbDatabase::fitViewToDrawing(const OdDbObjectId& viewportId) {
  auto vp = openAs<OdDbViewportTableRecord>(viewportId);
  if (!vp) return;
  OdGeExtents3d ext(m_extMin, m_extMax);
  if (!ext.isValidExtents()) {
    ext = OdGeExtents3d();
    if (auto ms = openAs<OdDbBlockTableRecord>(m_modelSpace)) ms->getGeomExtents(ext);
  }
  if (!ext.isValidExtents()) return;
  const OdGePoint3d mn = ext.minPoint(), mx = ext.maxPoint();
  const double w = mx.x - mn.x, h = mx.y - mn.y;
  if (!std::isfinite(w) || !std::isfinite(h)) return;
  vp->setCenterPoint(OdGePoint2d((mn.x + mx.x) / 2, (mn.y + mx.y) / 2));
  vp->setHeight(std::max(h, 1e-6));
  vp->setWidth(std::max(w, 1e-6));
}

void OdDbDatabase::createDefaultObjects(OdDb::MeasurementValue measurement) {
  m_measurement = OdInt16(measurement);
  finishLoading(nullptr);
  m_clayer = m_layerZero;
}

void OdDbDatabase::finishLoading(OdDbAuditInfo* audit) {
  // Tables.
  auto ensureTable = [&](TableKind k, auto make) {
    if (!m_tables[k].isNull() && m_tables[k].isValid()) return;
    if (audit && m_byHandle.size() > 0)
      audit->reportError(OdString(L"Database"), OdString(L"symbol table"), OdString(L"missing"), OdString(L"created"));
    auto t = make();
    m_tables[k] = addOdDbObject(t.get());
  };
  ensureTable(kBlockTable, [] { return odMakeObject<OdDbBlockTable>(); });
  ensureTable(kLayerTable, [] { return odMakeObject<OdDbLayerTable>(); });
  ensureTable(kLinetypeTable, [] { return odMakeObject<OdDbLinetypeTable>(); });
  ensureTable(kTextStyleTable, [] { return odMakeObject<OdDbTextStyleTable>(); });
  ensureTable(kViewTable, [] { return odMakeObject<OdDbViewTable>(); });
  ensureTable(kUCSTable, [] { return odMakeObject<OdDbUCSTable>(); });
  ensureTable(kViewportTable, [] { return odMakeObject<OdDbViewportTable>(); });
  ensureTable(kDimStyleTable, [] { return odMakeObject<OdDbDimStyleTable>(); });
  ensureTable(kRegAppTable, [] { return odMakeObject<OdDbRegAppTable>(); });
  if (!odOpen<OdDbDictionary>(m_namedObjects)) {
    auto nod = odMakeObject<OdDbDictionary>();
    m_namedObjects = addOdDbObject(nod.get());
  }

  // Records every drawing has. Older files have no BYBLOCK/BYLAYER linetype
  // records; those are created silently.
  m_layerZero = ensureRecord<OdDbLayerTableRecord>(*this, getLayerTableId(), L"0", audit);
  m_ltByBlock = ensureRecord<OdDbLinetypeTableRecord>(*this, getLinetypeTableId(), L"ByBlock", audit, false);
  m_ltByLayer = ensureRecord<OdDbLinetypeTableRecord>(*this, getLinetypeTableId(), L"ByLayer", audit, false);
  m_ltContinuous = ensureRecord<OdDbLinetypeTableRecord>(*this, getLinetypeTableId(), L"Continuous", audit, false);
  OdDbObjectId standardStyle =
      ensureRecord<OdDbTextStyleTableRecord>(*this, getTextStyleTableId(), L"Standard", audit, false);
  ensureRecord<OdDbRegAppTableRecord>(*this, getRegAppTableId(), L"ACAD", audit, false);
  OdDbObjectId standardDim =
      ensureRecord<OdDbDimStyleTableRecord>(*this, getDimStyleTableId(), L"Standard", audit, false);
  const bool hadActiveView = !odOpen<OdDbSymbolTable>(getViewportTableId())->getAt(L"*Active").isNull();
  OdDbObjectId activeView =
      ensureRecord<OdDbViewportTableRecord>(*this, getViewportTableId(), L"*Active", audit, false);
  if (auto zero = openAs<OdDbLayerTableRecord>(m_layerZero); zero && zero->linetypeObjectId().isNull())
    zero->setLinetypeObjectId(m_ltContinuous);
  if (auto st = openAs<OdDbTextStyleTableRecord>(standardStyle); st && st->fileName().isEmpty())
    st->setFileName(L"txt");
  m_modelSpace = ensureRecord<OdDbBlockTableRecord>(*this, getBlockTableId(), L"*Model_Space", audit);
  m_paperSpace = ensureRecord<OdDbBlockTableRecord>(*this, getBlockTableId(), L"*Paper_Space", audit);
  numberAnonymousBlocks(*this);
  if (!hadActiveView) fitViewToDrawing(activeView);
  // The current layer, text style and dimension style are records of their
  // tables; a damaged file can name any object there (a record of another
  // table, one no table lists), which a written file could only give by a
  // name its table does not hold.
  const auto listed = [this](OdDbObjectId id, TableKind table) {
    auto t = odOpen<OdDbSymbolTable>(getTableId(table));
    return !id.isNull() && id.isValid() && t && t->has(id);
  };
  if (!listed(m_clayer, kLayerTable)) m_clayer = m_layerZero;
  if (!listed(m_textStyle, kTextStyleTable)) m_textStyle = standardStyle;
  if (!listed(m_dimStyle, kDimStyleTable)) m_dimStyle = standardDim;

  // Layouts: link the layouts of the dictionary with their blocks, then
  // give the layout blocks that have none a layout of their own.
  auto layouts = odOpen<OdDbDictionary>(getLayoutDictionaryId(true));
  int maxTab = 0;
  for (auto it = layouts->newIterator(); !it->done(); it->next()) {
    auto layout = odOpen<OdDbLayout>(it->objectId());
    if (!layout) continue;
    maxTab = std::max(maxTab, layout->getTabOrder());
    auto block = openAs<OdDbBlockTableRecord>(layout->getBlockTableRecordId());
    if (block) block->setLayoutId(layout->objectId());
  }
  auto blocks = odOpen<OdDbBlockTable>(getBlockTableId());
  int paperCount = 0;
  for (OdDbObjectId bid : blocks->recordIds()) {
    auto block = openAs<OdDbBlockTableRecord>(bid);
    if (!block || block->isErased() || !block->isLayout()) continue;
    bool model = bid == m_modelSpace;
    if (!model) ++paperCount;
    auto current = odOpen<OdDbLayout>(block->getLayoutId());
    if (current && current->getBlockTableRecordId() == bid) {
      // A layout its block names but the dictionary lost is listed again.
      const OdString own = current->getLayoutName();
      if (!layouts->has(current->objectId()) && !own.isEmpty() && !layouts->has(own))
        layouts->setAt(own, current->objectId());
      if (layouts->has(current->objectId())) continue;
    }
    OdString name = model ? OdString(L"Model") : OdString();
    if (!model) {
      // The first free name "Layout<n>".
      for (int n = paperCount;; ++n) {
        name.format(L"Layout%d", n);
        if (!layouts->has(name)) break;
      }
    }
    if (model && layouts->has(name)) {
      // A "Model" entry that belongs to no block: attach it.
      auto existing = odOpen<OdDbLayout>(layouts->getAt(name));
      if (existing && existing->getBlockTableRecordId().isNull()) {
        existing->setBlockTableRecordId(bid);
        block->setLayoutId(existing->objectId());
        continue;
      }
    }
    if (audit && m_byHandle.size() > 40)
      audit->reportError(OdString(L"Layout"), block->getName(), OdString(L"missing"), OdString(L"created"));
    auto layout = odMakeObject<OdDbLayout>();
    layout->setLayoutName(name);
    layout->setTabOrder(model ? 0 : ++maxTab);
    layout->setBlockTableRecordId(bid);
    OdDbObjectId lid = layouts->setAt(name, layout.get());
    block->setLayoutId(lid);
  }

  // Entities that came without a layer go on layer "0"; so do those whose
  // layer reference leads to something that is not a layer of the layer
  // table (damage: another kind of object, or a layer record the table does
  // not list), which is reported once for the drawing.
  // The layers are checked once each, not once for every entity on them.
  auto layerTable = odOpen<OdDbSymbolTable>(getLayerTableId());
  std::unordered_set<OdDbObjectId> layers;
  for (const OdDbObjectId& id : layerTable->recordIds())
    if (odOpen<OdDbLayerTableRecord>(id)) layers.insert(id);
  bool strayLayer = false;
  // Entities come in runs of one class and mostly share a few layers: the
  // last class found to be an entity and the last layer found in the table
  // answer most of them without a look-up.
  const OdRxClass* lastEntityClass = nullptr;
  OdDbStub* lastListedLayer = nullptr;
  // The objects lie far apart from each other and from their stubs: each is
  // asked for some way ahead, so that its memory is on its way when its turn comes.
  constexpr std::size_t kAhead = 16;
  auto ahead = m_stubs.begin();
  for (std::size_t k = 0; k < kAhead && ahead != m_stubs.end(); ++k) ++ahead;
  for (OdDbStub& s : m_stubs) {
    if (ahead != m_stubs.end()) {
      if (ahead->object) __builtin_prefetch(ahead->object);
      ++ahead;
    }
    if (!s.object) continue;
    const OdRxClass* cls = s.object->isA();
    if (cls != lastEntityClass) {
      if (!cls->isDerivedFrom(OdDbEntity::desc())) continue;
      lastEntityClass = cls;
    }
    auto* ent = static_cast<OdDbEntity*>(s.object);
    const OdDbObjectId layer = ent->layerId();
    if (!layer.isNull() && layer.stub() == lastListedLayer) continue;
    if (!layer.isNull() && layers.count(layer) != 0) {
      lastListedLayer = layer.stub();
      continue;
    }
    if (!layer.isNull()) strayLayer = true;
    ent->setLayer(m_layerZero);
  }
  if (strayLayer && audit)
    audit->reportError(OdString(L"Entity"), OdString(L"layer"), OdString(L"not a layer"), OdString(L"set to 0"));
}
