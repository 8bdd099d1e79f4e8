// File-system paths from the program's UTF-8 file names and back. The narrow
// forms of std::filesystem::path take the system's code page on Windows,
// which may not hold every character of a name; these never do.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path utf8Path(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline std::string utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}
