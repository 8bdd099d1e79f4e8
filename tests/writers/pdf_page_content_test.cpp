// The page content built beside libHaru: the same operators as libHaru's own
// calls would write, deflated in slices into one valid zlib stream.
#include <gtest/gtest.h>
#include <hpdf.h>
#include <hpdf_consts.h>
#include <hpdf_utils.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PdfPageContent.h"

namespace {

std::string inflate(const std::string& deflated) {
  z_stream zs{};
  EXPECT_EQ(inflateInit(&zs), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  zs.avail_in = uInt(deflated.size());
  std::string out;
  char chunk[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    status = ::inflate(&zs, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - zs.avail_out);
  }
  inflateEnd(&zs);
  // Z_STREAM_END only when the checksum at the end matched.
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

// Path numbers are formatted apart from libHaru: every value must come out as
// libHaru's own formatting writes it, the returned end included.
TEST(PdfPageContentTest, RealNumbersAreWrittenAsLibHaruWritesThem) {
  auto check = [](float value) {
    char ours[PdfPageContent::kRealRoom];
    char theirs[HPDF_REAL_LEN + 8];
    std::memset(ours, 'x', sizeof ours);
    std::memset(theirs, 'x', sizeof theirs);
    char* ourEnd = PdfPageContent::formatReal(ours, value);
    char* theirEnd = HPDF_FToA(theirs, value, theirs + HPDF_REAL_LEN);
    ASSERT_EQ(std::string(ours, ourEnd), std::string(theirs, theirEnd)) << "value " << value;
  };
  // Whole numbers, the limits and beyond, signed zeros, values a hair beside
  // whole numbers and beside a last decimal, where the rounding turns.
  for (float v : {0.0f,
                  -0.0f,
                  1.0f,
                  -1.0f,
                  0.5f,
                  -0.5f,
                  10.0f,
                  100000.0f,
                  32767.0f,
                  -32767.0f,
                  32768.0f,
                  -40000.0f,
                  1e30f,
                  -1e30f,
                  1e-30f,
                  -1e-30f,
                  0.000004f,
                  0.000005f,
                  0.000006f,
                  -0.000004f,
                  -0.000006f,
                  2.999995f,
                  2.999996f,
                  9.99999f,
                  99.999994f,
                  12345.678f,
                  -12345.678f,
                  0.1f,
                  0.01f,
                  0.001f,
                  0.0001f,
                  0.00001f,
                  std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::lowest()})
    check(v);
  for (std::int32_t whole = -40; whole <= 40; ++whole) {
    for (float step = -1e-4f; step <= 1e-4f; step += 1e-6f) check(float(whole) + step);
  }
  // Many values over every magnitude a page shows.
  std::mt19937 random(20170);
  std::uniform_real_distribution<float> within(-33000.0f, 33000.0f);
  std::uniform_real_distribution<float> small(-2.0f, 2.0f);
  for (int i = 0; i < 200000; ++i) {
    check(within(random));
    check(small(random));
  }
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t b = bits(random);
    float v;
    std::memcpy(&v, &b, sizeof v);
    if (std::isfinite(v)) check(v);
  }
}

TEST(PdfPageContentTest, SlicesJoinIntoOneZlibStreamWithTheWholeChecksum) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += std::to_string(i * 7919 % 10007) + " " + std::to_string(i) + " l\n";
  for (std::size_t slice :
       {std::size_t(1), std::size_t(7), std::size_t(4096), text.size() - 1, text.size(), text.size() * 2}) {
    SCOPED_TRACE(slice);
    EXPECT_EQ(inflate(PdfPageContent::deflateInSlices(text, slice)), text);
  }
  EXPECT_EQ(inflate(PdfPageContent::deflateInSlices("", 4096)), "");
}

struct DocDeleter {
  void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using Doc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// The decoded content streams of a saved document that draw paths.
std::vector<std::string> pathContents(HPDF_Doc doc) {
  EXPECT_EQ(HPDF_SaveToStream(doc), HPDF_OK);
  std::string pdf(HPDF_GetStreamSize(doc), '\0');
  HPDF_UINT32 size = HPDF_UINT32(pdf.size());
  EXPECT_EQ(HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(pdf.data()), &size), HPDF_OK);
  pdf.resize(size);
  std::vector<std::string> found;
  for (std::size_t at = pdf.find("stream\r\n"); at != std::string::npos; at = pdf.find("stream\r\n", at + 1)) {
    const std::size_t begin = at + 8, end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    const std::string dict = pdf.substr(pdf.rfind("<<", at), at - pdf.rfind("<<", at));
    if (dict.find("/FlateDecode") == std::string::npos) continue;
    std::string decoded = inflate(pdf.substr(begin, end - begin));
    if (decoded.find(" m\n") != std::string::npos) found.push_back(decoded);
    at = end;
  }
  return found;
}

// The decoded content of one page drawn twice by draw(page, content): through
// libHaru's own calls (content null) and through PdfPageContent. Answers
// {libHaru's, ours}, both empty when either document failed.
template <class Draw> std::pair<std::string, std::string> contentsBothWays(Draw draw) {
  Doc plain(HPDF_New(nullptr, nullptr));
  Doc built(HPDF_New(nullptr, nullptr));
  EXPECT_TRUE(plain && built);
  if (!plain || !built) return {};
  HPDF_SetCompressionMode(plain.get(), HPDF_COMP_ALL);
  HPDF_SetCompressionMode(built.get(), HPDF_COMP_ALL);
  draw(HPDF_AddPage(plain.get()), nullptr);
  HPDF_Page page = HPDF_AddPage(built.get());
  {
    PdfPageContent content(page);
    draw(page, &content);
    content.finish();
  }
  EXPECT_EQ(HPDF_GetError(plain.get()), HPDF_OK);
  EXPECT_EQ(HPDF_GetError(built.get()), HPDF_OK);
  const auto want = pathContents(plain.get());
  const auto got = pathContents(built.get());
  EXPECT_EQ(want.size(), 1u);
  EXPECT_EQ(got.size(), 1u);
  if (want.size() != 1 || got.size() != 1) return {};
  return {want[0], got[0]};
}

// Draws the same page twice: once by libHaru's calls alone, once with the
// path operators written through PdfPageContent between libHaru's calls.
void drawPage(HPDF_Page page, PdfPageContent* content, int points) {
  auto moveTo = [&](float x, float y) { content ? content->moveTo(x, y) : void(HPDF_Page_MoveTo(page, x, y)); };
  auto lineTo = [&](float x, float y) { content ? content->lineTo(x, y) : void(HPDF_Page_LineTo(page, x, y)); };
  auto take = [&] {
    if (content) content->take();
  };
  HPDF_Page_SetLineWidth(page, 0.35f);
  HPDF_Page_SetRGBStroke(page, 1, 0.5f, 0.25f);
  take();
  // Numbers libHaru writes in its own way: negatives, fractions, tiny
  // values, and values beyond its largest real.
  moveTo(1.25f, -3.000001f);
  lineTo(123456.789f, 0.1f);
  lineTo(1e-7f, 33333.33333f);
  for (int i = 0; i < points; ++i) lineTo(float(i % 997) * 0.37f, float(i % 1009) * -1.3f);
  content ? content->stroke() : void(HPDF_Page_Stroke(page));
  HPDF_Page_MoveTo(page, 10, 10);
  HPDF_Page_Arc(page, 10, 10, 5, 0, 90);
  HPDF_Page_Stroke(page);
  take();
  moveTo(0, 0);
  lineTo(5, 5);
  lineTo(0, 5);
  content ? content->evenOddFill() : void(HPDF_Page_Eofill(page));
  HPDF_Page_SetGrayFill(page, 0.5f);
  take();
}

TEST(PdfPageContentTest, PageHoldsWhatLibHaruItselfWouldWrite) {
  // A small page (one slice) and one of several slices, deflated on threads.
  for (int points : {10, 600000}) {
    SCOPED_TRACE(points);
    const auto [want, got] =
        contentsBothWays([&](HPDF_Page page, PdfPageContent* content) { drawPage(page, content, points); });
    if (points > 100) { EXPECT_GT(got.size(), 2 * PdfPageContent::kSliceSize); }
    EXPECT_TRUE(got == want) << "content differs; sizes " << got.size() << " and " << want.size();
  }
}

// Text handed over whole (path pieces formatted on other threads) is
// deflated where it is, between the operators copied into the page's buffer:
// short and long pieces, pieces longer than a slice and a buffer nearly full
// in front of them must all come out in their order.
TEST(PdfPageContentTest, TextHandedOverWholeKeepsItsPlace) {
  std::vector<std::string> pieces;
  std::vector<std::vector<std::array<float, 2>>> piecePoints;
  std::size_t points = 0;
  for (std::size_t size : {std::size_t(100), std::size_t(70000), std::size_t(3) << 20, std::size_t(1) << 16,
                           std::size_t(900000), std::size_t(5)}) {
    std::string piece;
    std::vector<std::array<float, 2>> xy;
    while (piece.size() < size) {
      xy.push_back({float(points % 997) * 0.37f, float(points % 1009) * -1.3f});
      PdfPageContent::appendPoint(piece, xy.back()[0], xy.back()[1], " l\n");
      ++points;
    }
    pieces.push_back(std::move(piece));
    piecePoints.push_back(std::move(xy));
  }
  auto draw = [&](HPDF_Page page, PdfPageContent* content) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      HPDF_Page_SetLineWidth(page, 0.25f * float(i + 1));
      if (content) content->take();
      // Some of the buffer filled in front of the piece.
      for (int j = 0; j <= int(i) * 20000; ++j)
        content ? content->moveTo(float(j), 1) : void(HPDF_Page_MoveTo(page, float(j), 1));
      if (content) {
        content->appendText(std::string(pieces[i]));
      } else {
        for (const auto& [x, y] : piecePoints[i]) HPDF_Page_LineTo(page, x, y);
      }
      content ? content->stroke() : void(HPDF_Page_Stroke(page));
    }
  };
  const auto [want, got] = contentsBothWays(draw);
  EXPECT_TRUE(got == want) << "content differs; sizes " << got.size() << " and " << want.size();
}

