// Raster images and compressed runs of a W2D stream: the pixel data of the
// image opcodes turned into RGBA rows, and compressed opcode data (zlib, or
// the history-buffer coding of older streams) expanded with a cap on its size.
#pragma once
#include "W2dGraphics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How an image opcode stores its pixels.
enum class W2dImageFormat : std::uint16_t {
  BitonalMapped = 0x0002,  // one bit a pixel, two-colour map
  Group3XMapped = 0x0003,  // bitonal, CCITT group 3 (one-dimensional) coded, two-colour map
  Indexed = 0x0004,        // one byte a pixel into the stream's colour map
  Mapped = 0x0005,         // one byte a pixel into the image's own map
  Rgb = 0x0006,
  Rgba = 0x0007,
  Jpeg = 0x0008,
  Group4 = 0x0009,         // CCITT group 4 bitonal, black on white
  Group4XMapped = 0x000A,  // CCITT group 4 bitonal with a two-colour map
  Png = 0x000C,
};

struct W2dImageData {
  std::uint16_t format = 0;
  int columns = 0, rows = 0;
  std::vector<W2dColor> map;  // the image's own colour map, when it has one
  std::string_view data;      // the pixel data as stored
};

enum class W2dImageResult { Decoded, NotDecoded, TooLarge, Damaged };

// Decodes the pixels: RGBA, rows top to bottom, into out (columns and rows
// may be replaced by the size a JPEG or PNG gives); the reason when it is
// not Decoded. Never reads beyond data; allocates nothing beyond maxPixels
// pixels (a JPEG or PNG is checked against the decoder's own limit first).
W2dImageResult w2dDecodeImage(const W2dImageData& image, const std::vector<W2dColor>& streamMap, std::size_t maxPixels,
                              W2dShape& out, std::string& reason);

// Inflates zlib data; throws OdError when it is damaged or its output would
// pass maxBytes.
std::string w2dInflate(std::string_view compressed, std::size_t maxBytes);

// Expands the compressed data of older streams: a run of codes, each a byte
// whose low four bits count literal bytes that follow and whose high four
// bits count bytes repeated from what was already expanded, found by a
// two-byte offset back from the youngest byte (0) within the last 65,536
// bytes. A zero code ends the data. Throws OdError when a code reaches
// before the start or beyond the data, or the output would pass maxBytes.
std::string w2dExpandHistory(std::string_view compressed, std::size_t maxBytes);
