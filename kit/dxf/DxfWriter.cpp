// The DXF writer's output of groups and the file structure: header,
// classes, tables, blocks, entities, objects.
#include "DxfWriter.h"

#include "DxfTokenizer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
constexpr std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

void appendLE(std::string& out, OdUInt64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string formatReal(double v) {
  if (!std::isfinite(v)) v = 0;
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, ec == std::errc() ? end : buf);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string formatInt(OdInt64 v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

void appendEscape(std::string& out, unsigned unit) {
  char buf[8];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, unit, 16);
  std::string hex(buf, end);
  for (char& c : hex) c = char(std::toupper(static_cast<unsigned char>(c)));
  out += "\\U+";
  out.append(4 - std::min<std::size_t>(4, hex.size()), '0');
  out += hex;
}
}  // namespace

DxfOutput::DxfOutput(OdDbDatabase& d, OdDb::DwgVersion v, bool bin) : db(d), version(v), binary(bin) {
  m_out.reserve(1 << 16);
  if (binary) m_out.append(kBinarySentinel);
}

void DxfOutput::code(int c) {
  if (binary) {
    appendLE(m_out, OdUInt64(OdUInt16(c)), 2);
    return;
  }
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, c);
  std::size_t len = std::size_t(end - buf);
  if (len < 3) m_out.append(3 - len, ' ');
  m_out.append(buf, end);
  m_out += "\r\n";
}

void DxfOutput::raw(int c, std::string_view value) {
  // A value never holds a line end: it would split the group structure.
  std::string clean(value);
  for (char& ch : clean)
    if (ch == '\r' || ch == '\n' || (binary && ch == '\0')) ch = ' ';
  code(c);
  if (binary) {
    if (dxfValueKind(c) == DxfValueKind::kBinary) {
      // Hexadecimal text to bytes, after a length byte.
      std::string bytes;
      for (std::size_t i = 0; i + 1 < clean.size(); i += 2) {
        unsigned b = 0;
        std::from_chars(clean.data() + i, clean.data() + i + 2, b, 16);
        bytes.push_back(char(b));
      }
      if (bytes.size() > 255) bytes.resize(255);
      m_out.push_back(char(bytes.size()));
      m_out += bytes;
      return;
    }
    m_out += clean;
    m_out.push_back('\0');
    return;
  }
  m_out += clean;
  m_out += "\r\n";
}

std::string DxfOutput::encode(const OdString& s) const {
  const bool utf8 = version >= OdDb::vAC21;
  std::string out;
  const std::wstring_view w(s.c_str(), std::size_t(s.getLength()));
  for (std::size_t i = 0; i < w.size();) {
    // One character at a time: where wide characters are 16 bits, one
    // beyond the first plane is a surrogate pair.
    const std::size_t start = i;
    const auto u = static_cast<std::uint32_t>(odNextCodePoint(w, i));
    if (u < 0x20) {
      // Control characters (line ends, tabs) as escapes, which keep the
      // value on one line and read back as the same character.
      appendEscape(out, u);
    } else if (u < 0x80) {
      out.push_back(char(u));
    } else if (utf8) {
      out += OdString::encodeUtf8(w.substr(start, i - start));
    } else if (u > 0xFFFF) {
      const std::uint32_t v = u - 0x10000;
      appendEscape(out, 0xD800 + (v >> 10));
      appendEscape(out, 0xDC00 + (v & 0x3FF));
    } else {
      appendEscape(out, u);
    }
  }
  return out;
}

void DxfOutput::text(int c, const OdString& s) { raw(c, encode(s)); }

void DxfOutput::real(int c, double v) {
  if (!std::isfinite(v)) v = 0;
  code(c);
  if (binary) {
    OdUInt64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    appendLE(m_out, bits, 8);
    return;
  }
  m_out += formatReal(v);
  m_out += "\r\n";
}

