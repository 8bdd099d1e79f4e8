// The bit-coded values of the DWG format, read from hand-made bit strings.
#include "DwgBitReader.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Packs a string of '0'/'1' (spaces ignored) into bytes, most significant bit first.
std::string bits(const std::string& s) {
  std::string out;
  int n = 0;
  unsigned char cur = 0;
  for (char c : s) {
    if (c != '0' && c != '1') continue;
    cur = static_cast<unsigned char>((cur << 1) | (c == '1'));
    if (++n % 8 == 0) {
      out.push_back(char(cur));
      cur = 0;
    }
  }
  if (n % 8) out.push_back(char(cur << (8 - n % 8)));
  return out;
}

TEST(DwgBitReader, BitShortForms) {
  struct Case {
    const char* bits;
    int value;
  } cases[] = {
      {"00 00000001 00000001", 0x0101},  // raw short, low byte first
      {"01 11111111", 255},              // one byte
      {"10", 0},
      {"11", 256},
  };
  for (const Case& c : cases) {
    std::string data = bits(c.bits);
    DwgBitReader r(data, DwgVersion::R2000);
    EXPECT_EQ(r.BS(), c.value) << c.bits;
  }
}

TEST(DwgBitReader, BitLongAndDoubleForms) {
  std::string data = bits("01 00000111  10  00 00000001 00000000 00000000 10000000  01  10");
  DwgBitReader r(data, DwgVersion::R2000);
  EXPECT_EQ(r.BL(), 7);
  EXPECT_EQ(r.BL(), 0);
  EXPECT_EQ(std::uint32_t(r.BL()), 0x80000001u);
  EXPECT_EQ(r.BD(), 1.0);
  EXPECT_EQ(r.BD(), 0.0);
}

TEST(DwgBitReader, DoubleWithDefaultPatchesTheDefault) {
  // 01: the low four bytes are replaced.
  std::string data = bits("00  01 00000000 00000000 00000000 00000000  11") + std::string(8, '\0');
  DwgBitReader r(data, DwgVersion::R2000);
  EXPECT_EQ(r.DD(2.5), 2.5);
  EXPECT_EQ(r.DD(1.0), 1.0);  // 1.0 has zero low bytes
}

TEST(DwgBitReader, ModularNumbers) {
  // 0x82 0x01: 2 + (1 << 7); 0x41: 1, negative.
  std::string data("\x82\x01\x41\x81\x01\x34\x12", 7);
  DwgBitReader r(data, DwgVersion::R2000);
  EXPECT_EQ(r.MC(), 130);
  EXPECT_EQ(r.MC(), -1);
  EXPECT_EQ(r.UMC(), 129u);
  EXPECT_EQ(r.MS(), 0x1234u);
}

TEST(DwgBitReader, HandlesAndReferences) {
  std::string data("\x52\x01\x02\x60\xC1\x05", 6);
  DwgBitReader r(data, DwgVersion::R2000);
  DwgHandleRef a = r.H(), b = r.H(), c = r.H();
  EXPECT_EQ(a.code, 5);
  EXPECT_EQ(a.absolute(0x99), 0x102u);
  EXPECT_EQ(b.absolute(0x10), 0x11u);  // code 6: next handle
  EXPECT_EQ(c.absolute(0x10), 0x0Bu);  // code 0xC: minus the offset
}

TEST(DwgBitReader, ReadsPastTheEndThrow) {
  std::string data("\xFF", 1);
  DwgBitReader r(data, DwgVersion::R2000);
  EXPECT_THROW(r.RS(), OdError);
  const std::string longData = bits("00 11111111 01111111");  // a text of 32767 bytes
  DwgBitReader longText(longData, DwgVersion::R2000);
  EXPECT_THROW(longText.TV(), OdError);
  const std::string handleData("\x0F", 1);  // 15 bytes of handle
  DwgBitReader badHandle(handleData, DwgVersion::R2000);
  EXPECT_THROW(badHandle.H(), OdError);
}

