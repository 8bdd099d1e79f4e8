#include "DwgModel.h"

#include "DwgDataStorage.h"
#include "DwgFields.h"
#include "OdParallelBlocks.h"
#include "OdError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cwctype>
#include <exception>
#include <utility>

namespace {

struct FixedName {
  std::uint16_t type;
  const char* name;
};

constexpr std::array<FixedName, 43> kEntityNames = {{
    {DwgType::Text, "TEXT"},
    {DwgType::Attrib, "ATTRIB"},
    {DwgType::Attdef, "ATTDEF"},
    {DwgType::Block, "BLOCK"},
    {DwgType::EndBlk, "ENDBLK"},
    {DwgType::SeqEnd, "SEQEND"},
    {DwgType::Insert, "INSERT"},
    {DwgType::MInsert, "INSERT"},
    {DwgType::Vertex2d, "VERTEX"},
    {DwgType::Vertex3d, "VERTEX"},
    {DwgType::VertexMesh, "VERTEX"},
    {DwgType::VertexPface, "VERTEX"},
    {DwgType::VertexPfaceFace, "VERTEX"},
    {DwgType::Polyline2d, "POLYLINE"},
    {DwgType::Polyline3d, "POLYLINE"},
    {DwgType::Arc, "ARC"},
    {DwgType::Circle, "CIRCLE"},
    {DwgType::Line, "LINE"},
    {DwgType::DimOrdinate, "DIMENSION"},
    {DwgType::DimLinear, "DIMENSION"},
    {DwgType::DimAligned, "DIMENSION"},
    {DwgType::DimAng3Pt, "DIMENSION"},
    {DwgType::DimAng2Ln, "DIMENSION"},
    {DwgType::DimRadius, "DIMENSION"},
    {DwgType::DimDiameter, "DIMENSION"},
    {DwgType::Point, "POINT"},
    {DwgType::Face3d, "3DFACE"},
    {DwgType::PolylinePface, "POLYLINE"},
    {DwgType::PolylineMesh, "POLYLINE"},
    {DwgType::Solid, "SOLID"},
    {DwgType::Trace, "TRACE"},
    {DwgType::Shape, "SHAPE"},
    {DwgType::Viewport, "VIEWPORT"},
    {DwgType::Ellipse, "ELLIPSE"},
    {DwgType::Spline, "SPLINE"},
    {DwgType::Region, "REGION"},
    {DwgType::Solid3d, "3DSOLID"},
    {DwgType::Body, "BODY"},
    {DwgType::Ray, "RAY"},
    {DwgType::XLine, "XLINE"},
    {DwgType::MText, "MTEXT"},
    {DwgType::Leader, "LEADER"},
    {DwgType::Tolerance, "TOLERANCE"},
}};

constexpr std::array<FixedName, 3> kMoreEntityNames = {{
    {DwgType::MLine, "MLINE"},
    {DwgType::LwPolyline, "LWPOLYLINE"},
    {DwgType::Hatch, "HATCH"},
}};

constexpr std::array<FixedName, 13> kObjectNames = {{
    {DwgType::XRecord, "XRECORD"},
    {DwgType::Group, "GROUP"},
    {DwgType::Dictionary, "DICTIONARY"},
    {DwgType::BlockHeader, "BLOCK_RECORD"},
    {DwgType::Layer, "LAYER"},
    {DwgType::Style, "STYLE"},
    {DwgType::Ltype, "LTYPE"},
    {DwgType::View, "VIEW"},
    {DwgType::Ucs, "UCS"},
    {DwgType::Vport, "VPORT"},
    {DwgType::AppId, "APPID"},
    {DwgType::DimStyle, "DIMSTYLE"},
    {DwgType::Layout, "LAYOUT"},
}};

// The names of the fixed types by type number, made once from the tables
// above: every object's type is looked up.
constexpr std::size_t kFixedTypes = DwgType::Layout + 1;
struct FixedNames {
  std::array<const char*, kFixedTypes> entities{}, objects{};
};
constexpr FixedNames makeFixedNames() {
  FixedNames names;
  for (const auto& f : kEntityNames) names.entities[f.type] = f.name;
  for (const auto& f : kMoreEntityNames) names.entities[f.type] = f.name;
  for (const auto& f : kObjectNames) names.objects[f.type] = f.name;
  return names;
}
constexpr FixedNames kFixedNames = makeFixedNames();

const char* objectName(std::uint16_t type) { return type < kFixedTypes ? kFixedNames.objects[type] : nullptr; }

void readEntityCommon(DwgObjectStreams& s, DwgObject& o) {
  DwgBitReader& d = s.dat;
  DwgEntityCommon& e = o.ent;
  if (d.B()) {
    std::uint64_t size = s.atLeast(DwgVersion::R2010) ? d.BLL() : std::uint32_t(d.RL());
    if (size > d.bitsLeft() / 8) throw OdError(eCorruptedFile, OdString("entity graphics larger than the entity"));
    e.graphics = d.rawBytes(std::size_t(size));
  }
  s.readR13DataSize();
  dwgReadEntityFromMode(s, o);
}

}  // namespace

