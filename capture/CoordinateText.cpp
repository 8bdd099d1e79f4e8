// Capture base: the short decimal texts of coordinates and lengths.
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "CommonRoutines.h"
#include "TRANS_BASE2.h"

namespace {

constexpr std::array<double, 16> kPowersOfTen{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Room for any text formatByScaling writes: a sign, 16 whole digits, a point
// and 15 decimals.
using ScaledText = std::array<char, 40>;

// Fixed text of `value` rounded to `digits` decimals, trailing fraction zeros
// and a trailing point cut, the same text the exact conversion of
// std::to_chars gives. Scaling by a power of ten (exact up to 1e15) rounds
// once, by at most half a unit in the last place of the product; when the
// product's fraction is farther than that from one half, the rounded whole
// number is the one exact arithmetic gives. Returns the end of the text, or
// nullptr for values too large or too near a tie to decide this way.
// The digits of units as a number of 10^-Digits, trailing fraction zeros and
// a trailing point cut; Digits known here so that the divisions become
// multiplications.
template <int Digits> char* writeUnits(char* p, char* end, unsigned long long units) {
  constexpr auto divisor = static_cast<unsigned long long>(kPowersOfTen[Digits]);
  p = std::to_chars(p, end, units / divisor).ptr;
  if constexpr (Digits > 0) {
    unsigned long long rest = units % divisor;
    if (rest != 0) {
      int length = Digits;
      while (rest % 10 == 0) {
        rest /= 10;
        --length;
      }
      *p++ = '.';
      for (int k = length; k-- > 0; rest /= 10) p[k] = static_cast<char>('0' + rest % 10);
      p += length;
    }
  }
  return p;
}

template <int... Digits>
char* writeUnitsOf(int digits, char* p, char* end, unsigned long long units, std::integer_sequence<int, Digits...>) {
  char* result = p;
  ((digits == Digits ? (result = writeUnits<Digits>(p, end, units), true) : false) || ...);
  return result;
}

char* formatByScaling(double value, int digits, ScaledText& text) {
  const double scaled = value * kPowersOfTen[std::size_t(digits)];
  constexpr double kLargest = 4503599627370496.0 / 64;  // 2^46: the product's last place is below 1/64
  if (!(std::abs(scaled) < kLargest)) return nullptr;
  const double magnitude = std::abs(scaled);
  // Truncation is the floor of a magnitude below 2^46.
  const auto truncated = static_cast<unsigned long long>(magnitude);
  const double fraction = magnitude - static_cast<double>(truncated);  // exact: both below 2^46
  if (std::abs(fraction - 0.5) < 1.0 / 32) return nullptr;
  const auto units = truncated + (fraction > 0.5 ? 1 : 0);
  char* p = text.data();
  if (std::signbit(value)) *p++ = '-';
  return writeUnitsOf(digits, p, text.data() + text.size(), units, std::make_integer_sequence<int, 16>());
}

// The text of a finite value that formatByScaling cannot decide, from the
// exact conversion.
std::string formatExactly(double value, int digits) {
  // Large enough for any finite double in fixed notation.
  std::array<char, 400> text{};
  auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, digits);
  if (ec != std::errc()) return "0";
  std::string result(text.data(), end);
  // Zeros after the point carry no information, nor does a trailing point.
  if (result.find('.') != std::string::npos) {
    while (!result.empty() && result.back() == '0') result.pop_back();
    if (!result.empty() && result.back() == '.') result.pop_back();
  }
  return result;
}

}  // namespace

std::string TRANS_BASE2::formatCoordinate(double value) {
  if (!std::isfinite(value)) return "0";
  const int digits = std::clamp(precision, 0, 15);
  ScaledText text;
  if (char* end = formatByScaling(value, digits, text)) return std::string(text.data(), end);
  return formatExactly(value, digits);
}

void TRANS_BASE2::AppendCoordinate(std::string& out, double value) const {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  const int digits = std::clamp(precision, 0, 15);
  ScaledText text;
  if (char* end = formatByScaling(value, digits, text)) {
    out.append(text.data(), end);
    return;
  }
  out += formatExactly(value, digits);
}

const char* TRANS_BASE2::p2x(double x) {
  ++p2xCount;
  try {
    numberBuffer = formatCoordinate(x);
  } catch (...) { printLine("Error in p2x"); }
  return numberBuffer.c_str();
}

const char* TRANS_BASE2::p2y(double y) {
  try {
    numberTextY = formatCoordinate(y);
  } catch (...) { printLine("Error in p2y"); }
  return numberTextY.c_str();
}
