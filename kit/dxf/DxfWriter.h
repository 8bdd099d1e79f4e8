// Writer of DXF files (text or binary) from a drawing database: header
// variables, classes, tables, blocks, entities and objects, with the
// handles and owners the objects have. The parts of the writer share the
// DxfOutput below; each object kind has one small writer chosen from a table.
#pragma once
#include "OdDbAll.h"
#include "OdGeOcs.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct DxfWriteOptions {
  // File version to write; kDHL_Unknown writes the version the drawing was read in.
  OdDb::DwgVersion version = OdDb::kDHL_Unknown;
  bool binary = false;
  // When set, receives per kind (DXF name) the count of solids, regions and
  // bodies written without their modeler data: the binary form has no place
  // in files before the 2013 format.
  std::map<std::string, int>* modelerDataLeftOut = nullptr;
};

// Writes the database as a DXF file into a byte string. Versions AC1015 to
// AC1032 are written; others throw OdError(eNotImplemented).
std::string odWriteDxf(OdDbDatabase& db, const DxfWriteOptions& options = {});

// True when the writer writes objects of this kind; objects of kinds it
// does not know (and proxies without kept groups) are left out of the file.
bool odDxfWriterWrites(const OdDbObject* object);

// ---- parts of the writer ----

// Groups out: the code and its value in the text or the binary form, texts
// encoded as the version needs (UTF-8 from AC1021, ASCII with \U+XXXX
// escapes before), numbers in the shortest form that reads back the same.
class DxfOutput {
 public:
  DxfOutput(OdDbDatabase& db, OdDb::DwgVersion version, bool binary);
  OdDbDatabase& db;
  const OdDb::DwgVersion version;
  const bool binary;

  // Raw bytes of a string value, encoded already (names kept as read).
  void raw(int code, std::string_view value);
  void text(int code, const OdString& s);
  void real(int code, double v);
  void integer(int code, OdInt64 v);
  void angle(int code, double radians);
  void handle(int code, OdDbHandle h);
  // The handle of a referenced object; nothing for a null id.
  void ref(int code, OdDbObjectId id);
  void point(int code, const OdGePoint3d& p);
  void point2(int code, const OdGePoint2d& p);
  void vector(int code, const OdGeVector3d& v);
  // The normal (group 210), left out when it is +Z, the default.
  void normal(const OdGeVector3d& n);
  // A value kept as text (header variables, proxy groups) in its code's form.
  void kept(int code, std::string_view value);
  // The name of a symbol table record, or `fallback` when the id is not one.
  void recordName(int code, OdDbObjectId id, const char* fallback = nullptr);
  // Bytes as hexadecimal digits, the text form of binary chunk groups.
  static std::string hex(std::string_view bytes);
  // Encodes a text for the version (no group framing).
  std::string encode(const OdString& s) const;

  // The object's kind, handle, extension dictionary, reactors and owner.
  void objectStart(const char* dxfName, const OdDbObject* obj, OdDbObjectId owner, int handleCode = 5);
  void objectStart(const OdString& dxfName, const OdDbObject* obj, OdDbObjectId owner, int handleCode = 5);
  // The common entity groups after the object start (AcDbEntity part).
  void entityCommon(const OdDbEntity* ent, bool paperSpace);
  // Extended data of the object.
  void xdata(const OdDbObject* obj);

  std::string take() { return std::move(m_out); }

  // Extension dictionaries met while writing, written in the objects section.
  std::vector<OdDbObjectId> extensionDictionaries;
  // The modeler data of the solids written, binary or plain text, that
  // files from the 2013 format on keep in their ACDSDATA section, by the
  // solid's handle.
  std::map<OdUInt64, std::string> sectionModelerData;
  // Per kind, the entities written without their binary modeler data.
  std::map<std::string, int> modelerDataLeftOut;

 private:
  void code(int c);
  std::string m_out;
};

// One writer per entity kind; null for kinds not written.
using DxfEntityWriter = void (*)(DxfOutput& out, const OdDbEntity* ent);
DxfEntityWriter dxfEntityWriter(const OdDbEntity* ent, const char*& dxfName);
// The writers of the kinds with counted or nested structures, images,
// viewports and solids (DxfWriterStructuredEntities.cpp).
DxfEntityWriter dxfStructuredEntityWriter(const OdDbEntity* ent, const char*& dxfName);

// One row of a table of entity writers: the kind, its DXF name, its writer.
struct DxfEntityWriterEntry {
  const OdRxClass* (*cls)();
  const char* dxfName;
  DxfEntityWriter write;
};
template <class T> const OdRxClass* dxfClassOf() { return T::desc(); }
// The writer of the first row whose kind the entity is of (derived kinds
// are listed before their bases); null when none is.
template <std::size_t N> DxfEntityWriter dxfFindEntityWriter(const DxfEntityWriterEntry (&table)[N],
                                                             const OdDbEntity* ent, const char*& dxfName) {
  for (const DxfEntityWriterEntry& e : table) {
    if (ent->isKindOf(e.cls())) {
      dxfName = e.dxfName;
      return e.write;
    }
  }
  return nullptr;
}
// Writes the whole entity (common part, own part, extended data, and the
// vertex or attribute records that follow it). False when not written.
bool dxfWriteEntity(DxfOutput& out, const OdDbEntity* ent, bool paperSpace);

// The number of the class of this DXF name in the classes section (from
// 500 on); 0 when the section does not list it.
int dxfClassNumber(std::string_view dxfName);

// Symbol tables and the objects section.
void dxfWriteTables(DxfOutput& out);
void dxfWriteObjects(DxfOutput& out);
// The ACDSDATA section holding the modeler data of sectionModelerData;
// nothing when there is none.
void dxfWriteModelerSection(DxfOutput& out);
