/*
 * Builds a DWG bit stream in memory as the counterpart of DwgBitReader. Output passes through
 * bits(), except for byte runs that start on a byte boundary, which are appended directly, and
 * patchRL(), which rewrites bits already there. m_bits counts the bits written and m_data holds
 * them, with unused bits of the last byte kept at zero. The coded writers pick a short form by
 * value and version, and fields must be written in the order the reader takes them. Texts for
 * files before 2007 first go through dwgEncodeCodePage.
 */
#include "DwgBitWriter.h"
#include "OdString.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>

namespace {
// The characters 0x80-0x9F of Windows-1252, by their byte.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Takes a single UTF-16 unit. The mask limits it to four hex digits, so the result is seven
// characters and fits the buffer with its zero.
void appendEscape(std::string& out, unsigned unit) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "\\U+%04X", unit & 0xFFFF);
  out += buf;
}
}  // namespace

std::string dwgEncodeCodePage(const std::wstring& s, int codePage) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t wc : s) {
    auto u = static_cast<std::uint32_t>(wc);
    if (u < 0x80 && u != '\\') {
      out.push_back(char(u));
      continue;
    }
    if (u == '\\') {
      // A backslash stays one unless an escape could be read in it.
      out.push_back('\\');
      continue;
    }
    // In this range the byte and the Unicode value agree in Windows-1252. Under other code pages
    // these characters become escapes.
    if (codePage == 30 && u >= 0xA0 && u <= 0xFF) {
      out.push_back(char(u));
      continue;
    }
    bool done = false;
    // 0xFFFD marks bytes that have no character, so U+FFFD itself must not match one and is
    // escaped instead.
    for (std::size_t i = 0; codePage == 30 && i < kCp1252High.size() && !done; ++i)
      if (kCp1252High[i] == u && u != 0xFFFD) {
        out.push_back(char(0x80 + i));
        done = true;
      }
    if (done) continue;
    if (u > 0xFFFF) {
      // An escape holds 16 bits, so larger characters become a surrogate pair: 0x1F600 is written
      // as \U+D83D\U+DE00.
      std::uint32_t v = u - 0x10000;
      appendEscape(out, 0xD800 + (v >> 10));
      appendEscape(out, 0xDC00 + (v & 0x3FF));
    } else {
      appendEscape(out, u);
    }
  }
  return out;
}

void DwgBitWriter::bits(std::uint64_t v, unsigned n) {
  if (n == 0) return;
  // Stray high bits are cleared; 64 is left out because shifting a 64-bit value by 64 is
  // undefined.
  if (n < 64) v &= (std::uint64_t(1) << n) - 1;
  // Room for all new bits at once (new bytes start as zero bits), then most
  // significant bit first: the rest of the last byte, whole bytes, and the
  // first bits of a new last byte.
  std::size_t at = m_bits;
  m_bits += n;
  m_data.resize((m_bits + 7) / 8, '\0');
  char* out = m_data.data();
  if (const unsigned used = unsigned(at & 7)) {
    // With 6 bits used and 8 to write, the top 2 finish this byte and the other 6 start the next.
    const unsigned take = std::min(8 - used, n);
    n -= take;
    const auto chunk = unsigned((v >> n) & ((1u << take) - 1));
    out[at / 8] = char(std::uint8_t(out[at / 8]) | (chunk << (8 - used - take)));
    at += take;
  }
  for (; n >= 8; at += 8) {
    n -= 8;
    out[at / 8] = char(std::uint8_t(v >> n));
  }
  // The leftover bits go to the high end, leaving zeros below for the next call to fill.
  if (n > 0) out[at / 8] = char(std::uint8_t((v & ((1u << n) - 1)) << (8 - n)));
}

void DwgBitWriter::B(bool v) { bits(v ? 1 : 0, 1); }
void DwgBitWriter::BB(unsigned v) { bits(v & 3, 2); }

// Low byte first, as RS in the reader expects: 0x1234 becomes 0x34 0x12.
void DwgBitWriter::RS(std::int16_t v) {
  auto u = std::uint16_t(v);
  RC(std::uint8_t(u));
  RC(std::uint8_t(u >> 8));
}

void DwgBitWriter::RL(std::int32_t v) {
  auto u = std::uint32_t(v);
  const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
  bytes(std::string_view(b, 4));
}

void DwgBitWriter::RD(double v) {
  auto u = std::bit_cast<std::uint64_t>(v);
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = char(u >> (8 * i));
  bytes(std::string_view(b, 8));
}

