// Entry point of the DXF reader: fills a drawing database from DXF text or
// binary DXF held in memory.
#pragma once
#include <cstddef>
#include <string_view>

class OdDbDatabase;
class OdDbAuditInfo;

// True when the bytes start like a binary DXF file.
bool odIsBinaryDxf(std::string_view bytes);

// Reads the DXF file in `bytes` into the empty database `db`. Damage throws
// OdError with the line (or byte offset) where it was found. With an audit
// object the reader recovers instead: it keeps what it read before the
// damage, reports it through the audit object, and throws only when the
// file holds no drawing at all.
void odReadDxf(OdDbDatabase& db, std::string_view bytes, OdDbAuditInfo* audit = nullptr);

// How a text DXF file is tokenized ahead on helper threads: the number of
// helpers (none: one thread reads everything) and the size of the runs they
// take. The reading is the same with any of them.
struct DxfReadAheadSettings {
  std::size_t helpers = 0;
  std::size_t runBytes = std::size_t(128) << 10;
  // The reader waits for a run the helpers have not finished rather than
  // reading it itself (for tests: then every run comes from a helper).
  bool waitForRuns = false;
};
// The settings odReadDxf uses: up to two helpers when the process may use
// more than one core, for files of a few runs or more.
DxfReadAheadSettings odDxfReadAheadSettings(std::size_t fileSize);
void odReadDxf(OdDbDatabase& db, std::string_view bytes, OdDbAuditInfo* audit, const DxfReadAheadSettings& ahead);
