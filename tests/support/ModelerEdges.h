// The modeler data of regions, solids and bodies as tests compare it.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "OdMdEdges.h"

// Binary (SAB) data, as against the SAT text.
inline bool isBinaryData(const std::string& data) {
  return data.starts_with("ACIS BinaryFile") || data.starts_with("ASM BinaryFile");
}

// The edges as text, numbers rounded to what both forms of a body keep.
inline std::vector<std::string> edgesText(std::string_view data) {
  std::vector<std::string> out;
  char buf[64];
  auto add = [&](std::string& s, double v) {
    std::snprintf(buf, sizeof buf, " %.6g", std::fabs(v) < 1e-9 ? 0.0 : v);
    s += buf;
  };
  for (const OdMdEdge& e : OdMd::edgesOf(data)) {
    std::string s = std::to_string(int(e.kind));
    for (const OdGePoint3d& p : {e.start, e.end, e.center}) {
      add(s, p.x);
      add(s, p.y);
      add(s, p.z);
    }
    add(s, e.sweep);
    for (const OdGePoint3d& p : e.controlPoints) add(s, p.x + p.y + p.z);
    out.push_back(std::move(s));
  }
  return out;
}
