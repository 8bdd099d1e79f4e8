// The database's index from handles to stubs: an open-addressing table of
// stub pointers in one array, each stub holding its handle. A drawing of a
// million objects adds a million handles; a node per handle (as
// std::unordered_map keeps them) would cost an allocation each on reading and
// a release each at the end, and four times the memory. The handle is not
// kept beside the pointer: new handles mostly land on a free slot at once,
// and a look-up that meets another stub on its way compares that stub's
// handle.
#pragma once
#include "OdDbObjectId.h"

#include <algorithm>
#include <cstddef>
#include <vector>

class OdDbHandleIndex {
 public:
  // The stub of the handle, or null.
  OdDbStub* find(OdUInt64 handle) const {
    if (m_slots.empty()) return nullptr;
    for (std::size_t i = slotOf(handle);; i = (i + 1) & m_mask) {
      OdDbStub* s = m_slots[i];
      if (!s || s->handle.value() == handle) return s;
    }
  }
  // Adds a stub whose handle is not in the index yet.
  void insert(OdDbStub* stub) {
    if ((m_size + 1) * 4 > m_slots.size() * 3) rehash(std::max<std::size_t>(m_slots.size() * 2, 64));
    place(stub);
    ++m_size;
  }
  std::size_t size() const { return m_size; }
  // Makes room for n handles in all, so that adding them moves nothing.
  void reserve(std::size_t n) {
    std::size_t capacity = 64;
    while (capacity * 3 < n * 4) capacity *= 2;
    if (capacity > m_slots.size()) rehash(capacity);
  }

 private:
  // Handles are mostly consecutive numbers: their low bits pick the slot,
  // so that neighbours share cache lines as they are added and looked up.
  // The bits above are mixed in (by Fibonacci hashing), so that handles
  // spaced by a multiple of the table's size do not all meet in one run of
  // slots.
  std::size_t slotOf(OdUInt64 handle) const {
    const OdUInt64 high = handle >> m_bits;
    return std::size_t(handle ^ ((high * 0x9E3779B97F4A7C15ull) >> (64 - m_bits))) & m_mask;
  }
  void place(OdDbStub* stub) {
    std::size_t i = slotOf(stub->handle.value());
    while (m_slots[i]) i = (i + 1) & m_mask;
    m_slots[i] = stub;
  }
  void rehash(std::size_t capacity) {
    std::vector<OdDbStub*> old(capacity);
    old.swap(m_slots);
    m_mask = capacity - 1;
    m_bits = 0;
    for (std::size_t c = capacity; c > 1; c >>= 1) ++m_bits;
    for (OdDbStub* s : old)
      if (s) place(s);
  }
  // Null: a free slot.
  std::vector<OdDbStub*> m_slots;
  std::size_t m_size = 0;
  std::size_t m_mask = 0;
  unsigned m_bits = 0;
};
