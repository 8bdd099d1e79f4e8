// The external references found for the input drawing, with their nesting
// depth, and the reading of a referenced drawing.
#pragma once
#include "OdDbDatabase.h"
#include "OdString.h"

#include <list>

struct XrefRecord {
  OdString blockName;
  OdString path;
  int depth = 0;  // 1 for a reference of the input drawing; -1: replaced
};

// Every reference of the conversion, kept for the process.
extern std::list<XrefRecord> xrefList;
// Partial loading of referenced drawings; never switched on.
extern bool enablePartialLoading;

// Records a reference: a name met for the first time goes to the front; one
// met again deeper replaces its live record (which gets depth -1) by a new
// one at the end; one met again at the same or a smaller depth changes
// nothing. Names are compared without regard to case.
void RecordXref(std::list<XrefRecord>& list, const OdString& blockName, const OdString& path, int depth);

// Reads a referenced drawing into `db` unless it already holds one: a plain
// read first, then a silent recovering read. The file is only ever read.
// 0, or -1012 when it cannot be read.
int OpenDrawing(const OdString& path, OdDbDatabasePtr& db);
