/*
 * Decodes bit-packed DWG values from a byte buffer that the reader views but does not own. Reads
 * move one shared cursor, m_bit, which has to stay at or below m_end, so fields must be read in
 * exactly the order they were stored. Compound values such as handles, colours and texts are built
 * from the small bit-coded ones, and the file version decides which form some of them take. Bad or
 * truncated data ends in an OdError, which can leave the cursor part-way through a value. Free
 * functions beside the class map version signatures and code pages, compute the checksum and
 * locate the text area.
 */
#include "DwgBitReader.h"

#include "OdCodePageDecoder.h"
#include "OdError.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The position in this list is the numeric value of DwgVersion: "AC1015" at index 2 is R2000. A
// new version must go into both at the same place.
constexpr std::array<const char*, 8> kSignatures = {"AC1012", "AC1014", "AC1015", "AC1018",
                                                    "AC1021", "AC1024", "AC1027", "AC1032"};

// Windows-1252 differs from Latin-1 only in 0x80-0x9F.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Tables of the checksum for eight bytes at a time: table[0] is the usual
// one for a byte; table[k] gives what a byte does to the checksum when k
// more bytes follow it.
constexpr std::array<std::array<std::uint16_t, 256>, 8> makeCrcTables() {
  std::array<std::array<std::uint16_t, 256>, 8> t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t c = std::uint16_t(i);
    // One shift for each bit of the byte; index 1, for example, ends as 0xC0C1.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? std::uint16_t((c >> 1) ^ 0xA001) : std::uint16_t(c >> 1);
    t[0][i] = c;
  }
  // Table k is table k-1 pushed on by one zero byte, which is what lets dwgCrc16 look up eight
  // bytes independently and combine them.
  for (std::size_t k = 1; k < 8; ++k)
    for (unsigned i = 0; i < 256; ++i) t[k][i] = std::uint16_t((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
  return t;
}
constexpr auto kCrcTables = makeCrcTables();

}  // namespace

DwgVersion dwgVersionFromSignature(std::string_view sig) {
  // Only the first six characters count, so a longer header string matches too, while a shorter
  // one matches nothing and ends in the throw.
  for (std::size_t i = 0; i < kSignatures.size(); ++i)
    if (sig.substr(0, 6) == kSignatures[i]) return DwgVersion(i);
  throw OdError(eInvalidDwgVersion, OdString("unsupported DWG version " + std::string(sig.substr(0, 6))));
}

// The at() call turns a value outside the enum into an exception instead of a read past the table.
const char* dwgVersionSignature(DwgVersion v) { return kSignatures.at(std::size_t(v)); }

void DwgBitReader::failEnd(const char* what) {
  throw OdError(eEndOfFile, OdString(std::string("DWG data ends inside ") + what));
}

void DwgBitReader::failCode(const char* what) { throw OdError(eCorruptedFile, OdString(what)); }

// Codes other than these four take the value as the handle itself. With own handle 0x50, code 0xC
// and value 3 give 0x4D.
std::uint64_t DwgHandleRef::absolute(std::uint64_t own) const {
  switch (code) {
    case 0x6: return own + 1;
    case 0x8: return own - 1;
    case 0xA: return own + value;
    case 0xC: return own - value;
    default: return value;
  }
}

void DwgBitReader::setBitLimit(std::size_t bit) {
  m_end = std::min(bit, m_data.size() * 8);
  // Pulling the cursor back keeps m_end - m_bit from wrapping: it is unsigned, and the end checks
  // rely on it.
  if (m_bit > m_end) m_bit = m_end;
}

void DwgBitReader::skipBits(std::size_t n) {
  need(n);
  m_bit += n;
}

unsigned DwgBitReader::B3() {
  unsigned v = 0;
  // Stops at the first zero bit, so the results are 0, 2, 6 and 7, using 1, 2, 3 and 3 bits.
  for (int i = 0; i < 3; ++i) {
    bool b = B();
    v = (v << 1) | unsigned(b);
    if (!b) break;
  }
  return v;
}

