// The parts of a DWG file that sit between the container and the object
// fields: the class list, the object map (handle -> offset), and the split of
// one object's bytes into its data, text and handle streams.
#pragma once
#include "DwgBitReader.h"
#include "DwgContainer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DwgClass {
  int number = 0;  // the object type numbers >= 500 refer to
  int proxyFlags = 0;
  std::wstring appName, cppName, dxfName;
  std::string dxfNameUtf8;  // dxfName as the objects of the class are named (set by dwgReadClasses)
  bool wasZombie = false;
  int itemClassId = 0;  // 0x1F2 entity, 0x1F3 object
  bool isEntity() const { return itemClassId == 0x1F2; }
};

std::vector<DwgClass> dwgReadClasses(const DwgSections& s);

struct DwgMapEntry {
  std::uint64_t handle = 0;
  std::uint64_t offset = 0;
};

// The object map in file order; offsets are checked to lie in the objects.
std::vector<DwgMapEntry> dwgReadObjectMap(const DwgSections& s);

// Extended data of one application, kept as its raw bytes.
struct DwgEed {
  std::uint64_t appHandle = 0;
  std::string data;
};

// One object split into its streams. `dat` is positioned after the common
// start (type, handle, extended data); `hnd` reads the handle references,
// `str` the texts of 2007+ files.
class DwgObjectStreams {
 public:
  DwgObjectStreams(std::string_view objects, std::uint64_t offset, DwgVersion v, int codePage);

  DwgBitReader dat;
  DwgBitReader str;
  DwgBitReader hnd;
  std::uint16_t type = 0;
  std::uint64_t handle = 0;
  std::vector<DwgEed> eed;

  DwgVersion version() const { return dat.version(); }
  bool atLeast(DwgVersion v) const { return dat.atLeast(v); }
  bool atMost(DwgVersion v) const { return dat.atMost(v); }

  // Texts come from the text stream in 2007+ files, inline before.
  std::wstring text() { return m_hasStrings ? str.TU() : (atLeast(DwgVersion::R2007) ? std::wstring() : dat.TV()); }
  // A handle reference resolved against this object's handle.
  std::uint64_t ref() { return hnd.H().absolute(handle); }

  // R13-R14 store the data size after the extended data (objects) or the
  // graphics (entities); call this there.
  void readR13DataSize();
  // Positions the handle stream once its start is known.
  void startHandles(std::size_t bit);

 private:
  void locateStrings(std::size_t endBit);
  std::string_view m_bytes;
  std::size_t m_dataEndBit = 0;
  bool m_hasStrings = false;
};
