// Routines over the kit's wide text OdString: paths, lists of names, trimming
// and the text encodings (UTF-8, "\u" escapes, percent encoding).
#pragma once
#include "OdArray.h"
#include "OdString.h"

#include <string>
#include <string_view>

// Always true; sep is '/' when the text's last '/' comes after its last
// backslash, else a backslash.
bool pathSeparator(const OdString& text, OdChar& sep);
// Index of the last '/' or backslash, -1 when none. The backslash of a kit
// unicode escape ("\U+" and four hex digits) is not a separator.
int findLastSeparator(const OdString& text);

// Splits a ";"-separated list and appends the parts last part first
// ("a;b;c" appends c, b, a), upper-cased when upperCase is set. An empty part
// between or after semicolons is appended empty; an empty first part is not.
void splitList(OdString text, OdArray<OdString>& list, bool upperCase);

// The name without folder and extension; empty when the extension (with its
// dot) is longer than five characters or there is no dot.
OdString getBaseName(const OdString& name);
// The extension without its dot when it has at most four characters (a name
// without a dot of at most four characters is returned whole); a trailing
// double quote is removed.
OdString getExtension(const OdString& name);
// The name without the extension of its last path component: a dot in a
// folder name, or one that opens the last component (".hidden"), is not an
// extension ("plans.v2/floor.svg" gives "plans.v2/floor").
OdString withoutExtension(const OdString& name);
// The text after the last "/" or backslash (the whole name without one).
OdString lastPathComponent(const OdString& name);

// Removes white space from both ends in place and returns a copy.
OdString trimOdString(OdString& text);

// Decodes every complete "\u" escape of four hexadecimal digits (a UTF-16
// surrogate pair of escapes becomes one character); an incomplete escape is
// kept as it stands.
OdString unescapeUnicode(const OdString& text);
OdString unescapeUnicode(const std::string& text);
OdString unescapeUnicode(const char* text);

// Characters below 128 are copied; every other one is written as prefix, its
// code in upper-case hexadecimal (at least four digits) and suffix. For the
// "\u" form a character above U+FFFF is written as a UTF-16 surrogate pair of
// two escapes; a numeric character reference prefix ("&#x") takes the whole
// code point ("&#x1F600;").
std::string escapeNonAscii(const OdString& text, const OdString& prefix = OdString(L"\\u"),
                           const OdString& suffix = OdString());

std::string toUtf8(const OdString& text);
OdString fromUtf8(std::string_view utf8);
// UTF-8 bytes at or above 128 as "%XX".
std::string percentEncodeUtf8(const OdString& text);
// Letters, digits and "-_.~" are kept; every other byte as "%XX".
std::string urlEncode(std::string_view s);
// The kit's default wide-to-narrow conversion (UTF-8).
std::string toNarrowString(std::wstring_view wide);