// Circles and arcs are computed apart from libHaru too: every curve must come
// out as libHaru's HPDF_Page_Circle and HPDF_Page_Arc write it, for sweeps
// around each quarter turn (where an arc is cut into pieces), angles below
// zero and beyond a turn, and centres and radii of every size a page shows.
TEST(PdfPageContentTest, CirclesAndArcsAreWrittenAsLibHaruWritesThem) {
  struct Arc {
    float x, y, radius, angle1, angle2;
    bool pathOpen;
  };
  std::vector<std::array<float, 3>> circles = {
      {0, 0, 1}, {10.5f, -3.25f, 0.3f}, {32000, 32000, 5000}, {-7, 1e-3f, 1e-4f}};
  std::vector<Arc> arcs = {
      {10, 10, 5, 0, 90, false},       {10, 10, 5, 0, 90.05f, true},     {10, 10, 5, 0, 89.95f, true},
      {0, 0, 1, 0, 180, true},         {0, 0, 1, 180, 360, true},        {3, 4, 2, 45, 359.9f, false},
      {3, 4, 2, 270, 540.05f, true},   {3, 4, 2, 30, 300.08f, true},     {3, 4, 2, -30, 100, true},
      {3, 4, 2, -400, -350, false},    {3, 4, 2, 720, 900, true},        {3, 4, 2, 100, 10, true},
      {3, 4, 2, 12, 12.000001f, true}, {-15000, 20000, 1e4f, 1, 2, true}};
  std::mt19937 random(2017);
  std::uniform_real_distribution<float> place(-20000.0f, 20000.0f), size(0.01f, 500.0f), angle(0.0f, 360.0f),
      sweep(1e-6f, 359.99f);
  for (int i = 0; i < 3000; ++i) {
    circles.push_back({place(random), place(random), size(random)});
    const float a = angle(random);
    arcs.push_back({place(random), place(random), size(random), a, a + sweep(random), i % 3 != 0});
  }
  auto draw = [&](HPDF_Page page, PdfPageContent* content) {
    for (const auto& [x, y, r] : circles) {
      if (content) {
        content->moveTo(x + r, y);
        content->circle(x, y, r);
        content->stroke();
      } else {
        HPDF_Page_MoveTo(page, x + r, y);
        HPDF_Page_Circle(page, x, y, r);
        HPDF_Page_Stroke(page);
      }
    }
    for (const Arc& arc : arcs) {
      if (content) {
        if (arc.pathOpen) content->moveTo(arc.x, arc.y);
        content->arc(arc.x, arc.y, arc.radius, arc.angle1, arc.angle2, arc.pathOpen);
        content->stroke();
      } else {
        if (arc.pathOpen) HPDF_Page_MoveTo(page, arc.x, arc.y);
        HPDF_Page_Arc(page, arc.x, arc.y, arc.radius, arc.angle1, arc.angle2);
        HPDF_Page_Stroke(page);
      }
    }
  };
  const auto [want, got] = contentsBothWays(draw);
  ASSERT_NE(want.find(" c\n"), std::string::npos);
  if (got != want) {
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const std::size_t from = want.rfind('\n', at) == std::string::npos ? 0 : want.rfind('\n', at) + 1;
    FAIL() << "first difference in the line\n  libHaru: " << want.substr(from, want.find('\n', at) - from)
           << "\n  ours:    " << got.substr(from, got.find('\n', at) - from);
  }
}

