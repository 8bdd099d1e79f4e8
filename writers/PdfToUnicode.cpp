/*
 * Builds a character map that gives each two-byte code outside the surrogates its own value as
 * Unicode, and puts it in place of the map a font already carries. The font's existing stream
 * object is refilled, so a font without one is left alone and reported as false.
 */
#include "PdfToUnicode.h"

#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <cstdio>

std::string pdfIdentityToUnicodeMap() {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\n"
      "begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // One range per high byte (a range may only vary in its last byte), at
  // most 100 ranges in one block; the surrogate codes map to nothing.
  std::string block;
  int inBlock = 0;
  // The entry count must precede the entries, so they wait in block until it is known.
  auto flush = [&] {
    if (inBlock == 0) return;
    map += std::to_string(inBlock) + " beginbfrange\n" + block + "endbfrange\n";
    block.clear();
    inBlock = 0;
  };
  for (unsigned high = 0; high < 256; ++high) {
    if (high >= 0xD8 && high <= 0xDF) continue;
    char line[40];
    std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", high, high, high);
    block += line;
    if (++inBlock == 100) flush();
  }
  // Skipping 8 of 256 high bytes leaves 248 ranges: blocks of 100, 100 and, written here, 48.
  flush();
  map +=
      "endcmap\n"
      "CMapName currentdict /CMap defineresource pop\n"
      "end\n"
      "end\n";
  return map;
}

bool pdfReplaceToUnicodeMap(HPDF_Font font) {
  if (!font) return false;
  auto* stream = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT));
  if (!stream || !stream->stream) return false;
  // Writes append to the stream, so the old map must go first.
  HPDF_MemStream_FreeData(stream->stream);
  const std::string map = pdfIdentityToUnicodeMap();
  return HPDF_Stream_WriteStr(stream->stream, map.c_str()) == HPDF_OK;
}
