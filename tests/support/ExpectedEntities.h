// The sample set's list of entities per file, block and kind, made by an
// independent reader (tests/data/samples/expected-entities.csv, one line a
// count: file,"block",KIND,count after a header line).
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "ReadFile.h"

namespace cvntest {

// (block, kind) to count, the block name as the list writes it.
using EntityCounts = std::map<std::pair<std::string, std::string>, int>;

// Counts of every listed file, by file name; empty when the list is missing.
inline std::map<std::string, EntityCounts> expectedEntityCounts() {
  std::map<std::string, EntityCounts> all;
  std::istringstream csv(readFile(std::string(CVN_SAMPLES_DIR) + "/expected-entities.csv"));
  std::string line;
  std::getline(csv, line);  // the header
  while (std::getline(csv, line)) {
    // The block name is quoted and may hold commas; the kind and count follow it.
    const std::size_t q1 = line.find(",\""), q2 = line.find("\",", q1 == std::string::npos ? 0 : q1 + 2);
    if (q1 == std::string::npos || q2 == std::string::npos) continue;
    const std::string rest = line.substr(q2 + 2);
    const std::size_t c = rest.rfind(',');
    if (c == std::string::npos) continue;
    all[line.substr(0, q1)][{line.substr(q1 + 2, q2 - q1 - 2), rest.substr(0, c)}] = std::stoi(rest.substr(c + 1));
  }
  return all;
}

// Counts of one file.
inline EntityCounts expectedEntityCounts(const std::string& file) {
  auto all = expectedEntityCounts();
  auto it = all.find(file);
  return it == all.end() ? EntityCounts{} : it->second;
}

}  // namespace cvntest
