// Symbol tables and their records in a DWG file as database objects, and
// the table of every kind of object that is not an entity: one small
// function per kind, picked by object type or class name.
#include "DwgBuilder.h"

#include "OdDbReadValues.h"

namespace {

// Makes the table object for one control object and registers it as the database's table of that
// kind. Class and kind are template arguments, so each instantiation has the plain two-argument
// signature that the rows of kObjectKinds hold. The table is added with a null owner id, whereas
// records pass the id of their owner handle.
template <class Table, OdDbDatabase::TableKind Kind> void buildTable(DwgBuilder& b, const DwgObject& o) {
  auto t = odMakeObject<Table>();
  OdDbObjectId tid = b.add(t.get(), o, OdDbObjectId());
  // The id is null when this object was added already, and then the database's table setting is
  // left as it stands.
  if (!tid.isNull()) b.db().setTableId(Kind, tid);
}

// The record has to be added before anything else, because the BLOCK and ENDBLK entities below
// take its object id as their owner.
void buildBlockRecord(DwgBuilder& b, const DwgObject& o, const DwgBlockHeaderData& d) {
  auto rec = b.addRecord<OdDbBlockTableRecord>(o, d.entry);
  if (!rec) return;
  // The flags are independent bits, so one block can carry several, such as both the xref and the
  // overlay bit.
  OdInt16 flags = 0;
  if (d.anonymous) flags |= OdDbBlockTableRecord::kAnonymous;
  if (d.hasAttribs) flags |= OdDbBlockTableRecord::kHasAttributes;
  if (d.isXref) flags |= OdDbBlockTableRecord::kXref;
  if (d.isOverlaid) flags |= OdDbBlockTableRecord::kOverlay;
  rec->setBlockFlags(flags);
  rec->setOrigin(dwgPt(d.base));
  rec->setPathName(OdString(d.xrefPath));
  rec->setComments(OdString(d.description));
  // The id can be made before the layout itself has been read, so the order of objects in the file
  // does not matter here. A zero handle skips the call and leaves the record's own default.
  if (d.layout) rec->setLayoutId(b.id(d.layout));
  // The callback runs inside addMarker, so capturing rec by reference is sound. It runs only when
  // the handle leads to an entity that could be added; otherwise the record's begin id stays
  // unset.
  b.addMarker<OdDbBlockBegin>(d.blockEntity, rec->objectId(), [&](auto id) { rec->setBlockBeginId(id); });
  b.addMarker<OdDbBlockEnd>(d.endBlk, rec->objectId(), [&](auto id) { rec->setBlockEndId(id); });
}

void buildLayer(DwgBuilder& b, const DwgObject& o, const DwgLayerData& d) {
  auto rec = b.addRecord<OdDbLayerTableRecord>(o, d.entry);
  if (!rec) return;
  rec->setIsFrozen(d.frozen);
  rec->setIsOff(d.off);
  rec->setIsLocked(d.locked);
  rec->setIsPlottable(d.plot);
  rec->setColor(odDbLayerColor(OdCmColor(dwgColor(d.color))));
  rec->setLineWeight(dwgLineWeight(d.lineWeight));
  // These three handles are optional: for a zero handle the setter is not called, so the record
  // keeps its default instead of receiving a null id.
  if (d.ltype) rec->setLinetypeObjectId(b.id(d.ltype));
  if (d.plotStyle) rec->setPlotStyleName(b.id(d.plotStyle));
  if (d.material) rec->setMaterialId(b.id(d.material));
  // Transparency is kept in the extended data of application AcCmTransparency.
  if (OdResBufPtr rb = rec->xData(OdString(L"AcCmTransparency")); rb && rb->next() && rb->next()->restype() == 1071) {
    // The value is the second item of the chain, after the one that opens it. It can be read here
    // because addRecord has already attached the object's extended data.
    OdCmTransparency t;
    // The group holds a signed 32-bit number, but its bits are what count: the cast keeps the
    // pattern, so -1 becomes 0xFFFFFFFF.
    t.serializeIn(OdUInt32(rb->next()->getInt32()));
    rec->setTransparency(t);
  }
}

namespace {
// The text at a byte offset of a linetype's text area, up to its zero:
// UTF-16 in 2007 and later files, the drawing's code page before.
std::wstring dwgLinetypeText(const std::string& area, int offset, bool wide, int codePage) {
  // The offset comes from the file and may point anywhere. A negative one, or one at or past the
  // end of the area, gives an empty text.
  if (offset < 0 || std::size_t(offset) >= area.size()) return {};
  if (!wide) {
    const std::string_view rest = std::string_view(area).substr(std::size_t(offset));
    // When no zero follows, find returns npos and substr keeps everything up to the end of the
    // area.
    return dwgDecodeCodePage(rest.substr(0, rest.find('\0')), codePage);
  }
  std::u16string units;
  // Testing i + 1 keeps both bytes of a unit inside the area, so a lone last byte is ignored.
  for (std::size_t i = std::size_t(offset); i + 1 < area.size(); i += 2) {
    // The low byte comes first: 0x41 0x00 gives 0x0041, the letter A. Without the casts to
    // uint8_t, a byte of 0x80 or more could be sign-extended and spill ones into the upper half.
    const auto unit = char16_t(std::uint8_t(area[i]) | (std::uint8_t(area[i + 1]) << 8));
    // Only a whole zero unit ends the text; a single zero byte is normal, being the upper half of
    // every Latin letter.
    if (unit == 0) break;
    units.push_back(unit);
  }
  return odFromUtf16(units);
}
}  // namespace

void buildLinetype(DwgBuilder& b, const DwgObject& o, const DwgLtypeData& d) {
  auto rec = b.addRecord<OdDbLinetypeTableRecord>(o, d.entry);
  if (!rec) return;
  rec->setComments(OdString(d.description));
  rec->setPatternLength(d.patternLength);
  // Dashes are appended in file order, which is the order in which the pattern is drawn.
  for (const DwgLtypeDash& stored : d.dashes) {
    OdDbLinetypeDash dash;
    dash.length = stored.length;
    dash.complexType = stored.shapeFlag;
    dash.shapeNumber = stored.shapeCode;
    dash.styleId = b.id(stored.style);
    dash.scale = stored.scale;
    dash.rotation = stored.rotation;
    dash.offset = OdGeVector2d(stored.offset.x, stored.offset.y);
    if (dash.isText()) {
      // A text dash's shape code is its text's byte offset in the text area.
      dash.text =
          OdString(dwgLinetypeText(d.textArea, stored.shapeCode, b.version() >= DwgVersion::R2007, b.model().codePage));
      // The code has served as an offset by now. Left in place, a text at offset 12 would also
      // appear to name shape 12.
      dash.shapeNumber = 0;
    }
    rec->dashes().push_back(dash);
  }
}

void buildTextStyle(DwgBuilder& b, const DwgObject& o, const DwgStyleData& d) {
  auto rec = b.addRecord<OdDbTextStyleTableRecord>(o, d.entry);
  if (!rec) return;
  rec->setIsShapeFile(d.isShapeFile);
  rec->setIsVertical(d.vertical);
  rec->setTextSize(d.fixedHeight);
  rec->setXScale(d.widthFactor);
  rec->setObliquingAngle(d.oblique);
  rec->setPriorSize(d.lastHeight);
  rec->setFlagBits(d.generation);
  rec->setFileName(OdString(d.font));
  rec->setBigFontFileName(OdString(d.bigFont));
  // The TrueType face is kept in the extended data of application ACAD:
  // 1000 face name, 1071 flags.
  OdString face;
  OdInt32 flags = 0;
  // The whole chain is walked, so the two groups may come in either order. The first non-empty
  // face name wins, while a later 1071 replaces an earlier one.
  for (OdResBufPtr rb = rec->xData(OdString(L"ACAD")); rb; rb = rb->next()) {
    if (rb->restype() == 1000 && face.isEmpty()) face = rb->getString();
    else if (rb->restype() == 1071) flags = rb->getInt32();
  }
  // Flags without a face name are dropped. With one, flags of 0x2000022 pass true, false, 0x22 and
  // 0 to setFont after the name.
  if (!face.isEmpty())
    rec->setFont(face, (flags & 0x2000000) != 0, (flags & 0x1000000) != 0, flags & 0xFF, (flags >> 8) & 0xFF);
}

// Only the name matters, and addRecord sets it, so the returned record is not needed.
void buildRegApp(DwgBuilder& b, const DwgObject& o, const DwgAppIdData& d) {
  b.addRecord<OdDbRegAppTableRecord>(o, d.entry);
}

// VIEW and VPORT records.
void buildViewRecord(DwgBuilder& b, const DwgObject& o, const DwgViewData& d) {
  // Both branches either fill this base pointer or return, so the shared view fields below can be
  // set through it without a null test.
  OdSmartPtr<OdDbAbstractViewTableRecord> rec;
  if (o.type == DwgType::Vport) {
    auto vp = b.addRecord<OdDbViewportTableRecord>(o, d.entry);
    if (!vp) return;
    vp->setLowerLeftCorner(dwgPt2(d.lowerLeft));
    vp->setUpperRightCorner(dwgPt2(d.upperRight));
    vp->setCircleSides(d.circleSides);
    rec = vp;
  } else {
    auto view = b.addRecord<OdDbViewTableRecord>(o, d.entry);
    if (!view) return;
    view->setIsPaperspaceView(d.paperSpace);
    rec = view;
  }
  rec->setCenterPoint(dwgPt2(d.center));
  rec->setHeight(d.height);
  rec->setWidth(d.width);
  rec->setTarget(dwgPt(d.target));
  rec->setViewDirection(dwgVec(d.direction));
  rec->setViewTwist(d.twist);
  rec->setLensLength(d.lens);
  rec->setFrontClipDistance(d.front);
  rec->setBackClipDistance(d.back);
  rec->setViewMode(d.viewMode);
  rec->setRenderMode(odDbRenderMode(d.renderMode));
  if (d.visualStyle) rec->setVisualStyleId(b.id(d.visualStyle));
}

void buildDimStyle(DwgBuilder& b, const DwgObject& o, const DwgDimStyleData& d) {
  auto rec = b.addRecord<OdDbDimStyleTableRecord>(o, d.entry);
  if (!rec) return;
  for (const DwgDimValue& dv : d.values) {
    OdDbDimStyleTableRecord::Value value;
    value.code = dv.code;
    switch (dv.kind) {
      case DwgDimValue::Real: value.real = dv.real; break;
      case DwgDimValue::Int:
        value.integer = dv.integer;
        // The number is kept in both members, so a reader of either one finds the same value.
        value.real = dv.integer;
        break;
      case DwgDimValue::Text: value.text = OdString(dv.text); break;
      case DwgDimValue::Handle:
        // This continue belongs to the for loop, not the switch: a zero handle leaves the variable
        // out of the record entirely rather than storing a null id.
        if (!dv.handle) continue;
        value.id = b.id(dv.handle);
        break;
      case DwgDimValue::Color:
        value.integer = dv.color.index;
        if (dv.color.hasRgb) {
          // Only the low 24 bits are colour. The index read from the file is then replaced by the
          // nearest one: 0xFF0000 splits into 255, 0, 0 and gives index 1, red.
          value.rgb = OdInt32(dv.color.rgb & 0xFFFFFF);
          value.integer = odcmNearestAci(OdUInt8(value.rgb >> 16), OdUInt8(value.rgb >> 8), OdUInt8(value.rgb));
        }
        // This has to follow the RGB step, so that the real member mirrors the final index.
        value.real = value.integer;
        break;
    }
    // Arrow names are stored under their own codes as well as being noted. Adding 337 turns 5, 6
    // and 7 into 342, 343 and 344.
    rec->set(value);
    // R13-R14 name the arrow blocks (5, 6, 7) that later files refer to (342, 343, 344).
    if (dv.kind == DwgDimValue::Text && dv.code >= 5 && dv.code <= 7 && !dv.text.empty())
      b.noteArrowName(rec->objectId(), OdInt16(dv.code + 337), OdString(dv.text));
  }
}

// The fields of this kind are the table entry itself, so it is handed to addRecord directly.
void buildUcs(DwgBuilder& b, const DwgObject& o, const DwgTableEntry& d) { b.addRecord<OdDbUCSTableRecord>(o, d); }

// Objects whose fields could not be read are left out.
void leaveOut(DwgBuilder&, const DwgObject&) {}

// Turns a three-argument builder into the two-argument function a row needs. The builder runs only
// when the object's fields are of the given struct, so it never has to check that itself.
template <class Fields, auto Build> constexpr auto kind = dwgWithFields<Fields, Build, leaveOut>;

using BuildObject = void (*)(DwgBuilder&, const DwgObject&);

struct ObjectKind {
  std::uint16_t type;   // the fixed type, or 0 for kinds known by class name
  const char* dxfName;  // the class name of kinds that have no fixed type
  BuildObject build;
};

// Rows are tried from the top and the first match wins. Rows using dwgBuildProxyKind need no
// wrapper, since that function already takes just the builder and the object.
constexpr ObjectKind kObjectKinds[] = {
    {DwgType::BlockControl, nullptr, buildTable<OdDbBlockTable, OdDbDatabase::kBlockTable>},
    {DwgType::LayerControl, nullptr, buildTable<OdDbLayerTable, OdDbDatabase::kLayerTable>},
    {DwgType::StyleControl, nullptr, buildTable<OdDbTextStyleTable, OdDbDatabase::kTextStyleTable>},
    {DwgType::LtypeControl, nullptr, buildTable<OdDbLinetypeTable, OdDbDatabase::kLinetypeTable>},
    {DwgType::ViewControl, nullptr, buildTable<OdDbViewTable, OdDbDatabase::kViewTable>},
    {DwgType::UcsControl, nullptr, buildTable<OdDbUCSTable, OdDbDatabase::kUCSTable>},
    {DwgType::VportControl, nullptr, buildTable<OdDbViewportTable, OdDbDatabase::kViewportTable>},
    {DwgType::AppIdControl, nullptr, buildTable<OdDbRegAppTable, OdDbDatabase::kRegAppTable>},
    {DwgType::DimStyleControl, nullptr, buildTable<OdDbDimStyleTable, OdDbDatabase::kDimStyleTable>},
    {DwgType::BlockHeader, nullptr, kind<DwgBlockHeaderData, buildBlockRecord>},
    {DwgType::Layer, nullptr, kind<DwgLayerData, buildLayer>},
    {DwgType::Ltype, nullptr, kind<DwgLtypeData, buildLinetype>},
    {DwgType::Style, nullptr, kind<DwgStyleData, buildTextStyle>},
    {DwgType::AppId, nullptr, kind<DwgAppIdData, buildRegApp>},
    {DwgType::View, nullptr, kind<DwgViewData, buildViewRecord>},
    {DwgType::Vport, nullptr, kind<DwgViewData, buildViewRecord>},
    {DwgType::DimStyle, nullptr, kind<DwgDimStyleData, buildDimStyle>},
    {DwgType::Ucs, nullptr, kind<DwgTableEntry, buildUcs>},
    {DwgType::Dictionary, nullptr, kind<DwgDictionaryData, dwgBuildDictionary>},
    {DwgType::XRecord, nullptr, kind<DwgXRecordData, dwgBuildXRecord>},
    {DwgType::Group, nullptr, kind<DwgGroupData, dwgBuildGroup>},
    {DwgType::Layout, nullptr, kind<DwgLayoutData, dwgBuildLayout>},
    {DwgType::MLineStyle, nullptr, kind<DwgMLineStyleData, dwgBuildMLineStyle>},
    {0, "SORTENTSTABLE", kind<DwgSortEntsData, dwgBuildSortEnts>},
    {0, "IMAGEDEF", kind<DwgImageDefData, dwgBuildImageDef>},
    {0, "DBCOLOR", dwgBuildProxyKind},
    {0, "MLEADERSTYLE", dwgBuildProxyKind},
    {0, "SCALE", dwgBuildProxyKind},
    {0, "DICTIONARYVAR", dwgBuildProxyKind},
    {0, "RASTERVARIABLES", dwgBuildProxyKind},
    {0, "WIPEOUTVARIABLES", dwgBuildProxyKind},
    {0, "SPATIAL_FILTER", dwgBuildProxyKind},
    {0, "TABLESTYLE", dwgBuildProxyKind},
    {0, "PDFDEFINITION", dwgBuildProxyKind},
    {0, "DWFDEFINITION", dwgBuildProxyKind},
    {0, "DGNDEFINITION", dwgBuildProxyKind},
    {0, "DIMASSOC", dwgBuildProxyKind},
    {0, "ACDB_BLOCKREPRESENTATION_DATA", dwgBuildProxyKind},
    {0, "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", dwgBuildProxyKind},
    {0, "ACDBPERSSUBENTMANAGER", dwgBuildProxyKind},
    {0, "ACDBASSOCPERSSUBENTMANAGER", dwgBuildProxyKind},
    {0, "ACAD_EVALUATION_GRAPH", dwgBuildProxyKind},
    {0, "VISUALSTYLE", dwgBuildProxyKind},
    {0, "MATERIAL", kind<DwgMaterialData, dwgBuildMaterial>},
    {0, "ACDBDETAILVIEWSTYLE", dwgBuildProxyKind},
    {0, "ACDBSECTIONVIEWSTYLE", dwgBuildProxyKind},
    {0, "ACDB_TEXTOBJECTCONTEXTDATA_CLASS", dwgBuildProxyKind},
    {0, "CELLSTYLEMAP", dwgBuildProxyKind},
};

}  // namespace

// An object that matches no row is passed over without a report.
void dwgBuildTableOrObject(DwgBuilder& b, const DwgObject& o) {
  if (o.isEntity) return;
  for (const ObjectKind& k : kObjectKinds) {
    // Class type numbers are assigned by each file's own class list, so such kinds are known by
    // name, and only from FirstClass upwards. A row without a name compares the fixed number
    // alone.
    const bool match = k.dxfName ? o.type >= DwgType::FirstClass && o.dxfName == k.dxfName : o.type == k.type;
    if (match) return k.build(b, o);
  }
}
