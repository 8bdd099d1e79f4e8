// Writing the drawing back as DWG or DXF. DXF is written by the kit's DXF
// writer and saved through the shared output-file commit (a temporary file
// beside the output, renamed when complete). The kit
// has no DWG writer: that route ends with a clear failure and no file.
#include "Converter.h"

#include "CommonRoutines.h"
#include "DriverGlobals.h"
#include "DxfWriter.h"

#include <map>
#include <string>
#include "MyServices.h"
#include "OutputFileCommit.h"

namespace {
// The output name with the extension of the kind written. Only the last path
// component loses its extension ("dir.x/out" stays in "dir.x"); a component
// whose only '.' is its first character (".out") is kept whole.
OdString AutoCADOutputName(const OdString& outputFile, bool dxf) {
  OdString name = outputFile;
  const std::wstring& text = name.wide();
  const std::size_t separator = text.find_last_of(L"/\\");
  const std::size_t start = separator == std::wstring::npos ? 0 : separator + 1;
  const std::size_t dot = text.rfind(L'.');
  if (dot != std::wstring::npos && dot > start) name = OdString(text.substr(0, dot));
  name += dxf ? L".dxf" : L".dwg";
  return name;
}

// Entities of kinds the DXF writer does not write yet, counted by kind, so
// that the run says what the written file leaves out.
std::map<std::string, int> entitiesLeftOut(OdDbDatabase& db) {
  std::map<std::string, int> leftOut;
  auto blocks = odOpen<OdDbSymbolTable>(db.getBlockTableId());
  if (!blocks) return leftOut;
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    if (!block) continue;
    for (auto e = block->newIterator(); !e->done(); e->step()) {
      OdDbObjectPtr entity = e->objectId().openObject();
      if (entity && !odDxfWriterWrites(entity.get())) ++leftOut[entity->isA()->dxfName().toUtf8()];
    }
  }
  return leftOut;
}

}  // namespace

int Converter::WriteAutoCADFile(int kind, int fileVersion) {
  const bool dxf = kind == 1;
  if ((!dxf && inputFormat == FormatCode::kDwg) || (dxf && inputFormat == FormatCode::kDxf)) {
    printLine("Input and Output Formats must differ");
    return ConverterResult::kSameFormat;
  }
  if (pDb.isNull()) return ConverterResult::kNotReady;

  const OdString name = AutoCADOutputName(outputFile, dxf);
  traceValue("    Fixed Output Name", name);
  traceLine("    Write AutoCAD File");
  try {
    if (!dxf) throw OdError(eNotImplemented, OdString(L"DWG writing is not available in this kit"));
    // Version 0 keeps the version the drawing was read in.
    DxfWriteOptions options;
    options.version = OdDb::DwgVersion(fileVersion);
    if (std::string error; !writeOutputFile(name.toUtf8(), odWriteDxf(*pDb, options), error))
      throw OdError(eWriteError, OdString(error));
    for (const auto& [kindName, count] : entitiesLeftOut(*pDb))
      printLine("Warning: " + std::to_string(count) + " " + kindName + " entities are not written to DXF");
  } catch (const OdError& e) {
    printValue("Error  ", e.description());
    return ConverterResult::kFailed;
  } catch (...) {
    printLine("Unexpected error saving dwg file");
    return ConverterResult::kFailed;
  }
  return 0;
}