void DwgBitReader::bytes(std::uint8_t* out, std::size_t n) {
  // Dividing the bits left, rather than multiplying n by 8, keeps a huge n from overflowing past
  // the check.
  if (n > (m_end - m_bit) / 8) failEnd("a byte run");
  if ((m_bit & 7) == 0) {
    std::memcpy(out, m_data.data() + m_bit / 8, n);
    m_bit += n * 8;
  } else {
    // Off a byte boundary the bytes straddle two stored ones. bitsRaw does no checking of its own
    // and relies on the test above.
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(bitsRaw(8));
  }
}

std::string DwgBitReader::rawBytes(std::size_t n) {
  // Checked before the string is made, so a corrupt length fails without a large allocation.
  if (n > (m_end - m_bit) / 8) failEnd("a byte run");
  std::string s(n, '\0');
  bytes(reinterpret_cast<std::uint8_t*>(s.data()), n);
  return s;
}

// A three-bit count, then that many bytes, lowest first: 0x1234 is stored as count 2, 0x34, 0x12.
// Count 0 gives 0.
std::uint64_t DwgBitReader::BLL() {
  unsigned n = 0;
  for (int i = 0; i < 3; ++i) n = (n << 1) | unsigned(B());
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v |= std::uint64_t(RC()) << (8 * i);
  return v;
}

double DwgBitReader::DD(double def) {
  unsigned code = BB();
  if (code == 0) return def;
  if (code == 3) return RD();
  // The default supplies the bytes that are not stored. Indexes 4 to 7 are the high half of the
  // double, which presumes a little-endian host.
  auto raw = std::bit_cast<std::array<std::uint8_t, 8>>(def);
  if (code == 1) {
    bytes(raw.data(), 4);
  } else {
    // Code 2 stores bytes 4 and 5 ahead of bytes 0 to 3; only the top two come from the default.
    bytes(raw.data() + 4, 2);
    bytes(raw.data(), 4);
  }
  return std::bit_cast<double>(raw);
}

std::int64_t DwgBitReader::MC() {
  std::uint64_t v = 0;
  // Nine bytes at most, so the value stays below 2^63 and can be negated without overflow.
  for (unsigned shift = 0; shift < 63; shift += 7) {
    std::uint8_t b = RC();
    if (b & 0x80) {
      v |= std::uint64_t(b & 0x7F) << shift;
      continue;
    }
    // The last byte holds six value bits and the sign in 0x40: 0xAC 0x02 is 300, 0xAC 0x42 is
    // -300.
    v |= std::uint64_t(b & 0x3F) << shift;
    return (b & 0x40) ? -std::int64_t(v) : std::int64_t(v);
  }
  throw OdError(eCorruptedFile, OdString("modular char too long"));
}

