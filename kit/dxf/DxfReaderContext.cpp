/*
 * Cuts the token stream into objects and turns their groups into values, ids and attached data.
 * nextHead finds the first 0 group; after that, readBody collects one object's groups and leaves
 * the 0 group of the following object in `head`, so the current object's name has to be taken
 * before readBody is called. Numeric conversions and nesting checks end in fail, which throws with
 * the position of the group. Names go through one cached look-up for the five tables, and block
 * names not yet known wait in a list that resolvePending empties.
 */
#include "DxfReaderContext.h"

#include "OdDbReadValues.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

DxfReaderContext::DxfReaderContext(OdDbDatabase& database, std::string_view bytes, OdDbAuditInfo* auditInfo)
    : db(database), audit(auditInfo), tokens(bytes) {}

bool DxfReaderContext::nextHead() {
  haveHead = tokens.next(head);
  return haveHead;
}

bool DxfReaderContext::readBody() {
  groups.clear();
  // Every few megabytes the host services hear how far the reading got, so
  // that they can let go of the file's pages behind it.
  constexpr std::size_t kProgressStep = std::size_t(4) << 20;
  // nextProgress starts at 0, so the first call reports at once. The next threshold counts from
  // the current offset: a report at 5,000,000 sets it to 9,194,304, and one very long object
  // causes a single report, not several.
  if (tokens.offset() >= nextProgress) {
    if (OdDbHostAppServices* services = db.appServices()) services->readerProgress(tokens.data(), tokens.offset());
    nextProgress = tokens.offset() + kProgressStep;
  }
  // Each group is read in its place in the list: a copy would read the
  // fields back whole just after they were written one by one.
  for (;;) {
    DxfGroup& g = groups.emplace_back();
    if (!tokens.next(g)) break;
    if (g.code == 0) {
      // `g` refers to the last element of `groups`, so it has to be copied into `head` before
      // pop_back destroys it.
      head = g;
      groups.pop_back();
      haveHead = true;
      return true;
    }
  }
  // The data ended while filling this slot, so only the slot goes. The groups before it stay, and
  // the caller can still use the last object although the result is false.
  groups.pop_back();
  haveHead = false;
  return false;
}

void DxfReaderContext::fail(OdResult code, const std::string& what, std::size_t position) const {
  throw OdError(code, OdString(what + " at " + tokens.where(position)));
}

double DxfReaderContext::real(const DxfGroup& g) const {
  if (g.parsedReal) return g.real;
  double v;
  if (g.binaryNumber) v = g.real;
  else if (!dxfParseDouble(g.text, v))
    fail(eDxfReadError,
         "Value '" + std::string(g.text.substr(0, 40)) + "' of group " + std::to_string(g.code) + " is not a number",
         g);
  // NaN and infinity fail here along with magnitudes above 1e300, so later arithmetic on
  // coordinates has some headroom before it overflows.
  if (!std::isfinite(v) || std::fabs(v) > 1e300)
    fail(eDxfReadError, "Value of group " + std::to_string(g.code) + " is out of range", g);
  return v;
}

OdInt64 DxfReaderContext::integer(const DxfGroup& g) const {
  OdInt64 v;
  if (g.binaryNumber) {
    if (dxfValueKind(g.code) != DxfValueKind::kDouble) return g.integer;
    // A real where an integer belongs: only a whole number in range converts
    // (converting a real outside the range is undefined).
    if (!(g.real > -9.2e18 && g.real < 9.2e18) || g.real != std::trunc(g.real))
      fail(eDxfReadError, "Value of group " + std::to_string(g.code) + " is not an integer", g);
    // The real is whole and in range by now: 70.0 becomes 70, while 70.5 has failed. The range
    // test is written as a negated "inside" so that NaN, which compares false with everything,
    // fails too.
    v = OdInt64(g.real);
  } else if (!dxfParseInt(g.text, v))
    fail(eDxfReadError,
         "Value '" + std::string(g.text.substr(0, 40)) + "' of group " + std::to_string(g.code) + " is not an integer",
         g);
  return v;
}

