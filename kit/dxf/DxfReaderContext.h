// State shared by the parts of the DXF reader: the tokenizer, the text
// decoder, the database being filled, the groups of the object being read,
// name look-ups and the references to resolve at the end.
#pragma once
#include "OdCodePageDecoder.h"
#include "DxfTokenizer.h"
#include "OdDbAll.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// Heterogeneous look-up of byte strings in the name caches.
struct DxfStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

class DxfReaderContext {
 public:
  DxfReaderContext(OdDbDatabase& db, std::string_view bytes, OdDbAuditInfo* audit);

  OdDbDatabase& db;
  OdDbAuditInfo* audit;
  DxfTokenizer tokens;
  OdCodePageDecoder decoder;
  OdDb::DwgVersion version = OdDb::kDHL_Unknown;

  // The groups of the object being read (after its 0 group) and that 0 group.
  std::vector<DxfGroup> groups;
  DxfGroup head;
  bool haveHead = false;
  // Offset at which readBody next reports the reading's progress.
  std::size_t nextProgress = 0;

  // Reads the next group into `head`; false at the end of the data.
  bool nextHead();
  // Reads the groups that follow `head` up to the next 0 group (which becomes
  // the new head). Returns false when the data ended before one.
  bool readBody();
  bool headIs(std::string_view name) const { return haveHead && head.code == 0 && head.text == name; }

  // Values.
  OdString text(const DxfGroup& g) const { return decoder.decode(g.text); }
  double real(const DxfGroup& g) const;
  OdInt64 integer(const DxfGroup& g) const;
  OdInt16 int16(const DxfGroup& g) const;
  OdInt32 int32(const DxfGroup& g) const;
  // A line weight: one of the standard weights or ByLayer/ByBlock/Default;
  // any other number reads as Default, as the DWG reader does.
  OdDb::LineWeight lineWeight(const DxfGroup& g) const;
  OdDbHandle handle(const DxfGroup& g) const { return OdDbHandle::fromHex(g.text); }
  // The id of a referenced handle (a forward reference is made when needed).
  OdDbObjectId ref(const DxfGroup& g) { return db.getOdDbObjectId(handle(g), true); }
  [[noreturn]] void fail(OdResult code, const std::string& what, std::size_t position) const;
  [[noreturn]] void fail(OdResult code, const std::string& what, const DxfGroup& g) const {
    fail(code, what, g.position);
  }

  // Name look-ups (ignoring case); create missing layers as readers of old files must.
  OdDbObjectId layerByName(std::string_view raw);
  OdDbObjectId linetypeByName(std::string_view raw);
  OdDbObjectId styleByName(std::string_view raw);
  OdDbObjectId dimStyleByName(std::string_view raw);
  OdDbObjectId blockByName(std::string_view raw);
  // Sets a block reference by name now, or when the block appears later.
  void resolveBlockLater(std::string_view raw, std::function<void(OdDbObjectId)> set);
  void resolvePending();

  // Adds a read object with the handle it had (or a new one), reporting duplicates.
  OdDbObjectId add(OdDbObject* obj, OdDbHandle h, OdDbObjectId owner = OdDbObjectId());

  // Common groups of objects: handle (5 or 105), owner (330), the 102
  // groups (extension dictionary, reactors), extended data (1000+).
  // Returns the index of the first group after the common part.
  void readObjectCommon(OdDbObject* obj, OdDbHandle& h, OdDbObjectId& owner);
  // Extended data from the groups at and after index `from` (1001 onwards).
  void readXData(OdDbObject* obj);

  void report(const std::string& what, const std::string& value, const std::string& fix);

 private:
  OdDbObjectId byName(std::unordered_map<std::string, OdDbObjectId, DxfStringHash, std::equal_to<>>& cache,
                      OdDbDatabase::TableKind kind, std::string_view raw, bool create);
  std::unordered_map<std::string, OdDbObjectId, DxfStringHash, std::equal_to<>> m_layers, m_linetypes, m_styles,
      m_dimStyles, m_blocks;
  std::vector<std::pair<std::string, std::function<void(OdDbObjectId)>>> m_pendingBlocks;
};

// Reads the groups of one entity (in ctx.groups) into a new entity; null for
// kinds kept elsewhere. The table is keyed by DXF name.
using DxfEntityReader = OdDbEntityPtr (*)(DxfReaderContext& ctx);
DxfEntityReader dxfEntityReader(std::string_view dxfName);
// Applies the common entity groups (layer, colour, linetype, ...) to `ent`.
void dxfReadEntityCommon(DxfReaderContext& ctx, OdDbEntity* ent, bool& paperSpace);

using DxfObjectReader = OdDbObjectPtr (*)(DxfReaderContext& ctx);
DxfObjectReader dxfObjectReader(std::string_view dxfName);
// Reads a symbol table record of the named table; null for unknown tables.
OdDbSymbolTableRecordPtr dxfReadTableRecord(DxfReaderContext& ctx, std::string_view table);
// Applies a header variable ($NAME and its groups).
void dxfReadHeaderVariable(DxfReaderContext& ctx, std::string_view name, const std::vector<DxfGroup>& values);