std::uint64_t DwgBitReader::UMC() {
  std::uint64_t v = 0;
  for (unsigned shift = 0; shift < 63; shift += 7) {
    std::uint8_t b = RC();
    v |= std::uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  throw OdError(eCorruptedFile, OdString("modular char too long"));
}

std::uint32_t DwgBitReader::MS() {
  std::uint32_t v = 0;
  // Two words at most, 15 bits from each, low part first: 0xA345 then 0x0002 gives 0x12345.
  for (unsigned shift = 0; shift < 30; shift += 15) {
    std::uint16_t w = RSu();
    v |= std::uint32_t(w & 0x7FFF) << shift;
    if (!(w & 0x8000)) return v;
  }
  throw OdError(eCorruptedFile, OdString("modular short too long"));
}

// The first byte holds the code in its high half and the byte count in its low half. The value
// follows highest byte first, unlike BLL: 0x52 0x01 0x2C is code 5, value 0x12C.
DwgHandleRef DwgBitReader::H() {
  DwgHandleRef h;
  std::uint8_t first = RC();
  h.code = first >> 4;
  unsigned n = first & 0x0F;
  if (n > 8) throw OdError(eCorruptedFile, OdString("handle longer than 8 bytes"));
  need(8 * n);
  if (n == 8) {
    // bitsWide manages 57 bits at most, hence two halves. The first is read in its own statement
    // because the operands of | have no fixed order and both move the cursor.
    const std::uint64_t high = bitsWide(32);
    h.value = (high << 32) | bitsWide(32);
  } else if (n > 0) {
    h.value = bitsWide(8 * n);
  }
  return h;
}

std::uint16_t DwgBitReader::OT() {
  if (m_ver < DwgVersion::R2010) return std::uint16_t(BS());
  switch (BB()) {
    case 0: return RC();
    // The second form covers 0x1F0 to 0x2EF in one byte: a stored 5 means type 0x1F5.
    case 1: return std::uint16_t(RC() + 0x1F0);
    default: return RSu();
  }
}

DwgPoint3 DwgBitReader::BE() {
  // The version test must come first: before R2000 there is no flag bit, and reading one would
  // shift the fields that follow.
  if (m_ver >= DwgVersion::R2000 && B()) return {0, 0, 1};
  return BD3();
}

double DwgBitReader::BT() {
  if (m_ver >= DwgVersion::R2000 && B()) return 0.0;
  return BD();
}

// Methods not listed leave the index as it was read. 0xC3000005 gives index 5; for 0xC2 the method
// byte stays in rgb.
void DwgColor::applyMethod() {
  unsigned method = rgb >> 24;
  if (method == 0xC0) index = 256;
  else if (method == 0xC1) index = 0;
  else if (method == 0xC3) index = std::int16_t(rgb & 0xFF);
  else if (method == 0xC2) hasRgb = true;
}

DwgColor DwgBitReader::CMC() {
  DwgColor c;
  c.index = BS();
  if (m_ver >= DwgVersion::R2004) {
    c.rgb = std::uint32_t(BL());
    std::uint8_t flags = RC();
    if (flags & 1) c.name = TV();
    if (flags & 2) c.book = TV();
    // Runs after the plain index was read, so a method in rgb overrides that index.
    c.applyMethod();
  }
  return c;
}

DwgColor DwgBitReader::ENC() {
  if (m_ver < DwgVersion::R2004) return CMC();
  // The bit-short carries flags in its top bits: 0x8000 a true colour
  // follows, unless 0x4000 says the colour is a colour object referenced
  // from the handle stream; 0x2000 a transparency follows.
  DwgColor c;
  std::uint16_t v = std::uint16_t(BS());
  c.index = std::int16_t(v & 0x0FFF);
  if (v & 0x4000) {
    // A colour-book colour lives in a colour object the handle points at.
    c.bookHandle = true;
  } else if (v & 0x8000) {
    c.rgb = std::uint32_t(BL());
    c.applyMethod();
  }
  // Stored after the colour value, so it can be read only once the branches above are done.
  if (v & 0x2000) c.transparency = BL();
  return c;
}

std::u16string DwgBitReader::units16(std::size_t n) {
  if (n * 16 > bitsLeft()) failEnd("a text");
  std::u16string u(n, u'\0');
  for (auto& ch : u) ch = char16_t(RSu());
  return u;
}

std::wstring DwgBitReader::TU() {
  std::int16_t n = BS();
  if (n < 0) throw OdError(eCorruptedFile, OdString("negative text length"));
  // The full stored length is consumed before the cut at NUL, which leaves the cursor at the next
  // field.
  std::u16string u = units16(std::size_t(n));
  // A text ends at its first NUL, as the programs that write it read it.
  if (std::size_t end = u.find(u'\0'); end != std::u16string::npos) u.resize(end);
  std::wstring w = odFromUtf16(u);
  // The \U+XXXX and \M+nXXXX escapes go through the decoder the DXF reader
  // uses, so a text reads the same from both formats.
  if (w.find(L'\\') != std::wstring::npos) {
    OdCodePageDecoder decoder;
    decoder.setUtf8(true);
    return decoder.decode(OdString(w).toUtf8()).wide();
  }
  return w;
}

std::wstring DwgBitReader::TV() {
  if (m_ver >= DwgVersion::R2007) return TU();
  std::int16_t n = BS();
  if (n < 0) throw OdError(eCorruptedFile, OdString("negative text length"));
  std::string s = rawBytes(std::size_t(n));
  if (std::size_t end = s.find('\0'); end != std::string::npos) s.resize(end);
  return dwgDecodeCodePage(s, m_codePage);
}

std::wstring dwgDecodeCodePage(std::string_view bytes, int codePage) {
  // Other code pages and the \U+XXXX and \M+nXXXX escapes of characters
  // outside the code page go through the text decoder the DXF reader uses.
  bool plain = bytes.find('\\') == std::string_view::npos;
  // Text without a backslash skips the decoder when it is pure ASCII or in page 30, since its
  // bytes can then be widened directly.
  if (!plain || codePage != 30) {
    bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (!plain || !ascii) {
      OdCodePageDecoder decoder;
      decoder.setCodePage(dwgCodePageName(codePage));
      return decoder.decode(bytes).wide();
    }
  }
  std::wstring w;
  w.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c >= 0x80 && c < 0xA0) w.push_back(wchar_t(kCp1252High[c - 0x80]));
    else w.push_back(wchar_t(c));
  }
  return w;
}

