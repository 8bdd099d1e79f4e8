// Tables and their records, blocks with their entities, the objects of the
// named objects dictionary and the header variables, as DWG objects.
#include "DwgModelFromDbParts.h"
#include "DwgParallel.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

constexpr int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

struct TableKind {
  OdDbDatabase::TableKind kind;
  std::uint16_t control, record;
};

// In the order files keep them.
constexpr TableKind kTables[] = {
    {OdDbDatabase::kBlockTable, DwgType::BlockControl, DwgType::BlockHeader},
    {OdDbDatabase::kLayerTable, DwgType::LayerControl, DwgType::Layer},
    {OdDbDatabase::kTextStyleTable, DwgType::StyleControl, DwgType::Style},
    {OdDbDatabase::kLinetypeTable, DwgType::LtypeControl, DwgType::Ltype},
    {OdDbDatabase::kViewTable, DwgType::ViewControl, DwgType::View},
    {OdDbDatabase::kUCSTable, DwgType::UcsControl, DwgType::Ucs},
    {OdDbDatabase::kViewportTable, DwgType::VportControl, DwgType::Vport},
    {OdDbDatabase::kRegAppTable, DwgType::AppIdControl, DwgType::AppId},
    {OdDbDatabase::kDimStyleTable, DwgType::DimStyleControl, DwgType::DimStyle},
};

// Class-defined kinds the writer may use: DXF name, C++ name, application,
// proxy flags, entity or not.
struct ClassEntry {
  const char* dxfName;
  const char* cppName;
  const char* application;
  int flags;
  bool entity;
};

