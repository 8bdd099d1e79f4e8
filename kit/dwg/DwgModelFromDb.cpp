// The database side of DWG writing: tables, blocks and objects walked as
// the DXF writer walks them, each turned into the fields the DWG field
// lists write. Entity kinds have one small function each, from a table;
// the structured kinds are in DwgModelFromDbEntities.cpp.
#include "DwgModelFromDb.h"

#include "DwgModelFromDbParts.h"
#include "DwgParallel.h"
#include "OdDbAll.h"

#include <limits>
#include <unordered_set>

namespace {

// Walks a drawing database and gathers the DWG objects to write, each under a handle no other
// object holds. DwgModelMaker runs fixed passes: tables, blocks, then the remaining objects
// reached from the named objects dictionary and from the extension dictionaries queued along the
// way. Later passes correct links between finished objects and work out the handle seed.
// DwgObjectsOut stores the results in file order and finds them again by handle, which is how the
// maker avoids writing one twice.
constexpr std::uint8_t kEedString = 0, kEedBrace = 2, kEedLayer = 3, kEedBinary = 4, kEedHandle = 5;

// Extended data of one application as the file keeps it.
std::string encodeEed(const OdResBuf* rb, const OdResBuf* end, const DwgModelMaker& m) {
  // Items follow each other without separators: one byte for the kind, then the value. An empty
  // range gives an empty string, which commonFields drops.
  DwgBitWriter w(m.version(), m.codePage());
  for (; rb != end; rb = rb->nextRb()) {
    const int code = rb->restype();
    switch (code) {
      case 1000: {
        w.RC(kEedString);
        if (m.version() >= DwgVersion::R2007) {
          std::u16string text = odToUtf16(rb->getString().c_str());
          // The count is written as a signed 16-bit number, so longer text is cut to 32767 units.
          if (text.size() > 0x7FFF) text.resize(0x7FFF);
          w.RS(std::int16_t(text.size()));
          w.units16(text);
        } else {
          std::string bytes = dwgEncodeCodePage(std::wstring(rb->getString().c_str()), m.codePage());
          // Here the length is a single byte, so at most 255 encoded bytes are kept.
          if (bytes.size() > 255) bytes.resize(255);
          w.RC(std::uint8_t(bytes.size()));
          w.RS(std::int16_t(m.codePage()));
          w.bytes(bytes);
        }
        break;
      }
      case 1002:
        w.RC(kEedBrace);
        w.RC(rb->getString() == OdString(L"}") ? 1 : 0);
        break;
      case 1003:
      case 1005: {
        std::uint64_t h = code == 1003 ? m.layerHandle(rb->getString()) : OdUInt64(rb->getHandle());
        w.RC(code == 1003 ? kEedLayer : kEedHandle);
        // The handle goes out highest byte first: 0x1A2 becomes six zero bytes, then 01 and A2.
        for (int i = 7; i >= 0; --i) w.RC(std::uint8_t(h >> (8 * i)));
        break;
      }
      case 1004: {
        std::string bytes = rb->getBinaryChunk();
        if (bytes.size() > 255) bytes.resize(255);
        w.RC(kEedBinary);
        w.RC(std::uint8_t(bytes.size()));
        w.bytes(bytes);
        break;
      }
      case 1010:
      case 1011:
      case 1012:
      case 1013: {
        // The kind byte is the group code less 1000, so code 1011 is written as 11.
        w.RC(std::uint8_t(code - 1000));
        const OdGePoint3d& p = rb->getPoint3d();
        w.RD3({p.x, p.y, p.z});
        break;
      }
      case 1040:
      case 1041:
      case 1042:
        w.RC(std::uint8_t(code - 1000));
        w.RD(rb->getDouble());
        break;
      case 1070:
        w.RC(70);
        w.RS(rb->getInt16());
        break;
      case 1071:
        w.RC(71);
        w.RL(rb->getInt32());
        break;
      default: break;  // not a code extended data can hold
    }
  }
  return w.take();
}

}  // namespace

// A miss in the table is not final. A handle within its range may still be in the map, if it was
// stored before reserve enlarged the table or its place is too large for 32 bits.
std::size_t DwgObjectsOut::placeOf(std::uint64_t handle) const {
  if (handle < m_near.size() && m_near[handle]) return m_near[handle] - 1;
  if (m_far.empty()) return kNone;
  const auto it = m_far.find(handle);
  return it == m_far.end() ? kNone : it->second;
}

void DwgObjectsOut::setPlace(std::uint64_t handle, std::size_t place) {
  // kNone fails this test too, so clearing a handle takes the other branch and removes it from
  // both the table and the map.
  if (handle < m_near.size() && place < std::numeric_limits<std::uint32_t>::max()) {
    m_near[handle] = std::uint32_t(place + 1);
  } else {
    if (handle < m_near.size()) m_near[handle] = 0;
    if (place == kNone) m_far.erase(handle);
    else m_far[handle] = place;
  }
}

