#include "PdfPageContent.h"

#include "OdUsableCores.h"

#include <hpdf_conf.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <hpdf_utils.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace {

// zlib's least effort: a content stream of path operators comes out about a
// fortieth larger than at effort 2 and a tenth larger than at the default 6,
// deflated in a good deal less time; the page is most of the work of the
// whole file.
constexpr int kLevel = 1;

using Bytes = PdfPageContent::Bytes;

Bytes allocateBytes(std::size_t size) {
  Bytes bytes(static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1))));
  if (!bytes) throw std::bad_alloc();
  return bytes;
}

// The block resized in place where the allocator can; its first bytes kept.
void resizeBytes(Bytes& bytes, std::size_t size) {
  void* resized = std::realloc(bytes.get(), std::max<std::size_t>(size, 1));
  if (!resized) throw std::bad_alloc();
  static_cast<void>(bytes.release());
  bytes.reset(static_cast<char*>(resized));
}

// The chunks' text, one after the other, as raw deflate blocks into out (of
// capacity bytes, grown when too small): the last slice ends the stream,
// the others end on a byte boundary (a sync flush) so that the next slice
// can follow. The page's buffers among the chunks travel back with the
// slice.
PdfPageContent::Slice deflateSlice(std::vector<PdfPageContent::Chunk> chunks, Bytes out, std::size_t capacity,
                                   bool last) {
  PdfPageContent::Slice slice;
  slice.adler = adler32(0, nullptr, 0);
  z_stream zs{};
  if (deflateInit2(&zs, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib could not start deflating the page");
  std::size_t produced = 0;
  int status = Z_OK;
  for (std::size_t i = 0; i < chunks.size() && status != Z_STREAM_ERROR; ++i) {
    PdfPageContent::Chunk& chunk = chunks[i];
    slice.length += chunk.length;
    slice.adler = adler32(slice.adler, reinterpret_cast<const Bytef*>(chunk.text.data()), uInt(chunk.length));
    zs.next_in = reinterpret_cast<Bytef*>(chunk.text.data());
    zs.avail_in = uInt(chunk.length);
    const bool final = i + 1 == chunks.size();
    const int flush = !final ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      if (produced == capacity) {
        capacity = capacity * 2 + 4096;
        resizeBytes(out, capacity);
      }
      zs.next_out = reinterpret_cast<Bytef*>(out.get() + produced);
      zs.avail_out = uInt(capacity - produced);
      status = deflate(&zs, flush);
      produced = capacity - zs.avail_out;
      if (status == Z_STREAM_ERROR) break;
      if (flush == Z_FINISH ? status == Z_STREAM_END : zs.avail_in == 0 && zs.avail_out != 0) break;
    }
  }
  deflateEnd(&zs);
  if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib could not deflate the page");
  slice.data = std::move(out);
  slice.size = produced;
  for (PdfPageContent::Chunk& chunk : chunks) {
    if (chunk.buffer) slice.buffers.push_back(std::move(chunk.text));
  }
  return slice;
}

// Room for a slice's deflated blocks: path operators deflate to two fifths
// or less, so half is room enough as a start (the block grows when not).
std::size_t deflatedRoom(std::size_t length) { return length / 2 + 4096; }

// The first two bytes of the zlib stream: deflate with a 32 KiB window, the
// "fastest" effort class (level 1), and the header's check bits.
constexpr std::string_view kZlibHeader{"\x78\x01", 2};

// The last four bytes: the checksum of the whole text, high byte first.
std::string zlibTrailer(uLong adler) {
  std::string trailer;
  for (int shift = 24; shift >= 0; shift -= 8) trailer += char((adler >> shift) & 0xFF);
  return trailer;
}

}  // namespace

void PdfPageContent::FreeBytes::operator()(char* bytes) const { std::free(bytes); }

// The page's finished stream as libHaru reads it when it saves the document.
// libHaru names the stream's filter through the dictionary hook, which it
// calls with the file's stream just before it copies this stream there; an
// unencrypted document then gets the slices written whole, in one read. An
// encrypted one reads them in libHaru's buffers, which it encrypts.
struct PdfPageContent::Deflated {
  struct Piece {
    Bytes data;
    std::size_t size = 0;
  };
  std::vector<Piece> pieces;
  std::size_t size = 0;
  // The read position: a piece and a place in it.
  std::size_t piece = 0;
  std::size_t offset = 0;
  // The document's trailer, which names the encryption when there is one.
  HPDF_Dict trailer = nullptr;
  // The file's stream, between the hook and the copy that follows it.
  HPDF_Stream out = nullptr;

