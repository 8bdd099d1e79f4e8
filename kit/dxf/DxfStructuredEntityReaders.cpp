// Entities with counted or nested structures (hatch boundaries, multileader
// context data, multiline vertices, mesh lists, table cells) and the planar,
// image and solid kinds.
// The tables of this file are laid out by hand.
// clang-format off
#include "DxfEntityHelpers.h"

#include <algorithm>

using namespace dxf;

namespace {
// Red is bits 16 to 23, green 8 to 15 and blue 0 to 7; the casts drop anything higher. 16744448
// (0xFF8000) gives 255, 128, 0.
OdCmEntityColor colorFromRgb(OdInt32 rgb) { return OdCmEntityColor(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb)); }

// Reads the three kinds made of four corners. The corners are gathered first and set after the
// loop, because with `ocs` they need the normal, and its group 210 may follow them.
template <class T>
OdDbEntityPtr readFourPoints(DxfReaderContext& ctx, bool ocs) {
  auto e = odMakeObject<T>();
  OdGePoint3d p[4];
  bool have3 = false;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  double t = 0;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, p[0]) || coord(ctx, g, 11, p[1]) || coord(ctx, g, 12, p[2]) || coord(ctx, g, 210, n)) continue;
    if (coord(ctx, g, 13, p[3])) {
      have3 = true;
      continue;
    }
    if (g.code == 39) t = ctx.real(g);
    else if (g.code == 70) {
      // Group 70 holds edge flags for a face only. The constexpr test keeps the call out of the
      // instantiations for the other types and ignores the group there.
      if constexpr (std::is_same_v<T, OdDbFace>) e->setInvisibleEdgeFlags(ctx.int16(g));
    }
  }
  // The fourth corner is optional: with corners (0,0), (4,0), (0,3) and no group 13, the fourth
  // becomes (0,3) as well, which makes a triangle.
  if (!have3) p[3] = p[2];
  // A solid's or trace's corners lie in one plane of its object coordinates:
  // the elevation is the first corner's, whatever z the others carry.
  if (ocs)
    for (int i = 1; i < 4; ++i) p[i].z = p[0].z;
  // The normal is cleaned before the conversion, so the corners are converted with the same vector
  // that setNormal stores.
  n = odGeCleanNormal(n);
  for (int i = 0; i < 4; ++i) e->setPointAt(i, ocs ? odGeOcsToWorld(p[i], n) : p[i]);
  if constexpr (!std::is_same_v<T, OdDbFace>) {
    e->setNormal(n);
    e->setThickness(t);
  }
  return e;
}

