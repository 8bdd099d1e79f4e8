// Entry point of the DWG reader: fills a drawing database from a DWG file
// held in memory.
#pragma once
#include <string_view>

class OdDbDatabase;
class OdDbAuditInfo;

// True when the bytes start with a DWG version signature ("AC10..").
bool odIsDwgSignature(std::string_view bytes);

// Reads the DWG file in `bytes` into `db`. Damage throws OdError; when an
// audit object is given, the reader recovers what it can and reports the
// damage through it instead.
void odReadDwg(OdDbDatabase& db, std::string_view bytes, OdDbAuditInfo* audit);
