#include "FileRoutines.h"

#include "ConsoleTrace.h"
#include "OdUtf8Path.h"
#include "StringRoutines.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

bool fileExists(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return in.is_open();
}

bool isFile(const std::string& path) {
  std::error_code ec;
  const auto st = fs::status(utf8Path(path), ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool copyFile(const std::string& source, const std::string& destination) {
  if (!fileExists(source)) return false;
  std::error_code ec;
  // Copying a file onto itself would empty it (and a move would then delete it).
  const fs::path from = utf8Path(source);
  const fs::path to = utf8Path(destination);
  if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return false;
  // The copy is made under a temporary name beside the destination and renamed
  // when complete, so a failed copy never leaves a partial destination.
  const fs::path temporary = utf8Path(destination + ".part" + std::to_string(getpid()));
  if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return fileExists(destination);
}

bool moveFile(const std::string& source, const std::string& destination) {
  if (!copyFile(source, destination)) return false;
  std::error_code ec;
  fs::remove(utf8Path(source), ec);
  return true;
}

bool moveFile(const OdString& source, const OdString& destination) {
  const std::string from = source.toUtf8();
  const std::string to = destination.toUtf8();
  if (!copyFile(from, to)) return false;
  traceValue("Delete From file", from);
  std::error_code ec;
  fs::remove(utf8Path(from), ec);
  return true;
}

std::size_t lastSeparatorPtr(std::string_view s) { return s.find_last_of("/\\"); }

bool firstSeparator(std::string_view s, char& separator) {
  const auto pos = s.find_first_of("/\\");
  if (pos == std::string_view::npos) return false;
  separator = s[pos];
  return true;
}

namespace {

struct Release {
  std::string_view code;
  std::string_view name;
  int number;
};

constexpr std::array kReleases{
    Release{"AC1003", "AutoCAD Release 2.22", 8},
    Release{"AC1004", "AutoCAD Release 9", 9},
    Release{"AC1006", "AutoCAD Release 10", 10},
    Release{"AC1009", "AutoCAD Release 11/12", 11},
    Release{"AC1012", "AutoCAD Release 13", 13},
    Release{"AC1014", "AutoCAD Release 14", 14},
    Release{"AC1015", "AutoCAD 2000/2000i/2002", 2000},
    Release{"AC1018", "AutoCAD 2004/2005/2006", 2004},
    Release{"AC1021", "AutoCAD 2007/2008/2009", 2007},
    Release{"AC1024", "AutoCAD 2010/2011/2012", 2010},
    Release{"AC1027", "AutoCAD 2013/2014/2015/2016/2017", 2013},
};

}  // namespace

int getDrawingVersion(const std::string& fileName, std::string& versionCode) {
  std::string kind = rightString(fileName, 3);
  toLowerCase(kind);
  if (kind != "dwg" && kind != "dxf") return -2;

  std::ifstream in(fileName, std::ios::binary);
  if (!in.is_open()) {
    traceValue("Error: ", std::strerror(errno));
    traceLine("Unable to open file");
    return -10;
  }
  if (kind == "dxf") {
    std::string line;
    while (std::getline(in, line)) {
      toUpperCase(line);
      if (line.find("$ACADVER") == std::string::npos) continue;
      if (std::getline(in, line) && std::getline(in, line)) {
        toUpperCase(line);
        versionCode = line;
      }
      break;
    }
  } else {
    std::string head(6, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    versionCode = head;
  }
  in.close();

  for (const auto& release : kReleases) {
    if (versionCode.find(release.code) != std::string::npos) {
      traceLine(release.name);
      return release.number;
    }
  }
  printValue("Unsupported AutoCAD Version: ", versionCode);
  return -999;
}

namespace {

enum class ListState { None, On, Off, PartialOn, PartialOff };

ListState markerOf(const std::string& line) {
  auto has = [&line](std::string_view marker) { return line.find(marker) != std::string::npos; };
  if (has("[on]")) return ListState::On;
  if (has("[off]")) return ListState::Off;
  if (has("[part on]") || has("[parton]") || has("[partial on]") || has("[force on]")) return ListState::PartialOn;
  if (has("[part off]") || has("[partoff]") || has("[partial off]") || has("[force off]")) return ListState::PartialOff;
  return ListState::None;
}

}  // namespace

int readLayerListFile(const std::string& listFile, const std::vector<std::string>& layerNames,
                      std::vector<bool>& layerOn) {
  std::ifstream in(listFile);
  if (!in.is_open()) return 0;

  // std::getline also delivers a last line without a line end.
  auto nextLine = [&in](std::string& line) {
    if (!std::getline(in, line)) return false;
    toLowerCase(line);
    trim(line);
    return true;
  };

  std::string line;
  ListState state = ListState::None;
  while (state == ListState::None && nextLine(line)) state = markerOf(line);
  if (state == ListState::None) return 0;

  if (state == ListState::On) std::fill(layerOn.begin(), layerOn.end(), false);
  if (state == ListState::Off) std::fill(layerOn.begin(), layerOn.end(), true);
  const bool turnOn = state == ListState::On || state == ListState::PartialOn;

  // Patterns are lower-cased, so names are matched lower-cased too.
  std::vector<std::string> lowerNames(layerNames);
  for (auto& name : lowerNames) toLowerCase(name);
  const std::size_t count = std::min(lowerNames.size(), layerOn.size());

  while (nextLine(line)) {
    for (std::size_t k = 0; k < count; ++k) {
      if (wildcardMatch(line, lowerNames[k])) layerOn[k] = turnOn;
    }
  }
  return 0;
}
