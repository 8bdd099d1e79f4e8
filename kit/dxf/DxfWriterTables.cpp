// Symbol tables and the objects section of the DXF writer: one small
// writer per record kind and per object kind, chosen from tables.
#include "DxfWriter.h"

#include "DxfTokenizer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {
// ---- table records ----

void writeLayer(DxfOutput& out, const OdDbSymbolTableRecord* rec) {
  auto* r = OdDbLayerTableRecord::cast(rec);
  const OdCmColor c = r->color();
  const OdInt16 index = c.isByColor() ? OdInt16(7) : c.colorIndex();
  out.integer(62, r->isOff() ? -index : index);
  if (c.isByColor()) out.integer(420, (OdInt64(c.red()) << 16) | (OdInt64(c.green()) << 8) | c.blue());
  out.recordName(6, r->linetypeObjectId(), "Continuous");
  if (!r->isPlottable()) out.integer(290, 0);
  out.integer(370, r->lineWeight());
  out.ref(390, r->plotStyleNameId());
  out.ref(347, r->materialId());
}

void writeLinetype(DxfOutput& out, const OdDbSymbolTableRecord* rec) {
  auto* r = OdDbLinetypeTableRecord::cast(rec);
  out.text(3, r->comments());
  out.integer(72, 65);
  out.integer(73, r->numDashes());
  out.real(40, r->patternLength());
  for (const OdDbLinetypeDash& d : r->dashes()) {
    out.real(49, d.length);
    out.integer(74, d.complexType);
    if (d.complexType == 0) continue;
    out.integer(75, d.shapeNumber);
    out.ref(340, d.styleId);
    out.real(46, d.scale);
    out.angle(50, d.rotation);
    out.real(44, d.offset.x);
    out.real(45, d.offset.y);
    if (d.isText()) out.text(9, d.text);
  }
}

void writeStyle(DxfOutput& out, const OdDbSymbolTableRecord* rec) {
  auto* r = OdDbTextStyleTableRecord::cast(rec);
  out.real(40, r->textSize());
  out.real(41, r->xScale());
  out.angle(50, r->obliquingAngle());
  out.integer(71, r->flagBits());
  out.real(42, r->priorSize());
  out.text(3, r->fileName());
  out.text(4, r->bigFontFileName());
}

// The view's UCS, and (2007 on) its visual style.
void writeUcsOf(DxfOutput& out, const OdDbAbstractViewTableRecord* r) {
  out.point(110, r->ucsOrigin());
  out.vector(111, r->ucsXAxis());
  out.vector(112, r->ucsYAxis());
  if (out.version >= OdDb::vAC21) out.ref(348, r->visualStyleId());
}

void writeView(DxfOutput& out, const OdDbSymbolTableRecord* rec) {
  auto* r = OdDbViewTableRecord::cast(rec);
  out.real(40, r->height());
  out.point2(10, r->centerPoint());
  out.real(41, r->width());
  out.vector(11, r->viewDirection());
  out.point(12, r->target());
  out.real(42, r->lensLength());
  out.real(43, r->frontClipDistance());
  out.real(44, r->backClipDistance());
  out.angle(50, r->viewTwist());
  out.integer(71, r->viewMode());
  out.integer(281, r->renderMode());
  writeUcsOf(out, r);
}

void writeVport(DxfOutput& out, const OdDbSymbolTableRecord* rec) {
  auto* r = OdDbViewportTableRecord::cast(rec);
  out.point2(10, r->lowerLeftCorner());
  out.point2(11, r->upperRightCorner());
  out.point2(12, r->centerPoint());
  out.vector(16, r->viewDirection());
  out.point(17, r->target());
  out.real(40, r->height());
  // The aspect ratio of a view whose height is tiny beside its width can
  // lie beyond what a DXF real holds; it is kept within the range the
  // reader takes.
  const double aspect = r->height() != 0 ? r->width() / r->height() : 1.0;
  out.real(41, std::isnan(aspect) ? 1.0 : std::clamp(aspect, -1e300, 1e300));
  out.real(42, r->lensLength());
  out.real(43, r->frontClipDistance());
  out.real(44, r->backClipDistance());
  out.angle(51, r->viewTwist());
  out.integer(71, r->viewMode());
  out.integer(72, r->circleSides());
  out.integer(281, r->renderMode());
  writeUcsOf(out, r);
}

void writeUcs(DxfOutput& out, const OdDbSymbolTableRecord* rec) {
  auto* r = OdDbUCSTableRecord::cast(rec);
  out.point(10, r->origin());
  out.vector(11, r->xAxis());
  out.vector(12, r->yAxis());
}

