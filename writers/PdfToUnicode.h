// The text layer of the PDF font: the character map from the codes that
// the page contents use to Unicode, so that viewers and pdftotext can copy
// and search the text.
#pragma once

#include <hpdf.h>

#include <string>

// The map for fonts whose two-byte codes are the characters' own Unicode
// values (libHaru's UTF-8 encoder with an Identity-H font): each code maps
// to itself, surrogate codes excepted.
std::string pdfIdentityToUnicodeMap();

// Puts that map in place of the one libHaru wrote for the font (libHaru
// writes a CID-range map there, which is no valid text map: readers warn
// and lose the text). False when the font has no map to replace.
bool pdfReplaceToUnicodeMap(HPDF_Font font);
