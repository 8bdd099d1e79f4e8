#include "PdfDocument.h"

#include <cstdio>

namespace {
std::string describe(unsigned long errorNo, unsigned long detailNo) {
  char text[64];
  std::snprintf(text, sizeof text, "ERROR: error_no=%04lX, detail_no=%lu", errorNo, detailNo);
  return text;
}
}  // namespace

PdfError::PdfError(unsigned long errorNo, unsigned long detailNo, const std::string& step)
    : std::runtime_error(describe(errorNo, detailNo) + " in " + step), errorNo_(errorNo), detailNo_(detailNo) {}

std::string PdfError::codeText() const { return describe(errorNo_, detailNo_); }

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
