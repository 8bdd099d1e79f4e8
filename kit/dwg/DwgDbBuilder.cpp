#include "DwgDbBuilder.h"

#include "OdDbAuditInfo.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbCurves.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDimension.h"
#include "OdDbFaces.h"
#include "OdDbHatch.h"
#include "OdDbLayout.h"
#include "OdDbLeaders.h"
#include "OdDbMline.h"
#include "OdDbRasterImage.h"
#include "OdDbOtherEntities.h"
#include "OdDbPolylines.h"
#include "OdDbReadValues.h"
#include "OdDbSymbolTableRecords.h"
#include "OdDbTexts.h"
#include "OdDbViewport.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeOcs.h"
#include "OdResBuf.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

OdGePoint3d pt(const DwgPoint3& p) { return {p.x, p.y, p.z}; }
OdGePoint3d pt(const DwgPoint2& p, double z) { return {p.x, p.y, z}; }
OdGePoint2d pt2(const DwgPoint2& p) { return {p.x, p.y}; }
OdGeVector3d vec(const DwgPoint3& p) { return {p.x, p.y, p.z}; }
// Normals as the drawing uses them: zero or non-finite ones are the z axis.
OdGeVector3d normalOf(const DwgPoint3& p) { return odGeCleanNormal(vec(p)); }

// Line weights are stored as an index into the standard weights.
// Splines made by fit points keep only their fit data in files of 2013 and
// later; the control points and knots, which DXF files list beside the fit
// data, are those of the cubic through the fit points with the stored end
// tangents as its derivatives.
void addControlData(OdDbSpline& e) {
  if (e.numFitPoints() < 2) return;
  const std::vector<OdGePoint3d> fit(e.fitPoints().begin(), e.fitPoints().end());
  const OdGeNurbCurve3d c =
      OdGeNurbCurve3d::fromFitPoints(fit, e.degree(), e.startTangent(), e.endTangent(), true);
  if (!c.isValid() || c.degree() != e.degree()) return;
  for (double k : c.knots()) e.knots().append(k);
  for (const OdGePoint3d& p : c.controlPoints()) e.controlPoints().append(p);
}

OdDb::LineWeight lineWeightOf(int code) {
  static constexpr int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (code >= 0 && code < int(std::size(kWeights))) return OdDb::LineWeight(kWeights[code]);
  if (code == 29) return OdDb::kLnWtByLayer;
  if (code == 30) return OdDb::kLnWtByBlock;
  return OdDb::kLnWtByLwDefault;
}

OdCmEntityColor colorOf(const DwgColor& c) {
  OdCmEntityColor e;
  if (c.hasRgb) e.setRGB(std::uint8_t(c.rgb >> 16), std::uint8_t(c.rgb >> 8), std::uint8_t(c.rgb));
  else e.setColorIndex(c.index);
  return e;
}

class Builder {
 public:
  Builder(const DwgModel& m, OdDbDatabase& db, OdDbAuditInfo* audit) : m_m(m), m_db(db), m_audit(audit) {}

  void run() {
    m_db.setACADVER(OdString(dwgVersionSignature(m_m.version)));
    m_db.setOriginalFileVersion(odDwgVersionFromName(dwgVersionSignature(m_m.version)));
    m_db.setDWGCODEPAGE(OdString(dwgCodePageName(m_m.codePage)));
    // Objects in file order, those with a repeated handle among them.
    auto dup = m_m.duplicates.begin();
    std::uint64_t last = 0;
    for (std::size_t i = 0; i <= m_m.order.size(); ++i) {
      for (; dup != m_m.duplicates.end() && dup->before <= i; ++dup) m_inFile.push_back(&dup->object);
      if (i == m_m.order.size()) break;
      m_inFile.push_back(&m_m.objects.at(m_m.order[i]));
      last = std::max(last, m_m.order[i]);
    }
    // New handles (for repeated ones) come after every handle of the file.
    if (last < (std::uint64_t(1) << 48)) m_db.setHandseed(OdDbHandle(last + 1));
    // Children (vertices, attributes, their end markers) by parent, in file order.
    for (const DwgObject* o : m_inFile)
      if (o->isEntity && o->ent.entMode == 0) m_children[o->owner].push_back(o);
    for (const DwgObject* o : m_inFile) addTableOrObject(*o);
    addEntitiesInDrawingOrder();
    numberViewports();
    if (m_m.modelSpace) m_db.setModelSpaceId(id(m_m.modelSpace));
    if (m_m.paperSpace) m_db.setPaperSpaceId(id(m_m.paperSpace));
    if (m_m.hasHeader) setHeader(m_m.header);
    resolveArrowNames();
    dropBrokenLinks();
    m_db.finishLoading(m_audit);
    // The ByBlock and Continuous linetypes are known once loading has made
    // sure that they exist.
    for (const auto& [eid, byBlock] : m_namedLinetypes)
      if (auto e = odOpen<OdDbEntity>(eid))
        e->setLinetype(byBlock ? m_db.getLinetypeByBlockId() : m_db.getLinetypeContinuousId());
  }

  void setHeader(const DwgHeaderVars& h) {
    m_db.setFILLMODE(h.fillMode);
    m_db.setPSLTSCALE(h.psLtScale);
    m_db.setANGDIR(h.angDir);
    m_db.setMIRRTEXT(h.mirrText);
    m_db.setTILEMODE(h.tileMode);
    m_db.setLUNITS(h.lunits);
    m_db.setLUPREC(h.luprec);
    m_db.setAUNITS(h.aunits);
    m_db.setPDMODE(h.pdmode);
    m_db.setLTSCALE(h.ltScale);
    m_db.setTEXTSIZE(h.textSize);
    m_db.setANGBASE(h.angBase);
    m_db.setPDSIZE(h.pdSize);
    m_db.setCELTSCALE(h.celtScale);
    if (h.clayer) m_db.setCLAYER(id(h.clayer));
    if (h.textStyle) m_db.setTEXTSTYLE(id(h.textStyle));
    if (h.dimStyle) m_db.setDIMSTYLE(id(h.dimStyle));
    if (h.handseed < (std::uint64_t(1) << 48)) m_db.setHandseed(OdDbHandle(h.handseed));
    m_db.setINSBASE(pt(h.insBase));
    m_db.setEXTMIN(pt(h.extMin));
    m_db.setEXTMAX(pt(h.extMax));
    m_db.setLIMMIN(pt2(h.limMin));
    m_db.setLIMMAX(pt2(h.limMax));
    m_db.setPEXTMIN(pt(h.pExtMin));
    m_db.setPEXTMAX(pt(h.pExtMax));
  }

  // References of the database to its tables and dictionaries must lead to
  // objects of the right kind; damage can make them point anywhere. Broken
  // ones are dropped so that finishing the database makes new ones.
  void dropBrokenLinks() {
    for (int k = 0; k < OdDbDatabase::kTableKindCount; ++k) {
      auto kind = OdDbDatabase::TableKind(k);
      OdDbObjectId tid = m_db.getTableId(kind);
      if (!tid.isNull() && !odOpen<OdDbSymbolTable>(tid)) {
        report("Table", tid.getHandle());
        m_db.setTableId(kind, OdDbObjectId());
      }
    }
    if (!m_db.getModelSpaceId().isNull() && !odOpen<OdDbBlockTableRecord>(m_db.getModelSpaceId()))
      m_db.setModelSpaceId(OdDbObjectId());
    if (!m_db.getPaperSpaceId().isNull() && !odOpen<OdDbBlockTableRecord>(m_db.getPaperSpaceId()))
      m_db.setPaperSpaceId(OdDbObjectId());
    auto nod = odOpen<OdDbDictionary>(m_db.getNamedObjectsDictionaryId());
    if (!nod) {
      m_db.setNamedObjectsDictionaryId(OdDbObjectId());
      return;
    }
    std::vector<OdString> broken;
    for (const auto& [name, entry] : nod->entries())
      if (name.iCompare(OdString(L"ACAD_LAYOUT")) == 0 && !odOpen<OdDbDictionary>(entry)) broken.push_back(name);
    for (const OdString& name : broken) {
      report("Layout dictionary", 0);
      nod->remove(name);
    }
  }

 private:
  OdDbObjectId id(std::uint64_t h) { return h ? m_db.getOdDbObjectId(OdDbHandle(h), true) : OdDbObjectId(); }

  const DwgObject* find(std::uint64_t h) const {
    auto it = m_m.objects.find(h);
    return it == m_m.objects.end() ? nullptr : &it->second;
  }

  std::uint64_t blockOf(const DwgObject& o) const {
    return o.ent.entMode == 2 ? m_m.modelSpace : o.ent.entMode == 1 ? m_m.paperSpace : o.owner;
  }

