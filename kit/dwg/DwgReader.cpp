#include "DwgReader.h"

#include "OdError.h"

bool odIsDwgSignature(std::string_view bytes) {
  return bytes.size() >= 6 && bytes.substr(0, 4) == "AC10";
}

void odReadDwg(OdDbDatabase&, std::string_view, OdDbAuditInfo*) {
  throw OdError(eNotImplemented, OdString("DWG reading is not available"));
}
