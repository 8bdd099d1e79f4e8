#include "OdMdSectionData.h"

#include <charconv>
#include <string_view>

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void odMdAppendHex(std::string& out, std::string_view hex) {
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
}

OdMdSectionIndex::OdMdSectionIndex(const Groups& groups) : m_groups(groups) {
  std::uint64_t handle = 0;
  bool idNext = false, dataNext = false, haveHandle = false;
  std::size_t first = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& [code, value] = groups[i];
    if (code == 0) {  // a new record
      handle = 0;
      haveHandle = idNext = dataNext = false;
      continue;
    }
    if (code == 2) {
      idNext = value == "AcDbDs::ID";
      if (value == "ASM_Data") {
        dataNext = true;
        first = i + 1;
      }
      continue;
    }
    if (code == 320 && idNext) {
      std::uint64_t h = 0;
      auto r = std::from_chars(value.data(), value.data() + value.size(), h, 16);
      haveHandle = r.ec == std::errc();
      handle = h;
      continue;
    }
    if (code == 310 && dataNext && haveHandle) {
      auto& range = m_ranges[handle];
      if (range.second <= first) range.first = first;
      range.second = i + 1;
    }
  }
}

std::string OdMdSectionIndex::dataOf(std::uint64_t handle) const {
  std::string out;
  auto it = m_ranges.find(handle);
  if (it == m_ranges.end()) return out;
  for (std::size_t i = it->second.first; i < it->second.second && i < m_groups.size(); ++i)
    if (m_groups[i].first == 310) odMdAppendHex(out, m_groups[i].second);
  return out;
}