  // Entities go into their blocks in drawing order: the block's list of
  // entities (2004+), or the chain from its first entity (R13-R2000). Those
  // the list misses follow in file order.
  void addEntitiesInDrawingOrder() {
    std::unordered_map<std::uint64_t, std::vector<const DwgObject*>> members;
    std::vector<std::uint64_t> blocks;
    for (const DwgObject* o : m_inFile) {
      if (!o->isEntity || !isBlockEntity(*o) || o->type == DwgType::Block || o->type == DwgType::EndBlk) continue;
      auto& list = members[blockOf(*o)];
      if (list.empty()) blocks.push_back(blockOf(*o));
      list.push_back(o);
    }
    for (std::uint64_t block : blocks) {
      const std::vector<const DwgObject*>& inFile = members[block];
      std::unordered_map<const DwgObject*, bool> pending;
      for (const DwgObject* o : inFile) pending[o] = true;
      std::vector<const DwgObject*> ordered;
      auto takeObject = [&](const DwgObject* o) {
        auto it = pending.find(o);
        if (it == pending.end() || !it->second) return false;
        it->second = false;
        ordered.push_back(o);
        return true;
      };
      // The lists name entities by handle: a repeated handle names the first.
      auto take = [&](std::uint64_t h) { return takeObject(find(h)); };
      const DwgObject* header = find(block);
      const auto* b = header ? std::get_if<DwgBlockHeaderData>(&header->fields) : nullptr;
      if (b && !b->owned.empty()) {
        for (std::uint64_t h : b->owned) take(h);
      } else if (b && b->firstEntity) {
        for (std::uint64_t h = b->firstEntity; h && ordered.size() < inFile.size();) {
          const DwgObject* e = find(h);
          if (!e || !take(h) || e->ent.noLinks) break;
          h = e->ent.next;
        }
      }
      for (const DwgObject* o : inFile) takeObject(o);
      for (const DwgObject* o : ordered) addBlockEntity(*o);
    }
  }

  // Arrow blocks named by R13-R14 dimension styles, once the blocks are known.
  void resolveArrowNames() {
    auto blocks = odOpen<OdDbSymbolTable>(m_db.getBlockTableId());
    if (!blocks) return;
    for (const ArrowName& a : m_arrowNames) {
      auto style = odOpen<OdDbDimStyleTableRecord>(a.style);
      OdDbDimStyleTableRecord::Value ref;
      ref.code = a.code;
      // Built-in arrowheads are named without the underscore of their blocks.
      ref.id = blocks->getAt(a.name);
      if (ref.id.isNull()) ref.id = blocks->getAt(OdString(L"_") + a.name);
      if (style && !ref.id.isNull()) style->set(ref);
    }
  }

  // Viewports are numbered in their layout's drawing order, the overall
  // paper-space viewport first; the file keeps no number of them.
  void numberViewports() {
    for (const auto& [h, o] : m_m.objects) {
      if (o.type != DwgType::BlockHeader) continue;
      auto block = odOpen<OdDbBlockTableRecord>(id(h));
      if (!block) continue;
      OdInt16 number = 0;
      for (OdDbObjectId eid : block->entityIds())
        if (auto vp = odOpen<OdDbViewport>(eid)) vp->setNumber(++number);
    }
  }

  // An entity that sits directly in a block (not a vertex or attribute).
  bool isBlockEntity(const DwgObject& o) const {
    if (o.ent.entMode != 0) return true;
    const DwgObject* owner = find(o.owner);
    return owner && owner->type == DwgType::BlockHeader;
  }

  void report(const std::string& what, std::uint64_t h) {
    if (m_audit) m_audit->reportError(OdString(what), OdDbHandle(h).ascii(), OdString(L"invalid"), OdString(L"skipped"));
  }

  // Adds the database object made of `o`; an object of the file becomes
  // one database object at most, even when damage names it twice.
  OdDbObjectId add(OdDbObject* obj, const DwgObject& o, OdDbObjectId owner) {
    if (!m_added.insert(&o).second) {
      report("Object used twice", o.handle);
      return OdDbObjectId();
    }
    OdDbObjectId oid = odDbAddReadObject(m_db, obj, owner, OdDbHandle(o.handle), m_audit);
    if (o.xdict) obj->setExtensionDictionary(id(o.xdict));
    for (std::uint64_t r : o.reactors) obj->addReactor(id(r));
    if (!o.eed.empty()) {
      if (OdResBufPtr x = xdata(o)) obj->setXData(x.get());
    }
    if (o.isEntity && (o.ent.ltFlags == 1 || o.ent.ltFlags == 2) && !oid.isNull())
      m_namedLinetypes.emplace_back(oid, o.ent.ltFlags == 1);
    return oid;
  }

  // ---- extended data ----
  OdString appName(std::uint64_t h) const {
    const DwgObject* a = find(h);
    if (a)
      if (const auto* app = std::get_if<DwgAppIdData>(&a->fields)) return OdString(app->entry.name);
    return OdString();
  }

  OdResBufPtr xdata(const DwgObject& o) {
    OdResBufPtr head, tail;
    auto append = [&](OdResBufPtr rb) {
      if (!head) head = tail = rb;
      else tail = tail->setNext(rb);
    };
    for (const DwgEed& e : o.eed) {
      OdString app = appName(e.appHandle);
      if (app.isEmpty()) continue;
      append(OdResBuf::newRb(1001, app));
      try {
        readEed(e.data, append);
      } catch (const OdError&) {
        report("Extended data", o.handle);
      }
    }
    return head;
  }

  template <class Append>
  void readEed(const std::string& data, Append&& append) {
    DwgBitReader r(data, m_m.version, m_m.codePage);
    while (r.bitsLeft() >= 8) {
      std::uint8_t code = r.RC();
      switch (code) {
        case 0: {
          std::wstring text;
          if (m_m.version >= DwgVersion::R2007) {
            std::size_t n = r.RSu();
            if (n * 16 > r.bitsLeft()) throw OdError(eCorruptedFile);
            for (std::size_t i = 0; i < n; ++i) text.push_back(wchar_t(r.RSu()));
          } else {
            std::size_t n = r.RC();
            r.RS();  // code page
            text = dwgDecodeCodePage(r.rawBytes(n), m_m.codePage);
          }
          append(OdResBuf::newRb(1000, OdString(text)));
          break;
        }
        case 2: append(OdResBuf::newRb(1002, OdString(r.RC() ? L"}" : L"{"))); break;
        case 3:
        case 5: {
          std::uint64_t h = 0;
          for (int i = 0; i < 8; ++i) h = (h << 8) | r.RC();
          auto rb = OdResBuf::newRb(1000 + code);
          rb->setHandle(OdDbHandle(h));
          // A layer is named in extended data; the file keeps its handle.
          if (code == 3) {
            const DwgObject* layer = find(h);
            const auto* l = layer ? std::get_if<DwgLayerData>(&layer->fields) : nullptr;
            rb->setString(l ? OdString(l->entry.name) : OdString());
          }
          append(rb);
          break;
        }
        case 4: {
          std::size_t n = r.RC();
          auto rb = OdResBuf::newRb(1004);
          rb->setBinaryChunk(r.rawBytes(n));
          append(rb);
          break;
        }
        case 10: case 11: case 12: case 13: {
          DwgPoint3 p = r.RD3();
          append(OdResBuf::newRb(1000 + code, pt(p)));
          break;
        }
        case 40: case 41: case 42: append(OdResBuf::newRb(1000 + code, r.RD())); break;
        case 70: {
          auto rb = OdResBuf::newRb(1070);
          rb->setInt16(r.RS());
          append(rb);
          break;
        }
        case 71: append(OdResBuf::newRb(1071, OdInt32(r.RL()))); break;
        default: throw OdError(eCorruptedFile, OdString("unknown extended data code"));
      }
    }
  }

  // ---- tables, records, dictionaries, layouts ----
  template <class Table>
  void addTable(const DwgObject& o, OdDbDatabase::TableKind kind) {
    auto t = odMakeObject<Table>();
    OdDbObjectId tid = add(t.get(), o, OdDbObjectId());
    if (!tid.isNull()) m_db.setTableId(kind, tid);
  }

  template <class Record>
  OdSmartPtr<Record> addRecord(const DwgObject& o, const DwgTableEntry& e) {
    auto rec = odMakeObject<Record>();
    rec->setName(OdString(e.name));
    if (add(rec.get(), o, id(o.owner)).isNull()) return nullptr;
    // Text styles of shape files have no name: they are kept, not listed.
    if (e.name.empty()) return rec;
    if (auto table = odOpen<OdDbSymbolTable>(id(o.owner))) {
      try {
        table->add(rec.get());
      } catch (const OdError&) {
        report("Table record name used twice", o.handle);
      }
    }
    return rec;
  }

