// A DXF sample read, and a drawing written as DWG of a version and read
// back, for the DWG tests that compare what comes back with the source.
#pragma once

#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbDatabase.h"

#include "ReadFile.h"
#include "dwg_sample_pairs.h"

#include <string>
#include <vector>

namespace cvntest {

inline OdDbDatabasePtr readDxf(const char* name) {
  OdDbDatabasePtr db = odMakeObject<OdDbDatabase>();
  odReadDxf(*db, readFile(samplePath("dxf", name)), nullptr);
  return db;
}

// `notes`, when given, receives the writer's lines on what it left out.
inline OdDbDatabasePtr writeAndRead(OdDbDatabase& db, OdDb::DwgVersion version,
                                    std::vector<std::string>* notes = nullptr) {
  DwgWriteOptions options;
  options.version = version;
  DwgWriteResult written = odWriteDwg(db, options);
  if (notes) *notes = written.notes;
  OdDbDatabasePtr back = odMakeObject<OdDbDatabase>();
  odReadDwg(*back, written.bytes, nullptr);
  return back;
}

}  // namespace cvntest
