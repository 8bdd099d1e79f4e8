// Entry point of the DXF reader: fills a drawing database from DXF text or
// binary DXF held in memory.
#pragma once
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