  void addTableOrObject(const DwgObject& o) {
    switch (o.type) {
      case DwgType::BlockControl: addTable<OdDbBlockTable>(o, OdDbDatabase::kBlockTable); return;
      case DwgType::LayerControl: addTable<OdDbLayerTable>(o, OdDbDatabase::kLayerTable); return;
      case DwgType::StyleControl: addTable<OdDbTextStyleTable>(o, OdDbDatabase::kTextStyleTable); return;
      case DwgType::LtypeControl: addTable<OdDbLinetypeTable>(o, OdDbDatabase::kLinetypeTable); return;
      case DwgType::ViewControl: addTable<OdDbViewTable>(o, OdDbDatabase::kViewTable); return;
      case DwgType::UcsControl: addTable<OdDbUCSTable>(o, OdDbDatabase::kUCSTable); return;
      case DwgType::VportControl: addTable<OdDbViewportTable>(o, OdDbDatabase::kViewportTable); return;
      case DwgType::AppIdControl: addTable<OdDbRegAppTable>(o, OdDbDatabase::kRegAppTable); return;
      case DwgType::DimStyleControl: addTable<OdDbDimStyleTable>(o, OdDbDatabase::kDimStyleTable); return;
      default: break;
    }
    if (const auto* b = std::get_if<DwgBlockHeaderData>(&o.fields)) {
      auto rec = addRecord<OdDbBlockTableRecord>(o, b->entry);
      if (!rec) return;
      OdInt16 flags = 0;
      if (b->anonymous) flags |= OdDbBlockTableRecord::kAnonymous;
      if (b->hasAttribs) flags |= OdDbBlockTableRecord::kHasAttributes;
      if (b->isXref) flags |= OdDbBlockTableRecord::kXref;
      if (b->isOverlaid) flags |= OdDbBlockTableRecord::kOverlay;
      rec->setBlockFlags(flags);
      rec->setOrigin(pt(b->base));
      rec->setPathName(OdString(b->xrefPath));
      rec->setComments(OdString(b->description));
      if (b->layout) rec->setLayoutId(id(b->layout));
      addMarker<OdDbBlockBegin>(b->blockEntity, rec->objectId(), [&](auto id) { rec->setBlockBeginId(id); });
      addMarker<OdDbBlockEnd>(b->endBlk, rec->objectId(), [&](auto id) { rec->setBlockEndId(id); });
    } else if (const auto* l = std::get_if<DwgLayerData>(&o.fields)) {
      auto rec = addRecord<OdDbLayerTableRecord>(o, l->entry);
      if (!rec) return;
      rec->setIsFrozen(l->frozen);
      rec->setIsOff(l->off);
      rec->setIsLocked(l->locked);
      rec->setIsPlottable(l->plot);
      rec->setColor(odDbLayerColor(OdCmColor(colorOf(l->color))));
      rec->setLineWeight(lineWeightOf(l->lineWeight));
      if (l->ltype) rec->setLinetypeObjectId(id(l->ltype));
      if (l->plotStyle) rec->setPlotStyleName(id(l->plotStyle));
      if (l->material) rec->setMaterialId(id(l->material));
      // Transparency is kept in the extended data of application AcCmTransparency.
      if (OdResBufPtr rb = rec->xData(OdString(L"AcCmTransparency")); rb && rb->next() && rb->next()->restype() == 1071) {
        OdCmTransparency t;
        t.serializeIn(OdUInt32(rb->next()->getInt32()));
        rec->setTransparency(t);
      }
    } else if (const auto* lt = std::get_if<DwgLtypeData>(&o.fields)) {
      auto rec = addRecord<OdDbLinetypeTableRecord>(o, lt->entry);
      if (!rec) return;
      rec->setComments(OdString(lt->description));
      rec->setPatternLength(lt->patternLength);
      for (const DwgLtypeDash& d : lt->dashes) {
        OdDbLinetypeDash dash;
        dash.length = d.length;
        dash.complexType = d.shapeFlag;
        dash.shapeNumber = d.shapeCode;
        dash.styleId = id(d.style);
        dash.scale = d.scale;
        dash.rotation = d.rotation;
        dash.offset = OdGeVector2d(d.offset.x, d.offset.y);
        rec->dashes().push_back(dash);
      }
    } else if (const auto* st = std::get_if<DwgStyleData>(&o.fields)) {
      auto rec = addRecord<OdDbTextStyleTableRecord>(o, st->entry);
      if (!rec) return;
      rec->setIsShapeFile(st->isShapeFile);
      rec->setIsVertical(st->vertical);
      rec->setTextSize(st->fixedHeight);
      rec->setXScale(st->widthFactor);
      rec->setObliquingAngle(st->oblique);
      rec->setPriorSize(st->lastHeight);
      rec->setFlagBits(st->generation);
      rec->setFileName(OdString(st->font));
      rec->setBigFontFileName(OdString(st->bigFont));
      // The TrueType face is kept in the extended data of application ACAD:
      // 1000 face name, 1071 flags.
      OdString face;
      OdInt32 flags = 0;
      for (OdResBufPtr rb = rec->xData(OdString(L"ACAD")); rb; rb = rb->next()) {
        if (rb->restype() == 1000 && face.isEmpty()) face = rb->getString();
        else if (rb->restype() == 1071) flags = rb->getInt32();
      }
      if (!face.isEmpty())
        rec->setFont(face, (flags & 0x2000000) != 0, (flags & 0x1000000) != 0, flags & 0xFF, (flags >> 8) & 0xFF);
    } else if (const auto* app = std::get_if<DwgAppIdData>(&o.fields)) {
      addRecord<OdDbRegAppTableRecord>(o, app->entry);
    } else if (const auto* d = std::get_if<DwgDictionaryData>(&o.fields)) {
      auto dict = odMakeObject<OdDbDictionary>();
      dict->setHardOwner(d->hardOwner);
      dict->setMergeStyle(d->cloning);
      for (std::size_t i = 0; i < d->names.size() && i < d->items.size(); ++i)
        if (d->items[i]) dict->setAt(OdString(d->names[i]), id(d->items[i]));
      OdDbObjectId did = add(dict.get(), o, id(o.owner));
      if (o.owner == 0 && !did.isNull() && m_db.getNamedObjectsDictionaryId().isNull())
        m_db.setNamedObjectsDictionaryId(did);
    } else if (const auto* x = std::get_if<DwgXRecordData>(&o.fields)) {
      auto rec = odMakeObject<OdDbXrecord>();
      try {
        rec->setFromRbChain(xrecordData(x->data));
      } catch (const OdError&) {
        report("Xrecord data", o.handle);
      }
      add(rec.get(), o, id(o.owner));
    } else if (const auto* g = std::get_if<DwgGroupData>(&o.fields)) {
      // Groups and draw-order tables are kept with their DXF groups, as the
      // DXF reader keeps them.
      auto p = proxyObject(o, "AcDbGroup");
      auto& gs = p->groups();
      gs.push_back({300, OdString(g->description).toUtf8()});
      gs.push_back({70, std::to_string(g->unnamed)});
      gs.push_back({71, std::to_string(g->selectable)});
      for (std::uint64_t h : g->entities) gs.push_back({340, hex(h)});
      add(p.get(), o, id(o.owner));
    } else if (const auto* so = std::get_if<DwgSortEntsData>(&o.fields)) {
      auto p = proxyObject(o, "AcDbSortentsTable");
      auto& gs = p->groups();
      gs.push_back({330, hex(so->block)});
      for (std::size_t i = 0; i < so->entities.size() && i < so->sortHandles.size(); ++i) {
        gs.push_back({331, hex(so->entities[i])});
        gs.push_back({5, hex(so->sortHandles[i])});
      }
      add(p.get(), o, id(o.owner));
    } else if (const auto* lay = std::get_if<DwgLayoutData>(&o.fields)) {
      auto layout = odMakeObject<OdDbLayout>();
      layout->setPlotSettingsName(OdString(lay->pageSetupName));
      layout->setPlotCfgName(OdString(lay->printerName));
      layout->setCanonicalMediaName(OdString(lay->paperSize));
      layout->setCurrentStyleSheet(OdString(lay->styleSheet));
      layout->setPlotPaperSize(lay->paperWidth, lay->paperHeight);
      layout->setPlotPaperMargins(lay->margins[0], lay->margins[1], lay->margins[2], lay->margins[3]);
      layout->setPlotOrigin(pt2(lay->plotOrigin));
      layout->setPlotPaperUnits(OdDb::PlotPaperUnits(lay->paperUnits));
      layout->setPlotLayoutFlags(lay->plotFlags);
      layout->setPlotRotation(lay->plotRotation);
      layout->setPlotType(lay->plotType);
      layout->setCustomPrintScale(lay->realUnits, lay->drawingUnits);
      layout->setLayoutName(OdString(lay->name));
      layout->setTabOrder(lay->tabOrder);
      layout->setLayoutFlags(lay->flags);
      layout->setBlockTableRecordId(id(lay->block));
      layout->setLimits(pt2(lay->limMin), pt2(lay->limMax));
      layout->setExtents(pt(lay->extMin), pt(lay->extMax));
      layout->setInsertionBase(pt(lay->insBase));
      if (lay->lastViewport) layout->setLastActiveViewportId(id(lay->lastViewport));
      add(layout.get(), o, id(o.owner));
    } else if (const auto* ms = std::get_if<DwgMLineStyleData>(&o.fields)) {
      auto st = odMakeObject<OdDbMlineStyle>();
      st->setName(OdString(ms->name));
      st->setDescription(OdString(ms->description));
      st->setFlags(ms->flags);
      st->setFillColor(colorOf(ms->fill));
      st->setStartAngle(ms->startAngle);
      st->setEndAngle(ms->endAngle);
      for (const DwgMLineStyleElement& el : ms->elements) {
        OdDbMlineStyleElement me;
        me.offset = el.offset;
        me.color = colorOf(el.color);
        // Linetypes are given by index before 2018: 32767 by layer, 32766 by block.
        if (el.ltype) {
          if (auto lt = odOpen<OdDbSymbolTableRecord>(id(el.ltype))) me.linetype = lt->getName();
        } else {
          me.linetype = el.ltIndex == 32766 ? OdString(L"BYBLOCK") : OdString(L"BYLAYER");
        }
        st->elements().append(me);
      }
      add(st.get(), o, id(o.owner));
    } else if (const auto* def = std::get_if<DwgImageDefData>(&o.fields)) {
      auto d = odMakeObject<OdDbRasterImageDef>();
      d->setSourceFileName(OdString(def->path));
      d->setSize(OdGeVector2d(def->size.x, def->size.y));
      d->setResolutionMMPerPixel(OdGeVector2d(def->pixelSize.x, def->pixelSize.y));
      d->setLoaded(def->loaded);
      d->setResolutionUnits(OdInt8(def->units));
      add(d.get(), o, id(o.owner));
    } else if (const auto* v = std::get_if<DwgViewData>(&o.fields)) {
      OdSmartPtr<OdDbAbstractViewTableRecord> rec;
      if (o.type == DwgType::Vport) {
        auto vp = addRecord<OdDbViewportTableRecord>(o, v->entry);
        if (!vp) return;
        vp->setLowerLeftCorner(pt2(v->lowerLeft));
        vp->setUpperRightCorner(pt2(v->upperRight));
        vp->setCircleSides(v->circleSides);
        rec = vp;
      } else {
        auto view = addRecord<OdDbViewTableRecord>(o, v->entry);
        if (!view) return;
        view->setIsPaperspaceView(v->paperSpace);
        rec = view;
      }
      rec->setCenterPoint(pt2(v->center));
      rec->setHeight(v->height);
      rec->setWidth(v->width);
      rec->setTarget(pt(v->target));
      rec->setViewDirection(vec(v->direction));
      rec->setViewTwist(v->twist);
      rec->setLensLength(v->lens);
      rec->setFrontClipDistance(v->front);
      rec->setBackClipDistance(v->back);
      rec->setViewMode(v->viewMode);
      rec->setRenderMode(odDbRenderMode(v->renderMode));
    } else if (const auto* ds = std::get_if<DwgDimStyleData>(&o.fields)) {
      auto rec = addRecord<OdDbDimStyleTableRecord>(o, ds->entry);
      if (!rec) return;
      for (const DwgDimValue& dv : ds->values) {
        OdDbDimStyleTableRecord::Value v;
        v.code = dv.code;
        switch (dv.kind) {
          case DwgDimValue::Real: v.real = dv.real; break;
          case DwgDimValue::Int: v.integer = dv.integer; v.real = dv.integer; break;
          case DwgDimValue::Text: v.text = OdString(dv.text); break;
          case DwgDimValue::Handle:
            if (!dv.handle) continue;
            v.id = id(dv.handle);
            break;
          case DwgDimValue::Color: v.integer = dv.color.index; v.real = dv.color.index; break;
        }
        rec->set(v);
        // R13-R14 name the arrow blocks (5, 6, 7) that later files refer to (342, 343, 344).
        if (dv.kind == DwgDimValue::Text && dv.code >= 5 && dv.code <= 7 && !dv.text.empty())
          m_arrowNames.push_back({rec->objectId(), OdInt16(dv.code + 337), OdString(dv.text)});
      }
    } else if (o.type == DwgType::Ucs || o.type == DwgType::DimStyle) {
      if (const auto* e = std::get_if<DwgTableEntry>(&o.fields)) {
        if (o.type == DwgType::Ucs) addRecord<OdDbUCSTableRecord>(o, *e);
        else addRecord<OdDbDimStyleTableRecord>(o, *e);
      }
    }
  }

