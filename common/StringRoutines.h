// Narrow-string routines of the common library: character tests, case,
// search and replace, splitting, trimming and number formatting. Case mapping
// and white-space tests are byte by byte in the "C" locale (no multi-byte
// awareness); the results never depend on the environment's locale.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Only the low 8 bits of a char count, and nothing at or above 128 is a letter.
bool isLetter(char c);
bool isUpperCase(char c);
bool isLowerCase(char c);
// Integer forms test the whole argument.
bool isUpperCase(int c);
bool isLowerCase(int c);

// Replaces every occurrence of needle, searching on after each inserted
// replacement (a replacement holding the needle is not replaced again). An
// empty needle changes nothing.
void replaceAll(std::string& s, std::string_view needle, std::string_view replacement);
std::string& findAndReplace(std::string& s, std::string_view needle, std::string_view replacement);
std::wstring replaceAllWide(std::wstring& s, std::wstring_view needle, std::wstring_view replacement);

// Not empty and made only of ".-0123456789".
bool isNumeric(std::string_view s);

void toLowerCase(std::string& s);
void toUpperCase(std::string& s);
std::string toLowerCopy(std::string& s);   // lower-cases in place, returns a copy
std::string& toLowerCStr(std::string& s);  // in place, returns the same string
std::string& toUpperCStr(std::string& s);
std::wstring toLowerWide(std::wstring& s);  // characters above 255 unchanged

// Same length and equal character by character after lower-casing.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

std::string replaceChar(std::string s, char from, char to);
// The first / last count characters; the whole string when count is not below its length.
std::string leftString(const std::string& s, std::size_t count);
std::string rightString(const std::string& s, std::size_t count);

std::string& trimRight(std::string& s);
std::string& trimLeft(std::string& s);
std::string& trim(std::string& s);
// Removes blanks only (tabs stay); returns the new length.
std::size_t removeBlanks(std::string& s);
// Removes every white-space character; returns a copy of the result.
std::string removeWhiteSpace(std::string& s);

// Decimal, padded on the left to width with fill when width > 0 (stream
// padding: a negative number with fill '0' is padded before the sign).
std::string intToString(long long value, int width = 0, char fill = ' ');
// Lower-case hexadecimal, at least four digits (-1 gives ffffffff).
std::string intToHex(int value);

// Splits at each character of delims; empty tokens kept (n delimiters give
// n + 1 tokens). Returns the number of tokens appended.
int splitOnChars(std::string_view s, std::string_view delims, std::vector<std::string>& tokens);
// Splits at each occurrence of delim keeping only non-empty tokens, then joins
// a double-quoted phrase back into one entry (blank-separated, quotes kept).
// Returns the number of entries in tokens at the end.
int splitOnString(std::string_view s, std::string_view delim, std::vector<std::string>& tokens);

bool containsInt(const std::vector<int>& list, int value);
// Position of the first equal entry, list.size() when there is none.
bool findString(const std::vector<std::string>& list, std::string_view s, std::size_t& position);
bool containsString(const std::vector<std::string>& list, std::string_view s);
// Index of the first entry equal by equalsIgnoreCase, -1 when none.
int indexOfIgnoreCase(const std::vector<std::string>& list, std::string_view s);

// "*" any run, "?" exactly one character, everything else itself with case;
// the whole text must match.
bool wildcardMatch(std::string_view pattern, std::string_view text);

// Local time as "%Y-%m-%d-%H%M%S".
std::string getTimeStamp();

// Environment: true and the value when set, false and out untouched otherwise.
bool getEnvString(const char* name, std::string& out);
// The value, or an empty string when the variable is not set.
std::string getEnvOrEmpty(const char* name);
