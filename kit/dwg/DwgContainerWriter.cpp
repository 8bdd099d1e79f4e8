#include "DwgContainerWriter.h"

#include "OdError.h"

std::string dwgWriteContainer(const DwgWriteSections&) {
  throw OdError(eNotImplemented, OdString("DWG container writing is not available yet"));
}