  static std::string hex(std::uint64_t h) { return OdDbHandle(h).ascii().toUtf8(); }

  // An object kept as its DXF groups: the common groups, then the subclass.
  OdDbProxyObjectPtr proxyObject(const DwgObject& o, const char* subclass) {
    auto p = odMakeObject<OdDbProxyObject>();
    p->setOriginalDxfName(OdString(o.dxfName));
    auto& gs = p->groups();
    gs.push_back({5, hex(o.handle)});
    if (!o.reactors.empty()) {
      gs.push_back({102, "{ACAD_REACTORS"});
      for (std::uint64_t r : o.reactors) gs.push_back({330, hex(r)});
      gs.push_back({102, "}"});
    }
    if (o.xdict) {
      gs.push_back({102, "{ACAD_XDICTIONARY"});
      gs.push_back({360, hex(o.xdict)});
      gs.push_back({102, "}"});
    }
    gs.push_back({330, hex(o.owner)});
    gs.push_back({100, subclass});
    return p;
  }

  // The data items of an XRECORD: a group code, then a value stored by the
  // kind of the code.
  OdResBufPtr xrecordData(const std::string& data) {
    DwgBitReader r(data, m_m.version, m_m.codePage);
    OdResBufPtr head, tail;
    while (r.bitsLeft() >= 16) {
      int code = r.RS();
      OdResBufPtr rb = OdResBuf::newRb(code);
      switch (OdResBuf::kindOf(code)) {
        case OdResBuf::kString: rb->setString(OdString(xrecordText(r))); break;
        case OdResBuf::kPoint: rb->setPoint3d(pt(r.RD3())); break;
        case OdResBuf::kDouble: rb->setDouble(r.RD()); break;
        case OdResBuf::kInt16:
          rb->setInt64(code >= 280 && code <= 289 ? OdInt64(std::int8_t(r.RC())) : OdInt64(r.RS()));
          break;
        case OdResBuf::kInt32: rb->setInt64(std::int32_t(r.RL())); break;
        case OdResBuf::kInt64: {
          std::uint64_t lo = std::uint32_t(r.RL());
          rb->setInt64(OdInt64(lo | (std::uint64_t(std::uint32_t(r.RL())) << 32)));
          break;
        }
        case OdResBuf::kBool: rb->setInt64(r.RC()); break;
        case OdResBuf::kHandle: {
          std::uint64_t lo = std::uint32_t(r.RL());
          std::uint64_t h = lo | (std::uint64_t(std::uint32_t(r.RL())) << 32);
          rb->setHandle(OdDbHandle(h));
          rb->setString(OdDbHandle(h).ascii());
          break;
        }
        case OdResBuf::kBinary: rb->setBinaryChunk(r.rawBytes(r.RC())); break;
      }
      if (!head) head = rb;
      else tail->setNext(rb);
      tail = rb;
    }
    return head;
  }

  std::wstring xrecordText(DwgBitReader& r) {
    std::size_t n = r.RSu();
    if (m_m.version >= DwgVersion::R2007) {
      if (n * 16 > r.bitsLeft()) throw OdError(eCorruptedFile, OdString("xrecord text longer than its data"));
      std::wstring text;
      for (std::size_t i = 0; i < n; ++i) text.push_back(wchar_t(r.RSu()));
      return text;
    }
    r.RC();  // code page
    return dwgDecodeCodePage(r.rawBytes(n), m_m.codePage);
  }

  template <class Marker, class Set>
  void addMarker(std::uint64_t h, OdDbObjectId block, Set&& set) {
    const DwgObject* o = find(h);
    if (!o || !o->isEntity) return;
    auto marker = odMakeObject<Marker>();
    setCommon(*marker, *o);
    OdDbObjectId mid = add(marker.get(), *o, block);
    if (!mid.isNull()) set(mid);
  }

  // ---- entities ----
  void setCommon(OdDbEntity& e, const DwgObject& o) {
    const DwgEntityCommon& c = o.ent;
    if (c.layer) e.setLayer(id(c.layer));
    // ByBlock (1) and Continuous (2) are set once loading ends (see run).
    if (c.ltFlags == 3 || (o.ent.ltype && m_m.version <= DwgVersion::R14)) e.setLinetype(id(c.ltype));
    e.setLinetypeScale(c.ltScale);
    e.setColor(colorOf(c.color));
    // A colour-book colour: its true colour is kept by the DBCOLOR object.
    if (const DwgObject* book = c.colorBook ? find(c.colorBook) : nullptr)
      if (const auto* bc = std::get_if<DwgDbColorData>(&book->fields); bc && bc->color.hasRgb)
        e.setColor(colorOf(bc->color));
    if (c.color.transparency >= 0) {
      OdCmTransparency t;
      unsigned method = unsigned(c.color.transparency) >> 24;
      if (method == 3) t.setAlpha(std::uint8_t(c.color.transparency));
      else if (method == 1) t.setMethod(OdCmTransparency::kByBlock);
      e.setTransparency(t);
    }
    e.setLineWeight(lineWeightOf(c.lineWeight));
    e.setVisibility(c.invisible & 1 ? OdDb::kInvisible : OdDb::kVisible);
    if (c.plotFlags == 3) e.setPlotStyleName(id(c.plotStyle));
    if (c.materialFlags == 3) e.setMaterial(id(c.material));
    if (!c.graphics.empty()) e.setProxyGraphics(c.graphics);
  }

  void addBlockEntity(const DwgObject& o) {
    auto block = odOpen<OdDbBlockTableRecord>(id(blockOf(o)));
    if (!block) {
      report("Entity without its block", o.handle);
      return;
    }
    OdDbEntityPtr e = makeEntity(o);
    if (!e) return;
    OdDbObjectId eid = add(e.get(), o, block->objectId());
    if (eid.isNull()) return;
    block->appendEntityId(eid);
    addChildren(o, *e);
  }

