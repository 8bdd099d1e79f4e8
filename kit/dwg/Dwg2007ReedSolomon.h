// The Reed-Solomon coding of DWG 2007: data is cut into code words of 255
// bytes and the words are interleaved byte by byte. The file header and the
// system pages use words of 239 data bytes and 16 parity bytes over the
// field of polynomial 0x169; data pages use 251 data bytes and 4 parity
// bytes over the field of polynomial 0x11D. Byte i of a word is the
// coefficient of x^i; the generator's roots are a^1 .. a^parity.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kDwgRsWordSize = 255;

enum class DwgRsCode { System, Data };

// Data bytes per word of a code.
std::size_t dwgRsDataSize(DwgRsCode code);

// What decoding found in the words it read.
struct DwgRsReport {
  std::size_t corrected = 0;      // words with errors, corrected
  std::size_t uncorrectable = 0;  // words with more errors than the parity corrects, taken as stored
  bool parityIgnored = false;     // most words failed their parity: taken as stored
};

// Gathers the first `take` data bytes of `words` interleaved code words
// (byte i of word j sits at j + i * words). A word that fails its parity is
// corrected when the parity allows; one beyond correction is taken as
// stored, as is every word of a block where most words fail their parity
// (a writer that leaves the parity unset). Throws OdError when `coded` is
// too short or `take` exceeds the data.
std::string dwgRsDecode(std::string_view coded, std::size_t words, DwgRsCode code, std::size_t take,
                        DwgRsReport* report = nullptr);

// Interleaves `data` into code words with their parity: the inverse of
// dwgRsDecode (the words are filled with zeros after the data).
std::string dwgRsEncode(std::string_view data, DwgRsCode code);
