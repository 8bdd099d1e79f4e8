// The modeler data that drawings from the 2013 format on keep in their
// data section (ACDSDATA) instead of the entity: records naming the
// entity's handle (group 320 after "AcDbDs::ID") with the binary data in
// groups 310 after "ASM_Data".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class OdMdSectionIndex {
 public:
  using Groups = std::vector<std::pair<int, std::string>>;
  // Indexes the section's groups (kept by reference: they must outlive the index).
  explicit OdMdSectionIndex(const Groups& groups);
  // The binary data of the entity with that handle; empty when none.
  std::string dataOf(std::uint64_t handle) const;

 private:
  const Groups& m_groups;
  std::map<std::uint64_t, std::pair<std::size_t, std::size_t>> m_ranges;  // groups [first, last) of the 310s
};

// Bytes of hexadecimal text; stops at the first character that is not a hex digit pair.
void odMdAppendHex(std::string& out, std::string_view hex);
