// The objects of a DWG file that are neither entities nor symbol tables:
// dictionaries, records, groups, draw-order tables, layouts, multiline
// styles and image definitions.
#include "DwgBuilder.h"

#include <algorithm>

#include "OdResBuf.h"

namespace {

std::string hex(std::uint64_t h) { return OdDbHandle(h).ascii().toUtf8(); }

}  // namespace

// Lays the shared groups down in DXF order: the object's handle as 5, the braced reactor and
// extension dictionary lists when present, the owner as 330, and the subclass marker 100 last.
// Callers append their own groups after the marker, so a 5 or 330 found there has another meaning
// than the ones written here.
OdDbProxyObjectPtr dwgProxyObject(const DwgObject& o, const char* subclass) {
  auto p = odMakeObject<OdDbProxyObject>();
  p->setOriginalDxfName(OdString(o.dxfName));
  auto& gs = p->groups();
  gs.push_back({5, hex(o.handle)});
  if (!o.reactors.empty()) {
    gs.push_back({102, "{ACAD_REACTORS"});
    for (std::uint64_t r : o.reactors) gs.push_back({330, hex(r)});
    gs.push_back({102, "}"});
  }
  if (o.xdict) {
    gs.push_back({102, "{ACAD_XDICTIONARY"});
    gs.push_back({360, hex(o.xdict)});
    gs.push_back({102, "}"});
  }
  gs.push_back({330, hex(o.owner)});
  gs.push_back({100, subclass});
  return p;
}

namespace {

std::wstring xrecordText(const DwgBuilder& b, DwgBitReader& r) {
  // The count is in UTF-16 units from 2007 on and in bytes before that.
  std::size_t n = r.RSu();
  if (b.version() >= DwgVersion::R2007) {
    // Compared in bits before reading: a count of 100 needs 1600 bits and throws when 800 are
    // left. dwgBuildXRecord catches the error.
    if (n * 16 > r.bitsLeft()) throw OdError(eCorruptedFile, OdString("xrecord text longer than its data"));
    return odFromUtf16(r.units16(n));
  }
  // The byte is stepped over to reach the text, which is decoded with the code page of the whole
  // drawing.
  r.RC();  // code page
  return dwgDecodeCodePage(r.rawBytes(n), b.model().codePage);
}

// The data items of an XRECORD: a group code, then a value stored by the
// kind of the code.
OdResBufPtr xrecordData(const DwgBuilder& b, const std::string& data) {
  DwgBitReader r(data, b.version(), b.model().codePage);
  OdResBufPtr head, tail;
  // A group code takes 16 bits, so a shorter rest can't hold another item and is left unread.
  // Empty data gives a null chain.
  while (r.bitsLeft() >= 16) {
    int code = r.RS();
    OdResBufPtr rb = OdResBuf::newRb(code);
    switch (OdResBuf::kindOf(code)) {
      case OdResBuf::kString: rb->setString(OdString(xrecordText(b, r))); break;
      case OdResBuf::kPoint: rb->setPoint3d(dwgPt(r.RD3())); break;
      case OdResBuf::kDouble: rb->setDouble(r.RD()); break;
      case OdResBuf::kInt16:
        // Codes 280 to 289 take one signed byte, so 0xFF becomes -1; the other codes of this kind
        // take two bytes. Reading the wrong width would shift everything after it.
        rb->setInt64(code >= 280 && code <= 289 ? OdInt64(std::int8_t(r.RC())) : OdInt64(r.RS()));
        break;
      case OdResBuf::kInt32: rb->setInt64(std::int32_t(r.RL())); break;
      case OdResBuf::kInt64: {
        // The low half comes first and is read in its own statement, as the operands of | have no
        // fixed order of evaluation. The unsigned casts stop a half with its top bit set from
        // spreading ones: halves 5 and 1 give 4294967301.
        std::uint64_t lo = std::uint32_t(r.RL());
        rb->setInt64(OdInt64(lo | (std::uint64_t(std::uint32_t(r.RL())) << 32)));
        break;
      }
      case OdResBuf::kBool: rb->setInt64(r.RC()); break;
      case OdResBuf::kHandle: {
        std::uint64_t lo = std::uint32_t(r.RL());
        std::uint64_t h = lo | (std::uint64_t(std::uint32_t(r.RL())) << 32);
        rb->setHandle(OdDbHandle(h));
        rb->setString(OdDbHandle(h).ascii());
        break;
      }
      case OdResBuf::kBinary: rb->setBinaryChunk(r.rawBytes(r.RC())); break;
    }
    if (!head) head = rb;
    else tail->setNext(rb);
    tail = rb;
  }
  return head;
}
}  // namespace

void dwgBuildDictionary(DwgBuilder& b, const DwgObject& o, const DwgDictionaryData& d) {
  auto dict = odMakeObject<OdDbDictionary>();
  dict->setHardOwner(d.hardOwner);
  dict->setMergeStyle(d.cloning);
  // Names and items are paired by index up to the end of the shorter list; an item with handle
  // zero is left out.
  for (std::size_t i = 0; i < d.names.size() && i < d.items.size(); ++i)
    if (d.items[i]) dict->setAt(OdString(d.names[i]), b.id(d.items[i]));
  OdDbObjectId did = b.add(dict.get(), o, b.id(o.owner));
  // The root dictionary is the one the header names; when the header leads
  // to no dictionary without an owner, the first such dictionary is taken.
  if (o.owner == 0 && !did.isNull() &&
      (b.db().getNamedObjectsDictionaryId().isNull() || o.handle == b.model().namedObjects))
    b.db().setNamedObjectsDictionaryId(did);
}