void dwgReadEntityFromMode(DwgObjectStreams& s, DwgObject& o) {
  DwgBitReader& d = s.dat;
  DwgEntityCommon& e = o.ent;
  e.entMode = d.BB();
  std::int32_t reactors = d.BL();
  bool xdicMissing = false;
  if (s.atLeast(DwgVersion::R2004)) xdicMissing = d.B();
  if (s.atLeast(DwgVersion::R2013)) e.dataStored = d.B();
  if (s.atMost(DwgVersion::R14)) e.byLayerLt = d.B();
  if (s.atMost(DwgVersion::R2000)) e.noLinks = d.B();
  e.color = d.ENC();
  e.ltScale = d.BD();
  bool fullVs = false, faceVs = false, edgeVs = false;
  // From 2007 on the material flags and the shadow flags come between the
  // linetype and the plot style flags.
  if (s.atLeast(DwgVersion::R2000)) e.ltFlags = d.BB();
  if (s.atLeast(DwgVersion::R2007)) {
    e.materialFlags = d.BB();
    e.shadowFlags = d.RC();
  }
  if (s.atLeast(DwgVersion::R2000)) e.plotFlags = d.BB();
  if (s.atLeast(DwgVersion::R2010)) {
    fullVs = d.B();
    faceVs = d.B();
    edgeVs = d.B();
  }
  e.invisible = d.BS();
  if (s.atLeast(DwgVersion::R2000)) e.lineWeight = d.RC();

  // The handle stream starts with the common references.
  if (e.entMode == 0) o.owner = s.ref();
  if (reactors < 0 || std::size_t(reactors) > s.hnd.bitsLeft() / 8)
    throw OdError(eCorruptedFile, OdString("reactor count larger than the entity"));
  o.reactors.resize(std::size_t(reactors));
  for (auto& r : o.reactors) r = s.ref();
  if (!xdicMissing) o.xdict = s.ref();
  if (s.atMost(DwgVersion::R14)) {
    e.layer = s.ref();
    if (!e.byLayerLt) e.ltype = s.ref();
  }
  if (s.atMost(DwgVersion::R2000) && !e.noLinks) {
    e.prev = s.ref();
    e.next = s.ref();
  }
  if (s.atLeast(DwgVersion::R2004) && e.color.bookHandle) e.colorBook = s.ref();
  if (s.atLeast(DwgVersion::R2000)) {
    e.layer = s.ref();
    if (e.ltFlags == 3) e.ltype = s.ref();
  }
  if (s.atLeast(DwgVersion::R2007) && e.materialFlags == 3) e.material = s.ref();
  if (s.atLeast(DwgVersion::R2000) && e.plotFlags == 3) e.plotStyle = s.ref();
  if (s.atLeast(DwgVersion::R2010)) {
    if (fullVs) s.ref();
    if (faceVs) s.ref();
    if (edgeVs) s.ref();
  }
}

