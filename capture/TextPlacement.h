// How the geometry dumper turns a text primitive into a captured text: the
// route it takes (captured, drawn as geometry by the kit, or dropped) and,
// for captured texts, the text record handed to DrawText.
#pragma once

#include <string>
#include <string_view>

#include "CaptureRecords.h"
#include "OdGeVectors.h"
#include "OdString.h"

class TRANS_BASE2;
class OdGiTextStyle;

// What the dumper learns about a text's style and font.
struct TextFontInfo {
  OdString styleName;
  OdString fileName;
  OdString bigFontFileName;
  OdString typeface;  // empty for a stroke-font style
  bool trueType = false;
  double ascent = 1.0;        // height above the baseline of a font one unit high
  double height = 1.0;        // full cell height of that font
  double averageWidth = 0.0;  // 0 for stroke fonts

  static TextFontInfo fromStyle(const OdGiTextStyle* style);
};

enum class TextRoute {
  Capture,   // DrawText with the record
  Geometry,  // the kit draws the characters as outlines
  Nothing    // nothing is drawn
};

struct TextPlacement {
  TextRoute route = TextRoute::Nothing;
  TextRecord record;
};

// Decides the route of a text and builds its record. numChars < 0 takes the
// message up to its end. The capture base answers whether texts are drawn as
// geometry, which fonts are stroke fonts and which writer is in use.
TextPlacement placeText(const OdGePoint3d& position, const OdGeVector3d& direction, const OdGeVector3d& upVector,
                        std::wstring_view message, int numChars, const TextFontInfo& font, TRANS_BASE2& capture);

// Rewrites the drawing's control codes (%%c, %%d, %%p, %%%, %%o, %%u,
// parentheses, |a and |e) into the forms the capture base expects.
void ConvertControlCodes(std::wstring& text);

// The face name of a font file: after the last separator ('/' or '\'),
// without its extension, in lower case.
std::string fontFaceFromFile(const OdString& fileName);
