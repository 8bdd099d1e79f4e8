// Records of the symbol tables, one small function per table.
// The tables of this file are laid out by hand.
// clang-format off
#include "DxfReaderContext.h"
#include "OdDbReadValues.h"

#include <algorithm>

namespace {
// The groups after the common part (the record's own subclass data).
template <class F>
void forBody(DxfReaderContext& ctx, F&& f) {
  // Extended data starts at the first code of 1000 or above and runs to the end of the record, so
  // the walk stops there instead of skipping single groups. The readers that need extended data,
  // readLayer and readStyle, scan ctx.groups themselves.
  for (const DxfGroup& g : ctx.groups) {
    if (g.code >= 1000) break;
    f(g);
  }
}

// Takes group 2 as the name and group 70 as the flags, and ignores other codes. Callers must pass
// on a 70 only where it means record flags; readDimStyle has to tell two uses of it apart.
void readName(DxfReaderContext& ctx, OdDbSymbolTableRecord* rec, const DxfGroup& g) {
  if (g.code == 2) rec->setName(odDbSymbolName(ctx.text(g)));
  else if (g.code == 70) rec->setFlags(ctx.int16(g));
}

OdDbSymbolTableRecordPtr readLayer(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbLayerTableRecord>();
  // Holds the name until the whole body has been read. The lookup after the loop runs once, with
  // an empty name if the record has no group 6.
  std::string_view linetype;
  forBody(ctx, [&](const DxfGroup& g) {
    switch (g.code) {
      case 2: case 70: readName(ctx, rec.get(), g); break;
      case 62: {
        // A negative colour number means the layer is off.
        OdInt16 c = ctx.int16(g);
        // The sign and the index are split here: -7 gives a layer that is off with colour 7, and 7
        // gives the same colour with the layer on.
        rec->setIsOff(c < 0);
        OdCmColor color;
        color.setColorIndex(OdInt16(c < 0 ? -c : c));
        // An RGB colour from group 420 takes precedence over the index. If 420 came first, this
        // test keeps it; if it comes later, it overwrites the index. The on/off state above is
        // taken from 62 in both cases.
        if (!rec->color().isByColor()) rec->setColor(odDbLayerColor(color));
        break;
      }
      case 420: {
        OdInt32 rgb = ctx.int32(g);
        OdCmColor color;
        // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop all higher
        // bits. For example 16711680 (0xFF0000) gives 255, 0, 0.
        color.setRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
        rec->setColor(color);
        break;
      }
      case 6: linetype = g.text; break;
      case 290: rec->setIsPlottable(ctx.integer(g) != 0); break;
      case 370: rec->setLineWeight(ctx.lineWeight(g)); break;
      case 390: rec->setPlotStyleName(ctx.ref(g)); break;
      case 347: rec->setMaterialId(ctx.ref(g)); break;
      default: break;
    }
  });
  rec->setLinetypeObjectId(ctx.linetypeByName(linetype));
  // Transparency is kept in the extended data of application AcCmTransparency.
  auto xd = ctx.groups.end();
  // Has to search all groups, since forBody ends before the extended data. If the application name
  // occurs more than once, the last one counts.
  for (auto it = ctx.groups.begin(); it != ctx.groups.end(); ++it)
    if (it->code == 1001 && it->text == "AcCmTransparency") xd = it;
  // The value is taken only when a 1071 directly follows the application name. The end test must
  // come before the look at the next group, as the name may be the last group of the record.
  if (xd != ctx.groups.end() && xd + 1 != ctx.groups.end() && (xd + 1)->code == 1071) {
    OdCmTransparency t;
    t.serializeIn(OdUInt32(ctx.int32(*(xd + 1))));
    rec->setTransparency(t);
  }
  return rec;
}

OdDbSymbolTableRecordPtr readLinetype(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbLinetypeTableRecord>();
  // The dash that the detail groups apply to. It is null until the first 49, so details that come
  // before any dash are dropped.
  OdDbLinetypeDash* dash = nullptr;
  forBody(ctx, [&](const DxfGroup& g) {
    switch (g.code) {
      case 2: case 70: readName(ctx, rec.get(), g); break;
      case 3: rec->setComments(ctx.text(g)); break;
      case 72: break;  // alignment, always 'A'
      case 73: break;  // number of elements: the list grows with the 49 groups
      case 40: rec->setPatternLength(ctx.real(g)); break;
      case 49:
        rec->dashes().emplace_back();
        // Fetched again after each 49, because growing the list may move its elements and leave
        // the earlier pointer dangling.
        dash = &rec->dashes().back();
        dash->length = ctx.real(g);
        break;
      case 74: if (dash) dash->complexType = ctx.int16(g); break;
      case 75: if (dash) dash->shapeNumber = ctx.int16(g); break;
      case 340: if (dash) dash->styleId = ctx.ref(g); break;
      case 46: if (dash) dash->scale = ctx.real(g); break;
      // The file gives angles in degrees while the record keeps radians, so 90 is stored as about
      // 1.5708.
      case 50: if (dash) dash->rotation = OdaToRadian(ctx.real(g)); break;
      case 44: if (dash) dash->offset.x = ctx.real(g); break;
      case 45: if (dash) dash->offset.y = ctx.real(g); break;
      case 9: if (dash) dash->text = ctx.text(g); break;
      default: break;
    }
  });
  return rec;
}

OdDbSymbolTableRecordPtr readStyle(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbTextStyleTableRecord>();
  forBody(ctx, [&](const DxfGroup& g) {
    switch (g.code) {
      case 2: case 70: readName(ctx, rec.get(), g); break;
      case 40: rec->setTextSize(ctx.real(g)); break;
      case 41: rec->setXScale(ctx.real(g)); break;
      case 50: rec->setObliquingAngle(OdaToRadian(ctx.real(g))); break;
      case 71: rec->setFlagBits(ctx.int16(g)); break;
      case 42: rec->setPriorSize(ctx.real(g)); break;
      case 3: rec->setFileName(ctx.text(g)); break;
      case 4: rec->setBigFontFileName(ctx.text(g)); break;
      default: break;
    }
  });
  // TrueType face: extended data of application ACAD, 1000 face name, 1071 flags.
  bool inAcad = false;
  OdString face;
  OdInt32 flags = 0;
  for (const DxfGroup& g : ctx.groups) {
    if (g.code == 1001) inAcad = g.text == "ACAD";
    else if (inAcad && g.code == 1000 && face.isEmpty()) face = ctx.text(g);
    else if (inAcad && g.code == 1071) flags = ctx.int32(g);
  }
  // Flags without a face name are dropped. The 1071 value packs two switches in its high byte and
  // two numbers in its low bytes: 0x2000022 sets the first switch, clears the second and yields
  // 0x22 (34) and 0.
  if (!face.isEmpty())
    rec->setFont(face, (flags & 0x2000000) != 0, (flags & 0x1000000) != 0, flags & 0xFF, (flags >> 8) & 0xFF);
  return rec;
}

// Handles the codes that views and viewports share, reached from the default branch of both
// readers. A group carries just one coordinate, so points and vectors held by the record are read,
// changed in one component and written back. The UCS parts go to the caller's variables, which the
// caller stores once its loop is done.
void readViewCommon(DxfReaderContext& ctx, OdDbAbstractViewTableRecord* rec, const DxfGroup& g, OdGePoint3d& ucsO,
                    OdGeVector3d& ucsX, OdGeVector3d& ucsY) {
  switch (g.code) {
    case 12: { OdGePoint2d c = rec->centerPoint(); c.x = ctx.real(g); rec->setCenterPoint(c); break; }
    case 22: { OdGePoint2d c = rec->centerPoint(); c.y = ctx.real(g); rec->setCenterPoint(c); break; }
    case 17: { OdGePoint3d t = rec->target(); t.x = ctx.real(g); rec->setTarget(t); break; }
    case 27: { OdGePoint3d t = rec->target(); t.y = ctx.real(g); rec->setTarget(t); break; }
    case 37: { OdGePoint3d t = rec->target(); t.z = ctx.real(g); rec->setTarget(t); break; }
    case 16: { OdGeVector3d d = rec->viewDirection(); d.x = ctx.real(g); rec->setViewDirection(d); break; }
    case 26: { OdGeVector3d d = rec->viewDirection(); d.y = ctx.real(g); rec->setViewDirection(d); break; }
    case 36: { OdGeVector3d d = rec->viewDirection(); d.z = ctx.real(g); rec->setViewDirection(d); break; }
    case 42: rec->setLensLength(ctx.real(g)); break;
    case 43: rec->setFrontClipDistance(ctx.real(g)); break;
    case 44: rec->setBackClipDistance(ctx.real(g)); break;
    case 71: rec->setViewMode(ctx.int16(g)); break;
    case 281: rec->setRenderMode(odDbRenderMode(ctx.int16(g))); break;
    case 348: rec->setVisualStyleId(ctx.ref(g)); break;
    case 110: ucsO.x = ctx.real(g); break;
    case 120: ucsO.y = ctx.real(g); break;
    case 130: ucsO.z = ctx.real(g); break;
    case 111: ucsX.x = ctx.real(g); break;
    case 121: ucsX.y = ctx.real(g); break;
    case 131: ucsX.z = ctx.real(g); break;
    case 112: ucsY.x = ctx.real(g); break;
    case 122: ucsY.y = ctx.real(g); break;
    case 132: ucsY.z = ctx.real(g); break;
    default: break;
  }
}

OdDbSymbolTableRecordPtr readView(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbViewTableRecord>();
  // Starting values for a record without UCS groups. Components are replaced one at a time, so one
  // that is absent keeps its start: an X axis given by 121 alone would still have x = 1.
  OdGePoint3d o;
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  forBody(ctx, [&](const DxfGroup& g) {
    switch (g.code) {
      case 2: case 70: readName(ctx, rec.get(), g); break;
      case 40: rec->setHeight(ctx.real(g)); break;
      case 41: rec->setWidth(ctx.real(g)); break;
      case 50: rec->setViewTwist(OdaToRadian(ctx.real(g))); break;
      case 10: { OdGePoint2d c = rec->centerPoint(); c.x = ctx.real(g); rec->setCenterPoint(c); break; }
      case 20: { OdGePoint2d c = rec->centerPoint(); c.y = ctx.real(g); rec->setCenterPoint(c); break; }
      case 11: { OdGeVector3d d = rec->viewDirection(); d.x = ctx.real(g); rec->setViewDirection(d); break; }
      case 21: { OdGeVector3d d = rec->viewDirection(); d.y = ctx.real(g); rec->setViewDirection(d); break; }
      case 31: { OdGeVector3d d = rec->viewDirection(); d.z = ctx.real(g); rec->setViewDirection(d); break; }
      // In a view 12, 22 and 32 are the target, whereas readViewCommon takes 12 and 22 as the view
      // centre. They must therefore be caught before the default branch.
      case 12: { OdGePoint3d t = rec->target(); t.x = ctx.real(g); rec->setTarget(t); break; }
      case 22: { OdGePoint3d t = rec->target(); t.y = ctx.real(g); rec->setTarget(t); break; }
      case 32: { OdGePoint3d t = rec->target(); t.z = ctx.real(g); rec->setTarget(t); break; }
      // Swallowed on purpose: in readViewCommon these codes would overwrite the direction and
      // target, which a view reads from 11 to 31 and 12 to 32.
      case 16: case 26: case 36: case 17: case 27: case 37: break;
      default: readViewCommon(ctx, rec.get(), g, o, x, y); break;
    }
  });
  rec->setUcs(o, x, y);
  return rec;
}

OdDbSymbolTableRecordPtr readVport(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbViewportTableRecord>();
  OdGePoint3d o;
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  // Collected first because the width depends on both and the groups may come in either order. A
  // height of 10 with an aspect of 1.5 gives a width of 15; without these groups the view is 1 by
  // 1.
  double height = 1, aspect = 1;
  forBody(ctx, [&](const DxfGroup& g) {
    switch (g.code) {
      case 2: case 70: readName(ctx, rec.get(), g); break;
      case 10: { OdGePoint2d p = rec->lowerLeftCorner(); p.x = ctx.real(g); rec->setLowerLeftCorner(p); break; }
      case 20: { OdGePoint2d p = rec->lowerLeftCorner(); p.y = ctx.real(g); rec->setLowerLeftCorner(p); break; }
      case 11: { OdGePoint2d p = rec->upperRightCorner(); p.x = ctx.real(g); rec->setUpperRightCorner(p); break; }
      case 21: { OdGePoint2d p = rec->upperRightCorner(); p.y = ctx.real(g); rec->setUpperRightCorner(p); break; }
      case 40: height = ctx.real(g); break;
      case 41: aspect = ctx.real(g); break;
      // Shares its variable with group 40, so whichever of the two comes later in the record
      // decides the height.
      case 45: height = ctx.real(g); break;  // view height in newer files
      case 51: rec->setViewTwist(OdaToRadian(ctx.real(g))); break;
      case 72: rec->setCircleSides(ctx.int16(g)); break;
      default: readViewCommon(ctx, rec.get(), g, o, x, y); break;
    }
  });
  rec->setHeight(height);
  rec->setWidth(height * aspect);
  rec->setUcs(o, x, y);
  return rec;
}

// Here 10 to 30 are the origin, 11 to 31 the X axis and 12 to 32 the Y axis, unlike in the view
// readers. The parts are gathered in locals and stored after the loop; missing ones keep the
// starting values.
OdDbSymbolTableRecordPtr readUcs(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbUCSTableRecord>();
  OdGePoint3d o;
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  forBody(ctx, [&](const DxfGroup& g) {
    switch (g.code) {
      case 2: case 70: readName(ctx, rec.get(), g); break;
      case 10: o.x = ctx.real(g); break;
      case 20: o.y = ctx.real(g); break;
      case 30: o.z = ctx.real(g); break;
      case 11: x.x = ctx.real(g); break;
      case 21: x.y = ctx.real(g); break;
      case 31: x.z = ctx.real(g); break;
      case 12: y.x = ctx.real(g); break;
      case 22: y.y = ctx.real(g); break;
      case 32: y.z = ctx.real(g); break;
      default: break;
    }
  });
  rec->setOrigin(o);
  rec->setXAxis(x);
  rec->setYAxis(y);
  return rec;
}

// Stores the dimension variables generically, each under its group code, instead of calling a
// setter per variable. Only the name, the flags and the structural groups are kept out of that
// list.
OdDbSymbolTableRecordPtr readDimStyle(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbDimStyleTableRecord>();
  bool pastCommon = false, flagsRead = false;
  forBody(ctx, [&](const DxfGroup& g) {
    if (g.code == 100) pastCommon = true;
    // The first 70 holds the record's flags; a later one the text fill
    // colour (DIMTFILLCLR).
    if (g.code == 2 || (g.code == 70 && !flagsRead)) {
      flagsRead |= g.code == 70;
      readName(ctx, rec.get(), g);
      return;
    }
    // Handles, subclass markers and group brackets are not dimension variables. A 330 before the
    // first 100 belongs to the common part and is skipped, while one after it is stored as a
    // value.
    if (g.code == 105 || g.code == 5 || g.code == 100 || g.code == 102 || (g.code == 330 && !pastCommon)) return;
    OdDbDimStyleTableRecord::Value v;
    v.code = OdInt16(g.code);
    // The code alone selects the field: 40 fills real, 340 fills id and 3 fills text. Whole
    // numbers and booleans fill both integer and real.
    switch (dxfValueKind(g.code)) {
      case DxfValueKind::kDouble: v.real = ctx.real(g); break;
      case DxfValueKind::kInt16:
      case DxfValueKind::kInt32:
      case DxfValueKind::kBool: v.integer = OdInt32(ctx.integer(g)); v.real = v.integer; break;
      case DxfValueKind::kHandle: v.id = ctx.ref(g); break;
      default: v.text = ctx.text(g); break;
    }
    rec->set(v);
  });
  return rec;
}

OdDbSymbolTableRecordPtr readBlockRecord(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbBlockTableRecord>();
  // Keeps only the name and the layout reference. The name is set directly instead of through
  // readName, so a 70 in this table is not taken as record flags.
  forBody(ctx, [&](const DxfGroup& g) {
    if (g.code == 2) rec->setName(odDbSymbolName(ctx.text(g)));
    else if (g.code == 340) rec->setLayoutId(ctx.ref(g));
  });
  return rec;
}

OdDbSymbolTableRecordPtr readAppId(DxfReaderContext& ctx) {
  auto rec = odMakeObject<OdDbRegAppTableRecord>();
  forBody(ctx, [&](const DxfGroup& g) {
    if (g.code == 2 || g.code == 70) readName(ctx, rec.get(), g);
  });
  return rec;
}
}  // namespace

// Expects ctx.groups to hold the groups of one record. The table name must match exactly, upper
// case included; for any other name the result is a null pointer, which the caller has to test.
OdDbSymbolTableRecordPtr dxfReadTableRecord(DxfReaderContext& ctx, std::string_view table) {
  struct Entry {
    std::string_view table;
    OdDbSymbolTableRecordPtr (*read)(DxfReaderContext&);
  };
  // A new table needs a reader with this same signature and an entry here; nothing else selects
  // the readers.
  static constexpr Entry kReaders[] = {
      {"LAYER", readLayer}, {"LTYPE", readLinetype}, {"STYLE", readStyle},    {"VIEW", readView},
      {"VPORT", readVport}, {"UCS", readUcs},        {"DIMSTYLE", readDimStyle}, {"APPID", readAppId},
      {"BLOCK_RECORD", readBlockRecord},
  };
  for (const Entry& e : kReaders)
    if (e.table == table) return e.read(ctx);
  return OdDbSymbolTableRecordPtr();
}
// clang-format on
