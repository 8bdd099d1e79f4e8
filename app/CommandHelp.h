// The program's keyword help table and its history.
#pragma once
#include <array>
#include <string_view>

// One row of the help table. A heading row has an empty keyword; a
// continuation row has one or two blanks as its keyword.
struct HelpRow {
  std::string_view keyword;
  std::string_view rasterMark;  // "*R " for raster options, else three blanks
  std::string_view text;
};

extern const std::array<HelpRow, 235> CommandHelp;

// Prints the help table ("?") on standard output.
void PrintCommandHelp();
// Prints the program history ("HIS", "HISTORY") on standard output.
void PrintProgramHistory();