void DxfOutput::integer(int c, OdInt64 v) {
  if (binary) {
    const DxfValueKind kind = dxfValueKind(c);
    int bytes = kind == DxfValueKind::kInt16   ? 2
                : kind == DxfValueKind::kInt32 ? 4
                : kind == DxfValueKind::kInt64 ? 8
                : kind == DxfValueKind::kBool  ? 1
                                               : 0;
    if (bytes == 0) {
      if (kind == DxfValueKind::kDouble) real(c, double(v));
      else raw(c, formatInt(v));
      return;
    }
    code(c);
    appendLE(m_out, OdUInt64(v), bytes);
    return;
  }
  code(c);
  if (c >= 60 && c <= 79) {
    // 16-bit codes are right-aligned in six places, as other writers do.
    std::string s = formatInt(v);
    if (s.size() < 6) m_out.append(6 - s.size(), ' ');
    m_out += s;
  } else {
    m_out += formatInt(v);
  }
  m_out += "\r\n";
}

void DxfOutput::angle(int c, double radians) { real(c, radians * 180.0 / OdaPI); }

void DxfOutput::handle(int c, OdDbHandle h) { raw(c, h.asciiA()); }

void DxfOutput::ref(int c, OdDbObjectId id) {
  if (!id.isNull()) handle(c, id.getHandle());
}

void DxfOutput::point(int c, const OdGePoint3d& p) {
  real(c, p.x);
  real(c + 10, p.y);
  real(c + 20, p.z);
}

void DxfOutput::point2(int c, const OdGePoint2d& p) {
  real(c, p.x);
  real(c + 10, p.y);
}

void DxfOutput::vector(int c, const OdGeVector3d& v) {
  real(c, v.x);
  real(c + 10, v.y);
  real(c + 20, v.z);
}

void DxfOutput::normal(const OdGeVector3d& n) {
  if (!odGeIsPlusZ(n)) vector(210, n);
}

void DxfOutput::kept(int c, std::string_view value) {
  switch (dxfValueKind(c)) {
    case DxfValueKind::kDouble: {
      double d = 0;
      dxfParseDouble(value, d);
      real(c, d);
      break;
    }
    case DxfValueKind::kInt16:
    case DxfValueKind::kInt32:
    case DxfValueKind::kInt64:
    case DxfValueKind::kBool: {
      // Binary files keep numbers as decimal text of a double.
      double d = 0;
      OdInt64 i = 0;
      if (!dxfParseInt(value, i) && dxfParseDouble(value, d)) i = OdInt64(d);
      integer(c, i);
      break;
    }
    default: raw(c, value); break;
  }
}

void DxfOutput::recordName(int c, OdDbObjectId id, const char* fallback) {
  auto rec = odOpen<OdDbSymbolTableRecord>(id);
  if (rec) text(c, rec->getName());
  else if (fallback) raw(c, fallback);
}

void DxfOutput::objectStart(const char* dxfName, const OdDbObject* obj, OdDbObjectId owner, int handleCode) {
  raw(0, dxfName);
  if (obj) {
    handle(handleCode, obj->getDbHandle());
    if (!obj->extensionDictionary().isNull()) {
      extensionDictionaries.push_back(obj->extensionDictionary());
      raw(102, "{ACAD_XDICTIONARY");
      ref(360, obj->extensionDictionary());
      raw(102, "}");
    }
    if (!obj->reactorIds().isEmpty()) {
      raw(102, "{ACAD_REACTORS");
      for (const OdDbObjectId& r : obj->reactorIds()) ref(330, r);
      raw(102, "}");
    }
  }
  if (!owner.isNull()) ref(330, owner);
  else raw(330, "0");
}

void DxfOutput::objectStart(const OdString& dxfName, const OdDbObject* obj, OdDbObjectId owner, int handleCode) {
  objectStart(encode(dxfName).c_str(), obj, owner, handleCode);
}

