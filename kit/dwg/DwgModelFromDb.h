// A drawing database turned into the objects of a DWG file (DwgModel), the
// reverse of DwgDbBuilder: every table and record, block with its BLOCK and
// ENDBLK, entity and object the writer knows, with handles, owners,
// reactors and extended data. One small function per kind, from a table.
#pragma once
#include "DwgHeaderFields.h"
#include "DwgModel.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class OdDbDatabase;

// The objects to write, in file order. Each stays at its place while more
// are added (the makers hold references across additions), and they are
// kept in blocks of places rather than a node each: a drawing's objects go
// by the hundred thousand, and are walked in order and freed together.
class DwgObjectsOut {
 public:
  // A new object at the next place, with this handle (not yet held).
  DwgObject& append(std::uint64_t handle);
  // The next place, held for this handle (not yet held), the object there
  // left as it is: whoever fills it gives it the handle. Filling objects
  // on other threads, the place is taken without the object being fetched.
  std::size_t take(std::uint64_t handle);
  // The object of a handle, or null.
  DwgObject* find(std::uint64_t handle);
  bool contains(std::uint64_t handle) const { return placeOf(handle) != kNone; }
  // Empties the place of the object of this handle, which is then skipped.
  void remove(std::uint64_t handle);
  // Places in file order, the emptied ones included: an emptied place holds
  // an object with handle zero.
  std::size_t places() const { return m_count; }
  DwgObject& at(std::size_t place) { return m_blocks[place / kBlock][place % kBlock]; }
  const DwgObject& at(std::size_t place) const { return m_blocks[place / kBlock][place % kBlock]; }
  std::size_t size() const { return m_held; }
  // The largest handle held, 0 for none.
  std::uint64_t largestHandle() const;
  // Places for about `count` objects, made at once on the usable cores:
  // fresh memory is cleared by the system as it is first touched, which
  // then goes on all of them instead of on one. Handles below `handles`
  // (most of a drawing's, which run from one up) are found through a table
  // by handle, the others through a hash map.
  void reserve(std::size_t count, std::uint64_t handles);

 private:
  static constexpr std::size_t kBlock = 4096;
  std::vector<std::unique_ptr<DwgObject[]>> m_blocks;
  std::size_t m_count = 0;
  static constexpr std::size_t kNone = ~std::size_t(0);
  std::size_t placeOf(std::uint64_t handle) const;
  void setPlace(std::uint64_t handle, std::size_t place);
  std::vector<std::uint32_t> m_near;                     // place + 1 by handle, 0 for none
  std::unordered_map<std::uint64_t, std::size_t> m_far;  // place by handle, for the others
  std::size_t m_held = 0;
  // The largest handle given, while no object of it has been removed.
  std::uint64_t m_largest = 0;
  bool m_largestRemoved = false;
};

struct DwgModelOut {
  // The file facts; the objects are in `objects`, not in the model's map.
  DwgModel model;
  DwgObjectsOut objects;
  DwgHeaderTail tail;
  std::uint64_t handSeed = 1;
  // Kinds left out, by name, with their counts.
  std::map<std::string, std::size_t> skipped;
};

DwgModelOut dwgModelFromDb(OdDbDatabase& db, DwgVersion version);
