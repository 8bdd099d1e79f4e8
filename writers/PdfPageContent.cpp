#include "PdfPageContent.h"

#include "OdUsableCores.h"

#include <hpdf_conf.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <hpdf_utils.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace {

// zlib's effort 2: a content stream of path operators comes out about a
// tenth larger than at the default 6, deflated in a fifth of the time; the
// page is most of the work of the whole file.
constexpr int kLevel = 2;

// One slice as raw deflate blocks: the last ends the stream, the others end
// on a byte boundary (a sync flush) so that the next slice can follow.
PdfPageContent::Slice deflateSlice(std::string input, bool last) {
  PdfPageContent::Slice slice;
  slice.length = input.size();
  slice.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(input.data()), uInt(input.size()));
  z_stream zs{};
  if (deflateInit2(&zs, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib could not start deflating the page");
  zs.next_in = reinterpret_cast<Bytef*>(input.data());
  zs.avail_in = uInt(input.size());
  // Path operators deflate to two fifths or less at this effort: half is
  // room enough as a start (the buffer grows when not), and slices being
  // deflated at once do not each hold a buffer as large as their input.
  slice.data.resize(input.size() / 2 + 4096);
  std::size_t produced = 0;
  int status = Z_OK;
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    if (produced == slice.data.size()) slice.data.resize(slice.data.size() * 2);
    zs.next_out = reinterpret_cast<Bytef*>(slice.data.data() + produced);
    zs.avail_out = uInt(slice.data.size() - produced);
    status = deflate(&zs, flush);
    produced = slice.data.size() - zs.avail_out;
    if (status == Z_STREAM_ERROR) break;
    if (last ? status == Z_STREAM_END : (zs.avail_in == 0 && zs.avail_out != 0)) break;
  }
  deflateEnd(&zs);
  if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib could not deflate the page");
  slice.data.resize(produced);
  return slice;
}

// The first two bytes of the zlib stream: deflate with a 32 KiB window, the
// "fast" effort class (levels 2 to 5), and the header's check bits.
constexpr std::string_view kZlibHeader{"\x78\x5E", 2};

// The last four bytes: the checksum of the whole text, high byte first.
std::string zlibTrailer(uLong adler) {
  std::string trailer;
  for (int shift = 24; shift >= 0; shift -= 8) trailer += char((adler >> shift) & 0xFF);
  return trailer;
}

// libHaru writes a stream's /Filter entry from the stream's own filter flags
// and deflates the data itself when the flags ask for it. A stream that is
// deflated already carries no flags and names its filter from the dictionary
// hook that libHaru calls after the other entries.
HPDF_STATUS writeFlateFilterEntry(HPDF_Dict, HPDF_Stream out) {
  return HPDF_Stream_WriteStr(out, "/Filter /FlateDecode\012");
}

}  // namespace

unsigned pdfPiecesInFlight() { return std::max(2u, odUsableCores()); }

PdfPageContent::PdfPageContent(HPDF_Page page)
    : page_(page),
      stream_(static_cast<HPDF_PageAttr>(page->attr)->stream),
      deflateHere_(static_cast<HPDF_PageAttr>(page->attr)->contents->write_fn == nullptr) {
  if (deflateHere_) {
    // libHaru writes its operators to a stream of their own, taken from by
    // take(); the page's stream receives the deflated slices as they are
    // done, so that each is let go at once.
    operators_ = HPDF_MemStream_New(page->mmgr, HPDF_STREAM_BUF_SIZ);
    if (!operators_) throw std::runtime_error("the page content could not be started");
    static_cast<HPDF_PageAttr>(page->attr)->stream = operators_;
  }
  buffer_.resize(kSliceSize + 4096);
}

PdfPageContent::~PdfPageContent() {
  for (auto& slice : slices_) {
    if (slice.valid()) slice.wait();
  }
  if (operators_) {
    static_cast<HPDF_PageAttr>(page_->attr)->stream = stream_;
    HPDF_Stream_Free(operators_);
  }
}

void PdfPageContent::store(std::string_view bytes) {
  if (HPDF_Stream_Write(stream_, reinterpret_cast<const HPDF_BYTE*>(bytes.data()), HPDF_UINT(bytes.size())) != HPDF_OK)
    throw std::runtime_error("the page content could not be stored");
}

