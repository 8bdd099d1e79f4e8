// The raster route. This build links no bitmap device module, so a raster
// format is refused with a clear message and a failed result.
#include "Converter.h"

#include "CommonRoutines.h"
#include "OdRxModule.h"

int Converter::ConvertToRaster(int code) {
  traceValue("Convert to Raster", code);
  OdRxModulePtr device = odrxDynamicLinker()->loadModule(OdString(L"WinBitmap.txv"));
  if (device.isNull()) {
    printLine("ERROR: no bitmap device is available for raster output");
    return ConverterResult::kFailed;
  }
  printLine("ERROR: raster output is not available in this build");
  return ConverterResult::kFailed;
}
