// String literals, numbers and layer identifiers of the viewer script.
#include <gtest/gtest.h>

#include "SnapText.h"

namespace {

using writertext::decodeCapturedText;
using writertext::jsString;
using writertext::LayerIdentifiers;

struct LiteralCase {
  const wchar_t* text;
  const char* literal;
};

class JsStringTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(JsStringTest, EscapesWhatJavaScriptNeeds) { EXPECT_EQ(jsString(OdString(GetParam().text)), GetParam().literal); }

INSTANTIATE_TEST_SUITE_P(Texts, JsStringTest,
                         ::testing::Values(LiteralCase{L"plain", "plain"}, LiteralCase{L"a\"b'c", "a\\\"b\\'c"},
                                           LiteralCase{L"back\\", "back\\\\"}, LiteralCase{L"\\\"", "\\\\\\\""},
                                           LiteralCase{L"\\U+00B0", "\\\\U+00B0"}, LiteralCase{L"**u", "**u"},
                                           LiteralCase{L"line\nbreak\ttab\x01", "line\\nbreak\\ttab\\u0001"},
                                           LiteralCase{L"</script>", "\\u003C/script\\u003E"},
                                           LiteralCase{L"caf\u00e9", "caf\\u00E9"},
                                           LiteralCase{L"\U0001F600", "\\uD83D\\uDE00"},
                                           LiteralCase{L"\u2028", "\\u2028"}));

struct DecodeCase {
  const wchar_t* captured;
  const wchar_t* plain;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// The capture's text form: doubled backslashes, "\u" escapes, escaped quotes.
TEST_P(DecodeTest, GivesThePlainText) {
  EXPECT_EQ(decodeCapturedText(OdString(GetParam().captured)).wide(), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Texts, DecodeTest,
                         ::testing::Values(DecodeCase{L"C:\\\\temp", L"C:\\temp"},
                                           DecodeCase{L"45\\u00B0", L"45\u00b0"}, DecodeCase{L"\\'a\\\"", L"'a\""},
                                           DecodeCase{L"\\\\(x\\\\)", L"(x)"},
                                           DecodeCase{L"\\uD83D\\uDE00", L"\U0001F600"}, DecodeCase{L"\\u12", L"\\u12"},
                                           DecodeCase{L"end\\", L"end\\"}, DecodeCase{L"\\uDE00", L"\uFFFD"}));

TEST(JsNumberTest, LocaleFreeGeneralForm) {
  EXPECT_EQ(writertext::number(2500), "2500");
  EXPECT_EQ(writertext::number(0.5), "0.5");
  EXPECT_EQ(writertext::number(1234567), "1.23457e+06");
  EXPECT_EQ(writertext::number(-0.0), "0");
  EXPECT_EQ(writertext::number(std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(writertext::number(std::numeric_limits<double>::infinity()), "0");
}

struct IdCase {
  const wchar_t* name;
  const char* id;
};

class LayerIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(LayerIdTest, BaseIdentifier) {
  OdString name(GetParam().name);
  name.trimLeft();
  name.trimRight();
  EXPECT_EQ(LayerIdentifiers::baseIdentifier(name), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Names, LayerIdTest,
                         ::testing::Values(IdCase{L" Walls & Doors ", "Walls_and_Doors"}, IdCase{L"A-1.2", "A_1_2"},
                                           IdCase{L"Stra\u00dfe", "StraSSe"}, IdCase{L"\u00c6r\u00f8", "AEroe"},
                                           IdCase{L"a___b", "a__b"}, IdCase{L"A+B", "A_B"},
                                           IdCase{L"O'Brien", "O_Brien"}, IdCase{L"45\u00b0", "45uB0"},
                                           IdCase{L"K\u00fcche", "Kuche"}, IdCase{L"\\U+00C4rger", "Arger"},
                                           IdCase{L"\u4e2d\u6587", "u4E2Du6587"}, IdCase{L"a/b:c", "a_b_c"},
#ifdef _WIN32
                                           // UTF-16 texts: a character beyond the first plane
                                           // arrives as two surrogates.
                                           IdCase{L"\U0001F600", "uD83DuDE00"}));
#else
                                           IdCase{L"\U0001F600", "u1F600"}));
#endif

TEST(LayerIdentifiersTest, DistinctNamesGetDistinctIdentifiers) {
  LayerIdentifiers ids;
  EXPECT_EQ(ids.idFor(L"A B"), "A_B");
  EXPECT_EQ(ids.idFor(L"A-B"), "A_B_2");
  EXPECT_EQ(ids.idFor(L" A B "), "A_B");      // the same layer once trimmed
  EXPECT_EQ(ids.idFor(L"thumb"), "thumb_2");  // layer_thumb is the thumbnail's
  EXPECT_EQ(ids.idFor(L"a"), "a");
  EXPECT_EQ(ids.idFor(L"A"), "A");
}

}  // namespace