void writeDimStyle(DxfOutput& out, const OdDbSymbolTableRecord* rec) {
  auto* r = OdDbDimStyleTableRecord::cast(rec);
  for (const auto& v : r->values()) {
    // Kept from DWG files of 2010 on (the sub-units' factors and suffixes):
    // DXF has no group for them.
    if (v.code >= 295 && v.code <= 300) continue;
    switch (dxfValueKind(v.code)) {
      case DxfValueKind::kDouble: out.real(v.code, v.real); break;
      case DxfValueKind::kInt16:
      case DxfValueKind::kInt32:
      case DxfValueKind::kInt64:
      case DxfValueKind::kBool: out.integer(v.code, v.integer); break;
      case DxfValueKind::kHandle: out.ref(v.code, v.id); break;
      default: out.text(v.code, v.text); break;
    }
  }
}

void writeBlockRecord(DxfOutput& out, const OdDbSymbolTableRecord* rec) {
  out.ref(340, OdDbBlockTableRecord::cast(rec)->getLayoutId());
}

void writeAppId(DxfOutput&, const OdDbSymbolTableRecord*) {}

struct TableEntry {
  OdDbDatabase::TableKind kind;
  const char* name;
  const char* recordSubclass;
  void (*write)(DxfOutput&, const OdDbSymbolTableRecord*);
};

// In the order files keep them.
constexpr TableEntry kTables[] = {
    {OdDbDatabase::kViewportTable, "VPORT", "AcDbViewportTableRecord", writeVport},
    {OdDbDatabase::kLinetypeTable, "LTYPE", "AcDbLinetypeTableRecord", writeLinetype},
    {OdDbDatabase::kLayerTable, "LAYER", "AcDbLayerTableRecord", writeLayer},
    {OdDbDatabase::kTextStyleTable, "STYLE", "AcDbTextStyleTableRecord", writeStyle},
    {OdDbDatabase::kViewTable, "VIEW", "AcDbViewTableRecord", writeView},
    {OdDbDatabase::kUCSTable, "UCS", "AcDbUCSTableRecord", writeUcs},
    {OdDbDatabase::kRegAppTable, "APPID", "AcDbRegAppTableRecord", writeAppId},
    {OdDbDatabase::kDimStyleTable, "DIMSTYLE", "AcDbDimStyleTableRecord", writeDimStyle},
    {OdDbDatabase::kBlockTable, "BLOCK_RECORD", "AcDbBlockTableRecord", writeBlockRecord},
};

void writeTable(DxfOutput& out, const TableEntry& t) {
  auto table = odOpen<OdDbSymbolTable>(out.db.getTableId(t.kind));
  if (!table) return;
  const bool dimStyle = t.kind == OdDbDatabase::kDimStyleTable;
  std::vector<OdDbSymbolTableRecordPtr> records;
  for (auto it = table->newIterator(); !it->done(); it->step())
    if (auto rec = it->getRecord()) records.push_back(rec);
  out.raw(0, "TABLE");
  out.raw(2, t.name);
  out.handle(5, table->getDbHandle());
  out.raw(330, "0");
  out.raw(100, "AcDbSymbolTable");
  out.integer(70, OdInt64(records.size()));
  if (dimStyle) out.raw(100, "AcDbDimStyleTable");
  for (const auto& rec : records) {
    out.objectStart(t.name, rec.get(), table->objectId(), dimStyle ? 105 : 5);
    out.raw(100, "AcDbSymbolTableRecord");
    out.raw(100, t.recordSubclass);
    out.text(2, rec->getName());
    out.integer(70, rec->flags());
    t.write(out, rec.get());
    out.xdata(rec.get());
  }
  out.raw(0, "ENDTAB");
}

// ---- objects ----

bool written(const OdDbObject* obj);

void writeDictionaryBody(DxfOutput& out, const OdDbDictionary* d) {
  out.raw(100, "AcDbDictionary");
  if (d->isHardOwner()) out.integer(280, 0);
  out.integer(281, d->mergeStyle());
  for (const auto& [name, id] : d->entries()) {
    OdDbObjectPtr entry = id.openObject();
    // Entries that the file would not hold are left out.
    if (!entry || !written(entry.get())) continue;
    out.text(3, name);
    out.ref(d->isHardOwner() ? 360 : 350, id);
  }
}

bool writeDictionary(DxfOutput& out, const OdDbObject* obj) {
  auto* d = OdDbDictionary::cast(obj);
  out.objectStart(OdDbDictionaryWithDefault::cast(obj) ? "ACDBDICTIONARYWDFLT" : "DICTIONARY", obj, obj->ownerId());
  writeDictionaryBody(out, d);
  if (auto* wd = OdDbDictionaryWithDefault::cast(obj)) {
    out.raw(100, "AcDbDictionaryWithDefault");
    out.ref(340, wd->defaultId());
  }
  return true;
}

