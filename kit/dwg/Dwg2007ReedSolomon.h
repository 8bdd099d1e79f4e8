// The Reed-Solomon coding of DWG 2007: data is cut into code words of 255
// bytes (239 data bytes for the file header and system pages, 251 for data
// pages, the rest parity), and the words are interleaved byte by byte.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kDwgRsWordSize = 255;
inline constexpr std::size_t kDwgRsSystemData = 239;
inline constexpr std::size_t kDwgRsDataData = 251;

// Gathers the first `take` data bytes of `words` interleaved code words of
// `dataPerWord` data bytes each: byte i of word j sits at j + i * words.
// The data is taken as correct; the parity bytes are not used. Throws
// OdError when `coded` is too short or `take` exceeds the data.
std::string dwgDeinterleave(std::string_view coded, std::size_t words, std::size_t dataPerWord,
                            std::size_t take);
