// Identifiers of the SVG writer: every layer name becomes an id that is a
// valid XML name made of ASCII letters, digits and "_", and unique among the
// ids of one conversion; the same layer name always gets the same id.
#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace svgw {

// The readable part of an id: the name trimmed, kit escapes (backslash, U, plus
// sign and four hexadecimal digits) decoded, Latin letters with accents folded
// to their base letters (ß "SS", Æ "AE", æ "ae", Ø "OE", ø "oe"), every other
// character that is not an ASCII letter or digit turned into "_", and runs of
// "_" shortened to one. 'Wall 1.2' -> "Wall_1_2", 'Straße' -> "StraSSe".
std::string standardizeName(std::wstring_view name);

class IdRegistry {
 public:
  // Marks an id as taken, so that no name is given it.
  void reserve(const std::string& id) { m_used.insert(id); }
  // The id of a name: its standardized form, followed by "_2", "_3", ... when
  // another name already holds that form.
  const std::string& idFor(const std::wstring& name);
  // The id of a name already given one, or nullptr.
  const std::string* find(const std::wstring& name) const;
  bool isUsed(const std::string& id) const { return m_used.count(id) != 0; }
  void clear() {
    m_byName.clear();
    m_used.clear();
  }

 private:
  std::map<std::wstring, std::string> m_byName;
  std::set<std::string> m_used;
};

}  // namespace svgw