void DxfOutput::entityCommon(const OdDbEntity* ent, bool paperSpace) {
  raw(100, "AcDbEntity");
  if (paperSpace) integer(67, 1);
  recordName(8, ent->layerId(), "0");
  if (!ent->linetypeId().isNull() && ent->linetypeId() != db.getLinetypeByLayerId()) recordName(6, ent->linetypeId());
  const OdCmEntityColor& c = ent->entityColor();
  if (c.isByColor()) {
    integer(62, 7);
    integer(420, (OdInt64(c.red()) << 16) | (OdInt64(c.green()) << 8) | c.blue());
  } else if (!c.isByLayer()) {
    integer(62, c.colorIndex());
  }
  if (ent->lineWeight() != OdDb::kLnWtByLayer) integer(370, ent->lineWeight());
  if (ent->linetypeScale() != 1.0) real(48, ent->linetypeScale());
  if (ent->visibility() == OdDb::kInvisible) integer(60, 1);
  // Transparency: by block, or an alpha value; the alpha byte of "by block" is not part of the value.
  const OdCmTransparency& t = ent->transparency();
  if (t.isByBlock()) integer(440, 0x01000000);
  else if (t.isByAlpha()) integer(440, 0x02000000 | t.alpha());
  ref(347, ent->materialId());
  ref(390, ent->plotStyleNameId());
  const std::string& graphics = ent->proxyGraphics();
  if (!graphics.empty()) {
    // The size (a 64-bit group from the 2010 format on), then the bytes in
    // groups of 127 (254 hexadecimal digits).
    integer(version >= OdDb::vAC24 ? 160 : 92, OdInt64(graphics.size()));
    for (std::size_t i = 0; i < graphics.size(); i += 127) raw(310, hex(std::string_view(graphics).substr(i, 127)));
  }
}

std::string DxfOutput::hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

void DxfOutput::xdata(const OdDbObject* obj) {
  OdResBufPtr rb = obj->xData();
  for (const OdResBuf* p = rb.get(); p; p = p->nextRb()) {
    const int c = p->restype();
    switch (OdResBuf::kindOf(c)) {
      case OdResBuf::kPoint: point(c, p->getPoint3d()); break;
      case OdResBuf::kDouble: real(c, p->getDouble()); break;
      case OdResBuf::kInt16:
      case OdResBuf::kInt32:
      case OdResBuf::kInt64:
      case OdResBuf::kBool: integer(c, p->getInt64()); break;
      case OdResBuf::kHandle: handle(c, p->getHandle()); break;
      case OdResBuf::kBinary: raw(c, hex(p->getBinaryChunk())); break;
      default: text(c, p->getString()); break;
    }
  }
}

