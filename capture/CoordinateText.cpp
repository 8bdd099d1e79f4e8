// Capture base: the short decimal texts of coordinates and lengths.
#include <array>
#include <charconv>
#include <cmath>

#include "CommonRoutines.h"
#include "TRANS_BASE2.h"

std::string TRANS_BASE2::formatCoordinate(double value) {
  if (!std::isfinite(value)) return "0";
  // Large enough for any finite double in fixed notation.
  std::array<char, 400> text{};
  auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                                 std::clamp(precision, 0, 15));
  if (ec != std::errc()) return "0";
  std::string result(text.data(), end);
  // Zeros after the point carry no information, nor does a trailing point.
  if (result.find('.') != std::string::npos) {
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.') result.pop_back();
  }
  return result;
}

const char* TRANS_BASE2::p2x(double x) {
  ++p2xCount;
  try {
    numberBuffer = formatCoordinate(x);
  } catch (...) {
    printLine("Error in p2x");
  }
  return numberBuffer.c_str();
}

const char* TRANS_BASE2::p2y(double y) {
  try {
    numberTextY = formatCoordinate(y);
  } catch (...) {
    printLine("Error in p2y");
  }
  return numberTextY.c_str();
}
