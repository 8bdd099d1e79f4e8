// Numbers of DXF values read to the same double as std::from_chars gives,
// whichever way the reader takes to them.
#include "DxfTokenizer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// The double std::from_chars reads from the whole text (after a leading '+').
bool reference(std::string s, double& out) {
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

void expectSameAsFromChars(const std::string& s) {
  double expected = 0, got = 0;
  const bool ok = reference(s, expected);
  ASSERT_EQ(dxfParseDouble(s, got), ok) << s;
  if (ok) { EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << s << ": " << got << " != " << expected; }
}

TEST(DxfNumbers, EdgeFormsReadAsFromCharsReadsThem) {
  for (const char* s : {"0",
                        "-0",
                        "0.0",
                        "-0.000000",
                        "+1.5",
                        "1.",
                        ".5",
                        "-.5",
                        "5.",
                        "-",
                        ".",
                        "1..2",
                        "1.2.3",
                        "1e5",
                        "1.5E-3",
                        "9007199254740991",
                        "9007199254740992",
                        "9007199254740993",
                        "900719925474099.3",
                        "0.1",
                        "0.3",
                        "1234.567890",
                        "-9999.999999",
                        "0.0000000000000000000001",
                        "0.00000000000000000000001",
                        "1234567890123456",
                        "12345678901234567",
                        "0.12345678901234567",
                        "00012.5000",
                        "inf",
                        "nan",
                        "1x",
                        "1 2"})
    expectSameAsFromChars(s);
}

TEST(DxfNumbers, RandomDecimalsReadAsFromCharsReadsThem) {
  std::mt19937_64 random(17);
  char text[64];
  for (int i = 0; i < 200000; ++i) {
    const int decimals = int(random() % 18);
    const double magnitude = std::ldexp(double(random() >> 11), -int(random() % 80));
    std::snprintf(text, sizeof text, "%.*f", decimals, (random() & 1) ? -magnitude : magnitude);
    expectSameAsFromChars(text);
  }
}

}  // namespace
