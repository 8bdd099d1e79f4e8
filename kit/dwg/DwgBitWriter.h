// Bit-level writing of DWG data: the same bit-coded numbers, texts, colours
// and handle references DwgBitReader reads, each in its shortest form.
#pragma once
#include "DwgBitReader.h"

#include <cstdint>
#include <string>
#include <string_view>

class DwgBitWriter {
 public:
  explicit DwgBitWriter(DwgVersion version, int codePage = 30) : m_ver(version), m_codePage(codePage) {}

  DwgVersion version() const { return m_ver; }
  bool atLeast(DwgVersion v) const { return m_ver >= v; }
  bool atMost(DwgVersion v) const { return m_ver <= v; }
  int codePage() const { return m_codePage; }

  std::size_t bitPos() const { return m_bits; }
  // The bytes written; the last one padded with zero bits.
  const std::string& data() const { return m_data; }
  std::string take() { return std::move(m_data); }
  // Starts again from no bits, keeping the room the data had.
  void clear() {
    m_data.clear();
    m_bits = 0;
  }
  // Room for `bytes` bytes in all, so that writing up to there does not
  // move the data.
  void reserve(std::size_t bytes) { m_data.reserve(bytes); }

  // Raw values.
  void B(bool v);
  void BB(unsigned v);
  void bits(std::uint64_t v, unsigned n);  // n <= 64, most significant first
  void RC(std::uint8_t v) { bits(v, 8); }
  void RS(std::int16_t v);
  void RL(std::int32_t v);
  void RD(double v);
  void bytes(std::string_view b);
  // Appends all bits of another writer.
  void append(const DwgBitWriter& other);
  // Overwrites 32 bits at a bit position written already (a size known late).
  void patchRL(std::size_t bit, std::uint32_t v);
  void padByte() {
    while (m_bits & 7) B(false);
  }

  // Bit-coded values.
  void BS(std::int16_t v);
  void BL(std::int32_t v);
  void BLL(std::uint64_t v);
  void BD(double v);
  void DD(double v, double def);
  void MC(std::int64_t v);
  void UMC(std::uint64_t v);
  void MS(std::uint32_t v);
  // A handle reference: the code and the value in as few bytes as it needs.
  void H(std::uint8_t code, std::uint64_t value);
  void OT(std::uint16_t type);

  void RD2(DwgPoint2 p) {
    RD(p.x);
    RD(p.y);
  }
  void RD3(DwgPoint3 p) {
    RD(p.x);
    RD(p.y);
    RD(p.z);
  }
  void BD2(DwgPoint2 p) {
    BD(p.x);
    BD(p.y);
  }
  void BD3(DwgPoint3 p) {
    BD(p.x);
    BD(p.y);
    BD(p.z);
  }
  void BE(DwgPoint3 p);
  void BT(double v);
  void CMC(const DwgColor& c);
  void ENC(const DwgColor& c);
  // Text: code-page bytes before 2007 (characters outside the page as
  // \U+XXXX escapes), UTF-16 from 2007 on.
  void TV(const std::wstring& s);
  void TU(const std::wstring& s);
  // UTF-16 units as raw shorts, without a length.
  void units16(std::u16string_view u);

 private:
  std::string m_data;
  std::size_t m_bits = 0;
  DwgVersion m_ver;
  int m_codePage;
};

// The code-page bytes of a text as DWG files before 2007 keep it: ASCII and
// the Windows-1252 characters as they are, everything else as \U+XXXX.
std::string dwgEncodeCodePage(const std::wstring& s, int codePage);
