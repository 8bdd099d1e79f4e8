#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "CaptureTestWriter.h"

TEST(CoordinateText, FixedTextWithoutUselessZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{12, "12"},       {12.5, "12.5"},     {12.25, "12.25"}, {0.1, "0.1"},     {-0.004, "-0"},
               {2500, "2500"},   {100.05, "100.05"}, {0, "0"},         {-0.001, "-0"},   {7.10000001, "7.1"},
               {-12.5, "-12.5"}, {1234, "1234"}};
  CaptureTestWriter w;
  for (const auto& c : cases) {
    EXPECT_STREQ(w.p2x(c.value), c.text) << c.value;
    EXPECT_STREQ(w.p2y(c.value), c.text) << c.value;
  }
  std::string half = w.p2x(0.005);
  EXPECT_TRUE(half == "0.01" || half == "0") << half;
}

TEST(CoordinateText, HugeAndNonFiniteValuesNeverOverflow) {
  CaptureTestWriter w;
  EXPECT_STREQ(w.p2x(std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_STREQ(w.p2y(std::numeric_limits<double>::infinity()), "0");
  EXPECT_STREQ(w.p2x(-std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(std::string(w.p2x(1e20)), "100000000000000000000");
  EXPECT_GT(std::string(w.p2x(1e300)).size(), 300u);
}

TEST(CoordinateText, XAndYTextsAreSeparate) {
  CaptureTestWriter w;
  int before = w.p2xCount;
  const char* x = w.p2x(1.5);
  const char* y = w.p2y(2.5);
  EXPECT_STREQ(x, "1.5");
  EXPECT_STREQ(y, "2.5");
  w.p2x(3);
  EXPECT_STREQ(w.numberBuffer.c_str(), "3");
  EXPECT_STREQ(y, "2.5");
  EXPECT_EQ(w.p2xCount, before + 2);
}

TEST(CoordinateText, LargerPrecisionCutsOnlyTrailingZeros) {
  CaptureTestWriter w;
  w.SetPrecision(4);
  EXPECT_STREQ(w.p2x(1.0045), "1.0045");
  EXPECT_STREQ(w.p2x(1.25), "1.25");
}