// Boundary of a hatch: loops of polyline or edge form, each counted.
void readHatchLoops(DxfReaderContext& ctx, Cursor& c, OdDbHatch* h, OdInt64 loops) {
  // The count is an upper limit. Reading also stops when the groups run out or the next one is not
  // a 92, so a count that is too high adds no empty loops.
  for (OdInt64 l = 0; l < loops && !c.done(); ++l) {
    if (!c.at(92)) break;
    OdDbHatchLoop loop;
    loop.type = OdInt32(ctx.int32(c.take()));
    if (loop.isPolyline()) {
      // These are the values when groups 72 and 73 are absent: no bulges, and a closed loop.
      OdInt64 hasBulge = 0, closed = 1;
      c.integer(72, hasBulge);
      c.integer(73, closed);
      loop.closed = closed != 0;
      OdInt64 n = c.count(93);
      for (OdInt64 i = 0; i < n && c.at(10); ++i) {
        OdGePoint2d p;
        c.point2(10, p);
        loop.vertices.append(p);
        double b = 0;
        // The read comes first in the condition so that a 42 is consumed whatever the flag says;
        // left in place, it would end the loop at c.at(10). With the flag set, a vertex without a
        // 42 gets bulge 0, which keeps the two arrays parallel.
        if (c.real(42, b) || hasBulge) loop.bulges.append(b);
      }
      // Bulges are matched to vertices by index, so a partial list is useless. Four vertices with
      // the flag off and a single 42 give one bulge against four vertices, and the bulges are
      // dropped.
      if (loop.bulges.size() != loop.vertices.size()) loop.bulges.clear();
    } else {
      OdInt64 edges = c.count(93);
      for (OdInt64 i = 0; i < edges && c.at(72); ++i) {
        OdDbHatchEdge e;
        OdInt64 kind = c.count(72);
        // The kind decides which groups follow, so an unknown one leaves no way to find the end of
        // the edge. The test also guards the cast to the enumeration below.
        if (kind < 1 || kind > 4) ctx.fail(eDxfReadError, "Unknown hatch edge kind " + std::to_string(kind), ctx.tokens.position());
        e.kind = OdDbHatchEdge::Kind(kind);
        OdInt64 v = 0;
        double d = 0;
        switch (e.kind) {
          case OdDbHatchEdge::kLine:
            c.point2(10, e.start);
            c.point2(11, e.end);
            break;
          case OdDbHatchEdge::kCirArc:
            c.point2(10, e.center);
            c.real(40, e.radius);
            // Angles are in degrees in the file and radians in the edge, so 90 is stored as about
            // 1.5708. An absent group leaves the edge's default.
            if (c.real(50, d)) e.startAngle = OdaToRadian(d);
            if (c.real(51, d)) e.endAngle = OdaToRadian(d);
            if (c.integer(73, v)) e.counterClockwise = v != 0;
            break;
          case OdDbHatchEdge::kEllArc: {
            c.point2(10, e.center);
            OdGePoint2d m;
            c.point2(11, m);
            // Group 11 is the end of the major axis relative to the centre, so it is kept as a
            // vector, and group 40 gives the minor axis as a ratio of it.
            e.majorAxis = m.asVector();
            c.real(40, e.ratio);
            if (c.real(50, d)) e.startAngle = OdaToRadian(d);
            if (c.real(51, d)) e.endAngle = OdaToRadian(d);
            if (c.integer(73, v)) e.counterClockwise = v != 0;
            break;
          }
          case OdDbHatchEdge::kSpline: {
            if (c.integer(94, v)) e.degree = odDbSplineDegree(v);
            if (c.integer(73, v)) e.rational = v != 0;
            if (c.integer(74, v)) e.periodic = v != 0;
            // Both counts stand before the lists they describe, so they are taken here, knots
            // first, and used by the two loops below. Each loop also stops at the first group that
            // does not fit its list.
            OdInt64 nk = c.count(95), nc = c.count(96);
            for (OdInt64 k = 0; k < nk && c.real(40, d); ++k) e.knots.append(d);
            for (OdInt64 k = 0; k < nc && c.at(10); ++k) {
              OdGePoint2d p;
              c.point2(10, p);
              e.controlPoints.append(p);
              // A weight follows its control point directly. Without any 42 the weights stay
              // empty.
              if (c.real(42, d)) e.weights.append(d);
            }
            OdInt64 nf = c.count(97);
            for (OdInt64 k = 0; k < nf && c.at(11); ++k) {
              OdGePoint2d p;
              c.point2(11, p);
              e.fitPoints.append(p);
            }
            OdGePoint2d t;
            if (c.point2(12, t)) e.startTangent = t.asVector();
            if (c.point2(13, t)) e.endTangent = t.asVector();
            break;
          }
        }
        loop.edges.append(std::move(e));
      }
    }
    OdInt64 sources = c.count(97);
    // ctx.ref makes a forward reference when needed, so the boundary objects may come later in the
    // file than the hatch.
    for (OdInt64 i = 0; i < sources && c.at(330); ++i) loop.sourceIds.append(ctx.ref(c.take()));
    h->appendLoop(std::move(loop));
  }
}
}  // namespace

