// A capture base that writes down the calls the view, the device and the
// dumpers make, as short texts, and installs itself as m_outPtr.
#pragma once

#include <string>
#include <vector>

#include "RenderState.h"
#include "TRANS_BASE2.h"

class RecordingCapture : public TRANS_BASE2 {
 public:
  RecordingCapture() {
    defaultLineWidth = 0.1;
    previous_ = m_outPtr;
    m_outPtr = this;
  }
  ~RecordingCapture() override { m_outPtr = previous_; }

  int SetHyperlink(const OdString& url, const OdString& description, int kind) override {
    calls.push_back("link " + url.toUtf8() + " " + description.toUtf8() + " " + std::to_string(kind));
    return TRANS_BASE2::SetHyperlink(url, description, kind);
  }
  int ClearHyperlink() override {
    calls.push_back("unlink");
    return TRANS_BASE2::ClearHyperlink();
  }
  bool CanExtendColorTable() override { return true; }
  int GetWriterFormat() override { return writerFormat; }

  int writerFormat = 1016;
  std::vector<std::string> calls;

 private:
  TRANS_BASE2* previous_;
};
