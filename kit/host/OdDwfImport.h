// The DWF import interface: a module named "TD_Dwf7Import" that makes
// importers turning a DWF file into a drawing. This kit links no such module
// in, so asking for it gives none.
#pragma once
#include "OdDbDatabase.h"
#include "OdRxModule.h"

// What the importer reads and where it puts the result.
struct OdDwfImportProperties {
  OdDbDatabasePtr database;  // the drawing the import fills
  OdString dwfPath;
  OdString password;
  double paperWidth = 297.0;
  double paperHeight = 210.0;
  bool preserveColorIndices = false;
  int layoutNumber = -1;  // -1: every layout
  bool importW3d = true;
};

class OdDwfImporter : public OdRxObject {
 public:
  OdDwfImportProperties& properties() { return m_properties; }
  // Imports the file into the drawing; eOk when it was imported.
  virtual OdResult import() = 0;

 private:
  OdDwfImportProperties m_properties;
};
using OdDwfImporterPtr = OdSmartPtr<OdDwfImporter>;

class OdDwfImportModule : public OdRxModule {
 public:
  using OdRxModule::OdRxModule;
  // A new importer, or null when none can be made.
  virtual OdDwfImporterPtr create() = 0;
};