// A cursor is used here because loops and seed points are counted lists whose groups reuse codes
// of the hatch itself: the sub-readers move the same cursor past their lists, and this loop
// carries on behind them. Otherwise the 10 groups of the boundary would be taken for the elevation
// point.
OdDbEntityPtr dxfReadHatch(DxfReaderContext& ctx) {
  auto h = odMakeObject<OdDbHatch>();
  Cursor c(ctx, body(ctx));
  OdGePoint3d elev;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  OdDbHatchPatternLine* line = nullptr;
  while (!c.done()) {
    const DxfGroup& g = c.take();
    if (coord(ctx, g, 10, elev) || coord(ctx, g, 210, n)) continue;
    double d = 0;
    switch (g.code) {
      case 2: h->setPatternName(ctx.text(g)); break;
      case 70: h->setSolidFill(ctx.int16(g) != 0); break;
      case 71: h->setAssociative(ctx.int16(g) != 0); break;
      case 91: readHatchLoops(ctx, c, h.get(), ctx.integer(g)); break;
      case 75: h->setHatchStyle(odDbHatchStyle(ctx.int16(g))); break;
      case 76: h->setPatternType(odDbHatchPatternType(ctx.int16(g))); break;
      case 52: h->setPatternAngle(OdaToRadian(ctx.real(g))); break;
      case 41: h->setPatternScale(ctx.real(g)); break;
      case 77: h->setPatternDouble(ctx.int16(g) != 0); break;
      case 47: h->setPixelSize(ctx.real(g)); break;
      // `line` points into the array and is taken anew after each append, since growing may move
      // the elements. Groups 43 to 49 go to the latest pattern line and are ignored before the
      // first 53.
      case 53:
        h->patternLines().append(OdDbHatchPatternLine());
        line = &h->patternLines().last();
        line->angle = OdaToRadian(ctx.real(g));
        break;
      case 43: if (line) line->basePoint.x = ctx.real(g); break;
      case 44: if (line) line->basePoint.y = ctx.real(g); break;
      case 45: if (line) line->offset.x = ctx.real(g); break;
      case 46: if (line) line->offset.y = ctx.real(g); break;
      case 49: if (line) line->dashes.append(ctx.real(g)); break;
      // Seed points use group 10 like the elevation point, so they are consumed here, before the
      // coord call at the top of the loop can see them.
      case 98: {
        OdInt64 seeds = ctx.integer(g);
        for (OdInt64 i = 0; i < seeds && c.at(10); ++i) {
          OdGePoint2d p;
          c.point2(10, p);
          h->seedPoints().append(p);
        }
        break;
      }
      case 450: h->setGradient(ctx.int32(g) != 0); break;
      case 452: h->setGradientOneColorMode(ctx.int32(g) != 0); break;
      case 460: h->setGradientAngle(ctx.real(g)); break;
      case 461: h->setGradientShift(ctx.real(g)); break;
      case 462: h->setShadeTintValue(ctx.real(g)); break;
      case 463: d = ctx.real(g); h->gradientValues().append(d); break;
      // Colours are collected only once group 450 has switched the gradient on, so its place ahead
      // of them matters.
      case 63: if (h->isGradient()) { OdCmEntityColor col; col.setColorIndex(ctx.int16(g)); h->gradientColors().append(col); } break;
      // A true colour replaces the index colour just added: 63 with 1 and then 421 with 16711680
      // leave one entry, 255, 0, 0.
      case 421: if (h->isGradient() && !h->gradientColors().isEmpty()) h->gradientColors().last() = colorFromRgb(ctx.int32(g)); break;
      case 470: h->setGradientName(ctx.text(g)); break;
      default: break;
    }
  }
  // Only the z of the elevation point counts; its x and y are read and dropped.
  h->setElevation(elev.z);
  h->setNormal(odGeCleanNormal(n));
  return h;
}

OdDbEntityPtr dxfReadLeader(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbLeader>();
  OdGeVector3d n = OdGeVector3d::kZAxis, hd = OdGeVector3d::kXAxis, off, off2;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 210, n) || coord(ctx, g, 211, hd) || coord(ctx, g, 213, off) || coord(ctx, g, 212, off2)) continue;
    switch (g.code) {
      case 3: e->setDimensionStyle(ctx.dimStyleByName(g.text)); break;
      case 71: e->setHasArrowHead(ctx.int16(g) != 0); break;
      case 72: e->setSplined(ctx.int16(g) == 1); break;
      case 73: e->setAnnoType(odDbLeaderAnnoType(ctx.int16(g))); break;
      case 75: e->setHasHookLine(ctx.int16(g) != 0); break;
      case 40: e->setAnnoHeight(ctx.real(g)); break;
      case 41: e->setAnnoWidth(ctx.real(g)); break;
      case 340: e->setAnnotationObjId(ctx.ref(g)); break;
      // Each 10 starts a vertex and the 20 and 30 after it complete that vertex: 10=1, 20=2, 10=5,
      // 20=3 gives (1,2,0) and (5,3,0). A 20 or 30 ahead of the first 10 is ignored.
      case 10: e->vertices().append(OdGePoint3d(ctx.real(g), 0, 0)); break;
      case 20: if (!e->vertices().isEmpty()) e->vertices().last().y = ctx.real(g); break;
      case 30: if (!e->vertices().isEmpty()) e->vertices().last().z = ctx.real(g); break;
      default: break;
    }
  }
  e->setNormal(odGeCleanNormal(n));
  e->setHorizontalDirection(hd);
  e->setAnnotationOffset(off);
  return e;
}