constexpr ClassEntry kClasses[] = {
    {"IMAGEDEF", "AcDbRasterImageDef", "ISM", 0, false},
    {"IMAGE", "AcDbRasterImage", "ISM", 127, true},
    {"WIPEOUT", "AcDbWipeout", "WipeOut", 127, true},
    {"SORTENTSTABLE", "AcDbSortentsTable", "ObjectDBX Classes", 0, false},
    {"MESH", "AcDbSubDMesh", "ObjectDBX Classes", 4095, true},
    {"MULTILEADER", "AcDbMLeader", "ACDB_MLEADER_CLASS", 3071, true},
    {"ACAD_TABLE", "AcDbTable", "ObjectDBX Classes", 1025, true},
    {"LAYOUT", "AcDbLayout", "ObjectDBX Classes", 0, false},
    {"ACDBPLACEHOLDER", "AcDbPlaceHolder", "ObjectDBX Classes", 0, false},
    {"DBCOLOR", "AcDbColor", "ObjectDBX Classes", 0, false},
    {"MLEADERSTYLE", "AcDbMLeaderStyle", "ACDB_MLEADERSTYLE_CLASS", 4095, false},
    {"SCALE", "AcDbScale", "ObjectDBX Classes", 1153, false},
    {"DICTIONARYVAR", "AcDbDictionaryVar", "ObjectDBX Classes", 0, false},
    {"RASTERVARIABLES", "AcDbRasterVariables", "ISM", 0, false},
    {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", "WipeOut", 0, false},
    {"SPATIAL_FILTER", "AcDbSpatialFilter", "ObjectDBX Classes", 0, false},
    {"TABLESTYLE", "AcDbTableStyle", "ObjectDBX Classes", 4095, false},
    {"PDFDEFINITION", "AcDbPdfDefinition", "ObjectDBX Classes", 1153, false},
    {"PDFUNDERLAY", "AcDbPdfReference", "ObjectDBX Classes", 4095, true},
    {"DWFDEFINITION", "AcDbDwfDefinition", "ObjectDBX Classes", 1153, false},
    {"DWFUNDERLAY", "AcDbDwfReference", "ObjectDBX Classes", 4095, true},
    {"DGNDEFINITION", "AcDbDgnDefinition", "ObjectDBX Classes", 1153, false},
    {"DGNUNDERLAY", "AcDbDgnReference", "ObjectDBX Classes", 4095, true},
    {"DIMASSOC", "AcDbDimAssoc", "AcDbDimAssoc", 0, false},
    {"ACDB_BLOCKREPRESENTATION_DATA", "AcDbBlockRepresentationData", "ObjectDBX Classes", 1153, false},
    {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", "AcDbDynamicBlockPurgePreventer", "ObjectDBX Classes", 1153, false},
    {"ACDBPERSSUBENTMANAGER", "AcDbPersSubentManager", "AcDbPersSubentManager", 1024, false},
    {"ACDBASSOCPERSSUBENTMANAGER", "AcDbAssocPersSubentManager", "ObjectDBX Classes", 1024, false},
    {"ACAD_EVALUATION_GRAPH", "AcDbEvalGraph", "ObjectDBX Classes", 1153, false},
    {"CELLSTYLEMAP", "AcDbCellStyleMap", "ObjectDBX Classes", 1152, false},
    {"VISUALSTYLE", "AcDbVisualStyle", "ObjectDBX Classes", 4095, false},
    {"MATERIAL", "AcDbMaterial", "ObjectDBX Classes", 1153, false},
    {"ACDBDETAILVIEWSTYLE", "AcDbDetailViewStyle", "ObjectDBX Classes", 1025, false},
    {"ACDBSECTIONVIEWSTYLE", "AcDbSectionViewStyle", "ObjectDBX Classes", 1025, false},
    {"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", "AcDbTextObjectContextData", "ObjectDBX Classes", 1153, false},
};

DwgTableEntry entryOf(const OdDbSymbolTableRecord* r) {
  DwgTableEntry e;
  e.name = r->getName().c_str();
  e.flag64 = (r->flags() & 64) != 0;
  e.xdep = (r->flags() & 16) != 0;
  return e;
}

void layerFields(DwgModelMaker& m, const OdDbSymbolTableRecord* rec, DwgObject& o) {
  auto* r = OdDbLayerTableRecord::cast(rec);
  DwgLayerData& d = o.fields.emplace<DwgLayerData>();
  d.entry = entryOf(r);
  d.frozen = r->isFrozen();
  d.off = r->isOff();
  d.frozenNewVp = (r->flags() & 2) != 0;
  d.locked = r->isLocked();
  d.plot = r->isPlottable();
  d.lineWeight = std::int16_t(dwgLineWeightCode(r->lineWeight()));
  d.color = dwgColor(r->color().entityColor());
  if (d.color.index <= 0 || d.color.index > 255) d.color.index = 7;
  d.plotStyle = m.h(r->plotStyleNameId());
  d.material = m.h(r->materialId());
  d.ltype = m.h(r->linetypeObjectId());
  if (!d.ltype) d.ltype = m.h(m.db().getLinetypeContinuousId());
}

void ltypeFields(DwgModelMaker& m, const OdDbSymbolTableRecord* rec, DwgObject& o) {
  auto* r = OdDbLinetypeTableRecord::cast(rec);
  DwgLtypeData& d = o.fields.emplace<DwgLtypeData>();
  d.entry = entryOf(r);
  d.description = r->comments().c_str();
  d.patternLength = r->patternLength();
  for (const OdDbLinetypeDash& x : r->dashes()) {
    DwgLtypeDash& y = d.dashes.emplace_back();
    y.length = x.length;
    y.shapeCode = x.shapeNumber;
    y.offset = {x.offset.x, x.offset.y};
    y.scale = x.scale;
    y.rotation = x.rotation;
    y.shapeFlag = x.complexType;
    y.style = m.h(x.styleId);
  }
  if (d.dashes.size() > 255) d.dashes.resize(255);
  // The texts of text dashes go into the text area one after another, each
  // dash's shape code its text's byte offset; a text that does not fit is
  // left out.
  const bool wide = m.version() >= DwgVersion::R2007;
  const std::size_t areaSize = wide ? 512 : 256;
  for (std::size_t i = 0; i < d.dashes.size(); ++i) {
    const OdDbLinetypeDash& x = r->dashes()[i];
    if (!x.isText()) continue;
    std::string bytes;
    if (wide) {
      for (char16_t unit : odToUtf16(x.text.wide())) {
        bytes.push_back(char(unit & 0xFF));
        bytes.push_back(char(unit >> 8));
      }
      bytes.append(2, '\0');
    } else {
      bytes = dwgEncodeCodePage(x.text.wide(), m.codePage());
      bytes.push_back('\0');
    }
    d.dashes[i].shapeCode = std::int16_t(d.textArea.size());
    if (d.textArea.size() + bytes.size() <= areaSize) d.textArea += bytes;
    else d.dashes[i].shapeCode = std::int16_t(areaSize - (wide ? 2 : 1));  // the area's last, empty text
  }
}

void styleFields(DwgModelMaker&, const OdDbSymbolTableRecord* rec, DwgObject& o) {
  auto* r = OdDbTextStyleTableRecord::cast(rec);
  DwgStyleData& d = o.fields.emplace<DwgStyleData>();
  d.entry = entryOf(r);
  d.vertical = r->isVertical();
  d.isShapeFile = r->isShapeFile();
  d.fixedHeight = r->textSize();
  d.widthFactor = r->xScale();
  d.oblique = r->obliquingAngle();
  d.generation = std::uint8_t(r->flagBits());
  d.lastHeight = r->priorSize();
  d.font = r->fileName().c_str();
  d.bigFont = r->bigFontFileName().c_str();
}

void viewFields(DwgModelMaker& m, const OdDbSymbolTableRecord* rec, DwgObject& o) {
  auto* r = OdDbAbstractViewTableRecord::cast(rec);
  DwgViewData& d = dwgFieldsEmplace<DwgViewData>(o.fields);
  d.entry = entryOf(r);
  d.height = r->height();
  d.width = r->width();
  d.center = dwgPoint(r->centerPoint());
  d.target = dwgPoint(r->target());
  d.direction = dwgPoint(r->viewDirection());
  d.twist = r->viewTwist();
  d.lens = r->lensLength();
  d.front = r->frontClipDistance();
  d.back = r->backClipDistance();
  d.viewMode = r->viewMode();
  d.renderMode = std::uint8_t(r->renderMode());
  d.visualStyle = m.h(r->visualStyleId());
  if (auto* v = OdDbViewTableRecord::cast(rec)) d.paperSpace = v->isPaperspaceView();
  if (auto* v = OdDbViewportTableRecord::cast(rec)) {
    d.lowerLeft = dwgPoint(v->lowerLeftCorner());
    d.upperRight = dwgPoint(v->upperRightCorner());
    d.circleSides = v->circleSides();
    // The file keeps the aspect ratio times the height.
    d.width = r->width();
  }
}

void ucsFields(DwgModelMaker&, const OdDbSymbolTableRecord* rec, DwgObject& o) {
  o.fields.emplace<DwgTableEntry>(entryOf(rec));
}

void appIdFields(DwgModelMaker&, const OdDbSymbolTableRecord* rec, DwgObject& o) {
  o.fields.emplace<DwgAppIdData>().entry = entryOf(rec);
}

void dimStyleFields(DwgModelMaker& m, const OdDbSymbolTableRecord* rec, DwgObject& o) {
  auto* r = OdDbDimStyleTableRecord::cast(rec);
  DwgDimStyleData& d = o.fields.emplace<DwgDimStyleData>();
  d.entry = entryOf(r);
  for (const auto& v : r->values()) {
    DwgDimValue& x = d.values.emplace_back();
    x.code = v.code;
    x.real = v.real;
    x.integer = v.integer;
    x.text = v.text.c_str();
    x.handle = m.h(v.id);
    x.color.index = std::int16_t(v.integer);
    // A true colour: files from 2004 on keep it, older ones the nearest
    // index colour.
    if (v.rgb >= 0 && m.version() >= DwgVersion::R2004) {
      x.color.index = 0;
      x.color.hasRgb = true;
      x.color.rgb = std::uint32_t(v.rgb);
    }
  }
  // A variable the style does not list (DXF files leave out those at their
  // initial values) is written with its initial value, not zero.
  for (const auto& i : OdDbDimStyleTableRecord::initialValues()) {
    if (r->find(i.code)) continue;
    const OdDbDimStyleTableRecord::Value v = r->value(i.code);
    DwgDimValue& x = d.values.emplace_back();
    x.code = v.code;
    x.real = v.real;
    x.integer = v.integer;
    x.color.index = std::int16_t(v.integer);
  }
}

using RecordFields = void (*)(DwgModelMaker&, const OdDbSymbolTableRecord*, DwgObject&);

RecordFields recordFieldsOf(std::uint16_t type) {
  switch (type) {
    case DwgType::Layer: return layerFields;
    case DwgType::Ltype: return ltypeFields;
    case DwgType::Style: return styleFields;
    case DwgType::View:
    case DwgType::Vport: return viewFields;
    case DwgType::Ucs: return ucsFields;
    case DwgType::AppId: return appIdFields;
    case DwgType::DimStyle: return dimStyleFields;
    default: return nullptr;
  }
}

const char* recordName(std::uint16_t type) {
  switch (type) {
    case DwgType::BlockHeader: return "BLOCK_RECORD";
    case DwgType::Layer: return "LAYER";
    case DwgType::Ltype: return "LTYPE";
    case DwgType::Style: return "STYLE";
    case DwgType::View: return "VIEW";
    case DwgType::Vport: return "VPORT";
    case DwgType::Ucs: return "UCS";
    case DwgType::AppId: return "APPID";
    default: return "DIMSTYLE";
  }
}

}  // namespace

DwgColor dwgColor(const OdCmEntityColor& c) {
  DwgColor d;
  if (c.isByColor()) {
    d.index = 7;
    d.hasRgb = true;
    d.rgb = (std::uint32_t(c.red()) << 16) | (std::uint32_t(c.green()) << 8) | c.blue();
  } else if (c.isByLayer()) {
    d.index = 256;
  } else if (c.isByBlock()) {
    d.index = 0;
  } else {
    d.index = c.colorIndex();
  }
  return d;
}

std::uint8_t dwgLineWeightCode(int weight) {
  if (weight == OdDb::kLnWtByLayer) return 29;
  if (weight == OdDb::kLnWtByBlock) return 30;
  for (std::size_t i = 0; i < std::size(kWeights); ++i)
    if (kWeights[i] == weight) return std::uint8_t(i);
  return 31;
}

int dwgCodePageNumber(const OdString& name) {
  for (int n = 28; n < 28 + 14; ++n)
    if (name.iCompare(OdString(dwgCodePageName(n))) == 0) return n;
  return 30;
}

std::uint16_t DwgModelMaker::classNumber(const char* dxfName) {
  auto& classes = m_out.model.classes;
  for (const DwgClass& c : classes)
    if (c.dxfName == OdString(dxfName).c_str()) return std::uint16_t(c.number);
  for (const ClassEntry& e : kClasses) {
    if (std::strcmp(e.dxfName, dxfName) != 0) continue;
    DwgClass c;
    c.number = DwgType::FirstClass + int(classes.size());
    c.proxyFlags = e.flags;
    c.appName = OdString(e.application).c_str();
    c.cppName = OdString(e.cppName).c_str();
    c.dxfName = OdString(e.dxfName).c_str();
    c.itemClassId = e.entity ? 0x1F2 : 0x1F3;
    classes.push_back(c);
    return std::uint16_t(c.number);
  }
  return 0;
}

void DwgModelMaker::entityCommon(DwgObject& o, const OdDbEntity* e) const {
  DwgEntityCommon& c = o.ent;
  c.layer = h(e->layerId());
  if (!c.layer) c.layer = h(m_db.getLayerZeroId());
  const OdDbObjectId lt = e->linetypeId();
  if (lt.isNull() || lt == m_db.getLinetypeByLayerId()) {
    c.ltFlags = 0;
  } else if (lt == m_db.getLinetypeByBlockId()) {
    c.ltFlags = 1;
  } else {
    c.ltFlags = 3;
    c.ltype = h(lt);
  }
  c.ltScale = e->linetypeScale();
  c.color = dwgColor(e->entityColor());
  const OdCmTransparency& t = e->transparency();
  if (t.isByBlock()) c.color.transparency = 0x01000000;
  else if (t.isByAlpha()) c.color.transparency = 0x03000000 | t.alpha();
  if (m_v <= DwgVersion::R2000 && c.color.hasRgb) c.color.index = 7;
  c.lineWeight = dwgLineWeightCode(e->lineWeight());
  c.invisible = e->visibility() == OdDb::kInvisible ? 1 : 0;
  c.graphics = e->proxyGraphics();
  c.noLinks = true;
}

void DwgModelMaker::tables() {
  for (const TableKind& t : kTables) {
    auto table = odOpen<OdDbSymbolTable>(m_db.getTableId(t.kind));
    if (!table) continue;
    const std::uint64_t control = h(table->objectId());
    DwgObject& c = add(control, t.control, "", false);
    common(c, table.get(), 0);
    DwgControlData& cd = c.fields.emplace<DwgControlData>();
    const std::uint64_t controlHandle = c.handle;
    switch (t.kind) {
      case OdDbDatabase::kBlockTable: m_out.tail.blockControl = controlHandle; break;
      case OdDbDatabase::kLayerTable: m_out.tail.layerControl = controlHandle; break;
      case OdDbDatabase::kTextStyleTable: m_out.tail.styleControl = controlHandle; break;
      case OdDbDatabase::kLinetypeTable: m_out.tail.ltypeControl = controlHandle; break;
      case OdDbDatabase::kViewTable: m_out.tail.viewControl = controlHandle; break;
      case OdDbDatabase::kUCSTable: m_out.tail.ucsControl = controlHandle; break;
      case OdDbDatabase::kViewportTable: m_out.tail.vportControl = controlHandle; break;
      case OdDbDatabase::kRegAppTable: m_out.tail.appIdControl = controlHandle; break;
      default: m_out.tail.dimStyleControl = controlHandle; break;
    }
    std::vector<std::uint64_t> entries;
    for (auto it = table->newIterator(); !it->done(); it->step()) {
      auto rec = it->getRecord();
      if (!rec) continue;
      const std::uint64_t rh = h(rec->objectId());
      auto& control = std::get<DwgControlData>(m_out.objects.find(controlHandle)->fields);
      const bool byLayer = rec->objectId() == m_db.getLinetypeByLayerId();
      const bool byBlock = rec->objectId() == m_db.getLinetypeByBlockId();
      if (t.kind == OdDbDatabase::kLinetypeTable && (byLayer || byBlock)) {
        (byBlock ? control.modelSpace : control.paperSpace) = rh;
        DwgObject& r = add(rh, t.record, recordName(t.record), false);
        common(r, rec.get(), controlHandle);
        recordFieldsOf(t.record)(*this, rec.get(), r);
        continue;
      }
      if (t.kind == OdDbDatabase::kBlockTable) {
        // Model and paper space are named apart from the other blocks.
        if (rec->objectId() == m_db.getModelSpaceId()) {
          cd.modelSpace = rh;
          continue;
        }
        if (rec->objectId() == m_db.getPaperSpaceId()) {
          cd.paperSpace = rh;
          continue;
        }
        entries.push_back(rh);
        continue;  // block records are added with their blocks
      }
      DwgObject& r = add(rh, t.record, recordName(t.record), false);
      common(r, rec.get(), controlHandle);
      recordFieldsOf(t.record)(*this, rec.get(), r);
      control.entries.push_back(r.handle);
    }
    if (t.kind == OdDbDatabase::kBlockTable) {
      auto& data = std::get<DwgControlData>(m_out.objects.find(controlHandle)->fields);
      data.entries = entries;
      m_out.model.blockControl = controlHandle;
      m_out.model.modelSpace = data.modelSpace;
      m_out.model.paperSpace = data.paperSpace;
    }
  }
  if (m_v <= DwgVersion::R2000) {
    // The viewport entity header table of these versions, kept empty.
    DwgObject& c = add(0, DwgType::VpEntHdrControl, "", false);
    c.fields.emplace<DwgControlData>();
    m_out.tail.vpEntHdrControl = c.handle;
  }
}

void DwgModelMaker::blocks() {
  auto table = odOpen<OdDbSymbolTable>(m_db.getBlockTableId());
  if (!table) return;
  const std::uint64_t control = h(table->objectId());
  for (auto it = table->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    if (!block) continue;
    DwgObject& r = add(h(block->objectId()), DwgType::BlockHeader, "BLOCK_RECORD", false);
    common(r, block.get(), control);
    const std::uint64_t bh = r.handle;
    DwgBlockHeaderData d;
    d.entry = entryOf(block.get());
    d.anonymous = block->isAnonymous();
    d.hasAttribs = block->hasAttributeDefinitions();
    d.isXref = block->isFromExternalReference();
    d.isOverlaid = block->isFromOverlayReference();
    d.base = dwgPoint(block->origin());
    d.xrefPath = block->pathName().c_str();
    d.description = block->comments().c_str();
    d.layout = h(block->getLayoutId());
    // BLOCK, the entities, ENDBLK.
    auto begin = odOpen<OdDbEntity>(block->blockBeginId());
    DwgObject& b = add(h(block->blockBeginId()), DwgType::Block, "BLOCK", true);
    d.blockEntity = b.handle;
    if (begin) entityCommon(b, begin.get());
    else b.ent.layer = h(m_db.getLayerZeroId());
    common(b, begin.get(), bh);
    b.fields.emplace<DwgTableEntry>().name = d.entry.name;
    const bool model = block->objectId() == m_db.getModelSpaceId();
    const bool paper = block->objectId() == m_db.getPaperSpaceId();
    blockEntities(block.get(), bh, model ? 2 : paper ? 1 : 0, d);
    auto end = odOpen<OdDbEntity>(block->blockEndId());
    DwgObject& e = add(h(block->blockEndId()), DwgType::EndBlk, "ENDBLK", true);
    d.endBlk = e.handle;
    if (end) entityCommon(e, end.get());
    else e.ent.layer = h(m_db.getLayerZeroId());
    common(e, end.get(), bh);
    dwgFieldsEmplace<DwgBlockHeaderData>(m_out.objects.find(bh)->fields) = std::move(d);
  }
}

void DwgModelMaker::blockEntities(const OdDbBlockTableRecord* block, std::uint64_t bh, unsigned entMode,
                                  DwgBlockHeaderData& header) {
  std::vector<std::uint64_t> added;
  // The entities are opened and their kinds told on the usable cores, in
  // batches, with a plain entity's handle and extension dictionary: the
  // entities lie all over memory, and the in-order pass would otherwise
  // wait for each one to be fetched. Then, in order, plain entities take
  // their place and the others are added whole; last, the plain ones are
  // filled on the usable cores, handle, kind and name too (each object is
  // touched first by the thread that fills it).
  struct Opened {
    OdDbEntityPtr entity;
    PlainEntity plain;
    std::uint64_t handle = 0;
    OdDbObjectId extensionDictionary;
  };
  constexpr std::size_t kBatch = 16384;
  const std::vector<OdDbObjectId>& ids = block->entityIds();
  std::vector<Opened> opened;
  std::vector<PendingEntity> pending;
  for (std::size_t start = 0; start < ids.size(); start += kBatch) {
    opened.assign(std::min(kBatch, ids.size() - start), {});
    m_workers.blocks(opened.size(), 1024, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        Opened& o = opened[i];
        o.entity = odOpen<OdDbEntity>(ids[start + i]);
        if (!o.entity) continue;
        o.plain = plainEntity(o.entity.get());
        if (!o.plain.fields) continue;
        o.handle = h(o.entity->objectId());
        o.extensionDictionary = o.entity->extensionDictionary();
      }
    });
    for (Opened& o : opened) {
      OdDbEntityPtr& ent = o.entity;
      if (!ent) continue;
      const std::size_t before = m_out.objects.places();
      if (o.plain.fields) {
        std::uint64_t handle = o.handle;
        const std::size_t at = take(handle);
        added.push_back(handle);
        if (h(o.extensionDictionary)) m_extensionDictionaries.push_back(o.extensionDictionary);
        pending.push_back({at, std::move(ent), o.plain.fields, o.plain.dxfName, handle});
        continue;
      }
      if (!addEntity(ent.get(), bh, entMode)) continue;
      added.push_back(m_out.objects.at(before).handle);
    }
    fillPlainEntities(pending, bh, entMode);
  }
  chain(added);
  header.owned = added;
  if (!added.empty() && !header.isXref && !header.isOverlaid) {
    header.firstEntity = added.front();
    header.lastEntity = added.back();
  }
}

