// The DWG samples that have a DXF of the same drawing and version, for the
// tests that read both and compare them (the two files keep the same
// handles). R14 has no DXF of its own and is compared elsewhere.
#pragma once

#include "OdDbEnums.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

namespace cvntest {

struct DwgDxfPair {
  const char* dwg;
  const char* dxf;
};

inline constexpr std::array kDwgDxfPairs{DwgDxfPair{"sample_AC1015.dwg", "sample_AC1015_ascii.dxf"},
                                         DwgDxfPair{"sample_AC1018.dwg", "sample_AC1018_ascii.dxf"},
                                         DwgDxfPair{"sample_AC1021.dwg", "sample_AC1021_ascii.dxf"},
                                         DwgDxfPair{"sample_AC1024.dwg", "sample_AC1024_ascii.dxf"},
                                         DwgDxfPair{"sample_AC1027.dwg", "sample_AC1027_ascii.dxf"},
                                         DwgDxfPair{"sample_AC1032.dwg", "sample_AC1032_ascii.dxf"}};

// Test names by version: "AC1015", ...
inline std::string dwgDxfPairName(const ::testing::TestParamInfo<DwgDxfPair>& info) {
  return std::string(info.param.dwg).substr(7, 6);
}

// A DXF sample written as DWG of a version, for the tests that write and
// read back.
struct DxfWriteCase {
  const char* dxf;
  OdDb::DwgVersion version;
};

// Test names: the sample's name after "sample_", "_as_" and the version
// written, other characters than letters and digits made "_".
inline std::string dxfWriteCaseName(const ::testing::TestParamInfo<DxfWriteCase>& info) {
  std::string n = std::string(info.param.dxf).substr(7) + "_as_" + odDwgVersionName(info.param.version);
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

inline std::string samplePath(const char* kind, const char* name) {
  return std::string(CVN_SAMPLES_DIR) + "/" + kind + "/" + name;
}

}  // namespace cvntest
