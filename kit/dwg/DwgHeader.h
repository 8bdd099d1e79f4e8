// The header variables a drawing database keeps, read from the header
// section of a DWG file. The section stores several hundred variables in a
// fixed order; reading stops after the model-space extents, the part the
// kit uses.
#pragma once
#include "DwgContainer.h"

#include <cstdint>
#include <string>
#include <vector>

struct DwgHeaderVars {
  bool fillMode = true, psLtScale = true, angDir = false, mirrText = false, tileMode = true;
  std::int16_t lunits = 2, luprec = 4, aunits = 0, auprec = 0, pdmode = 0;
  double ltScale = 1, textSize = 0.2, angBase = 0, pdSize = 0, celtScale = 1;
  std::uint64_t clayer = 0, textStyle = 0, celtype = 0, dimStyle = 0, handseed = 0;
  DwgPoint3 insBase, extMin{1e20, 1e20, 1e20}, extMax{-1e20, -1e20, -1e20};
  DwgPoint3 pInsBase, pExtMin{1e20, 1e20, 1e20}, pExtMax{-1e20, -1e20, -1e20};
  DwgPoint2 limMin, limMax{12, 9}, pLimMin, pLimMax{12, 9};
};

// Reads the variables; damage throws OdError. A real out of the range a
// drawing keeps leaves its variable at the default, noted in `problems`.
DwgHeaderVars dwgReadHeaderVars(const DwgSections& s, std::vector<std::string>* problems = nullptr);

// Where reading the whole list of header variables, tail included, ends:
// the bits left unread in the data stream and, from 2007 on, in the text
// stream. Both are zero (up to the data's padding) when the list is the
// file's own.
struct DwgHeaderListEnd {
  std::size_t dataBitsLeft = 0, textBitsLeft = 0;
};
DwgHeaderListEnd dwgHeaderListEnd(const DwgSections& s);

// The root dictionary the header's list names (it follows the variables the
// kit reads); 0 when the list cannot be read that far.
std::uint64_t dwgReadNamedObjectsHandle(const DwgSections& s);
