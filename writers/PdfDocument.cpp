#include "PdfDocument.h"

#include <cstdio>
#include <cstring>

namespace {
std::string describe(unsigned long errorNo, unsigned long detailNo) {
  char text[64];
  std::snprintf(text, sizeof text, "ERROR: error_no=%04lX, detail_no=%lu", errorNo, detailNo);
  return text;
}

// Highest detail number taken for a system error number.
constexpr unsigned long kMaxErrno = 200;
// The range of libHaru's own error numbers.
constexpr unsigned long kFirstLibraryError = 0x1001;
constexpr unsigned long kLastLibraryError = 0x10FF;
}  // namespace

bool isPdfFileError(unsigned long errorNo, unsigned long detailNo) {
  auto isFile = [](unsigned long n) { return n == HPDF_FILE_OPEN_ERROR || n == HPDF_FILE_IO_ERROR; };
  return isFile(errorNo) || isFile(detailNo);
}

std::string pdfErrorWords(unsigned long errorNo, unsigned long detailNo) {
  // An error passed on from a lower step carries the cause as its detail.
  if (detailNo >= kFirstLibraryError && detailNo <= kLastLibraryError && detailNo != errorNo)
    return pdfErrorWords(detailNo, 0);
  std::string words;
  switch (errorNo) {
    case HPDF_FILE_OPEN_ERROR: words = "the file could not be opened"; break;
    case HPDF_FILE_IO_ERROR: words = "the file could not be written"; break;
    case HPDF_FAILD_TO_ALLOC_MEM: words = "out of memory"; break;
    case HPDF_INVALID_DOCUMENT: words = "the document could not be made"; break;
    case HPDF_INVALID_OBJECT: words = "a document object could not be made"; break;
    case HPDF_INVALID_PARAMETER: words = "an invalid value was given to the PDF library"; break;
    case HPDF_ENCRYPT_INVALID_PASSWORD: words = "the password is not valid"; break;
    case HPDF_EXCEED_GSTATE_LIMIT: words = "too many nested graphics states"; break;
    case HPDF_INVALID_ENCODER:
    case HPDF_INVALID_ENCODER_TYPE: words = "the text encoding is not available"; break;
    case HPDF_INVALID_FONTDEF_DATA:
    case HPDF_INVALID_FONTDEF_TYPE:
    case HPDF_INVALID_FONT_NAME:
    case HPDF_PAGE_FONT_NOT_FOUND:
    case HPDF_PAGE_INVALID_FONT:
    case HPDF_UNSUPPORTED_FONT_TYPE: words = "the font is not usable"; break;
    case HPDF_TTF_CANNOT_EMBEDDING_FONT: words = "the font may not be embedded"; break;
    case HPDF_TTF_INVALID_CMAP:
    case HPDF_TTF_INVALID_FOMAT:
    case HPDF_TTF_MISSING_TABLE:
    case HPDF_INVALID_TTC_FILE:
    case HPDF_INVALID_TTC_INDEX:
    case HPDF_FONT_INVALID_WIDTHS_TABLE: words = "the TrueType font file is damaged or not supported"; break;
    case HPDF_PAGE_INVALID_SIZE: words = "the page size is out of range"; break;
    case HPDF_PAGE_INVALID_FONT_SIZE: words = "a text size is out of range"; break;
    case HPDF_REAL_OUT_OF_RANGE: words = "a number is out of range"; break;
    case HPDF_STRING_OUT_OF_RANGE: words = "a text is too long"; break;
    case HPDF_PAGE_OUT_OF_RANGE: words = "too many pages"; break;
    case HPDF_ZLIB_ERROR: words = "compressing a stream failed"; break;
    default: {
      char text[48];
      std::snprintf(text, sizeof text, "PDF library error %04lX", errorNo);
      words = text;
    }
  }
  // For file errors the library passes the system's error number.
  if (isPdfFileError(errorNo, 0) && detailNo > 0 && detailNo < kMaxErrno)
    words += std::string(" (") + std::strerror(static_cast<int>(detailNo)) + ")";
  return words;
}

PdfError::PdfError(unsigned long errorNo, unsigned long detailNo, const std::string& step)
    : std::runtime_error(describe(errorNo, detailNo) + " in " + step), errorNo_(errorNo), detailNo_(detailNo) {}

std::string PdfError::codeText() const { return describe(errorNo_, detailNo_); }

std::string PdfError::words() const { return pdfErrorWords(errorNo_, detailNo_); }

PdfDocument::PdfDocument() : errors_(std::make_unique<ErrorState>()) {
  doc_ = HPDF_New(&PdfDocument::onError, errors_.get());
  if (!doc_) throw PdfError(HPDF_FAILD_TO_ALLOC_MEM, 0, "creating the document");
}

PdfDocument::~PdfDocument() {
  if (doc_) HPDF_Free(doc_);
}

void PdfDocument::onError(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* userData) {
  auto* state = static_cast<ErrorState*>(userData);
  if (state && state->errorNo == HPDF_OK) {
    state->errorNo = errorNo;
    state->detailNo = detailNo;
  }
}

void PdfDocument::check(HPDF_STATUS status, const char* step) const {
  if (errors_->errorNo != HPDF_OK) throw PdfError(errors_->errorNo, errors_->detailNo, step);
  if (status != HPDF_OK) throw PdfError(status, 0, step);
}
