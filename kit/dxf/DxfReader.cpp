#include "DxfReader.h"

#include "OdDbDatabase.h"
#include "OdError.h"

bool odIsBinaryDxf(std::string_view bytes) { return bytes.substr(0, 22) == std::string_view("AutoCAD Binary DXF\r\n\x1a\0", 22); }

void odReadDxf(OdDbDatabase& db, std::string_view, OdDbAuditInfo*) {
  db.finishLoading(nullptr);
  throw OdError(eNotImplemented, OdString(L"DXF reading is not available yet"));
}
