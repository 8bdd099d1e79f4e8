#include "DxfTokenizer.h"

#include "DxfReadAhead.h"
#include "OdError.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
constexpr std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// Group codes run from -5 to 1071.
constexpr bool isGroupCode(int code) { return code >= -5 && code <= 1071; }

// A group code: an optional minus sign and digits.
bool parseGroupCode(std::string_view s, int& code) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), code);
  return ec == std::errc() && p == s.data() + s.size() && isGroupCode(code);
}

// The forms nearly every value takes ("-12", "8366.175387"), read without
// the general parser and to the same double it gives: a mantissa of at most
// 2^53 and a power of ten of at most 10^22 are both exact doubles, so their
// quotient, rounded once, is the correctly rounded value of the text. Any
// other form (exponent, long mantissa, a bare point, inf/nan) returns false
// and is left to the general parser.
bool parseShortDecimal(std::string_view s, double& out) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* const start = p;
  std::uint64_t mantissa = 0;
  while (p != end && unsigned(*p - '0') < 10u) mantissa = mantissa * 10 + unsigned(*p++ - '0');
  int digits = int(p - start);
  int fraction = 0;
  if (digits == 0) return false;
  if (p != end && *p == '.') {
    const char* const first = ++p;
    while (p != end && unsigned(*p - '0') < 10u) mantissa = mantissa * 10 + unsigned(*p++ - '0');
    fraction = int(p - first);
    if (fraction == 0) return false;
    digits += fraction;
  }
  // Nineteen digits cannot overflow the mantissa.
  if (p != end || digits > 19 || fraction > 22 || mantissa > (std::uint64_t(1) << 53)) return false;
  const double value = double(mantissa) / kPowersOfTen[fraction];
  out = negative ? -value : value;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace

DxfValueKind dxfValueKind(int c) {
  if (c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || (c >= 480 && c <= 481) || c == 1005)
    return DxfValueKind::kHandle;
  if ((c >= 310 && c <= 319) || c == 1004) return DxfValueKind::kBinary;
  if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
      (c >= 1010 && c <= 1059))
    return DxfValueKind::kDouble;
  if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389) ||
      (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070))
    return DxfValueKind::kInt16;
  if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071)
    return DxfValueKind::kInt32;
  if (c >= 160 && c <= 169) return DxfValueKind::kInt64;
  if (c >= 290 && c <= 299) return DxfValueKind::kBool;
  return DxfValueKind::kString;
}

bool dxfParseDouble(std::string_view s, double& out) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  if (parseShortDecimal(s, out)) return true;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool dxfParseReal(std::string_view s, double& out) {
  return dxfParseDouble(s, out) && std::isfinite(out) && std::fabs(out) <= 1e300;
}

bool dxfParseInt(std::string_view s, OdInt64& out) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc() && p == s.data() + s.size()) return true;
  // Some writers put integers as reals ("1.0"); accept whole numbers in range.
  double d;
  // The range check comes first: converting a real outside it is undefined.
  if (dxfParseDouble(s, d) && d > -9.2e18 && d < 9.2e18 && d == double(OdInt64(d))) {
    out = OdInt64(d);
    return true;
  }
  return false;
}

DxfTokenizer::DxfTokenizer(std::string_view bytes) : m_data(bytes) {
  if (bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
    m_binary = true;
    m_pos = kBinarySentinel.size();
    // The first group is 0/SECTION: a one-byte code 0 is followed by 'S'.
    m_shortCodes = m_pos + 1 < m_data.size() && m_data[m_pos] == 0 && m_data[m_pos + 1] == 'S';
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    m_pos = 3;  // a UTF-8 byte order mark
  }
}

DxfTokenizer::DxfTokenizer(std::string_view bytes, std::size_t from) : m_data(bytes), m_pos(from) {}

void DxfTokenizer::readAhead(DxfReadAhead* ahead) {
  if (m_binary || !ahead || !ahead->running()) return;
  m_ahead = ahead;
  m_aheadNext = ahead->nextStart();
}