void DwgBitWriter::bytes(std::string_view b) {
  // On a byte boundary m_data ends exactly at the cursor, so the run can be appended without
  // shifting.
  if ((m_bits & 7) == 0) {
    m_data.append(b);
    m_bits += b.size() * 8;
    return;
  }
  // Out of byte step: eight bytes at a time as one number, most significant
  // (the first byte) first.
  while (b.size() >= 8) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | std::uint8_t(b[std::size_t(i)]);
    bits(v, 64);
    b.remove_prefix(8);
  }
  for (char c : b) RC(std::uint8_t(c));
}

void DwgBitWriter::append(const DwgBitWriter& other) {
  std::size_t full = other.m_bits / 8;
  bytes(std::string_view(other.m_data).substr(0, full));
  // The odd bits sit at the high end of the other writer's last byte: of 13 bits, 8 went above and
  // 5 are shifted down by 3 here.
  if (unsigned rest = unsigned(other.m_bits & 7)) bits(std::uint8_t(other.m_data[full]) >> (8 - rest), rest);
}

// Goes bit by bit because the position need not be on a byte boundary. The 32 bits must exist
// already: nothing is resized and m_bits stays put. The low byte of v comes first, highest bit
// leading, so i = 0 tests bit 7 and i = 8 tests bit 15.
void DwgBitWriter::patchRL(std::size_t bit, std::uint32_t v) {
  for (unsigned i = 0; i < 32; ++i) {
    std::size_t at = bit + i;
    unsigned byteBit = i & 7, byteIndex = i / 8;
    bool set = (v >> (8 * byteIndex + (7 - byteBit))) & 1;
    auto mask = std::uint8_t(0x80u >> (at & 7));
    char& c = m_data[at / 8];
    c = char(set ? (std::uint8_t(c) | mask) : (std::uint8_t(c) & ~mask));
  }
}

void DwgBitWriter::BS(std::int16_t v) {
  // As unsigned, negative values are 0x8000 or more and take the full short. 0 costs 2 bits, 5
  // costs 10 and -1 costs 18.
  auto u = std::uint16_t(v);
  if (u == 0) {
    BB(2);
  } else if (u == 256) {
    BB(3);
  } else if (u < 256) {
    BB(1);
    RC(std::uint8_t(u));
  } else {
    BB(0);
    RS(v);
  }
}

// Unlike BS there is no short form for 256, because the reader rejects code 3 for this type.
void DwgBitWriter::BL(std::int32_t v) {
  auto u = std::uint32_t(v);
  if (u == 0) {
    BB(2);
  } else if (u < 256) {
    BB(1);
    RC(std::uint8_t(u));
  } else {
    BB(0);
    RL(v);
  }
}

void DwgBitWriter::BLL(std::uint64_t v) {
  unsigned n = 0;
  while (n < 8 && (v >> (8 * n)) != 0) ++n;
  bits(n, 3);
  for (unsigned i = 0; i < n; ++i) RC(std::uint8_t(v >> (8 * i)));
}

void DwgBitWriter::BD(double v) {
  if (v == 1.0) {
    // Two bits stand for 1.0, against 66 for a value stored whole.
    BB(1);
  } else if (v == 0.0 && !std::signbit(v)) {
    // Negative zero is stored whole, since code 2 reads back as positive zero.
    BB(2);
  } else {
    BB(0);
    RD(v);
  }
}

void DwgBitWriter::DD(double v, double def) {
  auto a = std::bit_cast<std::array<std::uint8_t, 8>>(v);
  auto d = std::bit_cast<std::array<std::uint8_t, 8>>(def);
  // Comparing bytes rather than numbers keeps 0.0 and -0.0 apart.
  if (a == d) {
    BB(0);
    return;
  }
  bool high2 = a[4] == d[4] && a[5] == d[5];
  bool high4 = high2 && a[6] == d[6] && a[7] == d[7];
  if (high4) {
    BB(1);
    for (int i = 0; i < 4; ++i) RC(a[i]);
  } else if (a[6] == d[6] && a[7] == d[7]) {
    BB(2);
    // Bytes 4 and 5 go ahead of the low four, the order in which the reader's DD patches its
    // default.
    RC(a[4]);
    RC(a[5]);
    for (int i = 0; i < 4; ++i) RC(a[i]);
  } else {
    BB(3);
    RD(v);
  }
}

void DwgBitWriter::MC(std::int64_t v) {
  bool negative = v < 0;
  std::uint64_t u = negative ? std::uint64_t(-v) : std::uint64_t(v);
  // The limit is 0x40, not 0x80, because the last byte needs that bit for the sign: 64 takes two
  // bytes, 0xC0 0x00.
  while (u >= 0x40) {
    RC(std::uint8_t(0x80 | (u & 0x7F)));
    u >>= 7;
  }
  RC(std::uint8_t(u | (negative ? 0x40 : 0)));
}

