// Objects of the OBJECTS section, one small function per kind.
#include "DxfEntityHelpers.h"

using namespace dxf;

namespace {
// A name (3) waits in `name` until the next 350 or 360 supplies the object it stands for. Both
// kinds of dictionary share this loop; the caller's smart pointer keeps d alive while it runs.
OdDbObjectPtr readDictionaryEntries(DxfReaderContext& ctx, OdDbDictionary* d) {
  OdString name;
  bool haveName = false;
  for (const DxfGroup& g : body(ctx)) {
    switch (g.code) {
      case 280: d->setHardOwner(ctx.integer(g) == 0); break;
      case 281: d->setMergeStyle(ctx.int16(g)); break;
      case 3:
        name = ctx.text(g);
        haveName = true;
        break;
      case 350:
      case 360:
        // Each name serves one reference. After 3, 350, 350 the second 350 is ignored, as is a
        // reference before any name; of two names in a row, the later one counts.
        if (haveName) d->setAt(name, ctx.ref(g));
        haveName = false;
        break;
      case 340:
        // The cast gives null for a plain dictionary, which therefore ignores group 340.
        if (auto* wd = OdDbDictionaryWithDefault::cast(d)) wd->setDefaultId(ctx.ref(g));
        break;
      default: break;
    }
  }
  return OdDbObjectPtr(d);
}

OdDbObjectPtr readDictionary(DxfReaderContext& ctx) {
  auto d = odMakeObject<OdDbDictionary>();
  return readDictionaryEntries(ctx, d.get());
}

OdDbObjectPtr readDictionaryWithDefault(DxfReaderContext& ctx) {
  auto d = odMakeObject<OdDbDictionaryWithDefault>();
  return readDictionaryEntries(ctx, d.get());
}

// The object's groups come in two parts that reuse codes: before the AcDbLayout marker, 1 is the
// plot settings name and 70 the plot flags; after it, 1 is the layout name and 70 the layout
// flags. Values spread over several groups are collected in locals and set after the loop.
OdDbObjectPtr readLayout(DxfReaderContext& ctx) {
  auto l = odMakeObject<OdDbLayout>();
  bool inLayout = false;
  // Without groups 142 and 143 the print scale is 1 to 1, not 0 to 0.
  double margins[4] = {0, 0, 0, 0}, pw = 0, ph = 0, num = 1, den = 1;
  OdGePoint2d origin;
  // The extents start inverted, minimum above maximum, so a layout that gives none ends up with an
  // empty box rather than one at the origin.
  OdGePoint3d extMin{1e20, 1e20, 1e20}, extMax{-1e20, -1e20, -1e20}, insBase;
  OdGePoint3d lmin, lmax;
  bool haveLimits = false;
  for (const DxfGroup& g : body(ctx)) {
    if (g.code == 100) {
      // Any other subclass marker switches back to the plot settings codes.
      inLayout = g.text == "AcDbLayout";
      continue;
    }
    if (inLayout) {
      if (coord(ctx, g, 14, extMin) || coord(ctx, g, 15, extMax) || coord(ctx, g, 12, insBase)) continue;
      if (coord(ctx, g, 10, lmin) || coord(ctx, g, 11, lmax)) {
        haveLimits = true;
        continue;
      }
      switch (g.code) {
        case 1: l->setLayoutName(ctx.text(g)); break;
        case 70: l->setLayoutFlags(ctx.int16(g)); break;
        case 71: l->setTabOrder(ctx.int16(g)); break;
        case 330: l->setBlockTableRecordId(ctx.ref(g)); break;
        case 331: l->setLastActiveViewportId(ctx.ref(g)); break;
        default: break;
      }
      continue;
    }
    switch (g.code) {
      case 1: l->setPlotSettingsName(ctx.text(g)); break;
      case 2: l->setPlotCfgName(ctx.text(g)); break;
      case 4: l->setCanonicalMediaName(ctx.text(g)); break;
      case 7: l->setCurrentStyleSheet(ctx.text(g)); break;
      case 40: margins[0] = ctx.real(g); break;
      case 41: margins[1] = ctx.real(g); break;
      case 42: margins[2] = ctx.real(g); break;
      case 43: margins[3] = ctx.real(g); break;
      case 44: pw = ctx.real(g); break;
      case 45: ph = ctx.real(g); break;
      case 46: origin.x = ctx.real(g); break;
      case 47: origin.y = ctx.real(g); break;
      case 142: num = ctx.real(g); break;
      case 143: den = ctx.real(g); break;
      case 70: l->setPlotLayoutFlags(ctx.int16(g)); break;
      // Clamped before the cast to the enum: 5 becomes 2 and -1 becomes 0.
      case 72: l->setPlotPaperUnits(OdDb::PlotPaperUnits(std::clamp<int>(ctx.int16(g), 0, 2))); break;
      case 73: l->setPlotRotation(ctx.int16(g)); break;
      case 74: l->setPlotType(ctx.int16(g)); break;
      default: break;
    }
  }
  l->setPlotPaperMargins(margins[0], margins[1], margins[2], margins[3]);
  l->setPlotPaperSize(pw, ph);
  l->setPlotOrigin(origin);
  l->setCustomPrintScale(num, den);
  // Limits are set only when some coordinate of them was read; otherwise the new layout keeps its
  // own.
  if (haveLimits) l->setLimits(lmin.convert2d(), lmax.convert2d());
  l->setExtents(extMin, extMax);
  l->setInsertionBase(insBase);
  return l;
}

// Builds a linked chain of result buffers, one per data group, except that the y and z groups of a
// point are merged into the buffer of its x.
OdDbObjectPtr readXrecord(DxfReaderContext& ctx) {
  auto x = odMakeObject<OdDbXrecord>();
  OdResBufPtr head, tail;
  bool started = false;
  // An xrecord's data may hold groups of any code, 1000 and over too: only
  // the application data (from 1001 on) ends it.
  const DxfGroup* first = body(ctx).first;
  const DxfGroup* end = ctx.groups.data() + ctx.groups.size();
  // The search runs over ctx.groups itself, not up to the end body() gives, so a 1070 ahead of the
  // first 1001 stays data. Without a 1001 the data goes to the last group.
  const DxfGroup* last = std::find_if(first, end, [](const DxfGroup& g) { return g.code == 1001; });
  for (const DxfGroup& g : Body{first, last}) {
    if (!started) {
      // The cloning flag (280) comes first, the data after it.
      if (g.code == 100) continue;
      // From the first group that is not a marker, this stays set. In 100, 280, 1, 280 the first
      // 280 is dropped as the flag and the second is kept as data.
      started = true;
      if (g.code == 280) continue;
    }
    OdResBufPtr rb = OdResBuf::newRb(g.code);
    switch (OdResBuf::kindOf(g.code)) {
      // Only x is known here; y and z stay 0 unless the groups that follow supply them.
      case OdResBuf::kPoint: rb->setPoint3d(OdGePoint3d(ctx.real(g), 0, 0)); break;
      case OdResBuf::kDouble:
        // y and z of the point before.
        if (tail && OdResBuf::kindOf(tail->restype()) == OdResBuf::kPoint &&
            (g.code == tail->restype() + 10 || g.code == tail->restype() + 20)) {
          // For 10, 20, 30 the tail is the point with code 10: 20 is 10 + 10 and sets y, 30 is 10
          // + 20 and sets z. No buffer is appended for them, so the tail is still the point when
          // 30 arrives. A 20 with no point before it becomes a plain double.
          OdGePoint3d p = tail->getPoint3d();
          (g.code == tail->restype() + 10 ? p.y : p.z) = ctx.real(g);
          // p is a local copy, so the changed point has to be written back.
          tail->setPoint3d(p);
          continue;
        }
        rb->setDouble(ctx.real(g));
        break;
      case OdResBuf::kInt16:
      case OdResBuf::kInt32:
      case OdResBuf::kInt64:
      case OdResBuf::kBool: rb->setInt64(ctx.integer(g)); break;
      case OdResBuf::kHandle:
        rb->setHandle(ctx.handle(g));
        rb->setString(ctx.text(g));
        break;
      case OdResBuf::kBinary: rb->setBinaryChunk(dxfGroupBytes(g)); break;
      default: rb->setString(ctx.text(g)); break;
    }
    // head and tail are set together, so tail is not null in the else branch. With no data groups
    // head stays null.
    if (!head) head = rb;
    else tail->setNext(rb);
    tail = rb;
  }
  x->setFromRbChain(head);
  return x;
}

OdDbObjectPtr readPlaceHolder(DxfReaderContext&) { return odMakeObject<OdDbPlaceHolder>(); }

OdDbObjectPtr readMaterial(DxfReaderContext& ctx) {
  auto m = odMakeObject<OdDbMaterial>();
  // Its own groups, after the subclass marker, are kept for writing back.
  for (const DxfGroup& g : body(ctx)) {
    if (g.code == 100) continue;
    // Kept before the name and description are picked out, so those two groups are written back as
    // well.
    m->groups().push_back(OdDbDxfGroup{OdInt16(g.code), dxfGroupText(g)});
    // Only the first non-empty text of code 1 or 2 is taken; later groups with these codes are
    // just kept.
    if (g.code == 1 && m->name().isEmpty()) m->setName(ctx.text(g));
    else if (g.code == 2 && m->description().isEmpty()) m->setDescription(ctx.text(g));
  }
  return m;
}

// Group 71 divides the style's own groups from its elements. Before it a colour is the fill
// colour; after it a colour or linetype belongs to the element opened by the last 49, and is
// dropped if there is none yet.
OdDbObjectPtr readMlineStyle(DxfReaderContext& ctx) {
  auto s = odMakeObject<OdDbMlineStyle>();
  OdDbMlineStyleElement* el = nullptr;
  bool elements = false;
  for (const DxfGroup& g : body(ctx)) {
    switch (g.code) {
      case 2: s->setName(ctx.text(g)); break;
      case 3: s->setDescription(ctx.text(g)); break;
      case 70: s->setFlags(ctx.int16(g)); break;
      case 51: s->setStartAngle(OdaToRadian(ctx.real(g))); break;
      case 52: s->setEndAngle(OdaToRadian(ctx.real(g))); break;
      case 71: elements = true; break;
      case 49:
        s->elements().append(OdDbMlineStyleElement());
        // Taken anew after each append, because growing the array may move the elements and leave
        // the old pointer dangling.
        el = &s->elements().last();
        el->offset = ctx.real(g);
        break;
      case 62: {
        OdCmEntityColor c;
        c.setColorIndex(ctx.int16(g));
        if (!elements) s->setFillColor(c);
        else if (el) el->color = c;
        break;
      }
      case 420: {
        OdInt32 rgb = ctx.int32(g);
        // Red is in bits 16-23, green in 8-15, blue in 0-7; the casts drop anything higher.
        // 16744448 (0xFF8000) gives 255, 128, 0.
        OdCmEntityColor c(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
        if (!elements) s->setFillColor(c);
        else if (el) el->color = c;
        break;
      }
      case 6:
        if (el) el->linetype = ctx.text(g);
        break;
      default: break;
    }
  }
  return s;
}

OdDbObjectPtr readImageDef(DxfReaderContext& ctx) {
  auto d = odMakeObject<OdDbRasterImageDef>();
  // Read as 3D points because coord fills those; only x and y are used, and both stay 0 when the
  // groups are absent.
  OdGePoint3d size, pixel;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, size) || coord(ctx, g, 11, pixel)) continue;
    if (g.code == 1) d->setSourceFileName(ctx.text(g));
    else if (g.code == 280) d->setLoaded(ctx.integer(g) != 0);
    else if (g.code == 281) d->setResolutionUnits(OdInt8(ctx.integer(g)));
  }
  d->setSize(OdGeVector2d(size.x, size.y));
  d->setResolutionMMPerPixel(OdGeVector2d(pixel.x, pixel.y));
  return d;
}
}  // namespace

// Names must match exactly, including case. For null, readObjects keeps the object's groups in a
// proxy. The readers here take only an object's own groups; handle, owner and extended data are
// read by readObjects afterwards.
DxfObjectReader dxfObjectReader(std::string_view name) {
  struct Entry {
    std::string_view name;
    DxfObjectReader read;
  };
  static constexpr Entry kReaders[] = {
      {"DICTIONARY", readDictionary},
      {"ACDBDICTIONARYWDFLT", readDictionaryWithDefault},
      {"LAYOUT", readLayout},
      {"XRECORD", readXrecord},
      {"ACDBPLACEHOLDER", readPlaceHolder},
      {"MATERIAL", readMaterial},
      {"MLINESTYLE", readMlineStyle},
      {"IMAGEDEF", readImageDef},
  };
  for (const Entry& e : kReaders)
    if (e.name == name) return e.read;
  return nullptr;
}