// The bytes of a document saved to a file.
std::string saved(HPDF_Doc doc) {
  const std::string path = ::testing::TempDir() + "pdf_page_content_test.pdf";
  EXPECT_EQ(HPDF_SaveToFile(doc, path.c_str()), HPDF_OK);
  std::ifstream in(path, std::ios::binary);
  std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return pdf;
}

// The longest stream of a saved document as it is stored.
std::string longestStream(const std::string& pdf) {
  std::string longest;
  for (std::size_t at = pdf.find("stream\r\n"); at != std::string::npos; at = pdf.find("stream\r\n", at + 1)) {
    const std::size_t begin = at + 8, end = pdf.find("\nendstream", begin);
    if (end == std::string::npos) break;
    if (end - begin > longest.size()) longest = pdf.substr(begin, end - begin);
    at = end;
  }
  return longest;
}

// The finished content becomes the page's own stream: saved again it comes
// out the same, and in an encrypted document libHaru encrypts it (RC4 keeps
// its length) instead of the deflated bytes reaching the file as they are.
TEST(PdfPageContentTest, FinishedContentIsSavedAgainAndEncrypted) {
  auto build = [](bool encrypted) {
    Doc doc(HPDF_New(nullptr, nullptr));
    EXPECT_TRUE(doc);
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    HPDF_Page page = HPDF_AddPage(doc.get());
    {
      PdfPageContent content(page);
      drawPage(page, &content, 300000);
      content.finish();
    }
    if (encrypted) {
      EXPECT_EQ(HPDF_SetPassword(doc.get(), "owner", "user"), HPDF_OK);
      EXPECT_EQ(HPDF_SetEncryptionMode(doc.get(), HPDF_ENCRYPT_R3, 16), HPDF_OK);
    }
    return doc;
  };
  Doc plain = build(false);
  const std::string first = saved(plain.get());
  EXPECT_EQ(saved(plain.get()), first);
  const std::string content = longestStream(first);
  ASSERT_GT(content.size(), 2 * PdfPageContent::kSliceSize / 5);
  EXPECT_EQ(inflate(content).size(), pathContents(plain.get())[0].size());

  Doc locked = build(true);
  const std::string encrypted = longestStream(saved(locked.get()));
  EXPECT_EQ(HPDF_GetError(locked.get()), HPDF_OK);
  EXPECT_EQ(encrypted.size(), content.size());
  EXPECT_NE(encrypted, content);
}

}  // namespace
