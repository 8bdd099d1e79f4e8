#include "OdDbHandle.h"

#include <charconv>

OdDbHandle OdDbHandle::fromHex(std::string_view hex) {
  while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\t')) hex.remove_prefix(1);
  while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t' || hex.back() == '\r')) hex.remove_suffix(1);
  OdUInt64 v = 0;
  auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
  if (ec != std::errc() || p != hex.data() + hex.size()) return OdDbHandle();
  return OdDbHandle(v);
}

std::string OdDbHandle::asciiA() const {
  char buf[20];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, m_value, 16);
  std::string s(buf, p);
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
  return s;
}

OdString OdDbHandle::ascii() const { return OdString(asciiA()); }
