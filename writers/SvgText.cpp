#include "SvgText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace svgw {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Next code point of a wide text; a surrogate pair (from 16-bit wide texts or
// from decoded UTF-16 escapes) is joined into one.
char32_t nextCodePoint(std::wstring_view s, std::size_t& i) {
  char32_t c = static_cast<char32_t>(static_cast<std::uint32_t>(s[i++]));
  if (isHighSurrogate(c) && i < s.size()) {
    const char32_t low = static_cast<char32_t>(static_cast<std::uint32_t>(s[i]));
    if (isLowSurrogate(low)) {
      ++i;
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return c;
}

bool isXmlChar(char32_t c) {
  if (c == 0x9 || c == 0xA || c == 0xD) return true;
  if (c < 0x20) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFFFE || c == 0xFFFF) return false;
  return c <= 0x10FFFF;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendEscaped(std::string& out, char32_t c, bool attribute) {
  if (!isXmlChar(c)) c = kReplacement;
  switch (c) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    case U'"': out += attribute ? "&quot;" : "\""; return;
    case U'\'': out += attribute ? "&apos;" : "'"; return;
    case U'\t': out += attribute ? "&#9;" : "\t"; return;
    case U'\n': out += attribute ? "&#10;" : "\n"; return;
    case U'\r': out += "&#13;"; return;
    default: appendUtf8(out, c);
  }
}

// Decodes one UTF-8 sequence starting at i; invalid or overlong sequences
// yield U+FFFD and consume one byte.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    c = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + std::size_t(len) > s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + std::size_t(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr std::array<char32_t, 5> kMin{0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[std::size_t(len)] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += std::size_t(len);
  return c;
}

int hexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads "uXXXX" at position i (the character after a backslash); -1 when the
// four hexadecimal digits are not all there.
long readEscape(std::wstring_view s, std::size_t i) {
  if (i + 5 > s.size() || (s[i] != L'u' && s[i] != L'U')) return -1;
  long v = 0;
  for (std::size_t k = 1; k <= 4; ++k) {
    const int h = hexValue(s[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

void appendWide(std::wstring& out, char32_t c) {
  if constexpr (sizeof(wchar_t) >= 4) {
    out += static_cast<wchar_t>(c);
  } else if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

}  // namespace

namespace {
constexpr std::array<double, 7> kPowers{1, 10, 100, 1000, 10000, 100000, 1000000};
// Coordinates are kept far below the range of a 64-bit integer of units.
constexpr double kMaxUnits = 1e15;
int clampPrecision(int precision) { return std::clamp(precision, 0, 6); }
}  // namespace

void appendXml(std::string& out, std::wstring_view text, bool attribute) {
  for (std::size_t i = 0; i < text.size();) appendEscaped(out, nextCodePoint(text, i), attribute);
}

void appendXmlUtf8(std::string& out, std::string_view utf8, bool attribute) {
  for (std::size_t i = 0; i < utf8.size();) appendEscaped(out, nextUtf8(utf8, i), attribute);
}

std::string xmlText(std::wstring_view text) {
  std::string out;
  appendXml(out, text, false);
  return out;
}

std::string xmlAttr(std::wstring_view text) {
  std::string out;
  appendXml(out, text, true);
  return out;
}

std::string xmlAttrUtf8(std::string_view utf8) {
  std::string out;
  appendXmlUtf8(out, utf8, true);
  return out;
}

std::wstring decodeCaptureText(std::wstring_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const wchar_t c = s[i];
    if (c != L'\\' || i + 1 >= s.size()) {
      out += c;
      ++i;
      continue;
    }
    const wchar_t n = s[i + 1];
    if (n == L'\\' || n == L'\'' || n == L'"') {
      out += n;
      i += 2;
      continue;
    }
    const long v = readEscape(s, i + 1);
    if (v < 0) {
      out += c;
      ++i;
      continue;
    }
    i += 6;
    char32_t cp = static_cast<char32_t>(v);
    if (isHighSurrogate(cp) && i + 1 < s.size() && s[i] == L'\\') {
      const long low = readEscape(s, i + 1);
      if (low >= 0 && isLowSurrogate(static_cast<char32_t>(low))) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        i += 6;
      }
    }
    appendWide(out, cp);
  }
  // The dumper writes every "(" of a text as backslash and "(", which the
  // capture base keeps; the drawing's own backslash before a "(" came through
  // doubled and stays.
  for (std::size_t p = out.find(L"\\("); p != std::wstring::npos; p = out.find(L"\\(", p + 1)) out.erase(p, 1);
  return out;
}

bool isScriptUrl(std::wstring_view url) {
  std::string scheme;
  bool started = false;
  for (wchar_t c : url) {
    if (!started && static_cast<std::uint32_t>(c) <= 0x20) continue;
    started = true;
    if (c == L'\t' || c == L'\n' || c == L'\r') continue;
    if (c == L':') { return scheme == "javascript" || scheme == "vbscript" || scheme == "data"; }
    if (c == L'/' || c == L'?' || c == L'#' || static_cast<std::uint32_t>(c) >= 0x80 || scheme.size() > 16) {
      return false;
    }
    scheme += static_cast<char>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
  }
  return false;
}

std::string percentEncodePath(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                      b == '.' || b == '_' || b == '~' || b == '/';
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

long long toUnits(double value, int precision) {
  if (!std::isfinite(value)) return 0;
  const double factor = kPowers[std::size_t(clampPrecision(precision))];
  const double scaled = std::clamp(value * factor, -kMaxUnits, kMaxUnits);
  // Rounds half away from zero as std::llround does, without the library
  // call: below 2^52 the fraction left by truncation is exact.
  static_assert(kMaxUnits < 4503599627370496.0);
  long long units = static_cast<long long>(scaled);
  const double fraction = scaled - static_cast<double>(units);
  if (fraction >= 0.5) ++units;
  else if (fraction <= -0.5) --units;
  return units;
}

namespace {
// The digits of magnitude as units of 10^-Precision: the whole part, then a
// point and the fraction unless it is all zeros, with one trailing zero cut.
template <int Precision> char* formatUnits(char* p, char* end, unsigned long long magnitude) {
  constexpr auto divisor = static_cast<unsigned long long>(kPowers[Precision]);
  p = std::to_chars(p, end, magnitude / divisor).ptr;
  if constexpr (Precision > 0) {
    unsigned long long rest = magnitude % divisor;
    if (rest != 0) {
      *p++ = '.';
      for (int k = Precision; k-- > 0; rest /= 10) p[k] = static_cast<char>('0' + rest % 10);
      p += p[Precision - 1] == '0' ? Precision - 1 : Precision;
    }
  }
  return p;
}
}  // namespace

void appendUnits(std::string& out, long long units, int precision) {
  // Sign, up to 20 digits, point and up to 6 fraction digits.
  std::array<char, 32> buf{};
  char* p = buf.data();
  char* const end = buf.data() + buf.size();
  if (units < 0) *p++ = '-';
  const unsigned long long magnitude =
      units < 0 ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
  switch (clampPrecision(precision)) {
    case 0: p = formatUnits<0>(p, end, magnitude); break;
    case 1: p = formatUnits<1>(p, end, magnitude); break;
    case 2: p = formatUnits<2>(p, end, magnitude); break;
    case 3: p = formatUnits<3>(p, end, magnitude); break;
    case 4: p = formatUnits<4>(p, end, magnitude); break;
    case 5: p = formatUnits<5>(p, end, magnitude); break;
    default: p = formatUnits<6>(p, end, magnitude); break;
  }
  out.append(buf.data(), p);
}

void appendCoord(std::string& out, double value, int precision) {
  appendUnits(out, toUnits(value, precision), precision);
}

std::string coordText(double value, int precision) {
  std::string out;
  appendCoord(out, value, precision);
  return out;
}

void appendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  std::array<char, 32> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 6);
  if (ec != std::errc()) {
    out += '0';
    return;
  }
  out.append(buf.data(), end);
}

std::string numberText(double value) {
  std::string out;
  appendNumber(out, value);
  return out;
}

}  // namespace svgw
