// Writing the drawing back as DWG or DXF. The kit cannot write drawings yet,
// so after the checks the route ends with a clear failure and no file.
#include "Converter.h"

#include "CommonRoutines.h"
#include "DriverGlobals.h"

static OdString AutoCADOutputName(const OdString& outputFile, bool dxf) {
  OdString name = outputFile;
  const int dot = name.reverseFind(L'.');
  if (dot > 0) name = name.left(dot);
  name += dxf ? L".dxf" : L".dwg";
  return name;
}

int Converter::WriteAutoCADFile(int kind, int fileVersion) {
  const bool dxf = kind == 1;
  if ((!dxf && inputFormat == FormatCode::kDwg) || (dxf && inputFormat == FormatCode::kDxf)) {
    printLine("Input and Output Formats must differ");
    return ConverterResult::kSameFormat;
  }
  if (pDb.isNull()) return ConverterResult::kNotReady;
  (void)fileVersion;  // 0 keeps the version the drawing was read in

  const OdString name = AutoCADOutputName(outputFile, dxf);
  traceValue("    Fixed Output Name", name);
  traceLine("    Write AutoCAD File");
  printValue("Error  ", OdString(dxf ? "DXF" : "DWG") + OdString(L" writing is not available in this kit"));
  return ConverterResult::kFailed;
}
