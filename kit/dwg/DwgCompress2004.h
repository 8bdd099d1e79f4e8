// Compression for the pages of 2004-family files, the inverse of
// dwgDecompress2004.
#pragma once
#include <string>
#include <string_view>

// Encodes `data` in the page compression of 2004+ files: literal runs and
// back references of at most 0x4000 bytes (greedy, through hash chains),
// then the end code. The encoding cannot express 1 to 3 bytes on their own,
// so such input throws OdError(eInvalidInput); empty input gives the end
// code alone.
std::string dwgCompress2004(std::string_view data);

// The same encoding holding `data` as a single literal run: its size depends
// on the data's length alone, for pages that list their own size.
std::string dwgStoreLiteral2004(std::string_view data);
