// Building a drawing database from a DWG file's objects: the order of the
// steps, the common data of objects and entities, extended data, and the
// links of the database that must lead to objects of the right kind.
#include "DwgDbBuilder.h"

#include "DwgBuilder.h"
#include "OdDbAuditInfo.h"
#include "OdDbReadValues.h"
#include "OdResBuf.h"

#include <algorithm>
#include <optional>

namespace {

// The name of the application whose handle extended data names.
OdString appName(const DwgBuilder& b, std::uint64_t h) {
  const DwgObject* a = b.find(h);
  if (a)
    if (const auto* app = std::get_if<DwgAppIdData>(&a->fields)) return OdString(app->entry.name);
  return OdString();
}

// Extended data items: a code, then a value stored by the kind of the code.
template <class Append> void readEed(const DwgBuilder& b, const std::string& data, Append&& append) {
  DwgBitReader r(data, b.version(), b.model().codePage);
  while (r.bitsLeft() >= 8) {
    std::uint8_t code = r.RC();
    switch (code) {
      case 0: {
        std::wstring text;
        if (b.version() >= DwgVersion::R2007) {
          std::size_t n = r.RSu();
          if (n * 16 > r.bitsLeft()) throw OdError(eCorruptedFile);
          text = odFromUtf16(r.units16(n));
        } else {
          std::size_t n = r.RC();
          r.RS();  // code page
          text = dwgDecodeCodePage(r.rawBytes(n), b.model().codePage);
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
          const DwgObject* layer = b.find(h);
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
      case 10:
      case 11:
      case 12:
      case 13: {
        DwgPoint3 p = r.RD3();
        append(OdResBuf::newRb(1000 + code, dwgPt(p)));
        break;
      }
      case 40:
      case 41:
      case 42: append(OdResBuf::newRb(1000 + code, r.RD())); break;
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

}  // namespace

OdDb::LineWeight dwgLineWeight(int code) {
  static constexpr int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (code >= 0 && code < int(std::size(kWeights))) return OdDb::LineWeight(kWeights[code]);
  if (code == 29) return OdDb::kLnWtByLayer;
  if (code == 30) return OdDb::kLnWtByBlock;
  return OdDb::kLnWtByLwDefault;
}

OdCmEntityColor dwgColor(const DwgColor& c) {
  OdCmEntityColor e;
  if (c.hasRgb) e.setRGB(std::uint8_t(c.rgb >> 16), std::uint8_t(c.rgb >> 8), std::uint8_t(c.rgb));
  else e.setColorIndex(c.index);
  return e;
}

void DwgBuilder::run() {
  m_db.setACADVER(OdString(dwgVersionSignature(m_m.version)));
  m_db.setOriginalFileVersion(odDwgVersionFromName(dwgVersionSignature(m_m.version)));
  m_db.setDWGCODEPAGE(OdString(dwgCodePageName(m_m.codePage)));
  // Objects in file order, those with a repeated handle among them; the
  // entities a lean reading noted follow the model's order with them.
  auto dup = m_m.duplicates.begin();
  auto noted = m_lean ? m_lean->refs.begin() : std::vector<DwgEntityRef>::const_iterator();
  const auto notedEnd = m_lean ? m_lean->refs.end() : noted;
  std::uint64_t last = 0;
  m_inFile.reserve(m_m.order.size() + m_m.duplicates.size());
  m_added.reserve(m_m.objects.size() + m_m.duplicates.size());
  for (std::size_t i = 0; i <= m_m.order.size(); ++i) {
    for (; dup != m_m.duplicates.end() && dup->before <= i; ++dup) m_inFile.push_back({&dup->object, nullptr});
    if (i == m_m.order.size()) break;
    const std::uint64_t h = m_m.order[i];
    if (noted != notedEnd && noted->handle == h) m_inFile.push_back({nullptr, &*noted++});
    else m_inFile.push_back({&m_m.objects.at(h), nullptr});
    last = std::max(last, h);
  }
  if (m_lean) m_leanAdded.assign(m_inFile.size(), false);
  // Every object of the file gets a handle: the table of handles is made
  // its size once instead of growing as they come.
  m_db.reserveObjects(m_inFile.size());
  indexHandles();
  // New handles (for repeated ones) come after every handle of the file.
  if (last < (std::uint64_t(1) << 48)) m_db.setHandseed(OdDbHandle(last + 1));
  // Tables come before all other objects: a record is listed in its table
  // as it is made, and a file may hold a record before its table (its
  // handle is lower when a writer numbered the records first).
  const auto isTable = [](const DwgObject* o) {
    switch (o->type) {
      case DwgType::BlockControl:
      case DwgType::LayerControl:
      case DwgType::StyleControl:
      case DwgType::LtypeControl:
      case DwgType::ViewControl:
      case DwgType::UcsControl:
      case DwgType::VportControl:
      case DwgType::AppIdControl:
      case DwgType::DimStyleControl: return true;
      default: return false;
    }
  };
  for (const Item& o : m_inFile)
    if (o.whole && isTable(o.whole)) dwgBuildTableOrObject(*this, *o.whole);
  for (const Item& o : m_inFile)
    if (o.whole && !isTable(o.whole)) dwgBuildTableOrObject(*this, *o.whole);
  // The lists that order the entities are let go before the entities are
  // made, so that the entities reuse their memory.
  addPlanned(drawingOrder());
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
  // A ByBlock material is the material dictionary's entry of that name.
  auto materials = odOpen<OdDbDictionary>(m_db.getMaterialDictionaryId());
  const OdDbObjectId byBlock = materials ? materials->getAt(OdString(L"ByBlock")) : OdDbObjectId();
  if (!byBlock.isNull())
    for (const OdDbObjectId& eid : m_byBlockMaterials)
      if (auto e = odOpen<OdDbEntity>(eid)) e->setMaterial(byBlock);
}

void DwgBuilder::setHeader(const DwgHeaderVars& h) {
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
  m_db.setINSBASE(dwgPt(h.insBase));
  m_db.setEXTMIN(dwgPt(h.extMin));
  m_db.setEXTMAX(dwgPt(h.extMax));
  m_db.setLIMMIN(dwgPt2(h.limMin));
  m_db.setLIMMAX(dwgPt2(h.limMax));
  m_db.setPEXTMIN(dwgPt(h.pExtMin));
  m_db.setPEXTMAX(dwgPt(h.pExtMax));
}

// References of the database to its tables and dictionaries must lead to
// objects of the right kind; damage can make them point anywhere. Broken
// ones are dropped so that finishing the database makes new ones.
void DwgBuilder::dropBrokenLinks() {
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

// Handles are looked up in a sorted list; they mostly come in order.
void DwgBuilder::indexHandles() {
  m_handles.reserve(m_inFile.size());
  for (const Item& o : m_inFile) m_handles.push_back(o.handle());
  if (std::is_sorted(m_handles.begin(), m_handles.end())) return;
  m_byHandle.reserve(m_inFile.size());
  for (std::size_t i = 0; i < m_inFile.size(); ++i) m_byHandle.emplace_back(m_handles[i], i);
  std::vector<std::uint64_t>().swap(m_handles);
  std::sort(m_byHandle.begin(), m_byHandle.end());
}

// The position in file order of the first object with handle `h`; kNone when none has it.
std::size_t DwgBuilder::indexOf(std::uint64_t h) const {
  if (m_byHandle.empty()) {
    auto at = std::lower_bound(m_handles.begin(), m_handles.end(), h);
    return at != m_handles.end() && *at == h ? std::size_t(at - m_handles.begin()) : kNone;
  }
  auto it = std::lower_bound(m_byHandle.begin(), m_byHandle.end(), std::pair<std::uint64_t, std::size_t>(h, 0));
  return it != m_byHandle.end() && it->first == h ? it->second : kNone;
}

std::size_t DwgBuilder::indexNear(std::uint64_t h, std::size_t guess) const {
  // In a list of ascending handles the first of a repeated one is the
  // one whose predecessor differs.
  if (m_byHandle.empty() && guess < m_handles.size() && m_handles[guess] == h &&
      (guess == 0 || m_handles[guess - 1] != h))
    return guess;
  return indexOf(h);
}

const DwgObject* DwgBuilder::find(std::uint64_t h) const {
  const std::size_t i = indexOf(h);
  if (i == kNone) return nullptr;
  if (m_inFile[i].whole) return m_inFile[i].whole;
  // A noted entity looked up by another object is read once and kept.
  if (i == m_readingItem) return m_reading;
  auto& kept = m_looked[i];
  if (!kept) {
    try {
      kept = std::make_unique<DwgObject>(dwgReadLeanEntity(m_m, *m_lean, *m_inFile[i].ref));
    } catch (const OdError&) {
      m_looked.erase(i);
      return nullptr;
    }
  }
  return kept.get();
}

std::uint64_t DwgBuilder::blockOf(const Item& o) const {
  const unsigned mode = o.entMode();
  return mode == 2 ? m_m.modelSpace : mode == 1 ? m_m.paperSpace : o.owner();
}

// Entities go into their blocks in drawing order: the block's list of
// entities (2004+), or the chain from its first entity (R13-R2000). Those
// the list misses follow in file order.
std::vector<DwgBuilder::Step> DwgBuilder::drawingOrder() {
  // Children (vertices, attributes, their end markers) by parent, in file order.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> children;
  for (std::size_t i = 0; i < m_inFile.size(); ++i)
    if (m_inFile[i].isEntity() && m_inFile[i].entMode() == 0) children[m_inFile[i].owner()].push_back(std::uint32_t(i));
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> members;
  std::vector<std::uint64_t> blocks;
  for (std::size_t i = 0; i < m_inFile.size(); ++i) {
    const Item& o = m_inFile[i];
    if (!o.isEntity() || o.type() == DwgType::Block || o.type() == DwgType::EndBlk || !isBlockEntity(o)) continue;
    auto& list = members[blockOf(o)];
    if (list.empty()) blocks.push_back(blockOf(o));
    list.push_back(std::uint32_t(i));
  }
  // Members of the block at hand not yet taken, by position in file order.
  std::vector<bool> pending(m_inFile.size(), false);
  std::vector<std::uint32_t> ordered;
  // Each block entity as it is added, then its children.
  std::vector<Step> plan;
  plan.reserve(m_inFile.size());
  for (std::uint64_t block : blocks) {
    const std::vector<std::uint32_t>& inFile = members[block];
    for (std::size_t i : inFile) pending[i] = true;
    ordered.clear();
    ordered.reserve(inFile.size());
    auto take = [&](std::size_t i) {
      if (i == kNone || !pending[i]) return false;
      pending[i] = false;
      ordered.push_back(std::uint32_t(i));
      return true;
    };
    // The lists name entities by handle: a repeated handle names the first.
    const DwgObject* header = find(block);
    const auto* b = header ? dwgFieldsIf<DwgBlockHeaderData>(header->fields) : nullptr;
    if (b && !b->owned.empty()) {
      // The list mostly follows file order: each handle is tried at the
      // place after the one before it, then looked up.
      std::size_t next = 0;
      for (std::uint64_t h : b->owned) {
        const std::size_t i = indexNear(h, next);
        take(i);
        if (i != kNone) next = i + 1;
      }
    } else if (b && b->firstEntity) {
      for (std::uint64_t h = b->firstEntity; h && ordered.size() < inFile.size();) {
        const std::size_t i = indexOf(h);
        if (i == kNone || !take(i) || m_inFile[i].noLinks()) break;
        h = m_inFile[i].next();
      }
    }
    for (std::size_t i : inFile) take(i);
    for (std::uint32_t i : ordered) {
      plan.push_back({i, false});
      if (auto of = children.find(m_inFile[i].handle()); of != children.end())
        for (std::uint32_t child : of->second) plan.push_back({child, true});
    }
  }
  return plan;
}

// Adds the entities of `plan` in its order; a noted entity is read whole
// as it is added, and let go after.
void DwgBuilder::addPlanned(const std::vector<Step>& plan) {
  OdDbEntityPtr parent;
  // The parent's list of children, found with its first child.
  OdDbVertexList* list = nullptr;
  bool listKnown = false;
  for (const Step& step : plan) {
    // Children of an entity that was not added are left out.
    if (step.child && !parent) continue;
    const Item& it = m_inFile[step.item];
    const DwgObject* o = it.whole;
    std::optional<DwgObject> read;
    if (!o) {
      // A noted entity that another object looked up is used as it was read then.
      if (auto kept = m_looked.find(step.item); kept != m_looked.end()) {
        o = kept->second.get();
      } else {
        try {
          read.emplace(dwgReadLeanEntity(m_m, *m_lean, *it.ref));
        } catch (const OdError&) {
          // Its start was read before; what fails now is skipped as damage.
          report("Entity", it.ref->handle);
          if (!step.child) parent = nullptr;
          continue;
        }
        o = &*read;
        m_reading = o;
        m_readingItem = step.item;
      }
    }
    if (!step.child) {
      parent = addEntity(*o);
      listKnown = false;
    } else {
      if (!listKnown) list = childList(*parent);
      listKnown = true;
      addChild(*parent, list, *o);
    }
    m_reading = nullptr;
    m_readingItem = kNone;
  }
}

// Arrow blocks named by R13-R14 dimension styles, once the blocks are known.
void DwgBuilder::resolveArrowNames() {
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
void DwgBuilder::numberViewports() {
  for (const auto& [h, o] : m_m.objects) {
    if (o.type != DwgType::BlockHeader) continue;
    // Blocks that were given no viewport have none to number.
    const OdDbObjectId bid = id(h);
    if (std::find(m_viewportBlocks.begin(), m_viewportBlocks.end(), bid) == m_viewportBlocks.end()) continue;
    auto block = odOpen<OdDbBlockTableRecord>(bid);
    if (!block) continue;
    OdInt16 number = 0;
    for (OdDbObjectId eid : block->entityIds())
      if (auto vp = odOpen<OdDbViewport>(eid)) vp->setNumber(++number);
  }
}

// An entity that sits directly in a block (not a vertex or attribute).
bool DwgBuilder::isBlockEntity(const Item& o) const {
  if (o.entMode() != 0) return true;
  const std::size_t owner = indexOf(o.owner());
  return owner != kNone && m_inFile[owner].type() == DwgType::BlockHeader;
}

void DwgBuilder::report(const std::string& what, std::uint64_t h) {
  if (m_audit) m_audit->reportError(OdString(what), OdDbHandle(h).ascii(), OdString(L"invalid"), OdString(L"skipped"));
}

// Adds the database object made of `o`; an object of the file becomes
// one database object at most, even when damage names it twice.
OdDbObjectId DwgBuilder::add(OdDbObject* obj, const DwgObject& o, OdDbObjectId owner) {
  if (!markAdded(o)) {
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
  if (o.isEntity && o.ent.materialFlags == 1 && !oid.isNull()) m_byBlockMaterials.push_back(oid);
  return oid;
}

OdResBufPtr DwgBuilder::xdata(const DwgObject& o) {
  OdResBufPtr head, tail;
  auto append = [&](OdResBufPtr rb) {
    if (!head) head = tail = rb;
    else tail = tail->setNext(rb);
  };
  for (const DwgEed& e : o.eed) {
    OdString app = appName(*this, e.appHandle);
    if (app.isEmpty()) continue;
    append(OdResBuf::newRb(1001, app));
    try {
      readEed(*this, e.data, append);
    } catch (const OdError&) { report("Extended data", o.handle); }
  }
  return head;
}

// ---- entities ----
void DwgBuilder::setCommon(OdDbEntity& e, const DwgObject& o) {
  const DwgEntityCommon& c = o.ent;
  if (c.layer) e.setLayer(id(c.layer));
  // ByBlock (1) and Continuous (2) are set once loading ends (see run).
  if (c.ltFlags == 3 || (o.ent.ltype && m_m.version <= DwgVersion::R14)) e.setLinetype(id(c.ltype));
  e.setLinetypeScale(c.ltScale);
  e.setColor(dwgColor(c.color));
  // A colour-book colour: its true colour is kept by the DBCOLOR object.
  if (const DwgObject* book = c.colorBook ? find(c.colorBook) : nullptr)
    if (const auto* bc = std::get_if<DwgDbColorData>(&book->fields); bc && bc->color.hasRgb)
      e.setColor(dwgColor(bc->color));
  if (c.color.transparency >= 0) {
    OdCmTransparency t;
    unsigned method = unsigned(c.color.transparency) >> 24;
    if (method == 3) t.setAlpha(std::uint8_t(c.color.transparency));
    else if (method == 1) t.setMethod(OdCmTransparency::kByBlock);
    e.setTransparency(t);
  }
  e.setLineWeight(dwgLineWeight(c.lineWeight));
  e.setVisibility(c.invisible & 1 ? OdDb::kInvisible : OdDb::kVisible);
  if (c.plotFlags == 3) e.setPlotStyleName(id(c.plotStyle));
  if (c.materialFlags == 3) e.setMaterial(id(c.material));
  if (!c.graphics.empty()) e.setProxyGraphics(c.graphics);
}

// Notes that `o` becomes a database object; false when it did already.
bool DwgBuilder::markAdded(const DwgObject& o) {
  if (m_lean) {
    // A noted entity read whole is known by its place in the file.
    std::size_t i = kNone;
    if (&o == m_reading) {
      i = m_readingItem;
    } else if (const std::size_t at = indexOf(o.handle); at != kNone && !m_inFile[at].whole) {
      auto kept = m_looked.find(at);
      if (kept != m_looked.end() && kept->second.get() == &o) i = at;
    }
    if (i != kNone) {
      if (m_leanAdded[i]) return false;
      m_leanAdded[i] = true;
      return true;
    }
  }
  return m_added.insert(&o).second;
}

// Adds an entity to its block; the entity when it was added.
OdDbEntityPtr DwgBuilder::addEntity(const DwgObject& o) {
  auto block = odOpen<OdDbBlockTableRecord>(id(blockOf({&o, nullptr})));
  if (!block) {
    report("Entity without its block", o.handle);
    return nullptr;
  }
  OdDbEntityPtr e = dwgBuildEntity(*this, o);
  if (!e) return nullptr;
  OdDbObjectId eid = add(e.get(), o, block->objectId());
  if (eid.isNull()) return nullptr;
  block->appendEntityId(eid);
  if (OdDbViewport::cast(e.get()) &&
      std::find(m_viewportBlocks.begin(), m_viewportBlocks.end(), block->objectId()) == m_viewportBlocks.end())
    m_viewportBlocks.push_back(block->objectId());
  return e;
}

// The list of vertices or attributes an entity keeps its children in.
OdDbVertexList* DwgBuilder::childList(OdDbEntity& parent) {
  if (auto* p2 = OdDb2dPolyline::cast(&parent)) return &p2->vertexList();
  if (auto* p3 = OdDb3dPolyline::cast(&parent)) return &p3->vertexList();
  if (auto* pm = OdDbPolygonMesh::cast(&parent)) return &pm->vertexList();
  if (auto* pf = OdDbPolyFaceMesh::cast(&parent)) return &pf->vertexList();
  if (auto* ref = OdDbBlockReference::cast(&parent)) return &ref->attributeList();
  return nullptr;
}

// A vertex, attribute or end marker owned by `parent`.
void DwgBuilder::addChild(OdDbEntity& parent, OdDbVertexList* list, const DwgObject& c) {
  OdDbEntityPtr built = dwgBuildEntity(*this, c);
  if (!built) return;
  OdDbObjectId cid = add(built.get(), c, parent.objectId());
  if (cid.isNull() || !list) return;
  if (c.type == DwgType::SeqEnd) list->setSeqEnd(cid);
  else list->append(cid);
}

OdDbEntityPtr DwgBuilder::proxy(const DwgObject& o) {
  auto p = odMakeObject<OdDbProxyEntity>();
  p->setOriginalDxfName(OdString(o.dxfName));
  setCommon(*p, o);
  return p;
}

OdDbObjectId DwgBuilder::layerByName(const OdString& name) {
  auto table = odOpen<OdDbSymbolTable>(m_db.getLayerTableId());
  return table ? table->getAt(name) : OdDbObjectId();
}

void DwgBuilder::listRecord(OdDbSymbolTableRecord& rec, const DwgObject& o) {
  if (auto table = odOpen<OdDbSymbolTable>(id(o.owner))) {
    try {
      table->add(&rec);
    } catch (const OdError&) { report("Table record name used twice", o.handle); }
  }
}

void dwgBuildDatabase(const DwgModel& model, OdDbDatabase& db, OdDbAuditInfo* audit) {
  DwgBuilder(model, db, audit).run();
}

void dwgBuildDatabase(const DwgModel& model, const DwgLeanEntities& lean, OdDbDatabase& db, OdDbAuditInfo* audit) {
  DwgBuilder(model, db, audit, &lean).run();
}