// One code means different things at different nesting levels: group 10 is the content base point,
// a root's connection point or a point of a leader line. The loop therefore tracks the level first
// and then reads the group by the rules of that level alone.
OdDbEntityPtr dxfReadMLeader(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbMLeader>();
  OdDbMLeaderContext& cx = e->context();
  // Depth: 0 the entity, 1 context data, 2 a leader root, 3 a leader line.
  int depth = 0;
  bool scaleSeen = false;
  // Both point into growing arrays. They hold because a new root is appended only after the
  // previous one is closed, and a new line only at root level, where `line` is then taken again.
  OdDbMLeaderRoot* root = nullptr;
  OdDbMLeaderLine* line = nullptr;
  for (const DxfGroup& g : body(ctx)) {
    if (g.code == 300 && g.text == "CONTEXT_DATA{") { depth = 1; continue; }
    if (g.code == 302 && depth == 1) { cx.roots.append(OdDbMLeaderRoot()); root = &cx.roots.last(); depth = 2; continue; }
    // Code 304 opens a leader line inside a root but carries the content text at context level, so
    // the depth has to be part of the test.
    if (g.code == 304 && depth == 2 && g.text == "LEADER_LINE{" && root) { root->lines.append(OdDbMLeaderLine()); line = &root->lines.last(); depth = 3; continue; }
    // Each closing group counts only at its own level. The sequence 300, 302, 304, 305, 303, 301
    // takes the depth through 1, 2, 3, 2, 1, 0.
    if (g.code == 305 && depth == 3) { depth = 2; line = nullptr; continue; }
    if (g.code == 303 && depth == 2) { depth = 1; root = nullptr; continue; }
    if (g.code == 301 && depth == 1) { depth = 0; continue; }
    if (depth == 3 && line) {
      if (g.code == 10) line->points.append(OdGePoint3d(ctx.real(g), 0, 0));
      else if (g.code == 20 && !line->points.isEmpty()) line->points.last().y = ctx.real(g);
      else if (g.code == 30 && !line->points.isEmpty()) line->points.last().z = ctx.real(g);
      else if (g.code == 91) line->index = ctx.int32(g);
      // Unknown groups are skipped here too; falling through, they would be read with the meaning
      // the code has at an outer level.
      continue;
    }
    if (depth == 2 && root) {
      if (coord(ctx, g, 10, root->connectionPoint) || coord(ctx, g, 11, root->direction)) continue;
      if (g.code == 40) root->doglegLength = ctx.real(g);
      else if (g.code == 291) root->hasDogleg = ctx.integer(g) != 0;
      continue;
    }
    if (depth == 1) {
      if (coord(ctx, g, 10, cx.contentBasePoint) || coord(ctx, g, 12, cx.textLocation) ||
          coord(ctx, g, 13, cx.textDirection) || coord(ctx, g, 11, cx.textNormal) || coord(ctx, g, 15, cx.blockPosition) ||
          coord(ctx, g, 14, cx.blockNormal) || coord(ctx, g, 110, cx.planeOrigin) || coord(ctx, g, 111, cx.planeXDir) ||
          coord(ctx, g, 112, cx.planeYDir))
        continue;
      switch (g.code) {
        // The first 40 at this level is the scale, and later ones leave it alone. A 40 inside a
        // root is the dogleg length and does not count as the first.
        case 40: if (!scaleSeen) { cx.scale = ctx.real(g); scaleSeen = true; } break;
        case 41: cx.textHeight = ctx.real(g); break;
        case 140: cx.arrowSize = ctx.real(g); break;
        case 145: cx.landingGap = ctx.real(g); break;
        case 290: cx.hasMText = ctx.integer(g) != 0; break;
        case 304: cx.text = ctx.text(g); break;
        case 340: cx.textStyle = ctx.ref(g); break;
        case 42: cx.textRotation = ctx.real(g); break;
        case 43: cx.textWidth = ctx.real(g); break;
        case 44: cx.textDefinedHeight = ctx.real(g); break;
        case 45: cx.lineSpacingFactor = ctx.real(g); break;
        case 170: cx.lineSpacingStyle = ctx.int16(g); break;
        case 171: cx.textAttachment = ctx.int16(g); break;
        case 172: cx.flowDirection = ctx.int16(g); break;
        // The colour travels as a 32-bit pattern. int32 accepts it signed or unsigned, so
        // -1040187392 and 3254779904 give the same colour after the cast.
        case 90: cx.textColor.setColor(OdUInt32(ctx.int32(g))); break;
        case 296: cx.hasBlock = ctx.integer(g) != 0; break;
        case 341: cx.blockId = ctx.ref(g); break;
        case 16: cx.blockScale.sx = ctx.real(g); break;
        case 26: cx.blockScale.sy = ctx.real(g); break;
        case 36: cx.blockScale.sz = ctx.real(g); break;
        case 46: cx.blockRotation = ctx.real(g); break;
        case 93: cx.blockColor.setColor(OdUInt32(ctx.int32(g))); break;
        default: break;
      }
      continue;
    }
    // The entity's own settings, outside the context data. Codes such as 340, 170, 171 and 290 had
    // other meanings inside it, which is why the levels above end in continue.
    switch (g.code) {
      case 340: e->setLeaderStyle(ctx.ref(g)); break;
      case 170: e->setLeaderLineType(odDbMLeaderType(ctx.int16(g))); break;
      case 91: { OdCmEntityColor col; col.setColor(OdUInt32(ctx.int32(g))); e->setLeaderLineColor(col); break; }
      case 341: e->setLeaderLineTypeId(ctx.ref(g)); break;
      case 171: e->setLeaderLineWeight(ctx.lineWeight(g)); break;
      case 290: e->setEnableLanding(ctx.integer(g) != 0); break;
      case 291: e->setEnableDogleg(ctx.integer(g) != 0); break;
      case 342: e->setArrowSymbolId(ctx.ref(g)); break;
      case 172: e->setContentType(odDbMLeaderContent(ctx.int16(g))); break;
      default: break;
    }
  }
  // The text and block fields count only with their content's flag (groups
  // 290 and 296), as DWG files keep them only then: without it they are the
  // defaults, whatever groups the file has for them.
  const OdDbMLeaderContext none;
  // This waits for the end of the loop because the flag may come after the fields it governs.
  if (!cx.hasMText) {
    cx.text = none.text;
    cx.textLocation = none.textLocation;
    cx.textDirection = none.textDirection;
    cx.textNormal = none.textNormal;
    cx.textRotation = none.textRotation;
    cx.textWidth = none.textWidth;
    cx.textDefinedHeight = none.textDefinedHeight;
    cx.lineSpacingFactor = none.lineSpacingFactor;
    cx.lineSpacingStyle = none.lineSpacingStyle;
    cx.textAttachment = none.textAttachment;
    cx.flowDirection = none.flowDirection;
    cx.textStyle = none.textStyle;
    cx.textColor = none.textColor;
  }
  if (!cx.hasBlock) {
    cx.blockId = none.blockId;
    cx.blockPosition = none.blockPosition;
    cx.blockScale = none.blockScale;
    cx.blockRotation = none.blockRotation;
    cx.blockNormal = none.blockNormal;
    cx.blockColor = none.blockColor;
  }
  return e;
}

