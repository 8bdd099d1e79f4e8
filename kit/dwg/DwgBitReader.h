// Bit-level reading of DWG data: the bit-coded numbers, texts, colours and
// handle references of the DWG format, each read checked against the end of
// the data it is allowed to see.
#pragma once
#include "OdaCommon.h"
#include <array>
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
  unsigned bitsRaw(unsigned n);        // n <= 8, caller checked
  std::uint64_t bitsWide(unsigned n);  // 1 <= n <= 57, caller checked

  std::string_view m_data;
  std::size_t m_bit = 0;
  std::size_t m_end = 0;
  DwgVersion m_ver;
  int m_codePage;
};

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
