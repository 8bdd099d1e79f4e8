#include "OdGiDimText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Fixed-point digits of v with the given decimals, locale-free.
std::string fixed(double v, int decimals) {
  // Halves round away from zero, as people write numbers.
  const double scale = std::pow(10.0, decimals);
  if (std::fabs(v) * scale < 1e15) v = std::round(v * scale) / scale;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// Decimal text with the separator and zero suppression (4 leading, 8 trailing).
std::wstring decimalText(double v, int decimals, int zin, wchar_t separator) {
  std::string s = fixed(v, decimals);
  if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) s.erase(0, s[0] == '-' ? 1 : 0);
  const auto dot = s.find('.');
  if ((zin & 8) && dot != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if ((zin & 4) && s.starts_with("0.")) s.erase(0, 1);
  if ((zin & 4) && s.starts_with("-0.")) s.erase(1, 1);
  std::wstring out = widen(s);
  for (auto& c : out)
    if (c == L'.') c = separator;
  return out;
}

// Whole part and fraction of v to 1/2^decimals, as MTEXT (stacked unless dimfrac 2).
std::wstring fractionText(double v, int decimals, int fracFormat, bool keepZeroWhole) {
  const int denom = 1 << std::clamp(decimals, 0, 8);
  long long whole = (long long)std::floor(v);
  long long num = std::llround((v - double(whole)) * denom);
  if (num >= denom) {
    ++whole;
    num -= denom;
  }
  long long d = denom;
  while (num > 0 && num % 2 == 0 && d > 1) {
    num /= 2;
    d /= 2;
  }
  std::wstring out;
  if (whole != 0 || num == 0 || keepZeroWhole) out = std::to_wstring(whole);
  if (num > 0) {
    const std::wstring n = std::to_wstring(num), dd = std::to_wstring(d);
    if (fracFormat == 2) out += (out.empty() ? L"" : L" ") + n + L"/" + dd;
    else out += L"{\\H1x;\\S" + n + (fracFormat == 1 ? L"#" : L"/") + dd + L";}";
  }
  return out;
}

std::wstring feetInches(double inches, const OdGiDimVars& vars, bool architectural) {
  const int decimals = vars.integer(271), zin = vars.integer(78);
  const bool negative = inches < 0;
  inches = std::fabs(inches);
  long long feet = (long long)std::floor(inches / 12.0);
  double rest = inches - 12.0 * double(feet);
  // Rounding may carry the inches to a whole foot.
  const double step = architectural ? 1.0 / (1 << std::clamp(decimals, 0, 8)) : std::pow(10.0, -decimals);
  if (std::round(rest / step) * step >= 12.0) {
    ++feet;
    rest = 0;
  }
  std::wstring in = architectural ? fractionText(rest, decimals, vars.integer(276), true)
                                  : decimalText(rest, decimals, zin & 12, L'.');
  const bool zeroInches = std::round(rest / step) == 0;
  const int z = zin & 3;
  std::wstring out = negative ? L"-" : L"";
  const bool showFeet = feet != 0 || z == 1 || z == 2;
  const bool showInches = !zeroInches || z == 1 || z == 3 || !showFeet;
  if (showFeet) out += std::to_wstring(feet) + L"'";
  if (showFeet && showInches) out += L"-";
  if (showInches) out += in + L"\"";
  return out;
}

std::wstring linearNumber(double v, const OdGiDimVars& vars) {
  const int decimals = std::clamp<int>(vars.integer(271), 0, 8);
  const int zin = vars.integer(78);
  const wchar_t sep = wchar_t(vars.integer(278) > 0 ? vars.integer(278) : '.');
  switch (vars.integer(277)) {
    case 1: {  // scientific
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
      std::wstring s = widen(std::string(buf, r.ptr));
      for (auto& c : s) {
        if (c == L'.') c = sep;
        if (c == L'e') c = L'E';
      }
      return s;
    }
    case 3: return feetInches(v, vars, false);
    case 4: return feetInches(v, vars, true);
    case 5: return (v < 0 ? L"-" : L"") + fractionText(std::fabs(v), decimals, vars.integer(276), false);
    default: return decimalText(v, decimals, zin, sep);
  }
}

std::wstring angularNumber(double radians, const OdGiDimVars& vars) {
  const int decimals = std::clamp<int>(vars.integer(179), 0, 8);
  // dimazin: 1 drops leading zeros, 2 trailing ones (the bits 4 and 8 of dimzin).
  const int azin = vars.integer(79);
  const int zin = ((azin & 1) ? 4 : 0) | ((azin & 2) ? 8 : 0);
  const double degrees = radians * 180.0 / std::numbers::pi;
  switch (vars.integer(275)) {
    case 1: {  // degrees, minutes, seconds
      const double total = std::round(degrees * 3600.0);
      const long long d = (long long)(total / 3600.0), m = (long long)(std::fmod(total, 3600.0) / 60.0);
      const long long s = (long long)std::fmod(total, 60.0);
      std::wstring out = std::to_wstring(d) + L"\u00B0";
      if (decimals >= 1) out += std::to_wstring(m) + L"'";
      if (decimals >= 3) out += std::to_wstring(s) + L"\"";
      return out;
    }
    case 2: return decimalText(degrees * 400.0 / 360.0, decimals, zin, L'.') + L"g";
    case 3: return decimalText(radians, decimals, zin, L'.') + L"r";
    default: return decimalText(degrees, decimals, zin, L'.') + L"\u00B0";
  }
}

void replaceAll(std::wstring& s, std::wstring_view what, const std::wstring& with) {
  for (std::size_t at = s.find(what); at != std::wstring::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

std::wstring odGiFormatDimNumber(double value, OdGiDimMeasure kind, const OdGiDimVars& vars) {
  if (!std::isfinite(value)) return L"";
  if (kind == OdGiDimMeasure::kAngular) return angularNumber(value, vars);
  const double round = vars.real(45);
  if (round > 0 && std::isfinite(round)) value = std::round(value / round) * round;
  return linearNumber(value, vars);
}

std::wstring odGiDimensionText(const std::wstring& overrideText, double value, OdGiDimMeasure kind,
                               const std::wstring& symbol, const OdGiDimVars& vars) {
  if (overrideText == L" ") return L"";
  std::wstring number;
  const bool tolerance = vars.integer(71) != 0, limits = vars.integer(72) != 0;
  const double plus = vars.real(47) * 1.0, minus = vars.real(48) * 1.0;
  OdGiDimVars tolVars = vars;
  OdGiDimVars::Value dec;
  dec.integer = vars.find(272) ? vars.integer(272) : vars.integer(271);
  tolVars.set(271, dec);
  if (limits && kind == OdGiDimMeasure::kLinear) {
    number = L"\\S" + odGiFormatDimNumber(value + plus, kind, vars) + L"^" +
             odGiFormatDimNumber(value - minus, kind, vars) + L";";
  } else {
    number = symbol + odGiFormatDimNumber(value, kind, vars);
    if (tolerance && kind == OdGiDimMeasure::kLinear) {
      if (std::fabs(plus - minus) < 1e-12) number += L"%%p" + odGiFormatDimNumber(plus, kind, tolVars);
      else
        number += L"\\S+" + odGiFormatDimNumber(plus, kind, tolVars) + L"^-" +
                  odGiFormatDimNumber(minus, kind, tolVars) + L";";
    }
  }
  // The style's prefix and suffix: "<>" in it stands for the number.
  std::wstring post = vars.text(3).wide();
  std::wstring shown = number;
  if (!post.empty()) {
    if (post.find(L"<>") != std::wstring::npos) {
      shown = post;
      replaceAll(shown, L"<>", number);
    } else {
      shown = number + post;
    }
  }
  if (overrideText.empty()) return shown;
  std::wstring out = overrideText;
  replaceAll(out, L"<>", shown);
  return out;
}
