#include "DxfReader.h"

#include "DxfReadAhead.h"
#include "DxfReaderContext.h"
#include "OdDbReadValues.h"
#include "OdUsableCores.h"

#include <algorithm>
#include <optional>

namespace {
constexpr std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

const char* sectionEndMessage = "Missing ENDSEC";

// The sections of a DXF file, read one after the other.
class DxfFileReader {
 public:
  explicit DxfFileReader(DxfReaderContext& ctx) : m_ctx(ctx) {}
  void read();
  bool readSomething() const { return m_sections > 0; }

 private:
  void readHeader();
  void skipSection();
  void keepSection();
  void readTables();
  void readBlocks();
  void readEntities(OdDbBlockTableRecord* block);
  void readObjects();
  void readTable(std::string_view name);
  OdDbEntityPtr readOneEntity(std::string_view name, bool& paperSpace, OdDbObjectId& owner);
  void readSequence(OdDbEntity* owner);
  void expectMore() {
    if (!m_ctx.haveHead) m_ctx.fail(eEndOfFile, sectionEndMessage, m_ctx.tokens.position());
  }
  DxfReaderContext& m_ctx;
  int m_sections = 0;
  bool m_readEntities = false;
};

void DxfFileReader::read() {
  if (!m_ctx.nextHead()) throw OdError(eEndOfFile, OdString(L"The file is empty"));
  for (;;) {
    // Some writers end the file after the last ENDSEC, without EOF. A file
    // that stops before its entities were read is cut short, not complete.
    if (!m_ctx.haveHead) {
      if (m_readEntities) return;
      m_ctx.fail(eEndOfFile, "Missing EOF", m_ctx.tokens.position());
    }
    if (m_ctx.head.code != 0)
      m_ctx.fail(eBadDxfSequence, "Expected group 0, found group " + std::to_string(m_ctx.head.code), m_ctx.head);
    if (m_ctx.head.text == "EOF") return;
    if (m_ctx.head.text != "SECTION")
      m_ctx.fail(eBadDxfSequence, "Expected SECTION, found '" + std::string(m_ctx.head.text.substr(0, 40)) + "'",
                 m_ctx.head);
    std::size_t at = m_ctx.head.position;
    DxfGroup nameGroup;
    if (!m_ctx.tokens.next(nameGroup)) m_ctx.fail(eEndOfFile, "Unexpected end of file", at);
    if (nameGroup.code != 2) m_ctx.fail(eBadDxfSequence, "SECTION without a name", nameGroup);
    std::string_view name = nameGroup.text;
    ++m_sections;
    if (name == "HEADER") readHeader();
    else if (name == "TABLES") readTables();
    else if (name == "BLOCKS") readBlocks();
    else if (name == "ENTITIES") {
      readEntities(nullptr);
      m_readEntities = true;
    } else if (name == "OBJECTS") readObjects();
    else if (name == "ACDSDATA") keepSection();
    else skipSection();
    // The section reader stops at ENDSEC; go on after it.
    if (!m_ctx.headIs("ENDSEC")) m_ctx.fail(eBadDxfSequence, sectionEndMessage, m_ctx.tokens.position());
    m_ctx.nextHead();
  }
}

// The solids' data section, kept group by group for writing back.
void DxfFileReader::keepSection() {
  OdDbDatabase::KeptGroups kept;
  for (;;) {
    const bool more = m_ctx.readBody();
    for (const DxfGroup& g : m_ctx.groups) kept.emplace_back(g.code, dxfGroupText(g));
    if (!more) expectMore();
    if (m_ctx.headIs("ENDSEC") || m_ctx.headIs("EOF")) break;
    kept.emplace_back(0, std::string(m_ctx.head.text));
  }
  m_ctx.db.setAcdsData(std::move(kept));
}

void DxfFileReader::skipSection() {
  do {
    if (!m_ctx.readBody()) expectMore();
  } while (!m_ctx.headIs("ENDSEC") && !m_ctx.headIs("EOF"));
}

void DxfFileReader::readHeader() {
  if (!m_ctx.readBody()) expectMore();
  // Split the groups by their 9 groups: $NAME and its values.
  const auto& all = m_ctx.groups;
  std::vector<DxfGroup> values;
  for (std::size_t i = 0; i < all.size();) {
    if (all[i].code != 9) {
      ++i;
      continue;
    }
    std::string_view name = all[i].text;
    values.clear();
    std::size_t j = i + 1;
    for (; j < all.size() && all[j].code != 9; ++j) values.push_back(all[j]);
    dxfReadHeaderVariable(m_ctx, name, values);
    i = j;
  }
}

void DxfFileReader::readTables() {
  if (!m_ctx.readBody()) expectMore();
  while (m_ctx.headIs("TABLE")) {
    if (!m_ctx.readBody()) expectMore();
    std::string_view name;
    for (const DxfGroup& g : m_ctx.groups)
      if (g.code == 2) {
        name = g.text;
        break;
      }
    readTable(name);
    if (!m_ctx.headIs("ENDTAB")) m_ctx.fail(eBadDxfSequence, "Missing ENDTAB", m_ctx.head);
    if (!m_ctx.readBody()) expectMore();
  }
}

OdDbSymbolTablePtr newTable(std::string_view name) {
  if (name == "LAYER") return odMakeObject<OdDbLayerTable>();
  if (name == "LTYPE") return odMakeObject<OdDbLinetypeTable>();
  if (name == "STYLE") return odMakeObject<OdDbTextStyleTable>();
  if (name == "VIEW") return odMakeObject<OdDbViewTable>();
  if (name == "VPORT") return odMakeObject<OdDbViewportTable>();
  if (name == "UCS") return odMakeObject<OdDbUCSTable>();
  if (name == "DIMSTYLE") return odMakeObject<OdDbDimStyleTable>();
  if (name == "APPID") return odMakeObject<OdDbRegAppTable>();
  if (name == "BLOCK_RECORD") return odMakeObject<OdDbBlockTable>();
  return OdDbSymbolTablePtr();
}

void DxfFileReader::readTable(std::string_view name) {
  OdDbSymbolTablePtr table = newTable(name);
  if (table) {
    OdDbHandle h;
    OdDbObjectId owner;
    m_ctx.readObjectCommon(table.get(), h, owner);
    OdDbObjectId id = m_ctx.add(table.get(), h);
    // A second table of a kind adds its records to the first.
    table = odOpen<OdDbSymbolTable>(id);
    for (int k = 0; k < OdDbDatabase::kTableKindCount; ++k) {
      auto existing = odOpen<OdDbSymbolTable>(m_ctx.db.getTableId(OdDbDatabase::TableKind(k)));
      if (existing && existing->isA() == table->isA()) table = existing;
    }
  }
  while (m_ctx.haveHead && !m_ctx.headIs("ENDTAB") && !m_ctx.headIs("ENDSEC") && !m_ctx.headIs("EOF")) {
    if (!m_ctx.readBody()) expectMore();
    if (!table) continue;  // an unknown table: its records are skipped
    OdDbSymbolTableRecordPtr rec = dxfReadTableRecord(m_ctx, name);
    if (!rec) continue;
    OdDbHandle h;
    OdDbObjectId owner;
    m_ctx.readObjectCommon(rec.get(), h, owner);
    m_ctx.add(rec.get(), h, table->objectId());
    m_ctx.readXData(rec.get());
    if (rec->getName().isEmpty() || table->has(rec->getName())) {
      m_ctx.report("Table record", rec->getName().toUtf8(), "empty or repeated name; record not listed");
      continue;
    }
    table->add(rec.get());
  }
}

void DxfFileReader::readBlocks() {
  if (!m_ctx.readBody()) expectMore();
  while (m_ctx.headIs("BLOCK")) {
    if (!m_ctx.readBody()) expectMore();
    // The BLOCK entity: name, flags, base point, external reference path.
    OdString name, path, description;
    std::string_view rawName;
    OdInt16 flags = 0;
    OdGePoint3d base;
    for (const DxfGroup& g : m_ctx.groups) {
      switch (g.code) {
        case 2:
          rawName = g.text;
          name = odDbSymbolName(m_ctx.text(g));
          break;
        case 70: flags = m_ctx.int16(g); break;
        case 10: base.x = m_ctx.real(g); break;
        case 20: base.y = m_ctx.real(g); break;
        case 30: base.z = m_ctx.real(g); break;
        case 1: path = m_ctx.text(g); break;
        case 4: description = m_ctx.text(g); break;
        default: break;
      }
    }
    auto begin = odMakeObject<OdDbBlockBegin>();
    bool paper = false;
    dxfReadEntityCommon(m_ctx, begin.get(), paper);
    OdDbHandle h;
    OdDbObjectId owner;
    m_ctx.readObjectCommon(begin.get(), h, owner);
    // Find the block record: by the BLOCK's owner, else by name, else make it.
    OdDbBlockTableRecordPtr block = odOpen<OdDbBlockTableRecord>(owner);
    if (!block && !rawName.empty()) block = odOpen<OdDbBlockTableRecord>(m_ctx.blockByName(rawName));
    if (!block) {
      if (name.isEmpty()) m_ctx.fail(eBadDxfSequence, "BLOCK without a name", m_ctx.head);
      block = odMakeObject<OdDbBlockTableRecord>();
      block->setName(name);
      auto table = odOpen<OdDbBlockTable>(m_ctx.db.getBlockTableId());
      if (!table) {
        auto newTable = odMakeObject<OdDbBlockTable>();
        m_ctx.db.addOdDbObject(newTable.get());
        table = newTable;
      }
      if (owner.isNull() || owner.isValid()) m_ctx.db.addOdDbObject(block.get());
      else m_ctx.add(block.get(), owner.getHandle());  // the record the BLOCK names, missing from the table
      table->add(block.get());
    }
    block->setBlockFlags(flags);
    block->setOrigin(base);
    block->setPathName(path);
    if (!description.isEmpty()) block->setComments(description);
    block->setBlockBeginId(m_ctx.add(begin.get(), h, block->objectId()));
    readEntities(block.get());
    if (m_ctx.headIs("ENDBLK")) {
      if (!m_ctx.readBody()) expectMore();
      auto end = odMakeObject<OdDbBlockEnd>();
      dxfReadEntityCommon(m_ctx, end.get(), paper);
      OdDbHandle eh;
      OdDbObjectId eowner;
      m_ctx.readObjectCommon(end.get(), eh, eowner);
      block->setBlockEndId(m_ctx.add(end.get(), eh, block->objectId()));
    } else {
      m_ctx.fail(eBadDxfSequence, "Missing ENDBLK", m_ctx.tokens.position());
    }
  }
}

OdDbEntityPtr DxfFileReader::readOneEntity(std::string_view name, bool& paperSpace, OdDbObjectId& owner) {
  DxfEntityReader reader = dxfEntityReader(name);
  OdDbEntityPtr ent;
  if (reader) ent = reader(m_ctx);
  if (!ent) {
    // A kind the kit does not know: keep its groups.
    auto proxy = odMakeObject<OdDbProxyEntity>();
    proxy->setOriginalDxfName(m_ctx.decoder.decode(name));
    for (const DxfGroup& g : m_ctx.groups) {
      if (g.code >= 1000) break;
      proxy->groups().push_back(OdDbDxfGroup{OdInt16(g.code), dxfGroupText(g)});
    }
    ent = proxy;
  }
  paperSpace = false;
  dxfReadEntityCommon(m_ctx, ent.get(), paperSpace);
  OdDbHandle h;
  m_ctx.readObjectCommon(ent.get(), h, owner);
  m_ctx.add(ent.get(), h);
  m_ctx.readXData(ent.get());
  return ent;
}

void DxfFileReader::readSequence(OdDbEntity* owner) {
  // VERTEX records of a POLYLINE, or ATTRIB records of an INSERT, then SEQEND.
  auto* poly2d = OdDb2dPolyline::cast(owner);
  auto* poly3d = OdDb3dPolyline::cast(owner);
  auto* mesh = OdDbPolygonMesh::cast(owner);
  auto* pface = OdDbPolyFaceMesh::cast(owner);
  auto* insert = OdDbBlockReference::cast(owner);
  OdDbVertexList* list = poly2d   ? &poly2d->vertexList()
                         : poly3d ? &poly3d->vertexList()
                         : mesh   ? &mesh->vertexList()
                         : pface  ? &pface->vertexList()
                         : insert ? &insert->attributeList()
                                  : nullptr;
  while (m_ctx.headIs("VERTEX") || m_ctx.headIs("ATTRIB")) {
    std::string_view name = m_ctx.head.text;
    if (!m_ctx.readBody()) expectMore();
    bool isVertex = name == "VERTEX";
    if (!list || (isVertex != (insert == nullptr))) {
      m_ctx.report(std::string(name), "", "record outside its sequence skipped");
      continue;
    }
    // The vertex kind follows the polyline kind; a polyface face record has flag 128 without 64.
    const char* kind = "ATTRIB";
    if (isVertex) {
      OdInt16 flags = 0;
      for (const DxfGroup& g : m_ctx.groups)
        if (g.code == 70) flags = m_ctx.int16(g);
      kind = poly3d  ? "VERTEX_3D"
             : mesh  ? "VERTEX_MESH"
             : pface ? ((flags & 64) ? "VERTEX_PFACE" : "VERTEX_FACE")
                     : "VERTEX_2D";
    }
    bool paper;
    OdDbObjectId o;
    OdDbEntityPtr v = readOneEntity(kind, paper, o);
    v->setOwnerId(owner->objectId());
    list->append(v->objectId());
  }
  if (m_ctx.headIs("SEQEND")) {
    if (!m_ctx.readBody()) expectMore();
    bool paper;
    OdDbObjectId o;
    OdDbEntityPtr end = readOneEntity("SEQEND", paper, o);
    end->setOwnerId(owner->objectId());
    if (list) list->setSeqEnd(end->objectId());
  } else {
    m_ctx.report("Sequence", "", "SEQEND missing");
  }
}

void DxfFileReader::readEntities(OdDbBlockTableRecord* block) {
  // In a block the BLOCK groups were read already; the section starts after its name.
  if (!block && !m_ctx.readBody()) expectMore();
  // Entities of the section name their owner block, mostly the same one:
  // the last block found by an owner reference is kept for the next.
  OdDbStub* lastOwner = nullptr;
  OdDbBlockTableRecordPtr lastOwnerBlock;
  while (m_ctx.haveHead && !m_ctx.headIs("ENDSEC") && !m_ctx.headIs("ENDBLK") && !m_ctx.headIs("EOF")) {
    std::string_view name = m_ctx.head.text;
    if (name == "VERTEX" || name == "ATTRIB" || name == "SEQEND") {
      m_ctx.report(std::string(name), "", "record outside its sequence skipped");
      if (!m_ctx.readBody()) expectMore();
      continue;
    }
    if (!m_ctx.readBody()) expectMore();
    bool paper = false;
    OdDbObjectId owner;
    OdDbEntityPtr ent = readOneEntity(name, paper, owner);
    OdDbBlockTableRecord* target = block;
    OdDbBlockTableRecordPtr ownerBlock;
    if (!target) {
      // Entities section: the owner block when it is one, else model or paper space.
      if (!owner.isNull() && owner.stub() == lastOwner) {
        ownerBlock = lastOwnerBlock;
      } else if ((ownerBlock = odOpen<OdDbBlockTableRecord>(owner))) {
        lastOwner = owner.stub();
        lastOwnerBlock = ownerBlock;
      }
      if (!ownerBlock)
        ownerBlock = odOpen<OdDbBlockTableRecord>(paper ? m_ctx.db.getBlockId(L"*Paper_Space")
                                                        : m_ctx.db.getBlockId(L"*Model_Space"));
      if (!ownerBlock) {
        // Old files may lack the layout blocks until the end: make them now.
        m_ctx.db.finishLoading(nullptr);
        ownerBlock = odOpen<OdDbBlockTableRecord>(paper ? m_ctx.db.getPaperSpaceId() : m_ctx.db.getModelSpaceId());
      }
      target = ownerBlock.get();
    }
    target->appendEntityId(ent->objectId());
    if (m_ctx.headIs("VERTEX") || m_ctx.headIs("ATTRIB") || m_ctx.headIs("SEQEND")) readSequence(ent.get());
  }
}

void DxfFileReader::readObjects() {
  if (!m_ctx.readBody()) expectMore();
  bool first = true;
  while (m_ctx.haveHead && !m_ctx.headIs("ENDSEC") && !m_ctx.headIs("EOF")) {
    std::string_view name = m_ctx.head.text;
    if (!m_ctx.readBody()) expectMore();
    DxfObjectReader reader = dxfObjectReader(name);
    OdDbObjectPtr obj;
    if (reader) obj = reader(m_ctx);
    if (!obj) {
      auto proxy = odMakeObject<OdDbProxyObject>();
      proxy->setOriginalDxfName(m_ctx.decoder.decode(name));
      for (const DxfGroup& g : m_ctx.groups) {
        if (g.code >= 1000) break;
        proxy->groups().push_back(OdDbDxfGroup{OdInt16(g.code), dxfGroupText(g)});
      }
      obj = proxy;
    }
    OdDbHandle h;
    OdDbObjectId owner;
    m_ctx.readObjectCommon(obj.get(), h, owner);
    OdDbObjectId id = m_ctx.add(obj.get(), h, owner);
    m_ctx.readXData(obj.get());
    // The first dictionary of the section is the named objects dictionary.
    if (first && OdDbDictionary::cast(obj.get())) m_ctx.db.setNamedObjectsDictionaryId(id);
    first = false;
  }
}
}  // namespace

