// Writing the drawing back as DWG or DXF. The kit's DWG or DXF writer makes
// the whole file in memory; it goes into a temporary file beside the
// output, which is renamed when it is complete, so that a failure never
// leaves a half-written file. What the written file could not take (a
// version written as another, kinds left out) is said on one line each.
#include "Converter.h"

#include "CommonRoutines.h"
#include "DriverGlobals.h"
#include "DwgWriter.h"
#include "DxfWriter.h"

#include "MyServices.h"
#include "OutputFileCommit.h"

#include <map>
#include <string>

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
  if ((!dxf && inputFormat == OutputFormatCode::kDwg) || (dxf && inputFormat == OutputFormatCode::kDxf)) {
    printLine("Input and Output Formats must differ");
    return ConverterResult::kSameFormat;
  }
  if (pDb.isNull()) return ConverterResult::kNotReady;

  const OdString name = AutoCADOutputName(outputFile, dxf);
  traceValue("    Fixed Output Name", name);
  traceLine("    Write AutoCAD File");
  try {
    if (!dxf) {
      // Version 0 keeps the version the drawing was read in.
      DwgWriteOptions options;
      options.version = OdDb::DwgVersion(fileVersion);
      DwgWriteResult result = odWriteDwg(*pDb, options);
      if (std::string error; !writeOutputFile(name.toUtf8(), result.bytes, error))
        throw OdError(eWriteError, OdString(error));
      for (const std::string& note : result.notes) printLine("Warning: " + note);
      return 0;
    }
    // Version 0 keeps the version the drawing was read in.
    DxfWriteOptions options;
    options.version = OdDb::DwgVersion(fileVersion);
    std::map<std::string, int> modelerDataLeftOut;
    options.modelerDataLeftOut = &modelerDataLeftOut;
    if (std::string error; !writeOutputFile(name.toUtf8(), odWriteDxf(*pDb, options), error))
      throw OdError(eWriteError, OdString(error));
    for (const auto& [kindName, count] : entitiesLeftOut(*pDb))
      printLine("Warning: " + std::to_string(count) + " " + kindName + " entities are not written to DXF");
    for (const auto& [kindName, count] : modelerDataLeftOut)
      printLine("Warning: " + std::to_string(count) + " " + kindName +
                " entities are written to DXF without their binary modeler data (a 2013 or later DXF keeps it)");
  } catch (const OdError& e) {
    printValue("Error  ", e.description());
    return ConverterResult::kFailed;
  } catch (...) {
    printLine("Unexpected error saving dwg file");
    return ConverterResult::kFailed;
  }
  return 0;
}