// Corners of solids and traces are in object coordinates and are converted with the normal; those
// of a face are already in world coordinates and are stored as read.
OdDbEntityPtr dxfReadSolid(DxfReaderContext& ctx) { return readFourPoints<OdDbSolid>(ctx, true); }
OdDbEntityPtr dxfReadTrace(DxfReaderContext& ctx) { return readFourPoints<OdDbTrace>(ctx, true); }
OdDbEntityPtr dxfReadFace(DxfReaderContext& ctx) { return readFourPoints<OdDbFace>(ctx, false); }

OdDbEntityPtr dxfReadViewport(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbViewport>();
  OdGePoint3d c, target;
  OdGePoint3d vc;
  OdGeVector3d dir = OdGeVector3d::kZAxis;
  bool off = false;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, c) || coord(ctx, g, 17, target) || coord(ctx, g, 16, dir) || coord(ctx, g, 12, vc)) continue;
    switch (g.code) {
      case 40: e->setWidth(ctx.real(g)); break;
      case 41: e->setHeight(ctx.real(g)); break;
      // Only 0 means off. Positive and negative values both leave the viewport on, and the last 68
      // decides.
      case 68: off = ctx.int16(g) == 0; break;
      case 69: e->setNumber(ctx.int16(g)); break;
      case 42: e->setLensLength(ctx.real(g)); break;
      case 43: e->setFrontClipDistance(ctx.real(g)); break;
      case 44: e->setBackClipDistance(ctx.real(g)); break;
      case 45: e->setViewHeight(ctx.real(g)); break;
      case 51: e->setTwistAngle(OdaToRadian(ctx.real(g))); break;
      case 72: e->setCircleSides(ctx.int16(g)); break;
      case 90: e->setStatusFlags(ctx.int32(g)); break;
      case 281: e->setRenderMode(odDbRenderMode(ctx.int16(g))); break;
      case 331: e->frozenLayers().append(ctx.ref(g)); break;
      case 340: e->setNonRectClipEntityId(ctx.ref(g)); break;
      case 348: e->setVisualStyleId(ctx.ref(g)); break;
      case 41 + 100: break;
      default: break;
    }
  }
  e->setCenterPoint(c);
  e->setViewTarget(target);
  // A zero-length view direction defines no view, so the z axis, looking straight down on the
  // plan, takes its place.
  e->setViewDirection(dir.isZeroLength() ? OdGeVector3d::kZAxis : dir);
  e->setViewCenter(vc.convert2d());
  // The state is touched only to switch off, so a viewport without a 68 keeps the state it was
  // created with.
  if (off) e->setOn(false);
  return e;
}