  // Vertices, attributes and their end marker, owned by `parent`.
  void addChildren(const DwgObject& o, OdDbEntity& parent) {
    auto it = m_children.find(o.handle);
    if (it == m_children.end()) return;
    OdDbVertexList* list = nullptr;
    if (auto* p2 = OdDb2dPolyline::cast(&parent)) list = &p2->vertexList();
    else if (auto* p3 = OdDb3dPolyline::cast(&parent)) list = &p3->vertexList();
    else if (auto* pm = OdDbPolygonMesh::cast(&parent)) list = &pm->vertexList();
    else if (auto* pf = OdDbPolyFaceMesh::cast(&parent)) list = &pf->vertexList();
    else if (auto* ref = OdDbBlockReference::cast(&parent)) list = &ref->attributeList();
    for (const DwgObject* cp : it->second) {
      const DwgObject& c = *cp;
      OdDbEntityPtr child = makeEntity(c);
      if (!child) continue;
      OdDbObjectId cid = add(child.get(), c, parent.objectId());
      if (cid.isNull() || !list) continue;
      if (c.type == DwgType::SeqEnd) list->setSeqEnd(cid);
      else list->append(cid);
    }
  }

  OdDbEntityPtr proxy(const DwgObject& o) {
    auto p = odMakeObject<OdDbProxyEntity>();
    p->setOriginalDxfName(OdString(o.dxfName));
    setCommon(*p, o);
    return p;
  }

  template <class T>
  OdSmartPtr<T> make(const DwgObject& o) {
    auto e = odMakeObject<T>();
    setCommon(*e, o);
    return e;
  }

  // Points of texts are kept in the text's object coordinates.
  void setText(OdDbText& t, const DwgTextData& d) {
    const OdGeVector3d n = normalOf(d.normal);
    t.setNormal(n);
    t.setPosition(odGeOcsToWorld(pt(d.insertion, d.elevation), n));
    t.setTextString(OdString(d.text));
    t.setHeight(d.height);
    t.setRotation(d.rotation);
    t.setWidthFactor(d.widthFactor);
    t.setOblique(d.oblique);
    t.setTextStyle(id(d.style));
    t.setHorizontalMode(odDbTextHorzMode(d.hAlign));
    t.setVerticalMode(odDbTextVertMode(d.vAlign));
    // Left-aligned texts on the base line keep no alignment point: it is the position.
    t.setAlignmentPoint(t.isDefaultAlignment() ? t.position() : odGeOcsToWorld(pt(d.alignment, d.elevation), n));
    t.mirrorInX(d.generation & 2);
    t.mirrorInY(d.generation & 4);
    t.setThickness(d.thickness);
  }

  void setMText(OdDbMText& e, const DwgMTextData& d) {
    const OdGeVector3d n = normalOf(d.normal);
    e.setLocation(pt(d.insertion));
    e.setNormal(n);
    // Without a usable direction the text runs along the x axis of its plane.
    e.setDirection(odGeTextDirection(vec(d.xDir), n));
    e.setContents(OdString(d.text));
    e.setTextHeight(d.height);
    e.setWidth(d.rectWidth);
    e.setHeight(d.rectHeight);
    e.setActualWidth(d.extWidth);
    e.setActualHeight(d.extHeight);
    e.setAttachment(odDbMTextAttachment(d.attachment));
    e.setFlowDirection(odDbMTextFlow(d.drawDir));
    e.setLineSpacingStyle(d.lineSpacingStyle);
    e.setLineSpacingFactor(d.lineSpacing);
    if (d.background) {
      e.setBackgroundFlags(d.background);
      e.setBackgroundScaleFactor(d.backgroundScale);
      e.setBackgroundFillColor(colorOf(d.backgroundColor));
    }
  }

  void setAttribute(OdDbAttributeData& a, const DwgTextData& d) {
    if (d.mtext) {
      // A multi-line attribute: its text is an MTEXT of its own.
      auto mt = odMakeObject<OdDbMText>();
      setMText(*mt, *d.mtext);
      mt->setTextStyle(id(d.style));  // in the attribute's style
      a.setMTextAttribute(mt);
    }
    a.setTag(OdString(d.tag));
    a.setAttributeFlags(d.flags);
    a.setFieldLength(d.fieldLength);
    a.setLockPositionInBlock(d.lockPosition);
  }

