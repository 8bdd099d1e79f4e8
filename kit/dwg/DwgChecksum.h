// Checksums and the header cipher of the 2004-family container, shared by
// the reader and the writer so both sides compute them one way.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The page checksum of 2004+ files: the two 16-bit running sums of Adler-32,
// continuing from `seed` (a previous checksum, or 0 to start).
std::uint32_t dwgPageChecksum(std::string_view data, std::uint32_t seed);

// The 0x6C-byte file header block of 2004+ files is xor-ed with a linear
// congruential byte sequence starting from seed 1; applying it twice restores
// the bytes. `bytes` is taken to start at the block's first byte.
void dwgXorFileHeader2004(std::string& bytes);

// Each 32-byte data-page header is xor-ed, 32 bits at a time, with this mask
// combined with the page's file address.
inline constexpr std::uint32_t kDwgDataPageMask = 0x4164536B;