// Raster images and wipeouts have the same groups and differ only in the type created. The frame
// starts from the x and y axes, so a file that omits group 11 or 12 still gives usable vectors.
template <class T>
OdDbEntityPtr readImageKind(DxfReaderContext& ctx) {
  auto e = odMakeObject<T>();
  OdGePoint3d o, size;
  OdGeVector3d u = OdGeVector3d::kXAxis, v = OdGeVector3d::kYAxis;
  int clipKind = 1;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, o) || coord(ctx, g, 11, u) || coord(ctx, g, 12, v) || coord(ctx, g, 13, size)) continue;
    switch (g.code) {
      case 340: e->setImageDefId(ctx.ref(g)); break;
      case 70: e->setDisplayOptions(ctx.int16(g)); break;
      case 280: e->setClipped(ctx.integer(g) != 0); break;
      // The full integer is passed on, so a number too big for 16 bits reaches odDbImagePercent
      // and does not stop the reading.
      case 281: e->setBrightness(odDbImagePercent(ctx.integer(g))); break;
      case 282: e->setContrast(odDbImagePercent(ctx.integer(g))); break;
      case 283: e->setFade(odDbImagePercent(ctx.integer(g))); break;
      case 71: clipKind = ctx.int16(g); break;
      // Clip points come as pairs: a 14 appends a point with y 0 and the following 24 sets its y.
      case 14: e->clipBoundary().append(OdGePoint2d(ctx.real(g), 0)); break;
      case 24: if (!e->clipBoundary().isEmpty()) e->clipBoundary().last().y = ctx.real(g); break;
      default: break;
    }
  }
  // Applied after the loop, when the boundary points are complete. Without a group 71 the type is
  // 1.
  odDbSetClipBoundaryType(*e, clipKind);
  e->setOrigin(o);
  e->setUVector(u);
  e->setVVector(v);
  // The size was read as a point so that coord could collect it; its z is dropped.
  e->setImageSize(OdGeVector2d(size.x, size.y));
  return e;
}

OdDbEntityPtr dxfReadImage(DxfReaderContext& ctx) { return readImageKind<OdDbRasterImage>(ctx); }
OdDbEntityPtr dxfReadWipeout(DxfReaderContext& ctx) { return readImageKind<OdDbWipeout>(ctx); }

OdDbEntityPtr dxfReadMline(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbMline>();
  Cursor c(ctx, body(ctx));
  OdGePoint3d start;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  OdInt64 elements = 0;
  while (!c.done()) {
    const DxfGroup& g = c.take();
    if (coord(ctx, g, 10, start) || coord(ctx, g, 210, n)) continue;
    switch (g.code) {
      case 340: e->setStyle(ctx.ref(g)); break;
      case 40: e->setScale(ctx.real(g)); break;
      case 70: e->setJustification(odDbMlineJustification(ctx.int16(g))); break;
      case 71: e->setFlags(ctx.int16(g)); break;
      // `elements` keeps the file's own count, only raised to 0 when negative, because the loop
      // below needs it to consume all the groups of a vertex. The entity gets the count as
      // odDbMlineElements returns it. The group has to come before the first vertex: with
      // `elements` still 0, no parameters would be read.
      case 73: elements = std::max<OdInt64>(0, ctx.integer(g)); e->setNumElements(odDbMlineElements(elements)); break;
      case 11: {
        OdDbMlineVertex v;
        v.position.x = ctx.real(g);
        // The x of this point went with the take at the top of the loop, so y and z are picked up
        // singly, each only if it is there.
        if (c.at(21)) v.position.y = ctx.real(c.take());
        if (c.at(31)) v.position.z = ctx.real(c.take());
        OdGePoint3d d, m;
        c.point3(12, d);
        c.point3(13, m);
        v.direction = d.asVector();
        v.miter = m.asVector();
        // Each line of the multiline has a 74 with its parameters and then a 75 with its fill
        // parameters. The groups 74=2, 41=0, 41=1.5, 75=0 add the list (0, 1.5) and an empty fill
        // list; empty lists are appended too, so that the index stays the number of the line.
        for (OdInt64 el = 0; el < elements && c.at(74); ++el) {
          OdInt64 np = c.count(74);
          OdArray<double> params;
          double d2;
          for (OdInt64 k = 0; k < np && c.real(41, d2); ++k) params.append(d2);
          v.elementParams.append(params);
          OdInt64 nf = c.count(75);
          OdArray<double> fills;
          for (OdInt64 k = 0; k < nf && c.real(42, d2); ++k) fills.append(d2);
          v.fillParams.append(fills);
        }
        e->vertices().append(std::move(v));
        break;
      }
      default: break;
    }
  }
  // Each vertex has the parameters of as many lines as the entity has, as
  // DWG files keep them: a count that changes after some vertices, or one
  // beyond what a style has, leaves them with more or fewer.
  const unsigned lines = unsigned(e->numElements());
  // With two lines, a vertex that listed three loses the third, and one that listed a single line
  // gets an empty list for the second.
  for (OdDbMlineVertex& v : e->vertices()) {
    v.elementParams.resize(lines);
    v.fillParams.resize(lines);
  }
  e->setStartPoint(start);
  e->setNormal(odGeCleanNormal(n));
  return e;
}

