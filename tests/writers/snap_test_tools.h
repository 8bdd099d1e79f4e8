// Helpers of the PDF and viewer-script writer tests: a scratch folder per
// test, running the checking tools and reading their output.
#pragma once

#include <gtest/gtest.h>
#include "ReadFile.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "OdString.h"

namespace writertest {

namespace fs = std::filesystem;

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

inline CommandResult run(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

using cvntest::readFile;

inline bool toolAvailable(const std::string& tool) { return run("command -v " + tool).status == 0; }

inline fs::path jsDir() { return fs::path(CVN_FIXTURES_DIR) / ".." / "js"; }

inline bool nodeCheckerAvailable() { return fs::exists(jsDir() / "node_modules" / "jsdom") && toolAvailable("node"); }

// Loads a viewer script in the node checker; its JSON summary on success.
inline CommandResult checkScript(const fs::path& script) {
  return run("cd " + quoted(jsDir()) + " && timeout 300 node check_script.js " + quoted(script));
}

// A fresh scratch folder named after the running test, removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("cvn_writers_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The files of the scratch folder, by name.
  std::string listing() const {
    std::string names;
    for (const auto& e : fs::directory_iterator(dir)) names += e.path().filename().string() + " ";
    return names;
  }
  fs::path dir;
};

}  // namespace writertest
