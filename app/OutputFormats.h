// The output format table: the codes, the names the option "F" accepts, the
// format keywords, their side effects and the default extensions.
#pragma once
#include <string_view>

class PARAMS;
class OdString;

// Default extension of a format code, with its dot; empty when none.
std::string_view formatExtension(int formatCode);

// Prints the list that "F=?" shows.
void printFormatList();

// What a format option does to the parameters.
struct FormatOptions {
  // The option "F" with its number and value text. Returns true when the call
  // ends the option's processing at once ("F=?" and names longer than six
  // characters).
  static bool ApplyFormatOption(PARAMS& params, int number, const OdString& value);
  // A format keyword (upper case) such as "SVG" or "JPG0". Returns false when
  // the keyword selects no format.
  static bool ApplyFormatKeyword(PARAMS& params, std::string_view keyword);

 private:
  static void ApplyEffects(PARAMS& params, unsigned effects);
};