  OdDbEntityPtr makeEntity(const DwgObject& o) {
    const auto& f = o.fields;
    switch (o.type) {
      case DwgType::Line:
        if (const auto* d = std::get_if<DwgLine>(&f)) {
          auto e = make<OdDbLine>(o);
          e->setStartPoint(pt(d->start));
          e->setEndPoint(pt(d->end));
          e->setThickness(d->thickness);
          e->setNormal(normalOf(d->normal));
          return e;
        }
        break;
      case DwgType::Circle:
        if (const auto* d = std::get_if<DwgCircle>(&f)) {
          auto e = make<OdDbCircle>(o);
          e->setNormal(normalOf(d->normal));
          e->setCenter(odGeOcsToWorld(pt(d->center), e->normal()));
          e->setRadius(d->radius);
          e->setThickness(d->thickness);
          return e;
        }
        break;
      case DwgType::Arc:
        if (const auto* d = std::get_if<DwgCircle>(&f)) {
          auto e = make<OdDbArc>(o);
          e->setNormal(normalOf(d->normal));
          e->setCenter(odGeOcsToWorld(pt(d->center), e->normal()));
          e->setRadius(d->radius);
          e->setStartAngle(d->startAngle);
          e->setEndAngle(d->endAngle);
          e->setThickness(d->thickness);
          return e;
        }
        break;
      case DwgType::Point:
        if (const auto* d = std::get_if<DwgPointEnt>(&f)) {
          auto e = make<OdDbPoint>(o);
          e->setPosition(pt(d->pos));
          e->setThickness(d->thickness);
          e->setNormal(normalOf(d->normal));
          e->setEcsRotation(d->xAngle);
          return e;
        }
        break;
      case DwgType::Ellipse:
        if (const auto* d = std::get_if<DwgEllipse>(&f)) {
          auto e = make<OdDbEllipse>(o);
          e->setCenter(pt(d->center));
          e->setMajorAxis(vec(d->major));
          e->setNormal(normalOf(d->normal));
          e->setRadiusRatio(d->ratio);
          e->setStartParam(d->start);
          e->setEndParam(d->end);
          return e;
        }
        break;
      case DwgType::Ray:
        if (const auto* d = std::get_if<DwgRay>(&f)) {
          auto e = make<OdDbRay>(o);
          e->setBasePoint(pt(d->base));
          e->setUnitDir(odGeCleanDirection(vec(d->dir), OdGeVector3d::kXAxis));
          return e;
        }
        break;
      case DwgType::XLine:
        if (const auto* d = std::get_if<DwgRay>(&f)) {
          auto e = make<OdDbXline>(o);
          e->setBasePoint(pt(d->base));
          e->setUnitDir(odGeCleanDirection(vec(d->dir), OdGeVector3d::kXAxis));
          return e;
        }
        break;
      case DwgType::Text:
        if (const auto* d = std::get_if<DwgTextData>(&f)) {
          auto e = make<OdDbText>(o);
          setText(*e, *d);
          return e;
        }
        break;
      case DwgType::Attrib:
        if (const auto* d = std::get_if<DwgTextData>(&f)) {
          auto e = make<OdDbAttribute>(o);
          setText(*e, *d);
          setAttribute(*e, *d);
          return e;
        }
        break;
      case DwgType::Attdef:
        if (const auto* d = std::get_if<DwgTextData>(&f)) {
          auto e = make<OdDbAttributeDefinition>(o);
          setText(*e, *d);
          setAttribute(*e, *d);
          e->setPrompt(OdString(d->prompt));
          return e;
        }
        break;
      case DwgType::MText:
        if (const auto* d = std::get_if<DwgMTextData>(&f)) {
          auto e = make<OdDbMText>(o);
          setMText(*e, *d);
          e->setTextStyle(id(d->style));
          return e;
        }
        break;
      case DwgType::Insert:
      case DwgType::MInsert:
        if (const auto* d = std::get_if<DwgInsertData>(&f)) {
          OdSmartPtr<OdDbBlockReference> e;
          if (o.type == DwgType::MInsert) {
            auto mi = make<OdDbMInsertBlock>(o);
            mi->setColumns(OdUInt16(std::max<std::int16_t>(d->columns, 1)));
            mi->setRows(OdUInt16(std::max<std::int16_t>(d->rows, 1)));
            mi->setColumnSpacing(d->colSpacing);
            mi->setRowSpacing(d->rowSpacing);
            e = mi;
          } else {
            e = make<OdDbBlockReference>(o);
          }
          e->setBlockTableRecord(id(d->block));
          e->setNormal(normalOf(d->normal));
          e->setPosition(odGeOcsToWorld(pt(d->position), e->normal()));
          e->setScaleFactors(OdGeScale3d(d->scale.x, d->scale.y, d->scale.z));
          e->setRotation(d->rotation);
          return e;
        }
        break;
      case DwgType::Vertex2d:
        if (const auto* d = std::get_if<DwgVertexData>(&f)) {
          auto e = make<OdDb2dVertex>(o);
          e->setPosition(pt(d->pos));
          e->setBulge(d->bulge);
          e->setStartWidth(d->startWidth);
          e->setEndWidth(d->endWidth);
          e->setTangent(d->tangent);
          e->setFlags(d->flags);
          return e;
        }
        break;
      case DwgType::Vertex3d:
        if (const auto* d = std::get_if<DwgVertexData>(&f)) {
          auto e = make<OdDb3dPolylineVertex>(o);
          e->setPosition(pt(d->pos));
          e->setVertexType(d->flags & 8 ? OdDb::k3dFitVertex : d->flags & 16 ? OdDb::k3dControlVertex
                                                                             : OdDb::k3dSimpleVertex);
          return e;
        }
        break;
      case DwgType::VertexMesh:
        if (const auto* d = std::get_if<DwgVertexData>(&f)) {
          auto e = make<OdDbPolygonMeshVertex>(o);
          e->setPosition(pt(d->pos));
          return e;
        }
        break;
      case DwgType::VertexPface:
        if (const auto* d = std::get_if<DwgVertexData>(&f)) {
          auto e = make<OdDbPolyFaceMeshVertex>(o);
          e->setPosition(pt(d->pos));
          return e;
        }
        break;
      case DwgType::VertexPfaceFace:
        if (const auto* d = std::get_if<DwgVertexData>(&f)) {
          auto e = make<OdDbFaceRecord>(o);
          for (int i = 0; i < 4; ++i) e->setVertexAt(i, d->face[i]);
          return e;
        }
        break;
      case DwgType::SeqEnd: return make<OdDbSequenceEnd>(o);
      case DwgType::Polyline2d:
        if (const auto* d = std::get_if<DwgPolylineData>(&f)) {
          auto e = make<OdDb2dPolyline>(o);
          e->setFlags(d->flags);
          e->setCurveType(d->curveType);
          e->setDefaultStartWidth(d->startWidth);
          e->setDefaultEndWidth(d->endWidth);
          e->setThickness(d->thickness);
          e->setElevation(d->elevation);
          e->setNormal(normalOf(d->normal));
          return e;
        }
        break;
      case DwgType::Polyline3d:
        if (const auto* d = std::get_if<DwgPolylineData>(&f)) {
          auto e = make<OdDb3dPolyline>(o);
          e->setClosed(d->closedFlags & 1);
          e->setCurveType(d->splineFlags);
          return e;
        }
        break;
      case DwgType::PolylineMesh:
        if (const auto* d = std::get_if<DwgPolylineData>(&f)) {
          auto e = make<OdDbPolygonMesh>(o);
          e->setFlags(d->flags);
          e->setMSize(d->mCount);
          e->setNSize(d->nCount);
          e->setMSurfaceDensity(d->mDensity);
          e->setNSurfaceDensity(d->nDensity);
          e->setPolyMeshType(d->curveType);
          return e;
        }
        break;
      case DwgType::PolylinePface:
        if (const auto* d = std::get_if<DwgPolylineData>(&f)) {
          auto e = make<OdDbPolyFaceMesh>(o);
          e->setNumVertices(d->numVerts);
          e->setNumFaces(d->numFaces);
          return e;
        }
        break;
      case DwgType::LwPolyline:
        if (const auto* d = std::get_if<DwgLwPolyline>(&f)) {
          auto e = make<OdDbPolyline>(o);
          for (std::size_t i = 0; i < d->points.size(); ++i) {
            double bulge = i < d->bulges.size() ? d->bulges[i] : 0.0;
            double sw = i < d->widths.size() ? d->widths[i].first : -1;
            double ew = i < d->widths.size() ? d->widths[i].second : -1;
            e->addVertexAt(unsigned(i), pt2(d->points[i]), bulge, sw, ew);
          }
          if (d->flags & 4) e->setConstantWidth(d->constWidth);
          e->setClosed(d->flags & 512);
          e->setPlinegen(d->flags & 256);
          e->setElevation(d->elevation);
          e->setThickness(d->thickness);
          e->setNormal(normalOf(d->normal));
          return e;
        }
        break;
      case DwgType::Solid:
      case DwgType::Trace:
      case DwgType::Face3d:
        if (const auto* d = std::get_if<DwgFace>(&f)) {
          OdSmartPtr<OdDbFourPointEntity> e;
          // Solids and traces keep their corners in object coordinates.
          const OdGeVector3d n = normalOf(d->normal);
          const bool ocs = o.type != DwgType::Face3d;
          if (o.type == DwgType::Solid) {
            auto s = make<OdDbSolid>(o);
            s->setThickness(d->thickness);
            s->setNormal(n);
            e = s;
          } else if (o.type == DwgType::Trace) {
            auto s = make<OdDbTrace>(o);
            s->setThickness(d->thickness);
            s->setNormal(n);
            e = s;
          } else {
            auto s = make<OdDbFace>(o);
            s->setInvisibleEdgeFlags(d->invisible);
            e = s;
          }
          for (int i = 0; i < 4; ++i) e->setPointAt(i, ocs ? odGeOcsToWorld(pt(d->c[i]), n) : pt(d->c[i]));
          return e;
        }
        break;
      case DwgType::Shape:
        if (const auto* d = std::get_if<DwgShapeData>(&f)) {
          auto e = make<OdDbShape>(o);
          e->setNormal(normalOf(d->normal));
          e->setPosition(odGeOcsToWorld(pt(d->insertion), e->normal()));
          e->setSize(d->scale);
          e->setRotation(d->rotation);
          e->setWidthFactor(d->widthFactor);
          e->setOblique(d->oblique);
          e->setThickness(d->thickness);
          e->setShapeNumber(d->number);
          e->setStyleId(id(d->style));
          return e;
        }
        break;
      case DwgType::Spline:
        if (const auto* d = std::get_if<DwgSplineData>(&f)) {
          auto e = make<OdDbSpline>(o);
          OdInt16 flags = 0;
          if (d->closed) flags |= OdDbSpline::kClosed;
          if (d->periodic) flags |= OdDbSpline::kPeriodic;
          if (d->rational || d->weighted) flags |= OdDbSpline::kRational;
          e->setFlags(flags);
          e->setDegree(odDbSplineDegree(d->degree));
          for (double k : d->knots) e->knots().append(k);
          for (const auto& p : d->ctrl) e->controlPoints().append(pt(p));
          if (d->weighted)
            for (double w : d->weights) e->weights().append(w);
          for (const auto& p : d->fit) e->fitPoints().append(pt(p));
          e->setKnotTolerance(d->knotTol);
          e->setControlPointTolerance(d->ctrlTol);
          e->setFitTolerance(d->fitTol);
          e->setStartTangent(vec(d->startTan));
          e->setEndTangent(vec(d->endTan));
          if (d->ctrl.empty()) addControlData(*e);
          return e;
        }
        break;
      case DwgType::DimOrdinate:
      case DwgType::DimLinear:
      case DwgType::DimAligned:
      case DwgType::DimAng3Pt:
      case DwgType::DimAng2Ln:
      case DwgType::DimRadius:
      case DwgType::DimDiameter:
        if (const auto* d = std::get_if<DwgDimensionData>(&f)) return makeDimension(o, *d);
        break;
      case DwgType::Viewport:
        if (const auto* d = std::get_if<DwgViewportData>(&f)) {
          auto e = make<OdDbViewport>(o);
          e->setCenterPoint(pt(d->center));
          e->setWidth(d->width);
          e->setHeight(d->height);
          e->setViewTarget(pt(d->target));
          e->setViewDirection(vec(d->direction).isZeroLength() ? OdGeVector3d::kZAxis : vec(d->direction));
          e->setTwistAngle(d->twist);
          e->setViewHeight(d->viewHeight);
          e->setLensLength(d->lens);
          e->setFrontClipDistance(d->front);
          e->setBackClipDistance(d->back);
          e->setViewCenter(pt2(d->viewCenter));
          e->setCircleSides(d->circleSides);
          e->setStatusFlags(d->status);
          e->setRenderMode(odDbRenderMode(d->renderMode));
          for (std::uint64_t l : d->frozenLayers) e->frozenLayers().append(id(l));
          if (d->clipBoundary) e->setNonRectClipEntityId(id(d->clipBoundary));
          if (m_m.version <= DwgVersion::R14) viewFromExtendedData(*e, o);
          return e;
        }
        break;
      case DwgType::Hatch:
        if (const auto* d = std::get_if<DwgHatchData>(&f)) return makeHatch(o, *d);
        break;
      case DwgType::MLine:
        if (const auto* d = std::get_if<DwgMLineData>(&f)) {
          auto e = make<OdDbMline>(o);
          e->setStyle(id(d->style));
          e->setScale(d->scale);
          e->setJustification(odDbMlineJustification(d->justification));
          e->setFlags(d->openClosed);
          e->setNumElements(d->lines);
          e->setStartPoint(pt(d->base));
          e->setNormal(normalOf(d->normal));
          for (const DwgMLineVertex& v : d->vertices) {
            OdDbMlineVertex mv;
            mv.position = pt(v.pos);
            mv.direction = vec(v.dir);
            mv.miter = vec(v.miter);
            for (const auto& params : v.params) {
              OdArray<double> a;
              for (double p : params) a.append(p);
              mv.elementParams.append(a);
            }
            for (const auto& fills : v.fills) {
              OdArray<double> a;
              for (double p : fills) a.append(p);
              mv.fillParams.append(a);
            }
            e->vertices().append(std::move(mv));
          }
          return e;
        }
        break;
      case DwgType::Tolerance:
        if (const auto* d = std::get_if<DwgToleranceData>(&f)) {
          auto e = make<OdDbFcf>(o);
          // The lines of a tolerance are kept as DXF writes them, joined by "^J".
          std::wstring text;
          for (wchar_t c : d->text) {
            if (c == L'\n') text += L"^J";
            else if (c != L'\r') text += c;
          }
          e->setText(OdString(text));
          e->setLocation(pt(d->insertion));
          e->setDirection(vec(d->xDir));
          e->setNormal(normalOf(d->normal));
          e->setDimensionStyle(id(d->dimStyle));
          return e;
        }
        break;
      case DwgType::Leader:
        if (const auto* d = std::get_if<DwgLeaderData>(&f)) {
          auto e = make<OdDbLeader>(o);
          for (const auto& p : d->points) e->vertices().append(pt(p));
          addHookLine(*e, *d);
          e->setHasArrowHead(d->arrowHead);
          e->setSplined(d->pathType == 1);
          e->setAnnoType(odDbLeaderAnnoType(d->annotType));
          if (d->annotation) e->setAnnotationObjId(id(d->annotation));
          e->setDimensionStyle(id(d->dimStyle));
          double boxHeight = d->boxHeight, boxWidth = d->boxWidth;
          if (m_m.version >= DwgVersion::R2010) {
            // Later files keep the frame with the annotation only.
            const DwgObject* a = find(d->annotation);
            if (const auto* mt = a ? std::get_if<DwgMTextData>(&a->fields) : nullptr) {
              boxHeight = mt->extHeight;
              boxWidth = mt->extWidth;
            }
          }
          e->setAnnoHeight(boxHeight);
          e->setAnnoWidth(boxWidth);
          e->setNormal(normalOf(d->normal));
          e->setHorizontalDirection(vec(d->xDir));
          e->setAnnotationOffset(vec(d->offset));
          return e;
        }
        break;
      case DwgType::Block:
      case DwgType::EndBlk: return nullptr;
      default: break;
    }
    if (const auto* d = std::get_if<DwgMeshData>(&f)) {
      auto e = make<OdDbSubDMesh>(o);
      e->setSubDLevel(d->level);
      for (const auto& p : d->vertices) e->vertices().append(pt(p));
      for (std::int32_t v : d->faces) e->faceList().append(v);
      for (std::int32_t v : d->edges) e->edgeList().append(v);
      return e;
    }
    if (const auto* d = std::get_if<DwgMLeaderData>(&f)) return mleader(o, *d);
    if (const auto* d = std::get_if<DwgTableData>(&f)) {
      auto e = make<OdDbTable>(o);
      e->setBlockTableRecord(id(d->insert.block));
      e->setPosition(pt(d->insert.position));
      e->setNormal(normalOf(d->insert.normal));
      if (d->gridRead) {
        e->setDirection(vec(d->direction));
        e->setTableStyle(id(d->style));
        for (double h : d->rowHeights) e->rowHeights().append(h);
        for (double w : d->columnWidths) e->columnWidths().append(w);
      } else {
        e->setDirection(OdGeVector3d(std::cos(d->insert.rotation), std::sin(d->insert.rotation), 0));
      }
      return e;
    }
    if (const auto* d = std::get_if<DwgImageData>(&f)) {
      OdSmartPtr<OdDbRasterImage> e;
      if (o.dxfName == "WIPEOUT") e = make<OdDbWipeout>(o);
      else e = make<OdDbRasterImage>(o);
      e->setImageDefId(id(d->imageDef));
      e->setOrigin(pt(d->origin));
      e->setUVector(vec(d->u));
      e->setVVector(vec(d->v));
      e->setImageSize(OdGeVector2d(d->size.x, d->size.y));
      e->setDisplayOptions(d->display);
      e->setClipped(d->clipping);
      e->setClipBoundaryType(OdDbRasterImage::ClipBoundaryType(d->clipType == 1 ? 1 : 2));
      for (const auto& p : d->clip) e->clipBoundary().append(pt2(p));
      e->setBrightness(odDbImagePercent(d->brightness));
      e->setContrast(odDbImagePercent(d->contrast));
      e->setFade(odDbImagePercent(d->fade));
      return e;
    }
    return proxy(o);
  }

