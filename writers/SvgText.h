// Text and number forms of the SVG writer: XML escaping of drawing texts,
// decoding of the capture base's escape forms, URL checks and the two number
// forms (coordinates with a fixed number of decimals, other values with six
// significant digits). All output is UTF-8 and independent of the locale.
#pragma once
#include <string>
#include <string_view>

namespace svgw {

// Appends text as UTF-8, escaped for XML character data (attribute false) or
// for a double- or single-quoted attribute value (attribute true). Characters
// that XML 1.0 does not allow (control characters, lone surrogates, U+FFFE,
// U+FFFF) become U+FFFD; in attributes tab, line feed and carriage return are
// written as character references so that they survive normalization.
void appendXml(std::string& out, std::wstring_view text, bool attribute);
// The same for narrow UTF-8 text (font and colour names); invalid bytes
// become U+FFFD.
void appendXmlUtf8(std::string& out, std::string_view utf8, bool attribute);
std::string xmlText(std::wstring_view text);
std::string xmlAttr(std::wstring_view text);
std::string xmlAttrUtf8(std::string_view utf8);

// Undoes the escape forms in which the capture base stores drawing texts:
// a doubled backslash is one backslash, backslash-u and four hexadecimal digits
// is that character (a UTF-16 surrogate pair of two escapes is joined), and a
// backslash before an apostrophe or a double quote is dropped; then a
// backslash before "(" (the dumper's form of every "(") is dropped.
std::wstring decodeCaptureText(std::wstring_view text);

// True when a URL would run script when followed: its scheme (after leading
// blanks and control characters, ignoring embedded tabs and line ends, without
// regard to case) is javascript, vbscript or data.
bool isScriptUrl(std::wstring_view url);

// Percent-encodes every byte of a UTF-8 relative reference except the
// unreserved characters and "/", so that a file name is a safe URL path.
std::string percentEncodePath(std::string_view utf8);

// Coordinate text: the value rounded to `precision` decimals (0 to 6), then a
// fraction of only zeros is dropped with its point, otherwise one trailing zero
// is cut: 12 -> "12", 12.5 -> "12.5", 12.05 -> "12.05", -0.004 -> "0". A value
// that is not finite is "0"; magnitudes are bounded to 1e15 units.
// toUnits gives the rounded value as a whole number of 10^-precision units;
// appendUnits writes such a number, so relative steps computed from rounded
// positions add up exactly to the absolute positions.
long long toUnits(double value, int precision);
void appendUnits(std::string& out, long long units, int precision);
void appendCoord(std::string& out, double value, int precision);
std::string coordText(double value, int precision);

// Default number form: at most six significant digits, trailing zeros dropped,
// exponent form for very large or small magnitudes (as %g). Not finite: "0".
void appendNumber(std::string& out, double value);
std::string numberText(double value);

}  // namespace svgw
