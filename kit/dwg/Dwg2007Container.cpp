#include "Dwg2007Container.h"

#include "OdError.h"

void dwgRead2007(std::string_view, DwgSections&) {
  throw OdError(eNotImplemented, OdString("DWG 2007 files are not read yet"));
}