OdInt16 DxfReaderContext::int16(const DxfGroup& g) const {
  OdInt64 v = integer(g);
  // Some writers store 16-bit flags unsigned; keep the bit pattern.
  if (v < std::numeric_limits<OdInt16>::min() || v > std::numeric_limits<OdUInt16>::max())
    fail(eDxfReadError, "Value of group " + std::to_string(g.code) + " is out of range", g);
  // 65535 comes out as -1 and 40000 as -25536, while -1 stays -1. Going through the unsigned type
  // keeps the low 16 bits as they are.
  return OdInt16(OdUInt16(v & 0xFFFF));
}

OdDb::LineWeight DxfReaderContext::lineWeight(const DxfGroup& g) const { return odDbLineWeight(int16(g)); }

OdInt32 DxfReaderContext::int32(const DxfGroup& g) const {
  OdInt64 v = integer(g);
  if (v < std::numeric_limits<OdInt32>::min() || v > std::numeric_limits<OdUInt32>::max())
    fail(eDxfReadError, "Value of group " + std::to_string(g.code) + " is out of range", g);
  // The same rule with 32 bits: 4294967295 and -1 both give -1, so callers that want the unsigned
  // pattern can cast the result back.
  return OdInt32(OdUInt32(v & 0xFFFFFFFF));
}

void DxfReaderContext::report(const std::string& what, const std::string& value, const std::string& fix) {
  if (audit) audit->reportError(OdString(what), OdString(value), OdString(L"invalid"), OdString(fix));
}

OdDbObjectId DxfReaderContext::add(OdDbObject* obj, OdDbHandle h, OdDbObjectId owner) {
  return odDbAddReadObject(db, obj, owner, h, audit);
}

// The cache is keyed by the undecoded bytes, so decoding and the table search are needed once per
// spelling; two spellings that differ in case get two entries with the same id. An empty name
// gives a null id.
OdDbObjectId DxfReaderContext::byName(
    std::unordered_map<std::string, OdDbObjectId, DxfStringHash, std::equal_to<>>& cache, OdDbDatabase::TableKind kind,
    std::string_view raw, bool create) {
  if (raw.empty()) return OdDbObjectId();
  auto it = cache.find(raw);
  if (it != cache.end() && it->second.isValid()) return it->second;
  const OdString name = odDbSymbolName(decoder.decode(raw));
  auto table = odOpen<OdDbSymbolTable>(db.getTableId(kind));
  if (!table && create) {
    // A file without tables (they are optional): make the standard ones now.
    db.finishLoading(nullptr);
    table = odOpen<OdDbSymbolTable>(db.getTableId(kind));
  }
  if (!table) return OdDbObjectId();
  OdDbObjectId id = table->getAt(name);
  // Only a missing layer is created, with nothing but its name set. For the other tables a missing
  // name gives a null id, which the caller has to accept.
  if (id.isNull() && create && kind == OdDbDatabase::kLayerTable) {
    auto layer = odMakeObject<OdDbLayerTableRecord>();
    layer->setName(name);
    id = table->add(layer.get());
  }
  // A failed look-up is not remembered. resolvePending relies on this: a block missing at first is
  // searched for again once the blocks have been read.
  if (!id.isNull()) cache.insert_or_assign(std::string(raw), id);
  return id;
}

OdDbObjectId DxfReaderContext::layerByName(std::string_view raw) {
  return byName(m_layers, OdDbDatabase::kLayerTable, raw, true);
}
OdDbObjectId DxfReaderContext::linetypeByName(std::string_view raw) {
  return byName(m_linetypes, OdDbDatabase::kLinetypeTable, raw, false);
}
OdDbObjectId DxfReaderContext::styleByName(std::string_view raw) {
  return byName(m_styles, OdDbDatabase::kTextStyleTable, raw, false);
}
OdDbObjectId DxfReaderContext::dimStyleByName(std::string_view raw) {
  return byName(m_dimStyles, OdDbDatabase::kDimStyleTable, raw, false);
}
OdDbObjectId DxfReaderContext::blockByName(std::string_view raw) {
  return byName(m_blocks, OdDbDatabase::kBlockTable, raw, false);
}