bool DxfTokenizer::takeRun() {
  const DxfReadyRun run = m_ahead->take(m_pos);
  m_aheadNext = m_ahead->nextStart();
  m_ready = run.first;
  m_readyEnd = run.last;
  m_readyLine = m_line;
  return m_ready != m_readyEnd;
}

std::string DxfTokenizer::where(std::size_t position) const {
  return (m_binary ? "byte offset " : "line ") + std::to_string(position);
}

void DxfTokenizer::fail(int result, const char* what, std::size_t position) const {
  throw OdError(OdResult(result), OdString(std::string(what) + " at " + where(position)));
}

bool DxfTokenizer::nextHere(DxfGroup& g) {
  // Comments (group 999) may stand anywhere, the first line included; no
  // reader wants them.
  for (;;) {
    if (!(m_binary ? nextBinary(g) : nextText(g))) return false;
    if (g.code != 999) return true;
  }
}

std::string_view DxfTokenizer::readLine() {
  const char* const start = m_data.data() + m_pos;
  const char* const end = m_data.data() + m_data.size();
  // The line end and any zero byte are looked for together, eight bytes at
  // a time: a byte equal to c sets the high bit of its place in
  // (x - 0x01..) & ~x & 0x80.. for x = word ^ c*0x01.., and the lowest bit
  // set marks the first such byte (a borrow can only set bits above it;
  // little-endian words hold the first byte lowest).
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  const char* p = start;
  for (;; p += 8) {
    if (end - p < 8 || std::endian::native != std::endian::little) {
      while (p != end && *p != '\n' && *p != '\0') ++p;
      break;
    }
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t lf = word ^ (kOnes * '\n');
    if (const std::uint64_t found = ((lf - kOnes) & ~lf & kHighs) | ((word - kOnes) & ~word & kHighs)) {
      p += std::countr_zero(found) / 8;
      break;
    }
  }
  m_lineHoldsZero = p != end && *p == '\0';
  if (m_lineHoldsZero) {
    const void* nl = std::memchr(p, '\n', std::size_t(end - p));
    p = nl ? static_cast<const char*>(nl) : end;
  }
  const std::size_t len = std::size_t(p - start);
  m_pos += p != end ? len + 1 : len;
  ++m_line;
  std::string_view line(start, len);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool DxfTokenizer::nextText(DxfGroup& g) {
  int code = 0;
  if (!nextCodeLine(code)) {
    // Skip blank lines between groups (some writers end files with them).
    std::string_view c;
    for (;;) {
      if (m_pos >= m_data.size()) return false;
      c = trim(readLine());
      if (!c.empty()) break;
    }
    if (!parseGroupCode(c, code))
      fail(eInvalidDxfCode, ("Invalid group code '" + std::string(c.substr(0, 40)) + "'").c_str(), m_line);
  }
  g.position = m_line;
  if (m_pos >= m_data.size()) fail(eEndOfFile, "Unexpected end of file after group code", m_line);
  g.code = code;
  g.text = readLine();
  // A value ends at a zero byte, as it does in binary files: what follows
  // it on the line is not part of the value.
  if (m_lineHoldsZero)
    if (const std::size_t zero = g.text.find('\0'); zero != std::string_view::npos) g.text = g.text.substr(0, zero);
  g.binaryNumber = false;
  g.binaryBytes = false;
  g.parsedReal = false;
  return true;
}

bool DxfTokenizer::nextCodeLine(int& code) {
  // The usual form of a code line, read in one pass: blanks, an optional
  // minus sign, the digits, the line end. Anything else is left to
  // the general reading.
  const char* p = m_data.data() + m_pos;
  const char* const end = m_data.data() + m_data.size();
  while (p != end && *p == ' ') ++p;
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  // At most five digits here (codes have four; longer lines, say with
  // leading zeros, go to the general reading), so the value cannot overflow.
  const char* const digits = p;
  int value = 0;
  while (p != end && p - digits < 5 && unsigned(*p - '0') < 10u) value = value * 10 + (*p++ - '0');
  if (p == digits) return false;
  if (negative) value = -value;
  if (p != end && *p == '\r') ++p;
  if (p == end || *p != '\n' || !isGroupCode(value)) return false;
  code = value;
  m_pos = std::size_t(p + 1 - m_data.data());
  ++m_line;
  return true;
}

bool DxfTokenizer::nextBinary(DxfGroup& g) {
  if (m_pos >= m_data.size()) return false;
  g.position = m_pos;
  auto need = [&](std::size_t n) {
    if (m_data.size() - m_pos < n) fail(eEndOfFile, "Unexpected end of file", m_pos);
  };
  int code;
  if (m_shortCodes) {
    need(1);
    code = OdUInt8(m_data[m_pos++]);
    if (code == 255) {  // an extended code follows in two bytes
      need(2);
      code = OdUInt8(m_data[m_pos]) | (OdUInt8(m_data[m_pos + 1]) << 8);
      m_pos += 2;
    }
  } else {
    need(2);
    code = OdInt16(OdUInt16(OdUInt8(m_data[m_pos]) | (OdUInt8(m_data[m_pos + 1]) << 8)));
    m_pos += 2;
  }
  if (!isGroupCode(code)) fail(eInvalidDxfCode, ("Invalid group code " + std::to_string(code)).c_str(), g.position);
  g.code = code;
  g.binaryNumber = false;
  g.binaryBytes = false;
  g.parsedReal = false;
  auto readLE = [&](std::size_t n) {
    need(n);
    OdUInt64 v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= OdUInt64(OdUInt8(m_data[m_pos + i])) << (8 * i);
    m_pos += n;
    return v;
  };
  switch (dxfValueKind(code)) {
    case DxfValueKind::kDouble: {
      OdUInt64 bits = readLE(8);
      std::memcpy(&g.real, &bits, 8);
      g.integer = 0;
      g.binaryNumber = true;
      g.text = {};
      return true;
    }
    case DxfValueKind::kInt16: g.integer = OdInt16(OdUInt16(readLE(2))); break;
    case DxfValueKind::kInt32: g.integer = OdInt32(OdUInt32(readLE(4))); break;
    case DxfValueKind::kInt64: g.integer = OdInt64(readLE(8)); break;
    case DxfValueKind::kBool: g.integer = OdInt64(readLE(1)); break;
    case DxfValueKind::kBinary: {
      std::size_t n = std::size_t(readLE(1));
      need(n);
      g.text = m_data.substr(m_pos, n);
      g.binaryBytes = true;
      m_pos += n;
      return true;
    }
    default: {
      const char* start = m_data.data() + m_pos;
      const void* z = std::memchr(start, 0, m_data.size() - m_pos);
      if (!z) fail(eEndOfFile, "Unterminated string", g.position);
      std::size_t len = std::size_t(static_cast<const char*>(z) - start);
      g.text = std::string_view(start, len);
      m_pos += len + 1;
      return true;
    }
  }
  g.real = double(g.integer);
  g.binaryNumber = true;
  g.text = {};
  return true;
}

std::string dxfGroupText(const DxfGroup& g) {
  if (g.binaryBytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(g.text.size() * 2);
    for (unsigned char b : g.text) {
      hex.push_back(kDigits[b >> 4]);
      hex.push_back(kDigits[b & 15]);
    }
    return hex;
  }
  if (!g.binaryNumber) return std::string(g.text);
  char buf[40];
  const auto [end, ec] = dxfValueKind(g.code) == DxfValueKind::kDouble
                             ? std::to_chars(buf, buf + sizeof buf, g.real)
                             : std::to_chars(buf, buf + sizeof buf, g.integer);
  return std::string(buf, ec == std::errc() ? end : buf);
}

std::string dxfGroupBytes(const DxfGroup& g) {
  if (g.binaryBytes) return std::string(g.text);
  std::string bytes;
  bytes.reserve(g.text.size() / 2);
  for (std::size_t i = 0; i + 1 < g.text.size(); i += 2) {
    unsigned b = 0;
    const auto [end, ec] = std::from_chars(g.text.data() + i, g.text.data() + i + 2, b, 16);
    if (ec != std::errc() || end != g.text.data() + i + 2) break;
    bytes.push_back(char(b));
  }
  return bytes;
}