namespace {
// Header variables the database keeps by value, then the ones it keeps as text.
void writeHeader(DxfOutput& out) {
  OdDbDatabase& db = out.db;
  auto var = [&](const char* name) { out.raw(9, name); };
  var("$ACADVER");
  out.raw(1, odDwgVersionName(out.version));
  var("$DWGCODEPAGE");
  out.text(3, db.getDWGCODEPAGE());
  var("$INSBASE"), out.point(10, db.getINSBASE());
  var("$EXTMIN"), out.point(10, db.getEXTMIN());
  var("$EXTMAX"), out.point(10, db.getEXTMAX());
  var("$LIMMIN"), out.point2(10, db.getLIMMIN());
  var("$LIMMAX"), out.point2(10, db.getLIMMAX());
  var("$PEXTMIN"), out.point(10, db.getPEXTMIN());
  var("$PEXTMAX"), out.point(10, db.getPEXTMAX());
  var("$INSUNITS"), out.integer(70, db.getINSUNITS());
  var("$MEASUREMENT"), out.integer(70, db.getMEASUREMENT());
  var("$TILEMODE"), out.integer(70, db.getTILEMODE());
  var("$LWDISPLAY"), out.integer(290, db.getLWDISPLAY());
  var("$LTSCALE"), out.real(40, db.getLTSCALE());
  var("$CELTSCALE"), out.real(40, db.getCELTSCALE());
  var("$PSLTSCALE"), out.integer(70, db.getPSLTSCALE());
  var("$PDMODE"), out.integer(70, db.getPDMODE());
  var("$PDSIZE"), out.real(40, db.getPDSIZE());
  var("$TEXTSIZE"), out.real(40, db.getTEXTSIZE());
  var("$DIMSCALE"), out.real(40, db.getDIMSCALE());
  var("$FILLMODE"), out.integer(70, db.getFILLMODE());
  var("$MIRRTEXT"), out.integer(70, db.getMIRRTEXT());
  var("$LUNITS"), out.integer(70, db.getLUNITS());
  var("$LUPREC"), out.integer(70, db.getLUPREC());
  var("$AUNITS"), out.integer(70, db.getAUNITS());
  var("$ANGBASE"), out.real(50, db.getANGBASE());
  var("$ANGDIR"), out.integer(70, db.getANGDIR());
  var("$CLAYER"), out.recordName(8, db.getCLAYER(), "0");
  var("$TEXTSTYLE"), out.recordName(7, db.getTEXTSTYLE(), "Standard");
  var("$DIMSTYLE"), out.recordName(2, db.getDIMSTYLE(), "Standard");
  var("$HANDSEED"), out.handle(5, db.handseed());
  static constexpr std::string_view kWritten[] = {"ACADVER",   "DWGCODEPAGE", "CLAYER",
                                                  "TEXTSTYLE", "DIMSTYLE",    "HANDSEED"};
  for (const auto& [name, value] : db.otherHeaderVars()) {
    const int c = db.otherHeaderVarCode(name);
    if (c == 0 || std::find(std::begin(kWritten), std::end(kWritten), name) != std::end(kWritten)) continue;
    out.raw(9, "$" + name);
    out.kept(c, value);
    for (const auto& [code, text] : db.otherHeaderVarRest(name)) out.kept(code, text);
  }
}

struct ClassEntry {
  const char* dxfName;
  const char* cppName;
  int flags;
  bool entity;
  const char* application = "ObjectDBX Classes";
};

// The kinds written that are not built into the format, and the ones kept
// as proxies from DWG files, which proxy entities name by class number.
constexpr ClassEntry kClasses[] = {
    {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0, false},
    {"ACDBPLACEHOLDER", "AcDbPlaceHolder", 0, false},
    {"LAYOUT", "AcDbLayout", 0, false},
    {"XRECORD", "AcDbXrecord", 0, false},
    {"IMAGEDEF", "AcDbRasterImageDef", 0, false, "ISM"},
    {"IMAGE", "AcDbRasterImage", 2175, true, "ISM"},
    {"WIPEOUT", "AcDbWipeout", 127, true, "WipeOut|AutoCAD Express Tool|expresstools@autodesk.com"},
    {"ARC_DIMENSION", "AcDbArcDimension", 1025, true},
    {"MULTILEADER", "AcDbMLeader", 3071, true, "ACDB_MLEADER_CLASS"},
    {"ACAD_TABLE", "AcDbTable", 1025, true},
    {"MESH", "AcDbSubDMesh", 4095, true},
    {"PDFUNDERLAY", "AcDbPdfReference", 4095, true},
};

void writeClasses(DxfOutput& out) {
  for (const ClassEntry& c : kClasses) {
    out.raw(0, "CLASS");
    out.raw(1, c.dxfName);
    out.raw(2, c.cppName);
    out.raw(3, c.application);
    out.integer(90, c.flags);
    out.integer(280, 0);
    out.integer(281, c.entity ? 1 : 0);
  }
}

}  // namespace

int dxfClassNumber(std::string_view dxfName) {
  for (std::size_t i = 0; i < std::size(kClasses); ++i)
    if (dxfName == kClasses[i].dxfName) return 500 + int(i);
  return 0;
}

