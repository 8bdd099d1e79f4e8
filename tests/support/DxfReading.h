// One reading of DXF bytes, as far as anybody can tell it from outside: the
// error it ends with, the damage reports in their order, and the drawing
// written back as DXF. Readings made with other reader settings compare
// equal when the reader behaved the same.
#pragma once

#include "DxfReader.h"
#include "DxfWriter.h"
#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <string>
#include <string_view>
#include <vector>

namespace cvntest {

struct DxfReading {
  std::string error;
  std::vector<std::string> reports;
  std::string written;
  bool operator==(const DxfReading&) const = default;
};

// Reads bytes strictly, or recovering with an audit object that records
// every report.
inline DxfReading readDxfWith(std::string_view bytes, bool recover, const DxfReadAheadSettings& settings) {
  class Recorder : public OdDbAuditInfo {
   public:
    std::vector<std::string> lines;
    void printError(const OdString& name, const OdString& value, const OdString& validation,
                    const OdString& defaultValue) override {
      lines.push_back(name.toUtf8() + "|" + value.toUtf8() + "|" + validation.toUtf8() + "|" + defaultValue.toUtf8());
    }
  };
  DxfReading r;
  Recorder audit;
  auto db = odMakeObject<OdDbDatabase>();
  try {
    odReadDxf(*db, bytes, recover ? &audit : nullptr, settings);
    r.written = odWriteDxf(*db);
  } catch (const OdError& e) { r.error = e.description().toUtf8(); }
  r.reports = audit.lines;
  return r;
}

}  // namespace cvntest
