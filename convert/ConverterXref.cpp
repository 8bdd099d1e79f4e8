// External references of the input drawing: each reference block's file is
// looked up through the host services and the found path is recorded on the
// block. The kit has no loading and binding of references yet, so their
// content is not merged into the drawing.
#include "Converter.h"

#include "CommonRoutines.h"
#include "DriverGlobals.h"
#include "MyServices.h"
#include "OdDbBlockTableRecord.h"

#include <iostream>

int Converter::PreprocessFile(OdDbDatabasePtr db) {
  traceLine("Preprocess File");
  if (db.isNull()) return 0;
  OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  traceValue("XRef Path", xrefPath);
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(true, true); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr block = it->getRecord(OdDb::kForWrite);
    if (block.isNull() || !block->isFromExternalReference()) continue;
    if (bTraceVerbose) std::cout << block->getName().toUtf8() << std::endl;
    const OdString path = block->pathName();
    traceValue("Checking XRef Name: ", path);
    if (path.isEmpty()) continue;
    const OdString found = svcs.FindSearchFile(path, db.get(), 0);
    traceValue("Modified XRef Name: ", found);
    if (found.isEmpty()) {
      printValue("XRef not found", path);
      continue;
    }
    block->setPathName(found);
    traceValue("Old Block Path", block->pathName());
  }
  traceLine("All Binds Completed");
  return 0;
}
