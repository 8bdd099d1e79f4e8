// The LZ77 variant of DWG 2007 pages: literal runs are stored with their
// bytes in a shuffled order, copies use their own opcode layout.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Decompresses `src`, appending to `out`, never letting `out` grow by more
// than `maxOut` bytes. Damage throws OdError.
void dwgDecompress2007(std::string_view src, std::string& out, std::size_t maxOut);
