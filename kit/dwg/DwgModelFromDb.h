// A drawing database turned into the objects of a DWG file (DwgModel), the
// reverse of DwgDbBuilder: every table and record, block with its BLOCK and
// ENDBLK, entity and object the writer knows, with handles, owners,
// reactors and extended data. One small function per kind, from a table.
#pragma once
#include "DwgHeaderFields.h"
#include "DwgModel.h"

#include <map>
#include <string>

class OdDbDatabase;

struct DwgModelOut {
  DwgModel model;
  DwgHeaderTail tail;
  std::uint64_t handSeed = 1;
  // Kinds left out, by name, with their counts.
  std::map<std::string, std::size_t> skipped;
};

DwgModelOut dwgModelFromDb(OdDbDatabase& db, DwgVersion version);