  void add(Bytes data, std::size_t bytes) {
    size += bytes;
    pieces.push_back({std::move(data), bytes});
  }
  void add(std::string_view bytes) {
    Bytes data = allocateBytes(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    add(std::move(data), bytes.size());
  }
  std::size_t position() const {
    std::size_t at = offset;
    for (std::size_t i = 0; i < piece && i < pieces.size(); ++i) at += pieces[i].size;
    return at;
  }
  void seek(std::size_t at) {
    piece = 0;
    while (piece < pieces.size() && at >= pieces[piece].size) at -= pieces[piece++].size;
    offset = piece < pieces.size() ? at : 0;
  }
  bool encrypted() const { return trailer && HPDF_Dict_GetItem(trailer, "Encrypt", HPDF_OCLASS_DICT) != nullptr; }

  static Deflated& of(HPDF_Stream stream) { return *static_cast<Deflated*>(stream->attr); }

  static HPDF_STATUS read(HPDF_Stream stream, HPDF_BYTE* bytes, HPDF_UINT* size) {
    Deflated& content = of(stream);
    HPDF_Stream out = std::exchange(content.out, nullptr);
    if (out && !content.encrypted()) {
      for (; content.piece < content.pieces.size(); ++content.piece, content.offset = 0) {
        const Piece& p = content.pieces[content.piece];
        const HPDF_STATUS status = HPDF_Stream_Write(
            out, reinterpret_cast<const HPDF_BYTE*>(p.data.get()) + content.offset, HPDF_UINT(p.size - content.offset));
        if (status != HPDF_OK) return status;
      }
      *size = 0;
      return HPDF_STREAM_EOF;
    }
    std::size_t copied = 0;
    while (copied < *size && content.piece < content.pieces.size()) {
      const Piece& p = content.pieces[content.piece];
      const std::size_t n = std::min<std::size_t>(*size - copied, p.size - content.offset);
      std::memcpy(bytes + copied, p.data.get() + content.offset, n);
      copied += n;
      content.offset += n;
      if (content.offset == p.size) {
        ++content.piece;
        content.offset = 0;
      }
    }
    const bool end = copied < *size;
    *size = HPDF_UINT(copied);
    return end ? HPDF_STREAM_EOF : HPDF_OK;
  }
  static HPDF_STATUS seek(HPDF_Stream stream, HPDF_INT pos, HPDF_WhenceMode mode) {
    Deflated& content = of(stream);
    long long at = pos;
    if (mode == HPDF_SEEK_CUR) at += static_cast<long long>(content.position());
    if (mode == HPDF_SEEK_END) at = static_cast<long long>(content.size) - pos;
    if (at < 0 || at > static_cast<long long>(content.size)) return HPDF_SetError(stream->error, HPDF_STREAM_EOF, 0);
    content.seek(std::size_t(at));
    return HPDF_OK;
  }
  static HPDF_INT32 tell(HPDF_Stream stream) { return HPDF_INT32(of(stream).position()); }
  static HPDF_UINT32 streamSize(HPDF_Stream stream) { return HPDF_UINT32(of(stream).size); }
  static void release(HPDF_Stream stream) {
    delete static_cast<Deflated*>(stream->attr);
    stream->attr = nullptr;
  }
};

namespace {

// libHaru writes a stream's /Filter entry from the stream's own filter flags
// and deflates the data itself when the flags ask for it. A stream that is
// deflated already carries no flags and names its filter from the dictionary
// hook that libHaru calls after the other entries, just before it copies
// the stream to out.
HPDF_STATUS writeFlateFilterEntry(HPDF_Dict dict, HPDF_Stream out) {
  if (dict->stream && dict->stream->read_fn == &PdfPageContent::Deflated::read)
    PdfPageContent::Deflated::of(dict->stream).out = out;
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
    deflated_ = std::make_unique<Deflated>();
    deflated_->add(kZlibHeader);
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
    Slice slice = slices_.front().get();
    slices_.pop_front();
    // The unused end of the block goes back in place.
    resizeBytes(slice.data, slice.size);
    deflated_->add(std::move(slice.data), slice.size);
    adler_ = adler32_combine(adler_, slice.adler, z_off_t(slice.length));
    for (std::string& buffer : slice.buffers) {
      if (spareText_.size() < pdfPiecesInFlight()) spareText_.push_back(std::move(buffer));
    }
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

// Five digits of a number below 100000 as characters, the first in the
// lowest byte (the order they take in memory).
std::uint64_t fiveDigits(std::uint32_t v) {
  std::uint16_t high, low;
  std::memcpy(&high, kDigitPairs + 2 * (v / 100 % 100), 2);
  std::memcpy(&low, kDigitPairs + 2 * (v % 100), 2);
  return std::uint64_t('0' + v / 10000) | std::uint64_t(high) << 8 | std::uint64_t(low) << 24;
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
  // The whole part (at most five digits below the limit) without leading
  // zeros, then a point and five decimals without trailing zeros (none when
  // all are zero), each written as one word of eight bytes of which only
  // the digits kept count.
  if (std::endian::native == std::endian::little && whole < 100000 && fraction >= 0 && fraction < 100000) {
    const auto w = std::uint32_t(whole);
    const int digits = 1 + (w >= 10) + (w >= 100) + (w >= 1000) + (w >= 10000);
    const std::uint64_t wholeWord = fiveDigits(w) >> (8 * (5 - digits));
    std::memcpy(out, &wholeWord, 8);
    out += digits;
    if (fraction != 0) {
      const std::uint64_t word = std::uint64_t('.') | fiveDigits(std::uint32_t(fraction)) << 8;
      // The last decimal kept is the highest byte that is not '0'.
      const std::uint64_t nonZero = word ^ 0x303030303000ull;
      std::memcpy(out, &word, 8);
      out += (63 - std::countl_zero(nonZero)) / 8 + 1;
    }
    *out = 0;
    return out;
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
  const std::size_t most = 2 * (kRealRoom + 1) + op.size();
  if (buffer_.size() - used_ < most) grow(most);
  char* const start = buffer_.data() + used_;
  char* end = formatReal(start, x);
  *end++ = ' ';
  end = formatReal(end, y);
  std::memcpy(end, op.data(), op.size());
  used_ += std::size_t(end - start) + op.size();
  if (deflateHere_ && gathered_ + used_ >= kSliceSize) startSlice(false);
}

namespace {

// libHaru's constants for curves: the control point distance of a quarter
// circle as a part of the radius, and its value of pi.
constexpr float kKappa = 0.552f;
constexpr float kPi = 3.14159f;

// Numbers with a space after each and the operator last, in one piece.
struct OperatorLine {
  char text[6 * (PdfPageContent::kRealRoom + 1) + 4];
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

// The operators of a circle, handed to put line by line.
template <class Put> void writeCircle(Put&& put, float x, float y, float radius) {
  // Every value in float, as libHaru computes it from its float arguments.
  const float k = radius * kKappa;
  OperatorLine start;
  start.number(x - radius);
  start.number(y);
  put(start.finish(" m\n"));
  const float curves[4][6] = {
      {x - radius, y + k, x - k, y + radius, x, y + radius},
      {x + k, y + radius, x + radius, y + k, x + radius, y},
      {x + radius, y - k, x + k, y - radius, x, y - radius},
      {x - k, y - radius, x - radius, y - k, x - radius, y},
  };
  for (const auto& curve : curves) {
    OperatorLine line;
    for (float value : curve) line.number(value);
    put(line.finish(" c\n"));
  }
}

// One arc piece of at most a quarter turn, as a Bezier curve.
template <class Put>
void writeArcPiece(Put&& put, float x, float y, float radius, float angle1, float angle2, bool joined, bool pathOpen);

// The operators of an arc, handed to put line by line.
template <class Put>
void writeArc(Put&& put, float x, float y, float radius, float angle1, float angle2, bool pathOpen) {
  // The steps and types follow libHaru's, so that the numbers come out the
  // same: angles in float, whole quarters first, the rest last.
  while (angle1 < 0 || angle2 < 0) {
    angle1 = angle1 + 360;
    angle2 = angle2 + 360;
  }
  bool joined = false;
  for (;;) {
    if (std::fabs(double(angle2 - angle1)) <= 90) {
      writeArcPiece(put, x, y, radius, angle1, angle2, joined, pathOpen);
      return;
    }
    const float next = angle2 > angle1 ? angle1 + 90 : angle1 - 90;
    writeArcPiece(put, x, y, radius, angle1, next, joined, pathOpen);
    pathOpen = true;
    angle1 = next;
    if (std::fabs(double(angle1 - angle2)) < 0.1) break;
    joined = true;
  }
}

template <class Put>
void writeArcPiece(Put&& put, float x, float y, float radius, float angle1, float angle2, bool joined, bool pathOpen) {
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
    put(start.finish(pathOpen ? " l\n" : " m\n"));
  }
  OperatorLine line;
  line.number(float(rx1 * c - ry1 * s + px));
  line.number(float(rx1 * s + ry1 * c + py));
  line.number(float(rx2 * c - ry2 * s + px));
  line.number(float(rx2 * s + ry2 * c + py));
  line.number(float(rx3 * c - ry3 * s + px));
  line.number(float(rx3 * s + ry3 * c + py));
  put(line.finish(" c\n"));
}

}  // namespace

void PdfPageContent::circle(float x, float y, float radius) {
  writeCircle([this](std::string_view text) { append(text); }, x, y, radius);
}

void PdfPageContent::arc(float x, float y, float radius, float angle1, float angle2, bool pathOpen) {
  writeArc([this](std::string_view text) { append(text); }, x, y, radius, angle1, angle2, pathOpen);
}

void PdfPageContent::appendPoint(std::string& out, float x, float y, std::string_view op) {
  char text[2 * (kRealRoom + 1) + 4];
  char* end = formatReal(text, x);
  *end++ = ' ';
  end = formatReal(end, y);
  out.append(text, std::size_t(end - text));
  out.append(op);
}

void PdfPageContent::appendCircle(std::string& out, float x, float y, float radius) {
  writeCircle([&out](std::string_view text) { out.append(text); }, x, y, radius);
}

void PdfPageContent::appendArc(std::string& out, float x, float y, float radius, float angle1, float angle2,
                               bool pathOpen) {
  writeArc([&out](std::string_view text) { out.append(text); }, x, y, radius, angle1, angle2, pathOpen);
}

void PdfPageContent::startSlice(bool last) {
  // Slices done are stored in order; a bounded number are deflated at once,
  // so that a page drawn faster than it is deflated does not pile up its
  // text in memory.
  storeSlices(false);
  if (slices_.size() >= pdfPiecesInFlight()) {
    slices_.front().wait();
    storeSlices(false);
  }
  // The text goes to the worker with its whole buffer; the next slice is
  // written into a buffer that an earlier one has handed back, so that the
  // slices' text takes no fresh memory once the first few are done.
  std::vector<Chunk> chunks;
  chunks.swap(chunks_);
  gathered_ = 0;
  if (used_ > 0 || chunks.empty()) {
    chunks.push_back({std::move(buffer_), used_, true});
    buffer_ = last ? std::string() : spareBuffer();
    used_ = 0;
  }
  // The deflated blocks' memory is taken here, where the memory the
  // captured geometry gave back can be reused.
  std::size_t length = 0;
  for (const Chunk& chunk : chunks) length += chunk.length;
  const std::size_t room = deflatedRoom(length);
  slices_.push_back(std::async(std::launch::async, deflateSlice, std::move(chunks), allocateBytes(room), room, last));
}

std::string PdfPageContent::spareBuffer() {
  std::string buffer;
  if (!spareText_.empty()) {
    buffer = std::move(spareText_.back());
    spareText_.pop_back();
  }
  if (buffer.size() < kSliceSize + 4096) buffer.resize(kSliceSize + 4096);
  return buffer;
}

void PdfPageContent::appendText(std::string&& text) {
  // Shorter text is copied like any other.
  constexpr std::size_t kShortText = std::size_t(1) << 16;
  if (!deflateHere_ || text.size() < kShortText) {
    append(text);
    return;
  }
  // The buffer's text comes first: copied out when short, otherwise the
  // buffer itself goes with the slice.
  if (used_ > 0) {
    if (used_ < kShortText) {
      chunks_.push_back({buffer_.substr(0, used_), used_, false});
    } else {
      chunks_.push_back({std::move(buffer_), used_, true});
      buffer_ = spareBuffer();
    }
    gathered_ += used_;
    used_ = 0;
  }
  const std::size_t length = text.size();
  chunks_.push_back({std::move(text), length, false});
  gathered_ += length;
  if (gathered_ >= kSliceSize) startSlice(false);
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
  deflated_->add(zlibTrailer(adler_));
  deflated_->trailer = static_cast<HPDF_PageAttr>(page_->attr)->xref->trailer;
  // The slices become the page's stream, which owns them from here on.
  HPDF_Stream stream = HPDF_CallbackReader_New(page_->mmgr, &Deflated::read, &Deflated::seek, &Deflated::tell,
                                               &Deflated::streamSize, deflated_.get());
  if (!stream) throw std::runtime_error("the page content could not be stored");
  stream->free_fn = &Deflated::release;
  static_cast<void>(deflated_.release());
  HPDF_Stream_Free(operators_);
  operators_ = nullptr;
  HPDF_Stream_Free(stream_);
  stream_ = stream;
  contents->stream = stream;
  static_cast<HPDF_PageAttr>(page_->attr)->stream = stream;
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
    std::vector<Chunk> chunks;
    chunks.push_back({std::string(text.substr(at, n)), n, false});
    const Slice slice = deflateSlice(std::move(chunks), allocateBytes(1), 1, last);
    out.append(slice.data.get(), slice.size);
    adler = adler32_combine(adler, slice.adler, z_off_t(slice.length));
    at += n;
  } while (at < text.size());
  return out + zlibTrailer(adler);
}
