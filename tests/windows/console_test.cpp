// The Windows program's console: the drawing password read from standard
// input, and standard output written in the code page when redirected.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Converter.h"
#include "OdKitInit.h"
#include "WindowsConsole.h"

namespace {

// A stream that reads the given bytes, as standard input would.
std::FILE* inputOf(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  if (!f) return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

TEST(DrawingPassword, OneLineUpToNineCharactersUpperCased) {
  struct Case {
    const char* typed;
    const wchar_t* password;
  };
  const Case cases[] = {
      {"secret\n", L"SECRET"},
      {"Secret\r\n", L"SECRET"},
      {"abcdefghijklmno\n", L"ABCDEFGHI"},  // only the first nine count
      {"abc", L"ABC"},                      // no line end before the input ends
      {"\n", L""},
      {"", L""},
      {"first\nsecond\n", L"FIRST"},  // one line only
  };
  for (const Case& c : cases) {
    std::FILE* in = inputOf(c.typed);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(readDrawingPassword(in).wide(), std::wstring(c.password)) << c.typed;
    std::fclose(in);
  }
}

TEST(DrawingPassword, TheRestOfALongLineIsNotLeftForTheNextRead) {
  std::FILE* in = inputOf("abcdefghijklmno\nnext\n");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(readDrawingPassword(in).wide(), L"ABCDEFGHI");
  EXPECT_EQ(readDrawingPassword(in).wide(), L"NEXT");
  std::fclose(in);
}

TEST(DrawingPassword, PromptNamesTheDrawingAndAnEmptyAnswerIsNoPassword) {
  std::FILE* in = inputOf("pw\n\n");
  ASSERT_NE(in, nullptr);
  std::ostringstream out;
  OdString password;
  EXPECT_TRUE(askDrawingPassword(OdString(L"c:\\d\\plan.dwg"), out, in, password));
  EXPECT_EQ(out.str(), "Enter password to open drawing: c:\\d\\plan.dwg\n");
  EXPECT_EQ(password.wide(), L"PW");
  EXPECT_FALSE(askDrawingPassword(OdString(L"plan.dwg"), out, in, password));
  EXPECT_TRUE(password.isEmpty());
  std::fclose(in);
}

TEST(ConsoleOutput, RedirectedOutputIsInTheCodePageEvenWhenACharacterIsSplit) {
  EXPECT_EQ(utf8ToCodePage("Gr\xC3\xBC\xC3\x9F"
                           "e",
                           1252),
            "Gr\xFC\xDF"
            "e");
  EXPECT_EQ(utf8ToCodePage("", 1252), "");

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "cvn-console-test.txt";
  {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    {
      WindowsConsoleBuffer buffer(handle);
      EXPECT_FALSE(buffer.isConsole());
      std::ostream out(&buffer);
      out << "a\xC3" << std::flush;  // the first byte of "ü" alone
      out << "\xBC"
             "b\n"
          << std::flush;
    }
    CloseHandle(handle);
  }
  std::ifstream in(file, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(file);
  EXPECT_EQ(written, utf8ToCodePage("a\xC3\xBC"
                                    "b\n",
                                    CP_ACP));
  if (GetACP() == 1252) {
    EXPECT_EQ(written,
              "a\xFC"
              "b\n");
  }
}

TEST(ConverterShutdown, TheConverterEndsTheKitsRunTime) {
  {
    Converter converter;
    EXPECT_NE(odHostAppServices(), nullptr);
  }
  EXPECT_EQ(odHostAppServices(), nullptr);
}

}  // namespace