namespace {

void readObjectCommon(DwgObjectStreams& s, DwgObject& o) {
  DwgBitReader& d = s.dat;
  s.readR13DataSize();
  std::int32_t reactors = d.BL();
  bool xdicMissing = false;
  if (s.atLeast(DwgVersion::R2004)) xdicMissing = d.B();
  if (s.atLeast(DwgVersion::R2013)) d.B();
  o.owner = s.ref();
  if (reactors < 0 || std::size_t(reactors) > s.hnd.bitsLeft() / 8)
    throw OdError(eCorruptedFile, OdString("reactor count larger than the object"));
  o.reactors.resize(std::size_t(reactors));
  for (auto& r : o.reactors) r = s.ref();
  if (!xdicMissing) o.xdict = s.ref();
}

void readFields(DwgObjectStreams& st, DwgObject& o) {
  DwgFieldReader s(st);
  if (dwgObjectFields(s, o)) o.fieldsRead = true;
}

// Class-defined types that have a fixed number too are read as that type.
std::uint16_t fixedTypeOfClass(const std::string& dxfName) {
  if (dxfName == "LWPOLYLINE") return DwgType::LwPolyline;
  if (dxfName == "HATCH") return DwgType::Hatch;
  if (dxfName == "LAYOUT") return DwgType::Layout;
  if (dxfName == "XRECORD") return DwgType::XRecord;
  if (dxfName == "GROUP") return DwgType::Group;
  return 0;
}

// R13-R2000: each object (its size, then its bytes) is followed by a CRC.
// A mismatch is noted; the object is still read when it parses.
void checkObjectCrc(const DwgSections& sections, const DwgMapEntry& entry, DwgModel& model) {
  if (sections.version > DwgVersion::R2000 || entry.offset >= sections.objects.size()) return;
  try {
    std::string_view rest = sections.objects.substr(std::size_t(entry.offset));
    DwgBitReader head(rest, sections.version, sections.codePage);
    std::size_t size = head.MS();
    std::size_t end = head.bytePos() + size;
    if (end > rest.size() || rest.size() - end < 2) return;  // the object's own reading reports it
    std::uint16_t stored = std::uint16_t(std::uint8_t(rest[end]) | (std::uint8_t(rest[end + 1]) << 8));
    if (dwgCrc16(rest.substr(0, end), 0xC0C1) != stored)
      model.integrity.push_back("object " + std::to_string(entry.handle) + " CRC mismatch");
  } catch (const OdError&) {
    // The object's own reading reports it.
  }
}

}  // namespace

const char* dwgFixedEntityName(std::uint16_t type) {
  const char* n = type < kFixedTypes ? kFixedNames.entities[type] : nullptr;
  return n ? n : "";
}

bool dwgIsFixedEntity(std::uint16_t type) { return *dwgFixedEntityName(type) != '\0'; }

namespace {

// The type, handle, name and common part of the object whose bytes start at
// `offset`. Damage there throws.
DwgObject readObjectStart(DwgObjectStreams& st, const std::vector<DwgClass>& classes) {
  DwgObject o;
  o.type = st.type;
  o.handle = st.handle;
  o.eed = std::move(st.eed);
  if (o.type >= DwgType::FirstClass) {
    std::size_t index = o.type - DwgType::FirstClass;
    // Classes are numbered from 500 in order; look the number up to be safe.
    const DwgClass* cls = nullptr;
    if (index < classes.size() && classes[index].number == o.type) cls = &classes[index];
    for (std::size_t i = 0; !cls && i < classes.size(); ++i)
      if (classes[i].number == o.type) cls = &classes[i];
    if (cls) {
      o.dxfName = cls->dxfNameUtf8;
      o.isEntity = cls->isEntity();
      if (std::uint16_t fixed = fixedTypeOfClass(o.dxfName)) o.type = fixed;
    }
  } else if (const char* n = objectName(o.type)) {
    o.dxfName = n;
  } else {
    o.dxfName = dwgFixedEntityName(o.type);
    o.isEntity = !o.dxfName.empty();
  }
  if (o.isEntity) readEntityCommon(st, o);
  else readObjectCommon(st, o);
  return o;
}

// The fields of an object whose start has been read; with `problems`,
// damage leaves them empty and is described there, else it throws.
void readFieldsOrNote(DwgObjectStreams& st, DwgObject& o, std::vector<std::string>* problems) {
  try {
    readFields(st, o);
  } catch (const OdError& err) {
    if (!problems) throw;
    o.fields = std::monostate{};
    problems->push_back("object " + std::to_string(o.handle) + " (" + o.dxfName + "): " + err.what());
  }
}

// Numbers seen so far (offsets, handles). Those that come in ascending
// order, as in the files writers lay out, are kept in a plain list; the
// others in an open-addressing table (one slot per number, no allocation
// per number): the objects of a file may lie in any order.
class SeenNumbers {
 public:
  explicit SeenNumbers(std::size_t expected) { m_ascending.reserve(expected); }
  bool contains(std::uint64_t v) const {
    return std::binary_search(m_ascending.begin(), m_ascending.end(), v) || othersHold(v);
  }
  // False when `v` was seen already.
  bool insert(std::uint64_t v) {
    if (m_ascending.empty() || v > m_ascending.back()) {
      m_ascending.push_back(v);
      return true;
    }
    return !std::binary_search(m_ascending.begin(), m_ascending.end(), v) && insertOther(v);
  }