std::size_t DwgObjectsOut::take(std::uint64_t handle) {
  // A block is added only when every reserved one is full. The vector may move its pointers, but
  // the objects they point to stay where they are.
  if (m_count == m_blocks.size() * kBlock) m_blocks.push_back(std::make_unique<DwgObject[]>(kBlock));
  setPlace(handle, m_count);
  ++m_held;
  m_largest = std::max(m_largest, handle);
  return m_count++;
}

DwgObject& DwgObjectsOut::append(std::uint64_t handle) {
  DwgObject& o = at(take(handle));
  o.handle = handle;
  return o;
}

std::uint64_t DwgObjectsOut::largestHandle() const {
  // Once the largest handle has been removed, every call scans all places; emptied ones count as
  // zero.
  if (!m_largestRemoved) return m_largest;
  std::uint64_t largest = 0;
  for (std::size_t i = 0; i < m_count; ++i) largest = std::max(largest, at(i).handle);
  return largest;
}

void DwgObjectsOut::reserve(std::size_t count, std::uint64_t handles) {
  // The table takes four bytes a handle: no more than a few times what the
  // objects take.
  const std::uint64_t nearLimit = std::uint64_t(count) * 16 + 65536;
  // For 1000 objects the limit is 81536 entries, however high the drawing's handles run.
  if (handles > m_near.size()) m_near.resize(std::size_t(std::min(handles, nearLimit)), 0);
  const std::size_t made = m_blocks.size();
  // Rounds up: 4097 objects need two blocks of 4096.
  const std::size_t blocks = (count + kBlock - 1) / kBlock;
  if (blocks <= made) return;
  // The vector gets its full length first, so the workers only fill separate slots and never
  // resize it.
  m_blocks.resize(blocks);
  odParallelBlocks(blocks - made, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = made + begin; i < made + end; ++i) m_blocks[i] = std::make_unique<DwgObject[]>(kBlock);
  });
}

DwgObject* DwgObjectsOut::find(std::uint64_t handle) {
  const std::size_t place = placeOf(handle);
  return place == kNone ? nullptr : &at(place);
}

void DwgObjectsOut::remove(std::uint64_t handle) {
  const std::size_t place = placeOf(handle);
  if (place == kNone) return;
  // The place is emptied but not reused, so later places and the file order stay unchanged.
  at(place) = DwgObject();
  setPlace(handle, kNone);
  if (handle == m_largest) m_largestRemoved = true;
  --m_held;
}

DwgModelMaker::DwgModelMaker(OdDbDatabase& db, DwgVersion v) : m_db(db), m_v(v) {
  m_out.model.version = v;
  m_out.model.codePage = dwgCodePageNumber(db.getDWGCODEPAGE());
  // Starting at one or above keeps zero free to mean no handle.
  m_next = std::max<std::uint64_t>(OdUInt64(db.handseed()), 1);
  // About one written object for each object of the drawing: room for them
  // at once instead of growing step by step.
  m_out.objects.reserve(db.numObjects() + 64, m_next + 1024);
}

int DwgModelMaker::codePage() const { return m_out.model.codePage; }

// The handle is not held until take records it, but m_next has already moved on, so a second call
// gives another one.
std::uint64_t DwgModelMaker::newHandle() {
  while (written(m_next)) ++m_next;
  return m_next++;
}

std::size_t DwgModelMaker::take(std::uint64_t& handle) {
  // A zero or already used handle is replaced through the reference, so the caller must store the
  // value it gets back. References to a duplicated handle lead to the object that took it first.
  if (handle == 0 || written(handle)) handle = newHandle();
  return m_out.objects.take(handle);
}

DwgObject& DwgModelMaker::add(std::uint64_t handle, std::uint16_t type, std::string dxfName, bool entity) {
  DwgObject& o = m_out.objects.at(take(handle));
  o.handle = handle;
  o.type = type;
  o.dxfName = std::move(dxfName);
  o.isEntity = entity;
  o.fieldsRead = true;
  return o;
}

void DwgModelMaker::common(DwgObject& o, const OdDbObject* obj, std::uint64_t owner) {
  commonFields(o, obj, owner);
  // Queued for objects(), which writes the dictionary later. commonFields is const and leaves the
  // queue alone, so its direct callers need noteExtensionDictionary for this.
  if (o.xdict) m_extensionDictionaries.push_back(obj->extensionDictionary());
}

void DwgModelMaker::noteExtensionDictionary(const OdDbObject* obj) {
  if (h(obj->extensionDictionary())) m_extensionDictionaries.push_back(obj->extensionDictionary());
}