bool odIsBinaryDxf(std::string_view bytes) { return bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel; }

DxfReadAheadSettings odDxfReadAheadSettings(std::size_t fileSize) {
  DxfReadAheadSettings s;
  // One helper tokenizes faster than the reader builds objects; a second
  // keeps runs coming while the first waits for a core on a busy machine;
  // more only wake each other up. Threads cost more than they save on small
  // files.
  if (fileSize >= 8 * s.runBytes) s.helpers = std::min<std::size_t>(odUsableCores() - 1, 2);
  return s;
}

void odReadDxf(OdDbDatabase& db, std::string_view bytes, OdDbAuditInfo* audit) {
  odReadDxf(db, bytes, audit, odDxfReadAheadSettings(bytes.size()));
}

void odReadDxf(OdDbDatabase& db, std::string_view bytes, OdDbAuditInfo* audit, const DxfReadAheadSettings& settings) {
  DxfReaderContext ctx(db, bytes, audit);
  std::optional<DxfReadAhead> ahead;
  if (settings.helpers > 0 && !ctx.tokens.isBinary()) {
    ahead.emplace(bytes, ctx.tokens.offset(), settings.runBytes, settings.helpers, settings.waitForRuns);
    ctx.tokens.readAhead(&*ahead);
  }
  // An object takes some 160 to 250 bytes of DXF text, binary files less;
  // the estimate only sizes the handle index (growing it rehashes every
  // handle read so far).
  db.reserveObjects(bytes.size() / 160);
  DxfFileReader reader(ctx);
  try {
    reader.read();
  } catch (const OdError& e) {
    if (!audit || !reader.readSomething()) throw;
    // Recovering: keep what was read before the damage.
    audit->reportError(OdString(L"DXF file"), e.description(), OdString(L"damaged"),
                       OdString(L"rest of the file skipped"));
  }
  ctx.resolvePending();
  // Current layer, text style and dimension style were named in the header.
  const auto& vars = db.otherHeaderVars();
  if (auto it = vars.find("CLAYER"); it != vars.end()) db.setCLAYER(ctx.layerByName(it->second));
  if (auto it = vars.find("TEXTSTYLE"); it != vars.end()) db.setTEXTSTYLE(ctx.styleByName(it->second));
  if (auto it = vars.find("DIMSTYLE"); it != vars.end()) db.setDIMSTYLE(ctx.dimStyleByName(it->second));
  if (ctx.version == OdDb::kDHL_Unknown) {
    // No $ACADVER: a file of a release before R13 (or one that left its header out).
    db.setOriginalFileVersion(OdDb::vAC09);
    db.setACADVER(OdString(L"AC1009"));
  }
  db.finishLoading(audit);
}