OdDbEntityPtr dxfReadShape(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbShape>();
  OdGePoint3d p;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, p) || coord(ctx, g, 210, n)) continue;
    switch (g.code) {
      case 40: e->setSize(ctx.real(g)); break;
      case 2: e->setName(ctx.text(g)); break;
      case 50: e->setRotation(OdaToRadian(ctx.real(g))); break;
      case 41: e->setWidthFactor(ctx.real(g)); break;
      case 51: e->setOblique(OdaToRadian(ctx.real(g))); break;
      case 39: e->setThickness(ctx.real(g)); break;
      default: break;
    }
  }
  // The position is in object coordinates, so the normal must be final before the conversion to
  // world coordinates below.
  n = odGeCleanNormal(n);
  e->setNormal(n);
  e->setPosition(odGeOcsToWorld(p, n));
  return e;
}

OdDbEntityPtr dxfReadTolerance(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbFcf>();
  OdGePoint3d p;
  OdGeVector3d n = OdGeVector3d::kZAxis, d = OdGeVector3d::kXAxis;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, p) || coord(ctx, g, 210, n) || coord(ctx, g, 11, d)) continue;
    if (g.code == 1) e->setText(odDbFcfText(ctx.text(g).c_str()));
    else if (g.code == 3) e->setDimensionStyle(ctx.dimStyleByName(g.text));
  }
  // The location is stored as read, not converted with the normal as a shape's position is.
  e->setLocation(p);
  e->setNormal(odGeCleanNormal(n));
  e->setDirection(d);
  return e;
}

// The groups come in parts: a block reference first, then the table's own data, then one run of
// groups per cell, each begun by a 171. `inTable` and `cell` tell which part a group belongs to,
// as codes repeat between them.
OdDbEntityPtr dxfReadTable(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbTable>();
  OdGePoint3d p;
  OdGeVector3d n = OdGeVector3d::kZAxis, d = OdGeVector3d::kXAxis;
  std::string_view blockName;
  bool inTable = false, inValue = false;
  OdDbTableCell* cell = nullptr;  // the cell whose groups these are (from its 171 on)
  for (const DxfGroup& g : body(ctx)) {
    if (g.code == 100) inTable = g.text == "AcDbTable";
    // Before the AcDbTable marker group 2 names the block that draws the table; after it the same
    // code carries cell text.
    if (!inTable && g.code == 2) blockName = g.text;
    // The table's own direction comes before its rows and columns; the cell
    // data that follow use group 11 for their own vectors.
    if (coord(ctx, g, 10, p) || coord(ctx, g, 210, n) || (!cell && coord(ctx, g, 11, d)))
      continue;
    // The test stands below the coord calls because the position can come in the block reference
    // part, ahead of the marker.
    if (!inTable) continue;
    if (g.code == 171) {
      // The pointer is taken again for each cell, since appending may move the array. It never
      // returns to null, so the table settings, row heights and column widths are read only ahead
      // of the first 171.
      cell = &e->cells()[e->cells().append(OdDbTableCell())];
      cell->type = ctx.integer(g) == 2 ? 2 : 1;  // text unless a block
      inValue = false;
      continue;
    }
    if (!cell) {
      switch (g.code) {
        case 342: e->setTableStyle(ctx.ref(g)); break;
        case 90: e->setTableFlags(OdUInt16(ctx.integer(g))); break;
        case 141: e->rowHeights().append(ctx.real(g)); break;
        case 142: e->columnWidths().append(ctx.real(g)); break;
        default: break;
      }
      continue;
    }
    // The value of a cell (2007 on) sits between its CELL_VALUE and
    // ACVALUE_END groups; the text it shows is the cell's text.
    if (g.code == 301) inValue = true;
    if (g.code == 304) inValue = false;
    if (inValue) {
      // The text shown replaces whatever groups 1 to 3 had gathered for the cell, but an empty one
      // leaves that in place.
      if (g.code == 302 && !g.text.empty()) cell->text = ctx.text(g);
      // A value can use codes that also belong to the cell, such as 1 or 140, so none of its
      // groups may reach the switch below.
      continue;
    }
    switch (g.code) {
      case 172: cell->edgeFlags = OdUInt8(ctx.integer(g)); break;
      case 173: cell->merged = ctx.integer(g) != 0; break;
      case 174: cell->autoFit = ctx.integer(g) != 0; break;
      // The clamp keeps the span between 1 and 1048576 cells: a 0 in the file becomes 1, and a
      // huge number cannot wrap in the cast.
      case 175: cell->mergedWidth = OdUInt32(std::clamp<OdInt64>(ctx.integer(g), 1, 1 << 20)); break;
      case 176: cell->mergedHeight = OdUInt32(std::clamp<OdInt64>(ctx.integer(g), 1, 1 << 20)); break;
      case 145: cell->rotation = ctx.real(g); break;
      case 1:
      case 2:
      // A long text comes in pieces, which are joined in file order.
      case 3: cell->text += ctx.text(g); break;
      case 170: cell->alignment = OdInt16(ctx.integer(g)); break;
      case 140: cell->textHeight = ctx.real(g); break;
      case 340: cell->block = ctx.ref(g).stub(); break;
      case 144: cell->blockScale = ctx.real(g); break;
      default: break;
    }
  }
  e->setPosition(p);
  e->setNormal(odGeCleanNormal(n));
  e->setDirection(d);
  OdDbTable* raw = e.get();
  // The setter may run only at the end of the reading, so it holds a counted reference that keeps
  // the table alive until then.
  OdDbObjectPtr keep(raw);
  ctx.resolveBlockLater(blockName, [keep, raw](OdDbObjectId id) { raw->setBlockTableRecord(id); });
  return e;
}