bool writeLayout(DxfOutput& out, const OdDbObject* obj) {
  auto* l = OdDbLayout::cast(obj);
  out.objectStart("LAYOUT", obj, obj->ownerId());
  out.raw(100, "AcDbPlotSettings");
  out.text(1, l->plotSettingsName());
  out.text(2, l->plotCfgName());
  out.text(4, l->canonicalMediaName());
  double left = 0, bottom = 0, right = 0, top = 0, w = 0, h = 0;
  l->getPlotPaperMargins(left, bottom, right, top);
  l->getPlotPaperSize(w, h);
  out.real(40, left);
  out.real(41, bottom);
  out.real(42, right);
  out.real(43, top);
  out.real(44, w);
  out.real(45, h);
  out.real(46, l->plotOrigin().x);
  out.real(47, l->plotOrigin().y);
  out.real(142, l->customPrintScaleNumerator());
  out.real(143, l->customPrintScaleDenominator());
  out.integer(70, l->plotLayoutFlags());
  out.integer(72, l->plotPaperUnits());
  out.integer(73, l->plotRotation());
  out.integer(74, l->plotType());
  out.text(7, l->currentStyleSheet());
  out.raw(100, "AcDbLayout");
  out.text(1, l->getLayoutName());
  out.integer(70, l->layoutFlags());
  out.integer(71, l->getTabOrder());
  out.point2(10, l->getLimitsMin());
  out.point2(11, l->getLimitsMax());
  out.point(12, l->getInsertionBase());
  out.point(14, l->getExtentsMin());
  out.point(15, l->getExtentsMax());
  out.ref(330, l->getBlockTableRecordId());
  out.ref(331, l->lastActiveViewportId());
  return true;
}

bool writeXrecord(DxfOutput& out, const OdDbObject* obj) {
  auto* x = OdDbXrecord::cast(obj);
  out.objectStart("XRECORD", obj, obj->ownerId());
  out.raw(100, "AcDbXrecord");
  out.integer(280, 1);
  OdResBufPtr chain = x->rbChain();
  for (const OdResBuf* p = chain.get(); p; p = p->nextRb()) {
    const int c = p->restype();
    switch (OdResBuf::kindOf(c)) {
      case OdResBuf::kPoint: out.point(c, p->getPoint3d()); break;
      case OdResBuf::kDouble: out.real(c, p->getDouble()); break;
      case OdResBuf::kInt16:
      case OdResBuf::kInt32:
      case OdResBuf::kInt64:
      case OdResBuf::kBool: out.integer(c, p->getInt64()); break;
      case OdResBuf::kHandle: out.handle(c, p->getHandle()); break;
      case OdResBuf::kBinary: out.raw(c, DxfOutput::hex(p->getBinaryChunk())); break;
      default: out.text(c, p->getString()); break;
    }
  }
  return true;
}

bool writePlaceHolder(DxfOutput& out, const OdDbObject* obj) {
  out.objectStart("ACDBPLACEHOLDER", obj, obj->ownerId());
  return true;
}

bool writeMaterial(DxfOutput& out, const OdDbObject* obj) {
  auto* m = OdDbMaterial::cast(obj);
  out.objectStart("MATERIAL", obj, obj->ownerId());
  out.raw(100, "AcDbMaterial");
  if (!m->groups().empty()) {
    for (const OdDbDxfGroup& g : m->groups()) out.kept(g.code, g.value);
    return true;
  }
  out.text(1, m->name());
  out.text(2, m->description());
  return true;
}

bool writeImageDef(DxfOutput& out, const OdDbObject* obj) {
  auto* d = OdDbRasterImageDef::cast(obj);
  out.objectStart("IMAGEDEF", obj, obj->ownerId());
  out.raw(100, "AcDbRasterImageDef");
  out.integer(90, 0);
  out.text(1, d->sourceFileName());
  out.point2(10, OdGePoint2d(d->size().x, d->size().y));
  out.point2(11, OdGePoint2d(d->resolutionMMPerPixel().x, d->resolutionMMPerPixel().y));
  out.integer(280, d->isLoaded() ? 1 : 0);
  out.integer(281, d->resolutionUnits());
  return true;
}

// A colour as an index and, for true colours, the RGB value after it.
void styleColor(DxfOutput& out, const OdCmEntityColor& c) {
  if (c.isByColor()) {
    out.integer(62, 7);
    out.integer(420, (OdInt64(c.red()) << 16) | (OdInt64(c.green()) << 8) | c.blue());
  } else {
    out.integer(62, c.colorIndex());
  }
}