void DwgModelMaker::commonFields(DwgObject& o, const OdDbObject* obj, std::uint64_t owner) const {
  o.owner = owner;
  // Without a source object, only the owner is set.
  if (!obj) return;
  for (const OdDbObjectId& r : obj->reactorIds())
    if (!r.isNull()) o.reactors.push_back(h(r));
  o.xdict = h(obj->extensionDictionary());
  OdResBufPtr x = obj->xData();
  for (const OdResBuf* rb = x.get(); rb;) {
    // Each 1001 item names an application and owns the items up to the next 1001. Items ahead of
    // the first name are passed over.
    if (rb->restype() != 1001) {
      rb = rb->nextRb();
      continue;
    }
    const OdResBuf* start = rb->nextRb();
    const OdResBuf* end = start;
    while (end && end->restype() != 1001) end = end->nextRb();
    DwgEed e;
    e.appHandle = appHandle(rb->getString());
    e.data = encodeEed(start, end, *this);
    if (e.appHandle && !e.data.empty()) o.eed.push_back(std::move(e));
    rb = end;
  }
}

std::uint64_t DwgModelMaker::h(OdDbObjectId id) const { return id.isNull() ? 0 : OdUInt64(id.getHandle()); }

std::uint64_t DwgModelMaker::appHandle(const OdString& name) const {
  auto table = odOpen<OdDbSymbolTable>(m_db.getRegAppTableId());
  return table ? h(table->getAt(name)) : 0;
}

std::uint64_t DwgModelMaker::layerHandle(const OdString& name) const { return h(m_db.getLayerId(name)); }

void DwgModelMaker::skip(const std::string& kind) { ++m_out.skipped[kind]; }

// The order matters: tables and blocks queue extension dictionaries that objects() drains, and
// leaders can be tied only once their texts exist. The result is moved out, so a maker runs once.
DwgModelOut DwgModelMaker::run() {
  tables();
  blocks();
  objects();
  tieLeaderTexts();
  dropDanglingReferences();
  header();
  // The seed must lie above every handle written: with m_next at 0x50 and a largest handle of 0x7F
  // it becomes 0x80.
  m_out.handSeed = std::max(m_next, m_out.objects.largestHandle() + 1);
  m_out.model.header.handseed = m_out.handSeed;
  return std::move(m_out);
}

void DwgModelMaker::objects() {
  std::vector<OdDbObjectId> queue{m_db.getNamedObjectsDictionaryId()};
  std::unordered_set<std::uint64_t> seen;
  for (std::size_t i = 0;; ++i) {
    // Done before the end test, so dictionaries queued by the last object are still walked.
    queue.insert(queue.end(), m_extensionDictionaries.begin(), m_extensionDictionaries.end());
    m_extensionDictionaries.clear();
    if (i >= queue.size()) break;
    OdDbObjectId id = queue[i];
    // Dictionaries can refer to each other in circles; the set of seen handles ends the walk.
    if (id.isNull() || !seen.insert(h(id)).second || written(h(id))) continue;
    OdDbObjectPtr obj = id.openObject();
    if (!obj || OdDbEntity::cast(obj.get()) || OdDbSymbolTableRecord::cast(obj.get()) ||
        OdDbSymbolTable::cast(obj.get()))
      continue;
    // When an object is not written, its entries are not followed from here either.
    if (!addObject(obj.get())) continue;
    if (auto* d = OdDbDictionary::cast(obj.get()))
      for (const auto& [name, entry] : d->entries()) queue.push_back(entry);
  }
}

void DwgModelMaker::tieLeaderTexts() {
  for (const auto& [handle, hookLine] : m_leaders) {
    const DwgObject* leader = m_out.objects.find(handle);
    const auto* d = leader ? dwgFieldsIf<DwgLeaderData>(leader->fields) : nullptr;
    if (!d || !dwgLeaderEndsSlanted(*d)) continue;
    DwgObject* text = m_out.objects.find(d->annotation);
    if (!text || !dwgFieldsIf<DwgMTextData>(text->fields)) continue;
    // A drawing read from DXF may have a text that names its leader without
    // the hook line, or a hook line whose text does not name the leader.
    std::vector<std::uint64_t>& reactors = text->reactors;
    const bool tied = std::find(reactors.begin(), reactors.end(), handle) != reactors.end();
    // Nothing to do when both agree. Otherwise the hook line decides: with one, the leader is
    // added to the text's reactors; without one, it is taken out.
    if (tied == hookLine) continue;
    if (hookLine) reactors.push_back(handle);
    else std::erase(reactors, handle);
  }
}

DwgModelOut dwgModelFromDb(OdDbDatabase& db, DwgVersion version) { return DwgModelMaker(db, version).run(); }
