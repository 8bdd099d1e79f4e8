// Fuzz target: the DXF reader (text and binary) on arbitrary bytes, both the
// strict read and the recovering read with an audit object.
#include "DxfReader.h"
#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)odIsBinaryDxf(bytes);
  try {
    auto db = odMakeObject<OdDbDatabase>();
    odReadDxf(*db, bytes, nullptr);
  } catch (const OdError&) {
  }
  try {
    auto db = odMakeObject<OdDbDatabase>();
    OdDbAuditInfo audit;
    odReadDxf(*db, bytes, &audit);
  } catch (const OdError&) {
  }
  return 0;
}
