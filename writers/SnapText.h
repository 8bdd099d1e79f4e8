// Text helpers of the PDF and viewer-script writers: the captured text form
// turned back into plain characters, JavaScript string literals, locale-free
// numbers and the script identifiers of layer names.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "OdString.h"

namespace writertext {

// The capture stores texts with its own escapes: "\\" for a backslash, "\u"
// and four hexadecimal digits for a character (a surrogate pair of escapes
// for one character beyond U+FFFF), "\'" and "\"" for quotes. This gives the
// plain text back; a backslash before "(" or ")" is dropped, as the drawing's
// escaped parentheses are meant as plain ones.
OdString decodeCapturedText(const OdString& captured);

// The body of a double-quoted JavaScript string literal (without the quotes)
// that reads back as exactly text: backslash and both quotes escaped, control
// characters, "<", ">", "&", U+2028, U+2029 and every character at or above
// 128 as "\u" escapes (UTF-16 surrogate pairs beyond U+FFFF). Invalid code
// points become U+FFFD. The result is plain ASCII.
std::string jsString(const OdString& text);
std::string jsStringUtf8(std::string_view utf8);

// Six significant digits in general notation (2500, 0.5, 1.5e+06), the same
// in every locale. Values that are not finite are written as 0, so a script
// never holds "nan" or "inf".
std::string number(double value);

// Script identifiers of layer names. The same (trimmed) layer name always
// gets the same identifier; different names always get different ones. An
// identifier holds only ASCII letters, digits and "_" and never equals a name
// that the script uses for itself ("thumb", as in layer_thumb).
class LayerIdentifiers {
 public:
  // The identifier of the layer name (trimmed first); made on first use.
  const std::string& idFor(const OdString& layerName);
  // The identifier that the rules give before collisions are resolved:
  // blanks and punctuation to "_", "&" to "_and_", Latin letters with
  // diacritics to their ASCII base letters, other characters as "u" and their
  // hexadecimal code, runs of "_" shortened.
  static std::string baseIdentifier(const OdString& trimmedName);
  void clear();

 private:
  std::map<std::wstring, std::string> byName_;
  std::set<std::string> used_;
};

}  // namespace writertext
