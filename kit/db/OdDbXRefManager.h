// External references: loading the drawing an xref block stands for into
// the block, and binding a loaded reference so that it becomes an ordinary
// block of the host drawing.
//
// Loading reads the referenced file (found through the host services' file
// search), and moves its model-space entities into the xref block. The
// layers, linetypes, text styles, dimension styles and blocks they use come
// along as symbols dependent on the reference, named "REF|NAME"; layer "0"
// and the linetypes ByBlock, ByLayer and Continuous are the host's own.
// References nested in the referenced drawing become xref blocks of the host
// under their own names, with their paths resolved against the referenced
// drawing's folder; they are loaded when they are loaded themselves.
// A nested reference that would make a block contain itself is dropped.
//
// Binding renames the dependent symbols "REF|NAME" to "REF$0$NAME" (or the
// next free "REF$n$NAME") and turns the xref block into an ordinary block.
#pragma once
#include "OdaCommon.h"

class OdDbBlockTableRecord;
class OdDbDatabase;

class OdDbXRefMan {
 public:
  // Loads the referenced drawing into the xref block (once: each load adds
  // the drawing's content). eNotApplicable for a block that is no external
  // reference, eNoDatabase for a block outside a drawing, eFileNotFound
  // when no file is found, eSelfReference when the file is the host drawing
  // itself, or the reading error. Failures leave the block unchanged apart
  // from its reference status.
  static OdResult load(OdDbBlockTableRecord* block);
  // Binds a loaded reference. With insertBind the dependent symbols take
  // their bare names where the host has none of that name. eNotApplicable
  // for a block that is no external reference or is not loaded.
  static OdResult bind(OdDbBlockTableRecord* block, bool insertBind = false);
};
