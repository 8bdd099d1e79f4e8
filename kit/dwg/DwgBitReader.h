// Bit-level reading of DWG data: the bit-coded numbers, texts, colours and
// handle references of the DWG format, each read checked against the end of
// the data it is allowed to see.
#pragma once
#include "OdaCommon.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

// File versions, in order; comparisons use the order.
enum class DwgVersion : int { R13, R14, R2000, R2004, R2007, R2010, R2013, R2018 };

// "AC1015" -> R2000; throws OdError(eInvalidDwgVersion) for unknown versions.
DwgVersion dwgVersionFromSignature(std::string_view sig);
const char* dwgVersionSignature(DwgVersion v);

struct DwgPoint2 {
  double x = 0, y = 0;
};
struct DwgPoint3 {
  double x = 0, y = 0, z = 0;
};

// A handle reference: the code says how the value relates to the handle of
// the object holding it (2-5 absolute, 6/8 +1/-1, 0xA/0xC +offset/-offset).
struct DwgHandleRef {
  std::uint8_t code = 0;
  std::uint64_t value = 0;
  // The absolute handle, given the handle of the object the reference is in.
  std::uint64_t absolute(std::uint64_t ownHandle) const;
};

// A colour: an index (256 = by layer, 0 = by block), or a true colour.
struct DwgColor {
  std::int16_t index = 256;
  std::uint32_t rgb = 0;  // 0 or 0xC2rrggbb-style value with the method in the top byte
  bool hasRgb = false;
  std::int32_t transparency = -1;  // -1 = not set
  bool bookHandle = false;         // a colour-book handle is in the handle stream
  // Sets the index from the method byte at the top of `rgb`.
  void applyMethod();
  std::wstring name, book;
};

class DwgBitReader {
 public:
  DwgBitReader(std::string_view data, DwgVersion version, int codePage = 30);
  // The reader only views its data; a temporary string would vanish under it.
  DwgBitReader(std::string&& data, DwgVersion version, int codePage = 30) = delete;

  DwgVersion version() const { return m_ver; }
  bool atLeast(DwgVersion v) const { return m_ver >= v; }
  bool atMost(DwgVersion v) const { return m_ver <= v; }
  bool between(DwgVersion lo, DwgVersion hi) const { return m_ver >= lo && m_ver <= hi; }
  int codePage() const { return m_codePage; }

  std::size_t bitPos() const { return m_bit; }
  std::size_t bitLimit() const { return m_end; }
  std::size_t bytePos() const { return (m_bit + 7) / 8; }
  // Moves to an absolute bit; throws when outside the readable range.
  void seekBit(std::size_t bit);
  void seekByte(std::size_t byte) { seekBit(byte * 8); }
  // Restricts reading to bits before `bit` (never beyond the data).
  void setBitLimit(std::size_t bit);
  std::size_t bitsLeft() const { return m_end - m_bit; }
  void alignByte() { m_bit = std::min(m_end, (m_bit + 7) & ~std::size_t(7)); }

  // Raw values.
  bool B();
  unsigned BB();
  unsigned B3();  // 1-3 bits: 0, 10, 110, 111 style triplet code
  std::uint8_t RC();
  std::int16_t RS();
  std::uint16_t RSu() { return std::uint16_t(RS()); }
  std::int32_t RL();
  std::uint32_t RLu() { return std::uint32_t(RL()); }
  double RD();
  void bytes(std::uint8_t* out, std::size_t n);
  std::string rawBytes(std::size_t n);  // n checked against what is left

  // Bit-coded values.
  std::int16_t BS();
  std::int32_t BL();
  std::uint64_t BLL();
  double BD();
  double DD(double def);
  std::int64_t MC();    // signed modular char
  std::uint64_t UMC();  // unsigned modular char
  std::uint32_t MS();   // modular short
  DwgHandleRef H();
  std::uint16_t OT();  // object type (2010+ coding, BS before)

  // Compound values.
  DwgPoint2 RD2() { return {RD(), RD()}; }
  DwgPoint3 RD3() {
    DwgPoint3 p;
    p.x = RD();
    p.y = RD();
    p.z = RD();
    return p;
  }
  DwgPoint2 BD2() {
    DwgPoint2 p;
    p.x = BD();
    p.y = BD();
    return p;
  }
  DwgPoint3 BD3() {
    DwgPoint3 p;
    p.x = BD();
    p.y = BD();
    p.z = BD();
    return p;
  }
  DwgPoint2 DD2(DwgPoint2 def) {
    DwgPoint2 p;
    p.x = DD(def.x);
    p.y = DD(def.y);
    return p;
  }
  DwgPoint3 BE();  // extrusion
  double BT();     // thickness
  DwgColor CMC();  // colour of tables and objects
  DwgColor ENC();  // colour of entities (2004+ form)
  // Text: code-page bytes before 2007, UTF-16 from 2007 on.
  std::wstring TV();
  std::wstring TU();  // always UTF-16
  // n UTF-16 units, without a length; fails when the data is shorter.
  std::u16string units16(std::size_t n);
  void skipSentinel() { skipBits(128); }
  void skipBits(std::size_t n);