  OdDbEntityPtr mleader(const DwgObject& o, const DwgMLeaderData& d) {
    auto e = make<OdDbMLeader>(o);
    OdDbMLeaderContext& cx = e->context();
    cx.scale = d.scale;
    cx.contentBasePoint = pt(d.contentBase);
    cx.textHeight = d.textHeight;
    cx.arrowSize = d.arrowSize;
    cx.landingGap = d.landingGap;
    cx.hasMText = d.hasText;
    if (d.hasText) {
      cx.text = OdString(d.text);
      cx.textLocation = pt(d.textLocation);
      cx.textDirection = vec(d.textDirection);
      cx.textNormal = vec(d.textNormal);
      cx.textRotation = d.textRotation;
      cx.textWidth = d.textWidth;
      cx.textDefinedHeight = d.textHeightDefined;
      cx.lineSpacingFactor = d.lineSpacing;
      cx.lineSpacingStyle = d.lineSpacingStyle;
      cx.textAttachment = d.textAttachment;
      cx.flowDirection = d.flowDirection;
      cx.textStyle = id(d.textStyle);
      cx.textColor = colorOf(d.textColor);
    }
    cx.hasBlock = d.hasBlock;
    if (d.hasBlock) {
      cx.blockId = id(d.block);
      cx.blockPosition = pt(d.blockLocation);
      cx.blockScale = OdGeScale3d(d.blockScale.x, d.blockScale.y, d.blockScale.z);
      cx.blockRotation = d.blockRotation;
      cx.blockNormal = vec(d.blockNormal);
      cx.blockColor = colorOf(d.blockColor);
    }
    cx.planeOrigin = pt(d.planeOrigin);
    cx.planeXDir = vec(d.planeX);
    cx.planeYDir = vec(d.planeY);
    for (const auto& r : d.roots) {
      OdDbMLeaderRoot root;
      root.connectionPoint = pt(r.connection);
      root.direction = vec(r.direction);
      root.doglegLength = r.landing;
      root.hasDogleg = r.hasDogleg;
      for (const auto& l : r.lines) {
        OdDbMLeaderLine line;
        line.index = l.index;
        for (const auto& p : l.points) line.points.append(pt(p));
        root.lines.append(std::move(line));
      }
      cx.roots.append(std::move(root));
    }
    e->setLeaderStyle(id(d.style));
    e->setLeaderLineType(odDbMLeaderType(d.leaderType));
    e->setLeaderLineColor(colorOf(d.lineColor));
    e->setLeaderLineTypeId(id(d.lineType));
    e->setLeaderLineWeight(OdDb::LineWeight(d.lineWeight));
    e->setEnableLanding(d.landing);
    e->setEnableDogleg(d.dogleg);
    e->setArrowSymbolId(id(d.arrow));
    e->setContentType(odDbMLeaderContent(d.contentType));
    return e;
  }

  // R13-R14 viewports keep their view in the extended data of application
  // ACAD, after the word "MVIEW": target, direction, twist, view height and
  // centre, lens, clip distances, view mode, circle sides, then settings not
  // needed here and the names of the layers frozen in the viewport.
  void viewFromExtendedData(OdDbViewport& vp, const DwgObject& o) {
    std::vector<OdResBufPtr> items;
    for (OdResBufPtr rb = xdata(o); rb; rb = rb->next()) items.push_back(rb);
    std::size_t at = 0;
    while (at < items.size() && !(items[at]->restype() == 1001 && items[at]->getString().iCompare(L"ACAD") == 0)) ++at;
    if (at + 4 >= items.size() || items[at + 1]->getString() != OdString(L"MVIEW")) return;
    at += 4;  // MVIEW, "{", version
    auto next = [&](int code) -> const OdResBuf* {
      if (at >= items.size() || items[at]->restype() != code) return nullptr;
      return items[at++].get();
    };
    const OdResBuf *target = next(1010), *dir = next(1010), *twist = next(1040), *height = next(1040),
                   *cx = next(1040), *cy = next(1040), *lens = next(1040), *front = next(1040), *back = next(1040),
                   *mode = next(1070), *sides = next(1070);
    for (const OdResBuf* rb : {target, dir, twist, height, cx, cy, lens, front, back, mode, sides})
      if (!rb) return;
    vp.setViewTarget(target->getPoint3d());
    OdGePoint3d d = dir->getPoint3d();
    vp.setViewDirection(OdGeVector3d(d.x, d.y, d.z));
    vp.setTwistAngle(twist->getDouble());
    vp.setViewHeight(height->getDouble());
    vp.setViewCenter(OdGePoint2d(cx->getDouble(), cy->getDouble()));
    vp.setLensLength(lens->getDouble());
    vp.setFrontClipDistance(front->getDouble());
    vp.setBackClipDistance(back->getDouble());
    vp.setStatusFlags(OdInt32(mode->getInt64() & 0x1F));
    vp.setCircleSides(OdInt16(sides->getInt64()));
    while (at < items.size() && items[at]->restype() != 1002) ++at;
    for (++at; at < items.size() && items[at]->restype() == 1003; ++at) {
      OdDbObjectId layer = layerByName(items[at]->getString());
      if (!layer.isNull()) vp.frozenLayers().append(layer);
    }
  }

  OdDbObjectId layerByName(const OdString& name) {
    auto table = odOpen<OdDbSymbolTable>(m_db.getLayerTableId());
    return table ? table->getAt(name) : OdDbObjectId();
  }