// Each list is announced by its count and stops early at a group with another code. Faces and
// edges both use 90, so a face count that is too high ends at the 94 and takes nothing from the
// edges.
OdDbEntityPtr dxfReadMesh(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbSubDMesh>();
  Cursor c(ctx, body(ctx));
  while (!c.done()) {
    const DxfGroup& g = c.take();
    switch (g.code) {
      case 91: e->setSubDLevel(ctx.int32(g)); break;
      case 92: {
        OdInt64 n = ctx.integer(g);
        for (OdInt64 i = 0; i < n && c.at(10); ++i) {
          OdGePoint3d p;
          c.point3(10, p);
          e->vertices().append(p);
        }
        break;
      }
      case 93: {
        OdInt64 n = ctx.integer(g);
        // The count is that of list entries, not of faces. A face is its number of corners
        // followed by their indices, so a quad takes 5 entries and a cube of 6 quads has 30.
        for (OdInt64 i = 0; i < n && c.at(90); ++i) e->faceList().append(ctx.int32(c.take()));
        break;
      }
      case 94: {
        OdInt64 n = ctx.integer(g);
        // An edge is two vertex indices, so a count of 12 means 24 groups.
        for (OdInt64 i = 0; i < 2 * n && c.at(90); ++i) e->edgeList().append(ctx.int32(c.take()));
        break;
      }
      case 95: {
        OdInt64 n = ctx.integer(g);
        double d = 0;
        for (OdInt64 i = 0; i < n && c.real(140, d); ++i) e->edgeCreases().append(d);
        break;
      }
      default: break;
    }
  }
  return e;
}

// Shared by regions, solids and bodies, which differ only in the type created. Every group is kept
// as it came, and the modeller text is also put together from groups 1 and 3, byte for byte
// without decoding.
template <class T>
OdDbEntityPtr readModeler(DxfReaderContext& ctx) {
  auto e = odMakeObject<T>();
  for (const DxfGroup& g : body(ctx)) {
    e->dxfGroups().push_back(OdDbDxfGroup{OdInt16(g.code), dxfGroupText(g)});
    if (g.code == 1) {
      e->appendAcisData(g.text);
      e->appendAcisData("\n");
    } else if (g.code == 3) {
      // The rest of a line longer than group 1 holds: it continues that line.
      std::string data = e->acisData();
      // The newline added after the previous piece has to go before the rest is joined: group 1
      // "abc" and group 3 "def" turn "abc\n" into "abcdef\n". With no data yet, the piece simply
      // starts the first line.
      if (!data.empty() && data.back() == '\n') data.pop_back();
      data.append(g.text);
      data.push_back('\n');
      e->setAcisData(std::move(data));
    }
  }
  return e;
}

OdDbEntityPtr dxfReadRegion(DxfReaderContext& ctx) { return readModeler<OdDbRegion>(ctx); }
OdDbEntityPtr dxfRead3dSolid(DxfReaderContext& ctx) { return readModeler<OdDb3dSolid>(ctx); }
OdDbEntityPtr dxfReadBody(DxfReaderContext& ctx) { return readModeler<OdDbBody>(ctx); }
// clang-format on
