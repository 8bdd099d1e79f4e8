// Running an outside tool from a test: its output (standard output and error
// together) and its exit status, and whether Python with ezdxf is there.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace cvntest {

inline std::pair<std::string, int> runCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return {"cannot start: " + command, -1};
  std::string output;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;) output.append(buf, n);
  const int status = ::pclose(pipe.release());
  return {output, status};
}

inline const char* const kPython = "/usr/bin/python3";

inline bool haveEzdxf() {
  static const bool have =
      std::filesystem::exists(kPython) && runCommand(std::string(kPython) + " -c 'import ezdxf'").second == 0;
  return have;
}

}  // namespace cvntest