// The setter runs before this returns when the block is known. Otherwise it is stored with its own
// copy of the name, so whatever it captures must stay alive until resolvePending. With an empty
// name it is dropped without being called.
void DxfReaderContext::resolveBlockLater(std::string_view raw, std::function<void(OdDbObjectId)> set) {
  OdDbObjectId id = blockByName(raw);
  if (!id.isNull()) set(id);
  else if (!raw.empty()) m_pendingBlocks.emplace_back(std::string(raw), std::move(set));
}

// Belongs after the last block has been read. A setter must not call resolveBlockLater, because
// growing the list would invalidate this loop.
void DxfReaderContext::resolvePending() {
  for (auto& [raw, set] : m_pendingBlocks) {
    OdDbObjectId id = blockByName(raw);
    if (id.isNull()) report("Block reference", raw, "block not found; the reference draws nothing");
    else set(id);
  }
  m_pendingBlocks.clear();
}

// The scan ends at the first subclass marker other than AcDbEntity, since codes such as 330 and
// 360 mean something else in the class data. `h` is filled only if it comes in null, and `owner`
// keeps the caller's value when no 330 is found outside braces.
void DxfReaderContext::readObjectCommon(OdDbObject* obj, OdDbHandle& h, OdDbObjectId& owner) {
  int depth = 0;
  bool reactors = false, xdict = false, ownerSeen = false;
  for (const DxfGroup& g : groups) {
    if (g.code == 100 && g.text != "AcDbEntity") break;
    if (g.code >= 1000) break;
    switch (g.code) {
      case 5:
      case 105:
        if (h.isNull()) h = handle(g);
        break;
      case 102:
        if (!g.text.empty() && g.text.front() == '{') {
          if (++depth > 16) fail(eDxfReadError, "Groups nested too deeply", g);
          reactors = g.text == "{ACAD_REACTORS";
          xdict = g.text == "{ACAD_XDICTIONARY";
        } else if (depth > 0) {
          --depth;
          reactors = xdict = false;
        }
        break;
      case 330:
        // Braces decide what a 330 means. After 102 "{ACAD_REACTORS", 330 "1F", 102 "}", 330 "2",
        // the object has reactor 1F and owner 2; a further 330 outside braces is ignored.
        if (depth > 0) {
          if (reactors) obj->addReactor(ref(g));
        } else if (!ownerSeen) {
          owner = ref(g);
          ownerSeen = true;
        }
        break;
      case 360:
        if (depth > 0 && xdict) obj->setExtensionDictionary(ref(g));
        break;
      default: break;
    }
  }
}

void DxfReaderContext::readXData(OdDbObject* obj) {
  auto first = std::find_if(groups.begin(), groups.end(), [](const DxfGroup& g) { return g.code == 1001; });
  if (first == groups.end()) return;
  OdResBufPtr head, tail;
  int depth = 0;
  for (auto it = first; it != groups.end(); ++it) {
    const DxfGroup& g = *it;
    if (g.code < 1000) continue;
    OdResBufPtr rb = OdResBuf::newRb(g.code);
    switch (OdResBuf::kindOf(g.code)) {
      case OdResBuf::kPoint: {
        OdGePoint3d p;
        p.x = real(g);
        // The y and z follow as codes +10 and +20.
        if (it + 1 != groups.end() && (it + 1)->code == g.code + 10) p.y = real(*++it);
        // Moving `it` forward consumes the coordinate, so 1010, 1020 and 1030 become one point
        // buffer and not three values.
        if (it + 1 != groups.end() && (it + 1)->code == g.code + 20) p.z = real(*++it);
        rb->setPoint3d(p);
        break;
      }
      case OdResBuf::kDouble: rb->setDouble(real(g)); break;
      case OdResBuf::kInt16: rb->setInt16(int16(g)); break;
      case OdResBuf::kInt32: rb->setInt32(int32(g)); break;
      case OdResBuf::kHandle:
        rb->setHandle(handle(g));
        rb->setString(text(g));
        break;
      case OdResBuf::kBinary: rb->setBinaryChunk(dxfGroupBytes(g)); break;
      default:
        if (g.code == 1002) {
          depth += g.text == "{" ? 1 : -1;
          if (depth > 16) fail(eDxfReadError, "Extended data nested too deeply", g);
        }
        rb->setString(text(g));
        break;
    }
    if (!head) head = rb;
    else tail->setNext(rb);
    tail = rb;
  }
  if (head) obj->setXData(head.get());
}
