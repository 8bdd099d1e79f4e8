#include "CommandHelp.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(CommandHelp, TableShape) {
  EXPECT_EQ(std::ranges::count_if(CommandHelp, [](const HelpRow& r) { return r.keyword.empty(); }), 14);
  EXPECT_EQ(CommandHelp.back().keyword, "Z");
  EXPECT_EQ(CommandHelp.front().text, "Input/Output Parameters");
  for (const HelpRow& row : CommandHelp) EXPECT_TRUE(row.rasterMark == "*R " || row.rasterMark == "   ");
}

TEST(CommandHelp, PrintedTableMatchesGolden) {
  CaptureStdout out;
  PrintCommandHelp();
  const std::string text = out.text();
  EXPECT_EQ(text, readFixture("help.txt"));
  EXPECT_NE(text.find("\nHI[GH]RES" + std::string(15, ' ') + "High Precision Output (PDF or DWF)\n"), std::string::npos);
  EXPECT_NE(text.find("\nAU[TOTRIM]         *R   Trim Whitespace from Raster Image\n"), std::string::npos);
}

TEST(CommandHelp, HistoryMatchesGolden) {
  CaptureStdout out;
  PrintProgramHistory();
  const std::string text = out.text();
  EXPECT_EQ(text, readFixture("history.txt"));
  EXPECT_EQ(std::ranges::count(text, '\n'), 205);
  EXPECT_TRUE(text.starts_with("                         Program History\n"
                               "1.08      Fixed vectorization bug introduced by undocumented\n"
                               "9/7/11    change in toolkit\n"
                               "1.00      Initial Release of Corvane 2011\n"
                               "5/9/11    Includes Support for AutoCAD 2011\n"));
  EXPECT_TRUE(text.ends_with("2.03      Various minor fixes\n3/23/05  \n"));
}

}  // namespace
