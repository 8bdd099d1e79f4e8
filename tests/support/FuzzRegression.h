// What the fuzz regression tests share: a case is an input file found by a
// fuzz target with the fault it caused before the fix; the tests are named
// after the files, and every file of the folder must be in the table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

#include "ReadFile.h"

namespace cvntest {

struct FuzzCase {
  const char* file;
  const char* fault;  // what the input did before the fix
};

inline void PrintTo(const FuzzCase& c, std::ostream* os) { *os << c.file; }

// A test name made of the file name.
inline std::string fuzzCaseName(const ::testing::TestParamInfo<FuzzCase>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Every input in the folder is in the table, so none goes untested.
inline void expectEveryInputListed(const std::filesystem::path& folder, std::span<const FuzzCase> cases) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const FuzzCase& c) { return name == c.file; })) << name;
  }
}

// The input's bytes; the test fails when there are none.
inline std::string readFuzzInput(const std::filesystem::path& folder, const FuzzCase& c) {
  std::string bytes = readFile(folder / c.file);
  EXPECT_FALSE(bytes.empty()) << c.file;
  return bytes;
}

}  // namespace cvntest