void DwgModelMaker::fillPlainEntities(std::vector<PendingEntity>& pending, std::uint64_t block, unsigned entMode) {
  m_workers.blocks(pending.size(), 1024, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const OdDbEntity* e = pending[i].entity.get();
      DwgObject& o = m_out.objects.at(pending[i].place);
      // What add gives an object.
      o.handle = pending[i].handle;
      o.type = 0;
      o.dxfName = pending[i].dxfName;
      o.isEntity = true;
      o.fieldsRead = true;
      entityCommon(o, e);
      o.ent.entMode = entMode;
      commonFields(o, e, block);
      pending[i].fields(*this, e, o);
    }
  });
  pending.clear();
}

void DwgModelMaker::chain(const std::vector<std::uint64_t>& entities) {
  // Files before 2004 chain the entities of a block, and the vertices or
  // attributes of an entity; later ones list them.
  if (m_v > DwgVersion::R2000) return;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    DwgObject& o = *m_out.objects.find(entities[i]);
    o.ent.noLinks = false;
    o.ent.prev = i > 0 ? entities[i - 1] : 0;
    o.ent.next = i + 1 < entities.size() ? entities[i + 1] : 0;
  }
}

std::uint64_t DwgModelMaker::addChildren(DwgObject& parent, const OdDbVertexList& list, const OdDbEntity* owner,
                                         std::uint64_t& first, std::uint64_t& last, std::vector<std::uint64_t>& owned) {
  const std::uint64_t ph = parent.handle;
  for (const OdDbObjectId& id : list.ids()) {
    auto v = odOpen<OdDbEntity>(id);
    if (!v) continue;
    const std::size_t before = m_out.objects.places();
    if (!addEntity(v.get(), ph, 0)) continue;
    owned.push_back(m_out.objects.at(before).handle);
  }
  chain(owned);
  if (!owned.empty()) {
    first = owned.front();
    last = owned.back();
  }
  auto end = odOpen<OdDbEntity>(list.seqEnd());
  DwgObject& s = add(h(list.seqEnd()), DwgType::SeqEnd, "SEQEND", true);
  entityCommon(s, end ? end.get() : owner);
  common(s, end.get(), ph);
  return s.handle;
}

