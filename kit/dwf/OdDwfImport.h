// The DWF import module "TD_Dwf7Import": makes importers that turn a DWF
// file into a drawing. An importer is set through its property dictionary:
//   "Database"              the drawing to fill (an OdDbDatabase)
//   "DwfPath"               the DWF file
//   "Password"              the package's password, empty for none
//   "PaperWidth", "PaperHeight"  sheet size (mm) for streams that give none
//   "PreserveColorIndices"  keep colour-map indices as colour indices
//   "LayoutNumber"          the page to import (from 0), -1 for every page
//   "ImportW3d"             report the 3D sections (they are not drawn)
#pragma once
#include "OdDbDatabase.h"
#include "OdRxDictionary.h"
#include "OdRxModule.h"

class OdDwfImporter : public OdRxObject {
 public:
  OdDwfImporter();
  OdRxDictionaryPtr properties() { return m_properties; }
  // Imports the file into the drawing. eOk when imported; a file that is
  // missing, damaged or password-protected throws OdError with a message.
  virtual OdResult import() = 0;

 protected:
  OdRxDictionaryPtr m_properties;
};
using OdDwfImporterPtr = OdSmartPtr<OdDwfImporter>;

class OdDwfImportModule : public OdRxModule {
 public:
  using OdRxModule::OdRxModule;
  // A new importer, or null when none can be made.
  virtual OdDwfImporterPtr create() = 0;
};

// Entry function of the module for the program's static module map.
OdRxModule* odDwf7ImportModuleEntry(const OdString& name);