void DwgBitWriter::UMC(std::uint64_t v) {
  // With no sign to store, the last byte holds seven bits, so 64 fits in one.
  while (v >= 0x80) {
    RC(std::uint8_t(0x80 | (v & 0x7F)));
    v >>= 7;
  }
  RC(std::uint8_t(v));
}

void DwgBitWriter::MS(std::uint32_t v) {
  while (v >= 0x8000) {
    RS(std::int16_t(0x8000 | (v & 0x7FFF)));
    v >>= 15;
  }
  RS(std::int16_t(v));
}

// The count shares the first byte with the code, and the value follows highest byte first: code 5
// with 0x12C gives 0x52 0x01 0x2C. Value 0 has no bytes after the first.
void DwgBitWriter::H(std::uint8_t code, std::uint64_t value) {
  unsigned n = 0;
  while (n < 8 && (value >> (8 * n)) != 0) ++n;
  RC(std::uint8_t((code << 4) | n));
  for (unsigned i = n; i-- > 0;) RC(std::uint8_t(value >> (8 * i)));
}

void DwgBitWriter::OT(std::uint16_t type) {
  if (m_ver < DwgVersion::R2010) {
    BS(std::int16_t(type));
  } else if (type < 256) {
    BB(0);
    // Types 0 to 255 and 0x1F0 to 0x2EF take one byte after the code; type 500 is code 1 and byte
    // 4.
    RC(std::uint8_t(type));
  } else if (type >= 0x1F0 && type < 0x1F0 + 256) {
    BB(1);
    RC(std::uint8_t(type - 0x1F0));
  } else {
    BB(2);
    RS(std::int16_t(type));
  }
}

void DwgBitWriter::BE(DwgPoint3 p) {
  if (m_ver >= DwgVersion::R2000) {
    // An exact comparison: a normal slightly off the z axis is written out in full.
    bool plusZ = p.x == 0 && p.y == 0 && p.z == 1;
    B(plusZ);
    if (plusZ) return;
  }
  BD3(p);
}

void DwgBitWriter::BT(double v) {
  if (m_ver >= DwgVersion::R2000) {
    bool zero = v == 0.0;
    B(zero);
    if (zero) return;
  }
  BD(v);
}

void DwgBitWriter::CMC(const DwgColor& c) {
  BS(c.index);
  if (m_ver < DwgVersion::R2004) return;
  std::uint32_t rgb = c.hasRgb ? (0xC2000000u | (c.rgb & 0xFFFFFF)) : c.rgb;
  // A colour without a method byte gets one from its index, so 5 becomes 0xC3000005. An rgb value
  // that is already set is kept.
  if (!c.hasRgb && rgb == 0) {
    if (c.index == 256) rgb = 0xC0000000u;
    else if (c.index == 0) rgb = 0xC1000000u;
    else rgb = 0xC3000000u | std::uint32_t(c.index & 0xFF);
  }
  BL(std::int32_t(rgb));
  std::uint8_t flags = std::uint8_t((c.name.empty() ? 0 : 1) | (c.book.empty() ? 0 : 2));
  RC(flags);
  if (flags & 1) TV(c.name);
  if (flags & 2) TV(c.book);
}

void DwgBitWriter::ENC(const DwgColor& c) {
  if (m_ver < DwgVersion::R2004) {
    BS(c.index);
    return;
  }
  std::uint16_t v = std::uint16_t(c.index & 0x0FFF);
  if (c.hasRgb) v |= 0x8000;
  if (c.transparency >= 0) v |= 0x2000;
  // The flags go out ahead of the values they announce, colour before transparency, as the
  // reader's ENC takes them.
  BS(std::int16_t(v));
  if (c.hasRgb) BL(std::int32_t(0xC2000000u | (c.rgb & 0xFFFFFF)));
  if (c.transparency >= 0) BL(c.transparency);
}

void DwgBitWriter::TU(const std::wstring& s) {
  std::u16string u = odToUtf16(s);
  // The length is a signed short and the reader rejects negative ones, so 0x7FFF units is the
  // limit.
  if (u.size() > 0x7FFF) u.resize(0x7FFF);
  BS(std::int16_t(u.size()));
  units16(u);
}

void DwgBitWriter::units16(std::u16string_view u) {
  for (char16_t ch : u) RS(std::int16_t(ch));
}

void DwgBitWriter::TV(const std::wstring& s) {
  if (m_ver >= DwgVersion::R2007) {
    TU(s);
    return;
  }
  std::string b = dwgEncodeCodePage(s, m_codePage);
  // One less than the largest length, to leave room for the zero byte added below.
  if (b.size() > 0x7FFE) b.resize(0x7FFE);
  // Texts of these versions end with a zero byte counted in the length;
  // the empty text has neither.
  if (!b.empty()) b.push_back('\0');
  BS(std::int16_t(b.size()));
  bytes(b);
}