namespace {

// The data items of an XRECORD as the file keeps them.
std::string xrecordBytes(const OdResBuf* rb, DwgVersion v, int codePage) {
  DwgBitWriter w(v, codePage);
  for (; rb; rb = rb->nextRb()) {
    const int code = rb->restype();
    w.RS(std::int16_t(code));
    switch (OdResBuf::kindOf(code)) {
      case OdResBuf::kString: {
        std::wstring text(rb->getString().c_str());
        if (v >= DwgVersion::R2007) {
          std::u16string units = odToUtf16(text);
          if (units.size() > 0x7FFF) units.resize(0x7FFF);
          w.RS(std::int16_t(units.size()));
          w.units16(units);
        } else {
          std::string bytes = dwgEncodeCodePage(text, codePage);
          if (bytes.size() > 0x7FFF) bytes.resize(0x7FFF);
          w.RS(std::int16_t(bytes.size()));
          w.RC(std::uint8_t(codePage));
          w.bytes(bytes);
        }
        break;
      }
      case OdResBuf::kPoint: w.RD3(dwgPoint(rb->getPoint3d())); break;
      case OdResBuf::kDouble: w.RD(rb->getDouble()); break;
      case OdResBuf::kInt16:
        if (code >= 280 && code <= 289) w.RC(std::uint8_t(rb->getInt64()));
        else w.RS(std::int16_t(rb->getInt64()));
        break;
      case OdResBuf::kInt32: w.RL(std::int32_t(rb->getInt64())); break;
      case OdResBuf::kInt64:
        w.RL(std::int32_t(std::uint64_t(rb->getInt64()) & 0xFFFFFFFF));
        w.RL(std::int32_t(std::uint64_t(rb->getInt64()) >> 32));
        break;
      case OdResBuf::kBool: w.RC(std::uint8_t(rb->getInt64() != 0)); break;
      case OdResBuf::kHandle: {
        std::uint64_t h = OdUInt64(rb->getHandle());
        w.RL(std::int32_t(h & 0xFFFFFFFF));
        w.RL(std::int32_t(h >> 32));
        break;
      }
      case OdResBuf::kBinary: {
        std::string bytes = rb->getBinaryChunk();
        if (bytes.size() > 255) bytes.resize(255);
        w.RC(std::uint8_t(bytes.size()));
        w.bytes(bytes);
        break;
      }
    }
  }
  return w.take();
}

}  // namespace