TEST(DwgBitReader, TextsInCodePageAndUtf16) {
  // BS 3 (one byte form), "A", 0x80 (euro sign in 1252), "\0".
  std::string data = bits("01 00000011 01000001 10000000 00000000");
  DwgBitReader r(data, DwgVersion::R2000);
  EXPECT_EQ(r.TV(), L"A\u20AC");
  std::string wide = bits("01 00000010 01000001 00000000 10101100 00100000");
  DwgBitReader w(wide, DwgVersion::R2010);
  EXPECT_EQ(w.TV(), L"A\u20AC");
}

TEST(DwgBitReader, CodePagesAndEscapes) {
  EXPECT_EQ(dwgDecodeCodePage("\xC0", 29), L"\u0410");          // Windows-1251
  EXPECT_EQ(dwgDecodeCodePage("x\\U+00E9y", 30), L"x\u00E9y");  // escaped character
  EXPECT_EQ(dwgDecodeCodePage("plain", 30), L"plain");
}

// From 2007 on a piece of data ends with its texts, their size (a raw short,
// low byte first, and a second one before it when the top bit is set) and a
// flag bit; the span must never reach before the start of the data.
TEST(DwgBitReader, TextsAtTheEndOfTheData) {
  struct Case {
    const char* name;
    const char* bits;
    bool found, fits;
    std::size_t begin, end;
  } cases[] = {
      {"no texts", "10110000 0", false, true, 0, 0},
      {"8 text bits after 8 data bits", "11111111 10101010 00001000 00000000 1", true, true, 8, 16},
      {"size in two shorts", "1010 00000000 00000000 00000100 10000000 1", true, true, 0, 4},
      {"size past the start", "10101010 01100100 00000000 1", true, false, 0, 0},
      {"second short past the start", "1010 00000100 10000000 1", true, false, 0, 0},
      {"flag without room for a size", "0001", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string data = bits(c.bits);
    std::size_t endBit = 0;
    for (const char* p = c.bits; *p; ++p) endBit += (*p == '0' || *p == '1');
    const DwgTextSpan span = dwgFindTexts(data, DwgVersion::R2007, endBit);
    EXPECT_EQ(span.found, c.found) << c.name;
    EXPECT_EQ(span.fits, c.fits) << c.name;
    if (c.found && c.fits) {
      EXPECT_EQ(span.begin, c.begin) << c.name;
      EXPECT_EQ(span.end, c.end) << c.name;
    }
  }
}

}  // namespace

namespace {

// The object checksum bit by bit (CRC-16 with the reflected polynomial
// 0xA001), as a reference for the table-driven one.
std::uint16_t crcBitByBit(std::string_view data, std::uint16_t crc) {
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
  }
  return crc;
}

}  // namespace

TEST(DwgBitReader, ChecksumOfEveryLengthAndSeed) {
  // Lengths around the eight-byte steps, and data split anywhere: the
  // checksum of the whole is the one of the rest continued from the first.
  std::string data;
  std::uint32_t v = 12345;
  for (int i = 0; i < 70; ++i) {
    v = v * 1103515245u + 12345u;
    data.push_back(char(v >> 16));
  }
  EXPECT_EQ(dwgCrc16("123456789", 0), 0xBB3D);  // the published check value of this CRC
  for (std::uint16_t seed : {std::uint16_t(0), std::uint16_t(0xC0C1), std::uint16_t(0xFFFF)}) {
    for (std::size_t n = 0; n <= data.size(); ++n) {
      const std::string_view bytes = std::string_view(data).substr(0, n);
      ASSERT_EQ(dwgCrc16(bytes, seed), crcBitByBit(bytes, seed)) << "length " << n << ", seed " << seed;
      for (std::size_t cut : {std::size_t(1), std::size_t(7), std::size_t(9)}) {
        if (cut > n) continue;
        EXPECT_EQ(dwgCrc16(bytes.substr(cut), dwgCrc16(bytes.substr(0, cut), seed)), dwgCrc16(bytes, seed));
      }
    }
  }
}
