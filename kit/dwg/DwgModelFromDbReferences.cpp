// The last step of turning a database into DWG objects: references to
// objects the file does not hold are dropped, so that no reader follows a
// handle to nothing. Objects of kinds left out (with their note) may still
// be named by dictionaries, reactors, extension dictionaries, owners and the
// fields of other objects; entities that cannot stand without the object
// they refer to are left out themselves.
#include "DwgFieldWriter.h"
#include "DwgFields.h"
#include "DwgModelFromDbParts.h"
#include "DwgParallel.h"

#include <algorithm>
#include <map>

namespace {

// Goes through an object's field list as the writer does, and empties each
// reference to an object the file does not hold. Values are left as they
// are; only the references (H) are looked at.
class DwgReferenceCleaner {
 public:
  static constexpr bool kWrites = true;
  DwgReferenceCleaner(const DwgModelMaker& m, DwgVersion v) : m_m(m), m_v(v) {}
  bool atLeast(DwgVersion v) const { return m_v >= v; }
  bool atMost(DwgVersion v) const { return m_v <= v; }
  bool between(DwgVersion lo, DwgVersion hi) const { return atLeast(lo) && atMost(hi); }

  template <class T> void B(T&) {}
  template <class T> void BB(T&) {}
  template <class T> void RC(T&) {}
  template <class T> void BS(T&) {}
  template <class T> void BL(T&) {}
  template <class T> void RL(T&) {}
  void RS(std::int16_t&) {}
  void RD(double&) {}
  void BD(double&) {}
  void DD(double&, double) {}
  void BD2(DwgPoint2&) {}
  void BD3(DwgPoint3&) {}
  void RD2(DwgPoint2&) {}
  void RD3(DwgPoint3&) {}
  void DD2(DwgPoint2&, DwgPoint2) {}
  void DD3(DwgPoint3&, DwgPoint3) {}
  void BE(DwgPoint3&) {}
  void BT(double&) {}
  void CMC(DwgColor&) {}
  void T(std::wstring&) {}
  void H(std::uint64_t& h) {
    if (h && !m_m.written(h)) h = 0;
  }
  // Sort handles are values that order entities, not references.
  void handleValue(std::uint64_t&) {}
  void embeddedEntity(DwgObject& o) {
    for (std::uint64_t* h : {&o.ent.layer, &o.ent.ltype, &o.ent.plotStyle, &o.ent.material, &o.ent.colorBook}) H(*h);
  }
  void skipBytes(std::size_t) {}
  void raw(std::string&, std::size_t) {}
  void bytesThrough(std::string&, std::string_view) {}
  void dataEnds() {}

  // Counts and flags as the writer works them out, so that the list takes
  // the branches the writer takes.
  template <class N, class V> void sizeOf(N& n, const V& v) { n = N(v.size()); }
  template <class T, class U> void derive(T& v, const U& value) { v = T(value); }
  DwgDimValue& dimValue(std::vector<DwgDimValue>& values, std::int16_t code, DwgDimValue::Kind kind) {
    for (DwgDimValue& v : values)
      if (v.code == code) return v;
    m_spare = DwgDimValue();
    m_spare.code = code;
    m_spare.kind = kind;
    return m_spare;
  }
  template <class N, class V> void count(N, V&, std::size_t) {}
  template <class N> void handles(N, std::vector<std::uint64_t>& v) {
    for (auto& h : v) H(h);
  }

 private:
  const DwgModelMaker& m_m;
  DwgVersion m_v;
  DwgDimValue m_spare;
};

// Keeps the items of `keys` (and the item of `values` at the same place)
// whose reference `keep` accepts.
template <class K, class V, class Keep> void keepPairs(std::vector<K>& keys, std::vector<V>& values, Keep keep) {
  std::size_t to = 0;
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    if (!keep(i)) continue;
    if (to != i) {
      keys[to] = std::move(keys[i]);
      values[to] = std::move(values[i]);
    }
    ++to;
  }
  keys.resize(to);
  values.resize(to);
}