 private:
  void need(std::size_t bits) const;
  [[noreturn]] static void failEnd(const char* what);
  [[noreturn]] static void failCode(const char* what);
  unsigned bitsRaw(unsigned n);        // n <= 8, caller checked
  std::uint64_t bitsWide(unsigned n);  // 1 <= n <= 57, caller checked

  std::string_view m_data;
  std::size_t m_bit = 0;
  std::size_t m_end = 0;
  DwgVersion m_ver;
  int m_codePage;
};

// The reading of single values is inline: it is what every object's
// fields are made of.

// Raw numbers are stored least significant byte first.
inline std::uint32_t dwgSwap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

inline DwgBitReader::DwgBitReader(std::string_view data, DwgVersion version, int codePage)
    : m_data(data), m_end(data.size() * 8), m_ver(version), m_codePage(codePage) {}

inline void DwgBitReader::need(std::size_t bits) const {
  if (bits > m_end - m_bit) failEnd("a value");
}

inline void DwgBitReader::seekBit(std::size_t bit) {
  if (bit > m_end) failEnd("a seek");
  m_bit = bit;
}

inline unsigned DwgBitReader::bitsRaw(unsigned n) {
  // Reads n (<= 8) bits, most significant first.
  std::size_t byte = m_bit >> 3;
  unsigned shift = unsigned(m_bit & 7);
  unsigned word = unsigned(std::uint8_t(m_data[byte])) << 8;
  if (shift + n > 8) word |= std::uint8_t(m_data[byte + 1]);
  m_bit += n;
  return (word >> (16 - shift - n)) & ((1u << n) - 1);
}

// Reads n (1-57) bits, most significant first, through one 64-bit word.
inline std::uint64_t DwgBitReader::bitsWide(unsigned n) {
  const std::size_t byte = m_bit >> 3;
  const unsigned shift = unsigned(m_bit & 7);
  const std::size_t avail = std::min<std::size_t>(8, m_data.size() - byte);
  const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + byte);
  std::uint64_t word = 0;
  if (avail == 8) {
    for (int i = 0; i < 8; ++i) word = (word << 8) | p[i];
  } else {
    for (std::size_t i = 0; i < 8; ++i) word = (word << 8) | (i < avail ? p[i] : 0u);
  }
  m_bit += n;
  return (word << shift) >> (64 - n);
}

inline bool DwgBitReader::B() {
  need(1);
  return bitsRaw(1) != 0;
}

inline unsigned DwgBitReader::BB() {
  need(2);
  return bitsRaw(2);
}

inline std::uint8_t DwgBitReader::RC() {
  need(8);
  return std::uint8_t(bitsRaw(8));
}

inline std::int16_t DwgBitReader::RS() {
  if (m_end - m_bit < 16) failEnd("a byte run");
  const auto v = std::uint32_t(bitsWide(16));
  return std::int16_t((v >> 8) | ((v & 0xFF) << 8));
}

inline std::int32_t DwgBitReader::RL() {
  if (m_end - m_bit < 32) failEnd("a byte run");
  return std::int32_t(dwgSwap32(std::uint32_t(bitsWide(32))));
}

inline double DwgBitReader::RD() {
  if (m_end - m_bit < 64) failEnd("a byte run");
  const std::uint64_t low = dwgSwap32(std::uint32_t(bitsWide(32)));
  const std::uint64_t high = dwgSwap32(std::uint32_t(bitsWide(32)));
  return std::bit_cast<double>(low | (high << 32));
}

inline std::int16_t DwgBitReader::BS() {
  switch (BB()) {
    case 0: return RS();
    case 1: return std::int16_t(RC());
    case 2: return 0;
    default: return 256;
  }
}

inline std::int32_t DwgBitReader::BL() {
  switch (BB()) {
    case 0: return RL();
    case 1: return std::int32_t(RC());
    case 2: return 0;
    default: failCode("invalid bit-long code");
  }
}

inline double DwgBitReader::BD() {
  switch (BB()) {
    case 0: return RD();
    case 1: return 1.0;
    case 2: return 0.0;
    default: failCode("invalid bit-double code");
  }
}

// Where the texts of a piece of data sit in files from 2007 on (objects, the
// header variables, the classes). The last bit before `endBit` says whether
// there are texts; their size in bits is stored just before that bit, in 15
// bits and, when the top bit of those is set, 15 more before them; the texts
// end where their size begins. `found` is false when there are none, `fits`
// false when the size runs past the start of the data.
struct DwgTextSpan {
  bool found = false;
  bool fits = true;
  std::size_t begin = 0, end = 0;
};
DwgTextSpan dwgFindTexts(std::string_view data, DwgVersion version, std::size_t endBit);

// Decodes text of a DWG code page (the number stored in the file header) to
// Unicode. Pure ASCII is kept; unknown pages are read as Windows-1252.
std::wstring dwgDecodeCodePage(std::string_view bytes, int codePage);
// The $DWGCODEPAGE name of a code page number ("ANSI_1252").
const char* dwgCodePageName(int codePage);

// The 16-bit CRC used in R13-R2000 files (the table-driven "CRC-16" with
// polynomial 0xA001), continuing from `seed`.
std::uint16_t dwgCrc16(std::string_view data, std::uint16_t seed);