 private:
  // Slots hold a number plus one, so that an empty slot (0) stands apart
  // from every number but the largest, which is kept beside the table.
  static constexpr std::uint64_t kLargest = ~std::uint64_t(0);
  std::size_t slotOf(std::uint64_t v) const {
    // Fibonacci hashing spreads offsets and handles that share low bits.
    return std::size_t((v * 0x9E3779B97F4A7C15ull) >> m_shift);
  }
  bool othersHold(std::uint64_t v) const {
    if (v == kLargest) return m_largest;
    if (m_slots.empty()) return false;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = slotOf(v);; i = (i + 1) & mask) {
      if (m_slots[i] == 0) return false;
      if (m_slots[i] == v + 1) return true;
    }
  }
  bool insertOther(std::uint64_t v) {
    if (v == kLargest) return !std::exchange(m_largest, true);
    // At most half full, so that probes stay short and one always ends.
    if ((m_count + 1) * 2 > m_slots.size()) grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = slotOf(v);; i = (i + 1) & mask) {
      if (m_slots[i] == v + 1) return false;
      if (m_slots[i] == 0) {
        m_slots[i] = v + 1;
        ++m_count;
        return true;
      }
    }
  }
  void grow() {
    std::vector<std::uint64_t> old = std::move(m_slots);
    const std::size_t size = std::max<std::size_t>(64, old.size() * 2);
    m_slots.assign(size, 0);
    m_shift = 64 - unsigned(std::countr_zero(size));
    const std::size_t mask = size - 1;
    for (std::uint64_t s : old) {
      if (s == 0) continue;
      std::size_t i = slotOf(s - 1);
      while (m_slots[i] != 0) i = (i + 1) & mask;
      m_slots[i] = s;
    }
  }

  std::vector<std::uint64_t> m_ascending;
  std::vector<std::uint64_t> m_slots;
  std::size_t m_count = 0;
  unsigned m_shift = 64;
  bool m_largest = false;
};

// Offsets of objects seen so far: one bit per byte of the objects section
// (an eighth of its size), whatever order the map lists them in; offsets
// past its end, which damaged maps hold, are kept apart.
class SeenOffsets {
 public:
  explicit SeenOffsets(std::size_t sectionSize) : m_within(sectionSize, false), m_past(0) {}
  // False when `v` was seen already.
  bool insert(std::uint64_t v) {
    if (v >= m_within.size()) return m_past.insert(v);
    if (m_within[std::size_t(v)]) return false;
    m_within[std::size_t(v)] = true;
    return true;
  }

 private:
  std::vector<bool> m_within;
  SeenNumbers m_past;
};

// Entities that a lean reading notes instead of keeping: all but the
// markers of blocks, which their block records look up.
bool noteOnly(const DwgObject& o) { return o.isEntity && o.type != DwgType::Block && o.type != DwgType::EndBlk; }

constexpr std::size_t kNoMessage = std::size_t(-1);

// What reading one object apart from the others gave: a failure, an
// entity noted by a lean reading, or the object read whole.
struct ReadOutcome {
  enum Kind : std::uint8_t { Failed, Noted, Whole } kind = Failed;
  DwgEntityRef ref;                  // Noted
  std::size_t whole = 0;             // Whole: its place among its block's objects
  std::size_t message = kNoMessage;  // its block's problem line: why it failed, or the fields' damage
  std::exception_ptr error;          // what a reading that is not tolerant throws here
};

// The objects and problem lines of one block of outcomes.
struct ReadBlock {
  std::vector<DwgObject> wholes;
  std::vector<std::string> messages;
};

// Reads the object of `entry` as the reading one by one does, leaving out
// what depends on the objects before it (whether its handle is repeated).
void readApart(const DwgSections& sections, const std::vector<DwgClass>& classes, const DwgMapEntry& entry,
               bool tolerant, bool lean, ReadOutcome& out, ReadBlock& block) {
  try {
    DwgObjectStreams st(sections.objects, entry.offset, sections.version, sections.codePage);
    DwgObject o = readObjectStart(st, classes);
    if (lean && noteOnly(o) && entry.offset <= UINT32_MAX) {
      out.kind = ReadOutcome::Noted;
      out.ref = {o.handle,     o.owner, o.ent.next, std::uint32_t(entry.offset), o.type, std::uint8_t(o.ent.entMode),
                 o.ent.noLinks};
      return;
    }
    std::vector<std::string> problems;
    readFieldsOrNote(st, o, tolerant ? &problems : nullptr);
    if (!problems.empty()) {
      out.message = block.messages.size();
      block.messages.push_back(std::move(problems.front()));
    }
    out.kind = ReadOutcome::Whole;
    out.whole = block.wholes.size();
    block.wholes.push_back(std::move(o));
  } catch (const OdError& err) {
    if (!tolerant) {
      out.error = std::current_exception();
      return;
    }
    out.kind = ReadOutcome::Failed;
    out.message = block.messages.size();
    block.messages.push_back("object at map entry " + std::to_string(entry.handle) + ": " + err.what());
  } catch (...) { out.error = std::current_exception(); }
}

}  // namespace