  // A leader that ends at a text with a slanted last segment gets a short
  // horizontal hook line before the text, the length of an arrowhead. The
  // file keeps the leader's own points; DXF files list the hook's point too.
  void addHookLine(OdDbLeader& e, const DwgLeaderData& d) {
    if (d.annotType != 0 || !d.annotation || d.points.size() < 2 || d.pathType != 0) return;
    OdGeVector3d x = vec(d.xDir);
    if (x.isZeroLength()) return;
    x = x.normal();
    const DwgPoint3& a = d.points[d.points.size() - 2];
    const DwgPoint3& b = d.points.back();
    OdGeVector3d last(b.x - a.x, b.y - a.y, b.z - a.z);
    if (last.isZeroLength()) return;
    // Segments within 15 degrees of the horizontal direction need no hook.
    if (std::fabs(last.normal().dotProduct(x)) > std::cos(15.0 * 3.14159265358979323846 / 180.0)) return;
    double size = 0.18, scale = 1.0;
    if (auto style = odOpen<OdDbDimStyleTableRecord>(id(d.dimStyle))) {
      size = style->dimasz();
      scale = style->dimscale();
    }
    if (!(scale > 0)) scale = 1.0;
    double length = size * scale;
    if (!(length > 0) || !std::isfinite(length)) return;
    OdGePoint3d end = pt(b);
    OdGePoint3d hook = end + x * (d.hookOnXDir ? length : -length);
    e.vertices().insertAt(e.vertices().length() - 1, hook);
    e.setHasHookLine(true);
  }

  OdDbEntityPtr makeHatch(const DwgObject& o, const DwgHatchData& d) {
    auto e = make<OdDbHatch>(o);
    auto v2 = [](const DwgPoint2& p) { return OdGeVector2d(p.x, p.y); };
    e->setElevation(d.elevation);
    e->setNormal(normalOf(d.normal));
    e->setPatternName(OdString(d.name));
    e->setSolidFill(d.solid);
    e->setAssociative(d.associative);
    e->setHatchStyle(odDbHatchStyle(d.style));
    e->setPatternType(odDbHatchPatternType(d.patternType));
    e->setPatternAngle(d.angle);
    e->setPatternScale(d.scale);
    e->setPatternDouble(d.isDouble);
    e->setPixelSize(d.pixelSize);
    if (d.gradient) {
      e->setGradient(true);
      e->setGradientName(OdString(d.gradName));
      e->setGradientAngle(d.gradAngle);
      e->setGradientShift(d.gradShift);
      e->setGradientOneColorMode(d.singleColor != 0);
      e->setShadeTintValue(d.gradTint);
      for (std::uint32_t c : d.gradColors) {
        DwgColor col;
        col.rgb = c;
        col.applyMethod();
        e->gradientColors().append(colorOf(col));
      }
    }
    for (const DwgHatchPath& p : d.paths) {
      OdDbHatchLoop loop;
      loop.type = p.flags;
      if (p.flags & 2) {
        for (const auto& v : p.points) loop.vertices.append(pt2(v));
        if (p.hasBulges)
          for (double b : p.bulges) loop.bulges.append(b);
        loop.closed = p.closed;
      } else {
        for (const DwgHatchEdge& g : p.edges) {
          OdDbHatchEdge edge;
          edge.kind = OdDbHatchEdge::Kind(g.kind);
          edge.counterClockwise = g.ccw;
          if (g.kind == 1) {
            edge.start = pt2(g.p0);
            edge.end = pt2(g.p1);
          } else if (g.kind == 2 || g.kind == 3) {
            edge.center = pt2(g.p0);
            edge.majorAxis = v2(g.p1);
            edge.radius = g.radius;
            edge.ratio = g.ratio;
            edge.startAngle = g.start;
            edge.endAngle = g.end;
          } else {
            edge.degree = odDbSplineDegree(g.degree);
            edge.rational = g.rational;
            edge.periodic = g.periodic;
            for (double k : g.knots) edge.knots.append(k);
            for (double w : g.weights) edge.weights.append(w);
            for (const auto& c : g.ctrl) edge.controlPoints.append(pt2(c));
            for (const auto& c : g.fit) edge.fitPoints.append(pt2(c));
            edge.startTangent = v2(g.startTan);
            edge.endTangent = v2(g.endTan);
          }
          loop.edges.append(std::move(edge));
        }
      }
      for (std::uint64_t b : p.boundary) loop.sourceIds.append(id(b));
      e->appendLoop(std::move(loop));
    }
    for (const DwgHatchLine& l : d.lines) {
      OdDbHatchPatternLine line;
      line.angle = l.angle;
      line.basePoint = pt2(l.base);
      line.offset = v2(l.offset);
      for (double dash : l.dashes) line.dashes.append(dash);
      e->patternLines().append(std::move(line));
    }
    for (const auto& sp : d.seeds) e->seedPoints().append(pt2(sp));
    return e;
  }

  OdDbEntityPtr makeDimension(const DwgObject& o, const DwgDimensionData& d) {
    OdSmartPtr<OdDbDimension> dim;
    OdInt16 type = 0;
    switch (o.type) {
      case DwgType::DimLinear: {
        auto e = make<OdDbRotatedDimension>(o);
        e->setXLine1Point(pt(d.p13));
        e->setXLine2Point(pt(d.p14));
        e->setDimLinePoint(pt(d.p10));
        e->setRotation(d.dimRotation);
        e->setOblique(d.extRotation);
        dim = e;
        type = 0;
        break;
      }
      case DwgType::DimAligned: {
        auto e = make<OdDbAlignedDimension>(o);
        e->setXLine1Point(pt(d.p13));
        e->setXLine2Point(pt(d.p14));
        e->setDimLinePoint(pt(d.p10));
        e->setOblique(d.extRotation);
        dim = e;
        type = 1;
        break;
      }
      case DwgType::DimAng2Ln: {
        auto e = make<OdDb2LineAngularDimension>(o);
        e->setXLine1Start(pt(d.p13));
        e->setXLine1End(pt(d.p14));
        e->setXLine2Start(pt(d.p15));
        e->setXLine2End(pt(d.p10));
        e->setArcPoint(pt(d.p16, d.elevation));
        dim = e;
        type = 2;
        break;
      }
      case DwgType::DimDiameter: {
        auto e = make<OdDbDiametricDimension>(o);
        e->setFarChordPoint(pt(d.p10));
        e->setChordPoint(pt(d.p15));
        e->setLeaderLength(d.leaderLen);
        dim = e;
        type = 3;
        break;
      }
      case DwgType::DimRadius: {
        auto e = make<OdDbRadialDimension>(o);
        e->setCenter(pt(d.p10));
        e->setChordPoint(pt(d.p15));
        e->setLeaderLength(d.leaderLen);
        dim = e;
        type = 4;
        break;
      }
      case DwgType::DimAng3Pt: {
        auto e = make<OdDb3PointAngularDimension>(o);
        e->setArcPoint(pt(d.p10));
        e->setXLine1Point(pt(d.p13));
        e->setXLine2Point(pt(d.p14));
        e->setCenterPoint(pt(d.p15));
        dim = e;
        type = 5;
        break;
      }
      default: {
        auto e = make<OdDbOrdinateDimension>(o);
        e->setOrigin(pt(d.p10));
        e->setDefiningPoint(pt(d.p13));
        e->setLeaderEndPoint(pt(d.p14));
        dim = e;
        type = OdInt16(6 | ((d.flags2 & 1) ? 64 : 0));
        break;
      }
    }
    // Bit 0 of the stored flags clear means the text was moved by the user.
    dim->setDimTypeFlags(OdInt16(type | 32 | ((d.flags & 1) ? 0 : 128)));
    dim->setDimBlockId(id(d.block));
    // The text and block positions are kept in object coordinates.
    const OdGeVector3d n = normalOf(d.normal);
    dim->setDimBlockPosition(odGeOcsToWorld(pt(d.clonePt, d.elevation), n));
    dim->setTextPosition(odGeOcsToWorld(pt(d.textMid, d.elevation), n));
    dim->setDimensionText(OdString(d.userText));
    dim->setTextRotation(d.textRotation);
    dim->setHorizontalRotation(d.horizDir);
    dim->setDimensionStyle(id(d.dimStyle));
    dim->setMeasurement(d.measurement);
    dim->setAttachment(d.attachment);
    dim->setLineSpacingStyle(d.lineSpacingStyle);
    dim->setLineSpacingFactor(d.lineSpacing);
    dim->setNormal(n);
    dim->setElevation(d.elevation);
    return dim;
  }

  const DwgModel& m_m;
  OdDbDatabase& m_db;
  OdDbAuditInfo* m_audit;
  std::vector<const DwgObject*> m_inFile;  // every object, in file order
  std::unordered_map<std::uint64_t, std::vector<const DwgObject*>> m_children;
  std::unordered_set<const DwgObject*> m_added;
  // Entities whose linetype is ByBlock (true) or Continuous (false).
  std::vector<std::pair<OdDbObjectId, bool>> m_namedLinetypes;
  struct ArrowName {
    OdDbObjectId style;
    OdInt16 code;
    OdString name;
  };
  std::vector<ArrowName> m_arrowNames;
};

}  // namespace

void dwgBuildDatabase(const DwgModel& model, OdDbDatabase& db, OdDbAuditInfo* audit) {
  Builder(model, db, audit).run();
}
