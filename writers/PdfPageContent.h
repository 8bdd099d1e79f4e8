// The content stream of one PDF page, built beside libHaru's page stream.
//
// Path operators (m, l, c, S, f*) are formatted straight into a buffer with
// libHaru's own number format and, for circles and arcs, its own curve
// arithmetic, instead of one library call per point; what libHaru itself
// writes to the page (colours, widths, texts) goes to a stream of its own
// and is moved over in order by take(). Long text formatted on other threads
// is handed over whole and joins the buffer's text as a chunk of its own.
// Every full slice of text is deflated on a worker thread while the page is
// still being drawn, into memory allocated here, and kept in order as soon
// as it is done; the text buffers come back for the next slices, so that the
// page's text never piles up in memory. Each slice is a run of deflate
// blocks ending on a byte boundary; finish() ends the zlib stream with the
// combined checksum, marks it /FlateDecode and hands the slices to libHaru
// as the page's stream, which libHaru copies to the file when it saves the
// document: unencrypted, the slices go to the file whole, without being
// copied through libHaru's buffers.
//
// The slices are cut by size where a chunk ends, so the file does not depend
// on how many threads deflate them.
#pragma once

#include <hpdf.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How many pieces of page text (deflated slices, formatted path pieces) may
// be in work at once: one a usable core, at least two.
unsigned pdfPiecesInFlight();

class PdfPageContent {
 public:
  // Bytes of content deflated as one piece: small enough that the slices in
  // work at once hold little memory, large enough that a slice's fresh start
  // (an empty window) costs no size worth naming.
  static constexpr std::size_t kSliceSize = std::size_t(1) << 20;

  // page must have been made by a document whose page streams are memory
  // streams (every libHaru document).
  explicit PdfPageContent(HPDF_Page page);
  ~PdfPageContent();
  PdfPageContent(const PdfPageContent&) = delete;
  PdfPageContent& operator=(const PdfPageContent&) = delete;

  // Moves whatever libHaru has written for the page since the last call to
  // the end of the content. Call it after libHaru calls that draw on
  // the page and before the operators below.
  void take();

  void moveTo(float x, float y) { point(x, y, " m\n"); }
  void lineTo(float x, float y) { point(x, y, " l\n"); }
  void stroke() { append("S\n"); }
  // A full circle as libHaru's HPDF_Page_Circle writes it: a move to the
  // leftmost point, then four Bezier quarters counter-clockwise from there.
  void circle(float x, float y, float radius);
  // An arc as libHaru's HPDF_Page_Arc writes it: angles in degrees clockwise
  // from the upward vertical, less than a full turn apart, cut into pieces
  // of at most a quarter turn. Its first point continues an open path with a
  // line (pathOpen) or starts a subpath.
  void arc(float x, float y, float radius, float angle1, float angle2, bool pathOpen);
  void evenOddFill() { append("f*\n"); }
  // The same operators written to out instead, for page text formatted on
  // other threads.
  static void appendPoint(std::string& out, float x, float y, std::string_view op);
  static void appendCircle(std::string& out, float x, float y, float radius);
  static void appendArc(std::string& out, float x, float y, float radius, float angle1, float angle2, bool pathOpen);
  // Page text formatted elsewhere, in the same number format. Long text
  // handed over whole is deflated where it is, without being copied into
  // the page's buffer first.
  void appendText(std::string_view text) { append(text); }
  void appendText(std::string&& text);

  // Deflates the rest and gives the page its finished stream. Throws
  // std::runtime_error when zlib or libHaru fails.
  void finish();

  // The deflated zlib stream of text cut into slices of sliceSize bytes, as
  // finish() makes it (for tests).
  static std::string deflateInSlices(std::string_view text, std::size_t sliceSize);

  // Writes value as libHaru writes a real number (HPDF_FToA) and answers the
  // end of the text: limited to +-32767, five decimals at most, trailing
  // zeros and a bare point left out. out needs room for kRealRoom
  // characters: the digits are written a word at a time, a few bytes past
  // the end. Paths are most of a page, and their numbers are formatted here
  // without libHaru's copies through a scratch buffer.
  static constexpr std::size_t kRealRoom = HPDF_REAL_LEN + 8;
  static char* formatReal(char* out, float value);

  // Memory from malloc, so that a finished slice gives back its unused end
  // in place (realloc) rather than being copied into a smaller block.
  struct FreeBytes {
    void operator()(char* bytes) const;
  };
  using Bytes = std::unique_ptr<char[], FreeBytes>;

  // A part of a slice's text: its first length characters.
  struct Chunk {
    std::string text;
    std::size_t length = 0;
    bool buffer = false;  // one of the page's buffers, used again when done
  };
  struct Slice {
    Bytes data;  // raw deflate blocks
    std::size_t size = 0;
    unsigned long adler = 1;
    std::size_t length = 0;            // of the text
    std::vector<std::string> buffers;  // the text's buffers, handed back
  };
  // The finished stream: its pieces in order (defined with the stream
  // functions that read it).
  struct Deflated;

 private:
  void point(float x, float y, std::string_view op);
  void append(std::string_view text) {
    if (buffer_.size() - used_ < text.size()) grow(text.size());
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
    if (deflateHere_ && gathered_ + used_ >= kSliceSize) startSlice(false);
  }
  // Room for at least more characters after the text.
  void grow(std::size_t more);
  void startSlice(bool last);
  // A buffer handed back by an earlier slice, or a new one.
  std::string spareBuffer();
  void store(std::string_view bytes);
  // Keeps the deflated slices at the front that are done, or all of them.
  void storeSlices(bool all);

  HPDF_Page page_;
  HPDF_Stream stream_;
  // The text not yet deflated: its first used_ characters; the rest is room
  // that the operators are formatted into.
  std::string buffer_;
  std::size_t used_ = 0;
  // Text of the slice being gathered that comes before the buffer's, and
  // its length.
  std::vector<Chunk> chunks_;
  std::size_t gathered_ = 0;
  // Where libHaru writes its operators while the page is drawn (null when
  // libHaru deflates the page itself and writes to the page directly).
  HPDF_Stream operators_ = nullptr;
  std::deque<std::future<Slice>> slices_;  // not yet kept, in order
  std::vector<std::string> spareText_;     // text buffers back from deflating
  std::unique_ptr<Deflated> deflated_;     // the slices kept so far
  unsigned long adler_ = 1;                // checksum of the text kept so far
  bool deflateHere_;
  bool finished_ = false;
};