DwgModel dwgReadModel(std::string_view file, bool tolerant, DwgLeanEntities* lean) {
  DwgSections sections = dwgReadSections(file);
  DwgModel model;
  model.version = sections.version;
  model.codePage = sections.codePage;
  model.integrity = std::move(sections.problems);
  model.classes = dwgReadClasses(sections);
  try {
    model.header = dwgReadHeaderVars(sections, &model.problems);
    model.hasHeader = true;
    model.namedObjects = dwgReadNamedObjectsHandle(sections);
  } catch (const OdError& err) {
    if (!tolerant) throw;
    model.problems.push_back(std::string("header variables: ") + err.what());
  }
  std::vector<DwgMapEntry> map = dwgReadObjectMap(sections);
  model.order.reserve(map.size());
  // A map that lists one offset twice names the same object twice: the
  // entries to read, each once, in map order.
  std::vector<std::uint32_t> entries;
  {
    SeenOffsets offsets(sections.objects.size());
    entries.reserve(map.size());
    for (std::size_t i = 0; i < map.size(); ++i) {
      if (!offsets.insert(map[i].offset)) continue;
      checkObjectCrc(sections, map[i], model);
      entries.push_back(std::uint32_t(i));
    }
  }
  // Handles of the entities noted by a lean reading.
  SeenNumbers noted(lean ? entries.size() : 0);
  if (lean) lean->refs.reserve(entries.size());
  // Objects are read apart from each other on the usable cores, a run of
  // entries at a time; what they give is then taken in map order, so that
  // the model, its problems and the first failure are those of a reading
  // one by one.
  constexpr std::size_t kRun = 32768, kBlock = 1024;
  std::vector<ReadOutcome> outcomes;
  std::vector<ReadBlock> blocks;
  for (std::size_t first = 0; first < entries.size(); first += kRun) {
    const std::size_t count = std::min(kRun, entries.size() - first);
    outcomes.assign(count, ReadOutcome{});
    blocks.assign((count + kBlock - 1) / kBlock, ReadBlock{});
    odParallelBlocks(count, kBlock, [&](std::size_t begin, std::size_t end) {
      ReadBlock& block = blocks[begin / kBlock];
      for (std::size_t i = begin; i < end; ++i)
        readApart(sections, model.classes, map[entries[first + i]], tolerant, lean != nullptr, outcomes[i], block);
    });
    for (std::size_t i = 0; i < count; ++i) {
      const DwgMapEntry& entry = map[entries[first + i]];
      ReadOutcome& r = outcomes[i];
      ReadBlock& block = blocks[i / kBlock];
      if (r.error) std::rethrow_exception(r.error);
      if (r.kind == ReadOutcome::Failed) {
        ++model.damaged;
        model.problems.push_back(std::move(block.messages[r.message]));
        continue;
      }
      if (r.kind == ReadOutcome::Noted) {
        if (!model.objects.contains(r.ref.handle) && !noted.contains(r.ref.handle)) {
          noted.insert(r.ref.handle);
          model.order.push_back(r.ref.handle);
          lean->refs.push_back(r.ref);
          continue;
        }
        // Another object has this handle already: this one is read whole
        // and kept apart for the builder to give a new handle.
        try {
          DwgObjectStreams st(sections.objects, entry.offset, sections.version, sections.codePage);
          DwgObject o = readObjectStart(st, model.classes);
          readFieldsOrNote(st, o, tolerant ? &model.problems : nullptr);
          model.duplicates.push_back({model.order.size(), std::move(o)});
        } catch (const OdError& err) {
          if (!tolerant) throw;
          ++model.damaged;
          model.problems.push_back("object at map entry " + std::to_string(entry.handle) + ": " + err.what());
        }
        continue;
      }
      DwgObject& o = block.wholes[r.whole];
      if (r.message != kNoMessage) model.problems.push_back(std::move(block.messages[r.message]));
      if (model.objects.contains(o.handle) || noted.contains(o.handle)) {
        // Another object has this handle already: it stays, and this one is
        // kept apart for the builder to give a new handle.
        model.duplicates.push_back({model.order.size(), std::move(o)});
        continue;
      }
      if (o.type == DwgType::BlockControl && o.fieldsRead) {
        const auto& c = std::get<DwgControlData>(o.fields);
        model.blockControl = o.handle;
        model.modelSpace = c.modelSpace;
        model.paperSpace = c.paperSpace;
      }
      model.order.push_back(o.handle);
      const std::uint64_t h = o.handle;
      model.objects[h] = std::move(o);
    }
  }
  // The modeler data kept apart from the objects (2013+); what cannot be
  // read of it is noted after the objects' problems.
  if (!sections.dataStorage.empty()) {
    DwgDataStorage storage = dwgReadDataStorage(sections.dataStorage);
    model.modelerData = std::move(storage.modelerData);
    for (std::string& p : storage.problems) model.problems.push_back(std::move(p));
  }
  dwgNameBlocks(model);
  if (lean) {
    // The noted entities are read again from the objects section.
    const bool apart = sections.objects.data() == sections.objectsStorage.data();
    lean->objectsStorage = std::move(sections.objectsStorage);
    lean->objects = apart ? std::string_view(lean->objectsStorage) : sections.objects;
  }
  return model;
}