void dwgBuildXRecord(DwgBuilder& b, const DwgObject& o, const DwgXRecordData& d) {
  auto rec = odMakeObject<OdDbXrecord>();
  // A throw comes while the argument is being built, so the record never receives a partial chain.
  // The failure is reported and the record is still added under its handle.
  try {
    rec->setFromRbChain(xrecordData(b, d.data));
  } catch (const OdError&) { b.report("Xrecord data", o.handle); }
  b.add(rec.get(), o, b.id(o.owner));
}

void dwgBuildGroup(DwgBuilder& b, const DwgObject& o, const DwgGroupData& d) {
  // Groups and draw-order tables are kept with their DXF groups, as the
  // DXF reader keeps them.
  auto p = dwgProxyObject(o, "AcDbGroup");
  auto& gs = p->groups();
  gs.push_back({300, OdString(d.description).toUtf8()});
  gs.push_back({70, std::to_string(d.unnamed)});
  gs.push_back({71, std::to_string(d.selectable)});
  for (std::uint64_t h : d.entities) gs.push_back({340, hex(h)});
  b.add(p.get(), o, b.id(o.owner));
}

void dwgBuildSortEnts(DwgBuilder& b, const DwgObject& o, const DwgSortEntsData& d) {
  auto p = dwgProxyObject(o, "AcDbSortentsTable");
  auto& gs = p->groups();
  gs.push_back({330, hex(d.block)});
  // Written as pairs, the entity as 331 and then its sort handle as 5, so the order of the two
  // pushes carries meaning. A surplus in the longer list is dropped.
  for (std::size_t i = 0; i < d.entities.size() && i < d.sortHandles.size(); ++i) {
    gs.push_back({331, hex(d.entities[i])});
    gs.push_back({5, hex(d.sortHandles[i])});
  }
  b.add(p.get(), o, b.id(o.owner));
}

void dwgBuildLayout(DwgBuilder& b, const DwgObject& o, const DwgLayoutData& d) {
  auto layout = odMakeObject<OdDbLayout>();
  layout->setPlotSettingsName(OdString(d.pageSetupName));
  layout->setPlotCfgName(OdString(d.printerName));
  layout->setCanonicalMediaName(OdString(d.paperSize));
  layout->setCurrentStyleSheet(OdString(d.styleSheet));
  layout->setPlotPaperSize(d.paperWidth, d.paperHeight);
  layout->setPlotPaperMargins(d.margins[0], d.margins[1], d.margins[2], d.margins[3]);
  layout->setPlotOrigin(dwgPt2(d.plotOrigin));
  // Clamped before the cast so the enum gets 0, 1 or 2: a stored 7 becomes 2 and -1 becomes 0.
  layout->setPlotPaperUnits(OdDb::PlotPaperUnits(std::clamp<int>(d.paperUnits, 0, 2)));
  layout->setPlotLayoutFlags(d.plotFlags);
  layout->setPlotRotation(d.plotRotation);
  layout->setPlotType(d.plotType);
  layout->setCustomPrintScale(d.realUnits, d.drawingUnits);
  layout->setLayoutName(OdString(d.name));
  layout->setTabOrder(d.tabOrder);
  layout->setLayoutFlags(d.flags);
  layout->setBlockTableRecordId(b.id(d.block));
  layout->setLimits(dwgPt2(d.limMin), dwgPt2(d.limMax));
  layout->setExtents(dwgPt(d.extMin), dwgPt(d.extMax));
  layout->setInsertionBase(dwgPt(d.insBase));
  if (d.lastViewport) layout->setLastActiveViewportId(b.id(d.lastViewport));
  b.add(layout.get(), o, b.id(o.owner));
}

void dwgBuildMLineStyle(DwgBuilder& b, const DwgObject& o, const DwgMLineStyleData& d) {
  auto st = odMakeObject<OdDbMlineStyle>();
  st->setName(OdString(d.name));
  st->setDescription(OdString(d.description));
  st->setFlags(d.flags);
  st->setFillColor(dwgColor(d.fill));
  st->setStartAngle(d.startAngle);
  st->setEndAngle(d.endAngle);
  for (const DwgMLineStyleElement& el : d.elements) {
    OdDbMlineStyleElement me;
    me.offset = el.offset;
    me.color = dwgColor(el.color);
    // Linetypes are given by index before 2018: 32767 by layer, 32766 by block.
    if (el.ltype) {
      // The element keeps its linetype by name, so the record is opened just to read it; if it
      // can't be opened, the name stays as constructed.
      if (auto lt = odOpen<OdDbSymbolTableRecord>(b.id(el.ltype))) me.linetype = lt->getName();
    } else {
      me.linetype = el.ltIndex == 32766 ? OdString(L"BYBLOCK") : OdString(L"BYLAYER");
    }
    st->elements().append(me);
  }
  b.add(st.get(), o, b.id(o.owner));
}

void dwgBuildImageDef(DwgBuilder& b, const DwgObject& o, const DwgImageDefData& d) {
  auto image = odMakeObject<OdDbRasterImageDef>();
  image->setSourceFileName(OdString(d.path));
  image->setSize(OdGeVector2d(d.size.x, d.size.y));
  image->setResolutionMMPerPixel(OdGeVector2d(d.pixelSize.x, d.pixelSize.y));
  image->setLoaded(d.loaded);
  image->setResolutionUnits(OdInt8(d.units));
  b.add(image.get(), o, b.id(o.owner));
}
