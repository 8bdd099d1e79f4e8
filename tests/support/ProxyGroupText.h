// How the DWG object tests spell what they compare: an object's handle as
// hex text and a proxy's group value as both readings may spell it.
#pragma once

#include "OdDbAll.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace cvntest {

inline std::string handleText(OdDbObjectId id) { return id.isNull() ? "0" : id.getHandle().ascii().toUtf8(); }

// A group value trimmed, and numbers by value.
inline std::string groupValueText(std::string v) {
  v.erase(0, v.find_first_not_of(" \t"));
  v.erase(v.find_last_not_of(" \t\r") + 1);
  double d = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (ec == std::errc() && p == v.data() + v.size() && !v.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", d);
    return buf;
  }
  return v;
}

}  // namespace cvntest