namespace {
void writeBlockEntities(DxfOutput& out, const OdDbBlockTableRecord* block, bool paperSpace) {
  for (const OdDbObjectId& id : block->entityIds()) {
    auto ent = odOpen<OdDbEntity>(id);
    if (ent) dxfWriteEntity(out, ent.get(), paperSpace);
  }
}

void writeBlocks(DxfOutput& out) {
  OdDbDatabase& db = out.db;
  auto table = odOpen<OdDbBlockTable>(db.getBlockTableId());
  if (!table) return;
  for (auto it = table->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    if (!block) continue;
    const bool layoutBlock = block->objectId() == db.getModelSpaceId() || block->objectId() == db.getPaperSpaceId();
    const bool paper = !layoutBlock && block->isLayout() && block->objectId() != db.getModelSpaceId();
    auto begin = odOpen<OdDbEntity>(block->blockBeginId());
    out.objectStart("BLOCK", begin.get(), block->objectId());
    out.raw(100, "AcDbEntity");
    if (paper || block->objectId() == db.getPaperSpaceId()) out.integer(67, 1);
    out.recordName(8, begin ? begin->layerId() : OdDbObjectId(), "0");
    out.raw(100, "AcDbBlockBegin");
    out.text(2, block->getName());
    out.integer(70, block->blockFlags());
    out.point(10, block->origin());
    out.text(3, block->getName());
    out.text(1, block->pathName());
    if (!block->comments().isEmpty()) out.text(4, block->comments());
    // The two current layout blocks have their entities in the ENTITIES section.
    if (!layoutBlock) writeBlockEntities(out, block.get(), paper);
    auto end = odOpen<OdDbEntity>(block->blockEndId());
    out.objectStart("ENDBLK", end.get(), block->objectId());
    out.raw(100, "AcDbEntity");
    if (paper || block->objectId() == db.getPaperSpaceId()) out.integer(67, 1);
    out.recordName(8, end ? end->layerId() : OdDbObjectId(), "0");
    out.raw(100, "AcDbBlockEnd");
  }
}

void writeEntities(DxfOutput& out) {
  OdDbDatabase& db = out.db;
  if (auto ms = odOpen<OdDbBlockTableRecord>(db.getModelSpaceId())) writeBlockEntities(out, ms.get(), false);
  if (auto ps = odOpen<OdDbBlockTableRecord>(db.getPaperSpaceId())) writeBlockEntities(out, ps.get(), true);
}

template <class F> void section(DxfOutput& out, const char* name, F&& body) {
  out.raw(0, "SECTION");
  out.raw(2, name);
  body(out);
  out.raw(0, "ENDSEC");
}
}  // namespace

std::string odWriteDxf(OdDbDatabase& db, const DxfWriteOptions& options) {
  OdDb::DwgVersion version = options.version == OdDb::kDHL_Unknown ? db.originalFileVersion() : options.version;
  // Files of releases before 2000 are written as 2000 files: the layouts,
  // handles and owners they lack are what the database holds.
  if (version < OdDb::vAC15) version = OdDb::vAC15;
  if (version > OdDb::kDHL_CURRENT || *odDwgVersionName(version) == 0)
    throw OdError(eNotImplemented, OdString(L"DXF version not writable"));
  DxfOutput out(db, version, options.binary);
  section(out, "HEADER", writeHeader);
  section(out, "CLASSES", writeClasses);
  section(out, "TABLES", dxfWriteTables);
  section(out, "BLOCKS", writeBlocks);
  section(out, "ENTITIES", writeEntities);
  section(out, "OBJECTS", dxfWriteObjects);
  // The solids' data section as read, when the file keeps the data there
  // too; else one made of the binary data of the solids written.
  if (version >= OdDb::vAC27 && db.originalFileVersion() >= OdDb::vAC27 && !db.acdsData().empty()) {
    section(out, "ACDSDATA", [&db](DxfOutput& o) {
      for (const auto& [code, value] : db.acdsData()) {
        if (code == 0) o.raw(0, value);
        else o.kept(code, value);
      }
    });
  } else if (!out.sectionModelerData.empty()) {
    section(out, "ACDSDATA", dxfWriteModelerSection);
  }
  out.raw(0, "EOF");
  if (options.modelerDataLeftOut) *options.modelerDataLeftOut = out.modelerDataLeftOut;
  return out.take();
}