bool DwgModelMaker::addObject(const OdDbObject* obj) {
  const std::uint64_t handle = h(obj->objectId());
  const std::uint64_t owner = h(obj->ownerId());
  if (auto* d = OdDbDictionary::cast(obj)) {
    DwgObject& o = add(handle, DwgType::Dictionary, "DICTIONARY", false);
    common(o, obj, owner);
    DwgDictionaryData& x = o.fields.emplace<DwgDictionaryData>();
    x.cloning = d->mergeStyle();
    x.hardOwner = d->isHardOwner();
    for (const auto& [name, id] : d->entries()) {
      OdDbObjectPtr entry = id.openObject();
      if (!entry || OdDbEntity::cast(entry.get())) continue;
      x.names.push_back(name.c_str());
      x.items.push_back(h(id));
    }
    return true;
  }
  if (auto* l = OdDbLayout::cast(obj)) {
    // R2000 files number layouts and placeholders by their classes; the
    // fixed numbers are used from 2004 on.
    DwgObject& o =
        add(handle, m_v <= DwgVersion::R2000 ? classNumber("LAYOUT") : std::uint16_t(DwgType::Layout), "LAYOUT", false);
    common(o, obj, owner);
    DwgLayoutData& x = dwgFieldsEmplace<DwgLayoutData>(o.fields);
    x.pageSetupName = l->plotSettingsName().c_str();
    x.printerName = l->plotCfgName().c_str();
    x.paperSize = l->canonicalMediaName().c_str();
    x.styleSheet = l->currentStyleSheet().c_str();
    x.plotFlags = l->plotLayoutFlags();
    l->getPlotPaperMargins(x.margins[0], x.margins[1], x.margins[2], x.margins[3]);
    l->getPlotPaperSize(x.paperWidth, x.paperHeight);
    x.plotOrigin = dwgPoint(l->plotOrigin());
    x.paperUnits = std::int16_t(l->plotPaperUnits());
    x.plotRotation = l->plotRotation();
    x.plotType = l->plotType();
    x.realUnits = l->customPrintScaleNumerator();
    x.drawingUnits = l->customPrintScaleDenominator();
    x.name = l->getLayoutName().c_str();
    x.tabOrder = std::int16_t(l->getTabOrder());
    x.flags = l->layoutFlags();
    x.limMin = dwgPoint(l->getLimitsMin());
    x.limMax = dwgPoint(l->getLimitsMax());
    x.insBase = dwgPoint(l->getInsertionBase());
    x.ucsX = {1, 0, 0};
    x.ucsY = {0, 1, 0};
    x.extMin = dwgPoint(l->getExtentsMin());
    x.extMax = dwgPoint(l->getExtentsMax());
    x.block = h(l->getBlockTableRecordId());
    x.lastViewport = h(l->lastActiveViewportId());
    return true;
  }
  if (auto* r = OdDbXrecord::cast(obj)) {
    DwgObject& o = add(handle, DwgType::XRecord, "XRECORD", false);
    common(o, obj, owner);
    OdResBufPtr chain = r->rbChain();
    o.fields.emplace<DwgXRecordData>().data = xrecordBytes(chain.get(), m_v, codePage());
    return true;
  }
  if (OdDbPlaceHolder::cast(obj)) {
    DwgObject& o =
        add(handle, m_v <= DwgVersion::R2000 ? classNumber("ACDBPLACEHOLDER") : std::uint16_t(DwgType::PlaceHolder),
            "ACDBPLACEHOLDER", false);
    common(o, obj, owner);
    o.fieldsRead = false;
    return true;
  }
  if (auto* s = OdDbMlineStyle::cast(obj)) {
    DwgObject& o = add(handle, DwgType::MLineStyle, "MLINESTYLE", false);
    common(o, obj, owner);
    DwgMLineStyleData& x = dwgFieldsEmplace<DwgMLineStyleData>(o.fields);
    x.name = s->name().c_str();
    x.description = s->description().c_str();
    x.flags = s->flags();
    x.fill = dwgColor(s->fillColor());
    x.startAngle = s->startAngle();
    x.endAngle = s->endAngle();
    for (const OdDbMlineStyleElement& e : s->elements()) {
      DwgMLineStyleElement& y = x.elements.emplace_back();
      y.offset = e.offset;
      y.color = dwgColor(e.color);
    }
    return true;
  }
  if (auto* d = OdDbRasterImageDef::cast(obj)) {
    DwgObject& o = add(handle, classNumber("IMAGEDEF"), "IMAGEDEF", false);
    common(o, obj, owner);
    DwgImageDefData& x = o.fields.emplace<DwgImageDefData>();
    x.size = {d->size().x, d->size().y};
    x.pixelSize = {d->resolutionMMPerPixel().x, d->resolutionMMPerPixel().y};
    x.path = d->sourceFileName().c_str();
    x.loaded = d->isLoaded();
    x.units = std::uint8_t(d->resolutionUnits());
    return true;
  }
  if (auto* m = OdDbMaterial::cast(obj)) {
    if (addMaterial(m)) return true;
    skip("MATERIAL");
    return false;
  }
  if (auto* proxy = OdDbProxyObject::cast(obj); proxy && !proxy->originalDxfName().isEmpty()) {
    if (addProxyObject(proxy)) return true;
    // Files from 2010 on keep a table style's cell styles with the style,
    // and no map of them.
    if (proxy->originalDxfName() == OdString(L"CELLSTYLEMAP") && m_v >= DwgVersion::R2010) return false;
    skip(proxy->originalDxfName().toUtf8() + " (proxy)");
    return false;
  }
  const OdRxClass* cls = obj->isA();
  skip(cls && !cls->dxfName().isEmpty() ? cls->dxfName().toUtf8()
       : cls                            ? OdString(cls->name()).toUtf8()
                                        : std::string("object"));
  return false;
}