bool writeMlineStyle(DxfOutput& out, const OdDbObject* obj) {
  auto* m = OdDbMlineStyle::cast(obj);
  out.objectStart("MLINESTYLE", obj, obj->ownerId());
  out.raw(100, "AcDbMlineStyle");
  out.text(2, m->name());
  out.integer(70, m->flags());
  out.text(3, m->description());
  styleColor(out, m->fillColor());
  out.angle(51, m->startAngle());
  out.angle(52, m->endAngle());
  out.integer(71, m->numElements());
  for (const OdDbMlineStyleElement& e : m->elements()) {
    out.real(49, e.offset);
    styleColor(out, e.color);
    out.text(6, e.linetype.isEmpty() ? OdString(L"BYLAYER") : e.linetype);
  }
  return true;
}

bool writeProxyObject(DxfOutput& out, const OdDbObject* obj) {
  auto* p = OdDbProxyObject::cast(obj);
  if (p->groups().empty()) return false;
  out.raw(0, out.encode(p->originalDxfName()));
  for (const OdDbDxfGroup& g : p->groups()) out.kept(g.code, g.value);
  // Its groups name its extension dictionary; the dictionary and what it
  // holds (a table style's cell style map) are written after it.
  if (!obj->extensionDictionary().isNull()) out.extensionDictionaries.push_back(obj->extensionDictionary());
  return true;
}

struct ObjectEntry {
  const OdRxClass* (*cls)();
  bool (*write)(DxfOutput&, const OdDbObject*);
};

template <class T> const OdRxClass* classOf() { return T::desc(); }

constexpr ObjectEntry kObjectWriters[] = {
    {classOf<OdDbDictionary>, writeDictionary}, {classOf<OdDbLayout>, writeLayout},
    {classOf<OdDbXrecord>, writeXrecord},       {classOf<OdDbPlaceHolder>, writePlaceHolder},
    {classOf<OdDbMaterial>, writeMaterial},     {classOf<OdDbRasterImageDef>, writeImageDef},
    {classOf<OdDbMlineStyle>, writeMlineStyle}, {classOf<OdDbProxyObject>, writeProxyObject},
};

bool written(const OdDbObject* obj) {
  if (OdDbEntity::cast(obj)) return odDxfWriterWrites(obj);
  if (OdDbSymbolTableRecord::cast(obj) || OdDbSymbolTable::cast(obj)) return true;
  if (auto* p = OdDbProxyObject::cast(obj)) return !p->groups().empty();
  for (const ObjectEntry& e : kObjectWriters)
    if (obj->isKindOf(e.cls())) return true;
  return false;
}

// Objects reachable from the named objects dictionary and from the
// extension dictionaries, each once, the named objects dictionary first.
class ObjectWalk {
 public:
  explicit ObjectWalk(DxfOutput& out) : m_out(out) {}
  void run() {
    m_queue.push_back(m_out.db.getNamedObjectsDictionaryId());
    for (std::size_t i = 0;; ++i) {
      // Extension dictionaries found while writing join the queue.
      m_queue.insert(m_queue.end(), m_out.extensionDictionaries.begin(), m_out.extensionDictionaries.end());
      m_out.extensionDictionaries.clear();
      if (i >= m_queue.size()) break;
      visit(m_queue[i]);
    }
  }

 private:
  void visit(OdDbObjectId id) {
    if (id.isNull() || !m_seen.insert(OdUInt64(id.getHandle())).second) return;
    OdDbObjectPtr obj = id.openObject();
    if (!obj || OdDbEntity::cast(obj.get()) || OdDbSymbolTableRecord::cast(obj.get()) ||
        OdDbSymbolTable::cast(obj.get()))
      return;
    for (const ObjectEntry& e : kObjectWriters) {
      if (!obj->isKindOf(e.cls())) continue;
      if (e.write(m_out, obj.get())) m_out.xdata(obj.get());
      break;
    }
    if (auto* d = OdDbDictionary::cast(obj.get()))
      for (const auto& [name, entry] : d->entries()) m_queue.push_back(entry);
  }
  DxfOutput& m_out;
  std::vector<OdDbObjectId> m_queue;
  std::unordered_set<OdUInt64> m_seen;
};
}  // namespace

void dxfWriteTables(DxfOutput& out) {
  for (const TableEntry& t : kTables) writeTable(out, t);
}

void dxfWriteObjects(DxfOutput& out) { ObjectWalk(out).run(); }
