// Entry point of the DWG writer: a drawing database as the bytes of a DWG
// file, with one line for each thing the file could not take as it is.
#pragma once
#include "OdDbEnums.h"

#include <string>
#include <vector>

class OdDbDatabase;

struct DwgWriteOptions {
  // File version to write; kDHL_Unknown writes the version the drawing was
  // read in. A version without a writer here (R12 and older, R13, R14,
  // 2007) is written as the nearest newer one that has one, with a note.
  OdDb::DwgVersion version = OdDb::kDHL_Unknown;
};

struct DwgWriteResult {
  std::string bytes;
  OdDb::DwgVersion version = OdDb::vAC15;  // the version written
  // One line each: the version written instead of the one asked for, and
  // the kinds of objects left out with their counts.
  std::vector<std::string> notes;
};

// Throws OdError when the database cannot be written; never returns part
// of a file.
DwgWriteResult odWriteDwg(OdDbDatabase& db, const DwgWriteOptions& options = {});

// The version a request is written as (see DwgWriteOptions).
OdDb::DwgVersion odDwgWrittenVersion(OdDb::DwgVersion requested);
