// The references of a DWG file that name no object of it: the handle
// stream of each object (owner, reactors, extension dictionary, dictionary
// entries, the references of its kind) read through to its end, each handle
// that is not null looked up in the object map.
#pragma once

#include "DwgContainer.h"
#include "DwgObjectStream.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace cvntest {

inline std::string hexOf(std::uint64_t h) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
  return buf;
}

// One line per reference that names no object of the file.
inline std::vector<std::string> danglingReferences(const std::string& file) {
  std::vector<std::string> out;
  const DwgSections sections = dwgReadSections(file);
  const std::vector<DwgMapEntry> map = dwgReadObjectMap(sections);
  std::set<std::uint64_t> held;
  for (const DwgMapEntry& e : map) held.insert(e.handle);
  for (const DwgMapEntry& e : map) {
    DwgObjectStreams st(sections.objects, e.offset, sections.version, sections.codePage);
    // Each reference takes at least a byte; what is left after the last is padding.
    while (st.hnd.bitsLeft() >= 8) {
      const std::uint64_t h = st.hnd.H().absolute(st.handle);
      if (h != 0 && !held.count(h)) out.push_back("object " + hexOf(st.handle) + " names " + hexOf(h));
    }
  }
  return out;
}

}  // namespace cvntest