// Empties the references of one object to objects the file does not hold;
// an object owned by one not written goes to the dictionary that lists it.
void cleanObject(const DwgModelMaker& m, std::uint64_t handle, DwgObject& o,
                 const std::map<std::uint64_t, std::uint64_t>& listedBy, DwgReferenceCleaner& cleaner) {
  const auto held = [&m](std::uint64_t h) { return h == 0 || m.written(h); };
  if (!held(o.owner)) {
    const auto by = listedBy.find(handle);
    o.owner = by == listedBy.end() ? 0 : by->second;
  }
  if (!held(o.xdict)) o.xdict = 0;
  std::erase_if(o.reactors, [&](std::uint64_t r) { return !held(r); });
  if (o.isEntity) {
    DwgEntityCommon& e = o.ent;
    if (!held(e.ltype)) {
      e.ltype = 0;
      if (e.ltFlags == 3) e.ltFlags = 0;
    }
    if (!held(e.material)) {
      e.material = 0;
      if (e.materialFlags == 3) e.materialFlags = 0;
    }
    if (!held(e.plotStyle)) {
      e.plotStyle = 0;
      if (e.plotFlags == 3) e.plotFlags = 0;
    }
    if (!held(e.colorBook)) e.colorBook = 0;
  }
  // Lists of references lose the entries that name nothing; other
  // references are emptied.
  if (auto* d = std::get_if<DwgDictionaryData>(&o.fields)) {
    keepPairs(d->items, d->names, [&](std::size_t i) { return d->items[i] != 0 && held(d->items[i]); });
  } else if (auto* g = std::get_if<DwgGroupData>(&o.fields)) {
    std::erase_if(g->entities, [&](std::uint64_t h) { return !held(h); });
  } else if (auto* s = std::get_if<DwgSortEntsData>(&o.fields)) {
    keepPairs(s->entities, s->sortHandles, [&](std::size_t i) { return held(s->entities[i]); });
  }
  if (o.fieldsRead && !std::holds_alternative<std::monostate>(o.fields)) dwgObjectFields(cleaner, o);
}

}  // namespace

void DwgModelMaker::removeEntity(std::uint64_t handle) {
  DwgObject* found = m_out.objects.find(handle);
  if (!found) return;
  const DwgObject removed = std::move(*found);
  m_out.objects.remove(handle);
  // Its neighbours in the chain of its block (files before 2004), and the
  // block's list of entities.
  if (DwgObject* prev = removed.ent.prev ? m_out.objects.find(removed.ent.prev) : nullptr)
    prev->ent.next = removed.ent.next;
  if (DwgObject* next = removed.ent.next ? m_out.objects.find(removed.ent.next) : nullptr)
    next->ent.prev = removed.ent.prev;
  DwgObject* block = m_out.objects.find(removed.owner);
  if (!block) return;
  auto* header = dwgFieldsIf<DwgBlockHeaderData>(block->fields);
  if (!header) return;
  std::erase(header->owned, handle);
  if (header->firstEntity == handle) header->firstEntity = removed.ent.next;
  if (header->lastEntity == handle) header->lastEntity = removed.ent.prev;
  if (header->owned.empty()) header->firstEntity = header->lastEntity = 0;
  else if (m_v > DwgVersion::R2000 && header->firstEntity) {
    header->firstEntity = header->owned.front();
    header->lastEntity = header->owned.back();
  }
}

void DwgModelMaker::dropDanglingReferences() {
  // Entities that name an object they cannot do without.
  for (const auto& [entity, needed] : m_needed) {
    if (written(needed) || !written(entity)) continue;
    const std::string kind = m_out.objects.find(entity)->dxfName;
    removeEntity(entity);
    skip(kind + " (proxy)");
  }
  m_needed.clear();
  // An object whose owner is not written but which a written dictionary
  // lists is owned by that dictionary, so that readers that check the
  // owner of a dictionary's entries still take it; of several such
  // dictionaries, the one with the lowest handle.
  std::map<std::uint64_t, std::uint64_t> listedBy;
  for (std::size_t i = 0; i < m_out.objects.places(); ++i) {
    const DwgObject& o = m_out.objects.at(i);
    if (const auto* d = std::get_if<DwgDictionaryData>(&o.fields))
      for (std::uint64_t item : d->items) {
        const auto [at, added] = listedBy.emplace(item, o.handle);
        if (!added && o.handle < at->second) at->second = o.handle;
      }
  }
  // Each object is cleaned on its own against the handles written, which
  // stay as they are from here: the objects go in blocks on the usable
  // cores.
  m_workers.blocks(m_out.objects.places(), 4096, [&](std::size_t begin, std::size_t end) {
    DwgReferenceCleaner cleaner(*this, m_v);
    for (std::size_t i = begin; i < end; ++i) {
      DwgObject& o = m_out.objects.at(i);
      if (o.handle) cleanObject(*this, o.handle, o, listedBy, cleaner);
    }
  });
}
