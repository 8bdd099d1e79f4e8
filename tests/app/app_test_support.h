// Helpers of the app tests: run the command-line pass over a list of
// arguments, capture standard output, read golden files.
#pragma once
#include "ConsoleTrace.h"
#include "ReadFile.h"
#include "Params.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline const std::string kAppFixtures = std::string(CVN_FIXTURES_DIR) + "/app/";

// Runs ParseCommandLine as main does, with the program name first.
inline void parseArgs(PARAMS& params, const std::vector<std::string>& args) {
  std::vector<const char*> argv{"cvn2017"};
  for (const auto& a : args) argv.push_back(a.c_str());
  params.SetDefaults();
  params.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Redirects std::cout into a string while it lives.
class CaptureStdout {
 public:
  CaptureStdout() : saved_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CaptureStdout() { std::cout.rdbuf(saved_); }
  CaptureStdout(const CaptureStdout&) = delete;
  CaptureStdout& operator=(const CaptureStdout&) = delete;
  std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* saved_;
};

inline std::string readFixture(const std::string& name) { return cvntest::readFile(kAppFixtures + name); }

inline std::string narrow(const OdString& s) { return s.toUtf8(); }