DwgObject dwgReadLeanEntity(const DwgModel& model, const DwgLeanEntities& lean, const DwgEntityRef& ref) {
  DwgObjectStreams st(lean.objects, ref.offset, model.version, model.codePage);
  DwgObject o = readObjectStart(st, model.classes);
  // The lean reading has not read the fields; damage there leaves them
  // empty, as a tolerant reading does.
  std::vector<std::string> problems;
  readFieldsOrNote(st, o, &problems);
  return o;
}

void dwgNameBlocks(DwgModel& model) {
  auto control = model.objects.find(model.blockControl);
  if (control == model.objects.end()) return;
  const auto* c = std::get_if<DwgControlData>(&control->second.fields);
  if (!c) return;
  // The number is the block's position among the table's records (model
  // and paper space are kept apart from them).
  for (std::size_t i = 0; i < c->entries.size(); ++i) {
    auto it = model.objects.find(c->entries[i]);
    if (it == model.objects.end() || c->entries[i] == model.paperSpace || c->entries[i] == model.modelSpace) continue;
    auto* b = dwgFieldsIf<DwgBlockHeaderData>(it->second.fields);
    if (!b) continue;
    std::wstring& name = b->entry.name;
    std::wstring upper = name;
    for (auto& ch : upper) ch = wchar_t(std::towupper(ch));
    // An anonymous block is stored as "*" and the kind letter, flagged
    // anonymous; "*8" is a whole name, as a DWG writer that stores the number
    // writes it, and so is a block named "*M" that is not flagged.
    const bool anonymousPrefix =
        b->anonymous && name.size() == 2 && name[0] == L'*' && upper[1] >= L'A' && upper[1] <= L'Z';
    if (upper == L"*PAPER_SPACE" || anonymousPrefix) name += std::to_wstring(i);
  }
}

bool dwgLeaderEndsSlanted(const DwgLeaderData& d) {
  if (d.annotType != 0 || !d.annotation || d.points.size() < 2 || d.pathType != 0) return false;
  const DwgPoint3 &a = d.points[d.points.size() - 2], &b = d.points.back();
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double segment = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double x = std::sqrt(d.xDir.x * d.xDir.x + d.xDir.y * d.xDir.y + d.xDir.z * d.xDir.z);
  if (!(segment > 0) || !(x > 0) || !std::isfinite(segment) || !std::isfinite(x)) return false;
  const double cosine = (dx * d.xDir.x + dy * d.xDir.y + dz * d.xDir.z) / (segment * x);
  return !(std::fabs(cosine) > std::cos(15.0 * 3.14159265358979323846 / 180.0));
}

bool dwgLeaderHasHookLine(const DwgObject& leader, const DwgLeaderData& d, const DwgObject* annotation) {
  if (!annotation || !dwgFieldsIf<DwgMTextData>(annotation->fields) || !dwgLeaderEndsSlanted(d)) return false;
  return std::find(annotation->reactors.begin(), annotation->reactors.end(), leader.handle) !=
         annotation->reactors.end();
}