const char* dwgCodePageName(int codePage) {
  // The numbers of the file header, from 28 on: the Windows code pages.
  static constexpr const char* kNames[] = {"ANSI_1250", "ANSI_1251", "ANSI_1252", "ANSI_1253", "ANSI_1254",
                                           "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",
                                           "ANSI_936",  "ANSI_949",  "ANSI_950",  "ANSI_1361"};
  // Number 30 lands on index 2, "ANSI_1252"; numbers outside 28 to 41 fall back to the same name.
  if (codePage >= 28 && codePage < 28 + int(std::size(kNames))) return kNames[codePage - 28];
  return "ANSI_1252";
}

std::uint16_t dwgCrc16(std::string_view data, std::uint16_t seed) {
  const auto& t = kCrcTables;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t n = data.size();
  std::uint16_t crc = seed;
  // Eight bytes at a time: the checksum so far goes into the first two.
  for (; n >= 8; p += 8, n -= 8) {
    // The first byte has seven more behind it in the group and so uses t[7]; the last uses t[0].
    crc = std::uint16_t(t[7][(p[0] ^ crc) & 0xFF] ^ t[6][(p[1] ^ (crc >> 8)) & 0xFF] ^ t[5][p[2]] ^ t[4][p[3]] ^
                        t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
  }
  for (; n > 0; ++p, --n) crc = std::uint16_t((crc >> 8) ^ t[0][(crc ^ *p) & 0xFF]);
  return crc;
}

// Works backwards from endBit. With endBit 100 the flag is bit 99 and the size sits in bits 83 to
// 98; a size of 40 puts the texts at 43 to 83.
DwgTextSpan dwgFindTexts(std::string_view data, DwgVersion version, std::size_t endBit) {
  DwgTextSpan span;
  if (endBit < 1) return span;
  DwgBitReader probe(data, version);
  probe.seekBit(endBit - 1);
  if (!probe.B()) return span;
  span.found = true;
  // Stays false until the size has passed its checks, so the early returns below report texts that
  // do not fit.
  span.fits = false;
  if (endBit < 17) return span;
  std::size_t at = endBit - 1 - 16;
  probe.seekBit(at);
  std::size_t len = probe.RSu();
  if (len & 0x8000) {
    if (at < 16) return span;
    at -= 16;
    probe.seekBit(at);
    // The earlier word supplies the higher bits: 0x8001 with 1 before it means 32769 bits. The
    // texts then end before that earlier word.
    len = (len & 0x7FFF) | (std::size_t(probe.RSu()) << 15);
  }
  // Without this the unsigned subtraction below would wrap.
  if (len > at) return span;
  span.fits = true;
  span.begin = at - len;
  span.end = at;
  return span;
}