void DwgModelMaker::header() {
  DwgHeaderVars& v = m_out.model.header;
  m_out.model.hasHeader = true;
  v.fillMode = m_db.getFILLMODE();
  v.psLtScale = m_db.getPSLTSCALE();
  v.angDir = m_db.getANGDIR();
  v.mirrText = m_db.getMIRRTEXT();
  v.tileMode = m_db.getTILEMODE();
  v.lunits = m_db.getLUNITS();
  v.luprec = m_db.getLUPREC();
  v.aunits = m_db.getAUNITS();
  v.pdmode = m_db.getPDMODE();
  v.ltScale = m_db.getLTSCALE();
  v.textSize = m_db.getTEXTSIZE();
  v.angBase = m_db.getANGBASE();
  v.pdSize = m_db.getPDSIZE();
  v.celtScale = m_db.getCELTSCALE();
  v.clayer = h(m_db.getCLAYER());
  if (!v.clayer) v.clayer = h(m_db.getLayerZeroId());
  v.textStyle = h(m_db.getTEXTSTYLE());
  v.celtype = h(m_db.getLinetypeByLayerId());
  v.dimStyle = h(m_db.getDIMSTYLE());
  v.insBase = dwgPoint(m_db.getINSBASE());
  v.extMin = dwgPoint(m_db.getEXTMIN());
  v.extMax = dwgPoint(m_db.getEXTMAX());
  v.limMin = dwgPoint(m_db.getLIMMIN());
  v.limMax = dwgPoint(m_db.getLIMMAX());
  v.pExtMin = dwgPoint(m_db.getPEXTMIN());
  v.pExtMax = dwgPoint(m_db.getPEXTMAX());
  DwgHeaderTail& t = m_out.tail;
  t.namedObjects = h(m_db.getNamedObjectsDictionaryId());
  t.groupDict = h(m_db.getGroupDictionaryId());
  t.mlineStyleDict = h(m_db.getMLStyleDictionaryId());
  t.layoutDict = h(m_db.getLayoutDictionaryId());
  t.plotStyleDict = h(m_db.getPlotStyleNameDictionaryId());
  t.materialDict = h(m_db.getMaterialDictionaryId());
  t.visualStyleDict = h(m_db.getVisualStyleDictionaryId());
  // Interference checks show objects and the viewport in AutoCAD's own two
  // styles when the drawing has them.
  if (auto styles = odOpen<OdDbDictionary>(m_db.getVisualStyleDictionaryId())) {
    t.interfereObjVs = h(styles->getAt(L"Realistic"));
    t.interfereVpVs = h(styles->getAt(L"Wireframe"));
  }
  t.modelSpace = h(m_db.getModelSpaceId());
  t.paperSpace = h(m_db.getPaperSpaceId());
  t.ltByLayer = h(m_db.getLinetypeByLayerId());
  t.ltByBlock = h(m_db.getLinetypeByBlockId());
  t.ltContinuous = h(m_db.getLinetypeContinuousId());
  t.insUnits = std::int16_t(m_db.getINSUNITS());
  t.lwDisplay = m_db.getLWDISPLAY();
  // References to objects the file does not hold would dangle.
  for (std::uint64_t* ref : {&t.groupDict, &t.mlineStyleDict, &t.layoutDict, &t.plotStyleDict, &t.materialDict,
                             &t.visualStyleDict, &t.interfereObjVs, &t.interfereVpVs})
    if (!written(*ref)) *ref = 0;
}