void PdfPageContent::storeSlices(bool all) {
  while (!slices_.empty() && (all || slices_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    const Slice slice = slices_.front().get();
    slices_.pop_front();
    store(slice.data);
    adler_ = adler32_combine(adler_, slice.adler, z_off_t(slice.length));
  }
}

void PdfPageContent::take() {
  HPDF_Stream from = operators_ ? operators_ : stream_;
  if (HPDF_Stream_Size(from) == 0) return;
  const HPDF_UINT count = HPDF_MemStream_GetBufCount(from);
  for (HPDF_UINT i = 0; i < count; ++i) {
    HPDF_UINT length = 0;
    const HPDF_BYTE* bytes = HPDF_MemStream_GetBufPtr(from, i, &length);
    if (bytes && length) append(std::string_view(reinterpret_cast<const char*>(bytes), length));
  }
  HPDF_MemStream_FreeData(from);
}

namespace {

// "00" to "99": two digits of a number written at once.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A number below 100000 without leading zeros.
char* writeWhole(char* out, std::uint32_t w) {
  if (w < 10) {
    *out++ = char('0' + w);
  } else if (w < 100) {
    std::memcpy(out, kDigitPairs + 2 * w, 2);
    out += 2;
  } else if (w < 1000) {
    *out++ = char('0' + w / 100);
    std::memcpy(out, kDigitPairs + 2 * (w % 100), 2);
    out += 2;
  } else {
    if (w >= 10000) *out++ = char('0' + w / 10000);
    std::memcpy(out, kDigitPairs + 2 * (w / 100 % 100), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (w % 100), 2);
    out += 4;
  }
  return out;
}

// Five decimal digits after a point, without trailing zeros (no point when
// all are zero), then the terminating zero.
char* writeDecimals(char* out, const char (&decimals)[5]) {
  int kept = 5;
  while (kept > 0 && decimals[kept - 1] == '0') --kept;
  if (kept > 0) {
    *out++ = '.';
    std::memcpy(out, decimals, std::size_t(kept));
    out += kept;
  }
  *out = 0;
  return out;
}

}  // namespace

char* PdfPageContent::formatReal(char* out, float value) {
  // Values libHaru would handle through undefined conversions are left to it.
  if (!std::isfinite(value)) return HPDF_FToA(out, value, out + HPDF_REAL_LEN);
  value = std::clamp(value, float(HPDF_LIMIT_MIN_REAL), float(HPDF_LIMIT_MAX_REAL));
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  // The same rounding as libHaru's, step by step in its types: the whole part
  // of the value nudged up by half the last decimal (in double), then the
  // rest nudged likewise (in double, kept as float) and scaled in float.
  const auto whole = static_cast<std::int32_t>(double(value) + 0.000005);
  const float rest = value - float(whole);
  const auto fraction = static_cast<std::int32_t>(float(double(rest) + 0.000005) * 100000.0f);
  // The whole part (at most five digits below the limit), then five
  // decimals, the lowest digits of the fraction, without trailing zeros;
  // both two digits at a time.
  if (whole < 100000 && fraction >= 0 && fraction < 100000) {
    out = writeWhole(out, std::uint32_t(whole));
    char decimals[5];
    const auto f = std::uint32_t(fraction);
    decimals[0] = char('0' + f / 10000);
    std::memcpy(decimals + 1, kDigitPairs + 2 * (f / 100 % 100), 2);
    std::memcpy(decimals + 3, kDigitPairs + 2 * (f % 100), 2);
    return writeDecimals(out, decimals);
  }
  // Digit by digit otherwise; 0 when there is no whole part.
  char digits[12];
  char* at = digits + sizeof digits;
  std::int32_t w = whole;
  do {
    *--at = char('0' + w % 10);
    w /= 10;
  } while (w > 0);
  const std::size_t wholeLength = std::size_t(digits + sizeof digits - at);
  std::memcpy(out, at, wholeLength);
  out += wholeLength;
  char decimals[5];
  std::int32_t f = fraction;
  for (int i = 4; i >= 0; --i) {
    decimals[i] = char('0' + f % 10);
    f /= 10;
  }
  return writeDecimals(out, decimals);
}

void PdfPageContent::grow(std::size_t more) { buffer_.resize(std::max(buffer_.size() * 2, used_ + more + 4096)); }

void PdfPageContent::point(float x, float y, std::string_view op) {
  // Both numbers with their ends, the space and the operator.
  const std::size_t most = 2 * (HPDF_REAL_LEN + 2) + op.size();
  if (buffer_.size() - used_ < most) grow(most);
  char* const start = buffer_.data() + used_;
  char* end = formatReal(start, x);
  *end++ = ' ';
  end = formatReal(end, y);
  std::memcpy(end, op.data(), op.size());
  used_ += std::size_t(end - start) + op.size();
  if (deflateHere_ && used_ >= kSliceSize) startSlice(false);
}

namespace {

// libHaru's constants for curves: the control point distance of a quarter
// circle as a part of the radius, and its value of pi.
constexpr float kKappa = 0.552f;
constexpr float kPi = 3.14159f;

// Numbers with a space after each and the operator last, in one piece.
struct OperatorLine {
  char text[6 * (HPDF_REAL_LEN + 1) + 4];
  char* end = text;
  void number(float value) {
    end = PdfPageContent::formatReal(end, value);
    *end++ = ' ';
  }
  std::string_view finish(std::string_view op) {
    std::memcpy(end - 1, op.data(), op.size());
    return {text, std::size_t(end - 1 - text) + op.size()};
  }
};

}  // namespace

void PdfPageContent::circle(float x, float y, float radius) {
  // Every value in float, as libHaru computes it from its float arguments.
  const float k = radius * kKappa;
  OperatorLine start;
  start.number(x - radius);
  start.number(y);
  append(start.finish(" m\n"));
  const float curves[4][6] = {
      {x - radius, y + k, x - k, y + radius, x, y + radius},
      {x + k, y + radius, x + radius, y + k, x + radius, y},
      {x + radius, y - k, x + k, y - radius, x, y - radius},
      {x - k, y - radius, x - radius, y - k, x - radius, y},
  };
  for (const auto& curve : curves) {
    OperatorLine line;
    for (float value : curve) line.number(value);
    append(line.finish(" c\n"));
  }
}

void PdfPageContent::arc(float x, float y, float radius, float angle1, float angle2, bool pathOpen) {
  // The steps and types follow libHaru's, so that the numbers come out the
  // same: angles in float, whole quarters first, the rest last.
  while (angle1 < 0 || angle2 < 0) {
    angle1 = angle1 + 360;
    angle2 = angle2 + 360;
  }
  bool joined = false;
  for (;;) {
    if (std::fabs(double(angle2 - angle1)) <= 90) {
      arcPiece(x, y, radius, angle1, angle2, joined, pathOpen);
      return;
    }
    const float next = angle2 > angle1 ? angle1 + 90 : angle1 - 90;
    arcPiece(x, y, radius, angle1, next, joined, pathOpen);
    pathOpen = true;
    angle1 = next;
    if (std::fabs(double(angle1 - angle2)) < 0.1) break;
    joined = true;
  }
}

void PdfPageContent::arcPiece(float x, float y, float radius, float angle1, float angle2, bool joined, bool pathOpen) {
  // The piece's end points on the circle, its control points where the
  // tangents meet at the thirds, turned to the piece's middle direction.
  const double turn = (90 - double(angle1 + angle2) / 2) / 180 * double(kPi);
  const double half = double(angle2 - angle1) / 2 / 180 * double(kPi);
  const double r = radius;
  const double rx0 = r * std::cos(half);
  const double ry0 = r * std::sin(half);
  const double rx2 = (r * 4.0 - rx0) / 3.0;
  const double ry2 = ((r * 1.0 - rx0) * (rx0 - r * 3.0)) / (3.0 * ry0);
  const double rx1 = rx2, ry1 = -ry2, rx3 = rx0, ry3 = -ry0;
  const double c = std::cos(turn), s = std::sin(turn);
  const double px = x, py = y;
  if (!joined) {
    OperatorLine start;
    start.number(float(rx0 * c - ry0 * s + px));
    start.number(float(rx0 * s + ry0 * c + py));
    append(start.finish(pathOpen ? " l\n" : " m\n"));
  }
  OperatorLine line;
  line.number(float(rx1 * c - ry1 * s + px));
  line.number(float(rx1 * s + ry1 * c + py));
  line.number(float(rx2 * c - ry2 * s + px));
  line.number(float(rx2 * s + ry2 * c + py));
  line.number(float(rx3 * c - ry3 * s + px));
  line.number(float(rx3 * s + ry3 * c + py));
  append(line.finish(" c\n"));
}

void PdfPageContent::startSlice(bool last) {
  if (!headerStored_) {
    store(kZlibHeader);
    headerStored_ = true;
  }
  // Slices done are stored in order; a bounded number are deflated at once,
  // so that a page drawn faster than it is deflated does not pile up its
  // text in memory.
  storeSlices(false);
  if (slices_.size() >= pdfPiecesInFlight()) {
    slices_.front().wait();
    storeSlices(false);
  }
  std::string input;
  buffer_.resize(used_);
  input.swap(buffer_);
  used_ = 0;
  if (!last) buffer_.resize(kSliceSize + 4096);
  slices_.push_back(std::async(std::launch::async, deflateSlice, std::move(input), last));
}

void PdfPageContent::finish() {
  if (finished_) return;
  finished_ = true;
  take();
  HPDF_Dict contents = static_cast<HPDF_PageAttr>(page_->attr)->contents;
  if (!deflateHere_) {
    // A libHaru whose streams use the hook already: it deflates the page.
    store(std::string_view(buffer_.data(), used_));
    std::string().swap(buffer_);
    used_ = 0;
    return;
  }
  startSlice(true);
  storeSlices(true);
  store(zlibTrailer(adler_));
  static_cast<HPDF_PageAttr>(page_->attr)->stream = stream_;
  HPDF_Stream_Free(operators_);
  operators_ = nullptr;
  contents->filter = HPDF_STREAM_FILTER_NONE;
  contents->write_fn = writeFlateFilterEntry;
}

std::string PdfPageContent::deflateInSlices(std::string_view text, std::size_t sliceSize) {
  sliceSize = std::max<std::size_t>(sliceSize, 1);
  std::string out(kZlibHeader);
  uLong adler = adler32(0, nullptr, 0);
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(sliceSize, text.size() - at);
    const bool last = at + n == text.size();
    const Slice slice = deflateSlice(std::string(text.substr(at, n)), last);
    out += slice.data;
    adler = adler32_combine(adler, slice.adler, z_off_t(slice.length));
    at += n;
  } while (at < text.size());
  return out + zlibTrailer(adler);
}
