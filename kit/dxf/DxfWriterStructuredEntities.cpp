// Entities with counted or nested structures (splines, hatch boundaries,
// dimensions, leaders, multileader context data, multiline vertices, mesh
// lists, table cells), the image, viewport and shape kinds, and the solids
// kept as their modeler data. Each writes the groups the database holds,
// with the subclass markers the DXF reference gives for them.
#include "DxfWriter.h"

#include <algorithm>
#include <string_view>

namespace {
// Packs red, green and blue into one number with red highest: 10, 20, 30 gives 655360 + 5120 + 30
// = 660510.
OdInt64 rgbOf(const OdCmEntityColor& c) { return (OdInt64(c.red()) << 16) | (OdInt64(c.green()) << 8) | c.blue(); }

// A colour as an index (62-like code) and, for true colours, the RGB code after it.
void color(DxfOutput& out, int indexCode, int rgbCode, const OdCmEntityColor& c) {
  if (c.isByColor()) {
    // A true colour still gets an index, the fixed 7, because the index group leads in both cases;
    // the RGB group after it holds the real colour.
    out.integer(indexCode, 7);
    out.integer(rgbCode, rgbOf(c));
  } else {
    out.integer(indexCode, c.colorIndex());
  }
}

template <class T> OdInt64 count(const T& list) { return OdInt64(list.size()); }

// ---- curves ----

void writeSpline(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbSpline::cast(ent);
  out.raw(100, "AcDbSpline");
  if (e->isPlanar() || !odGeIsPlusZ(e->normal())) out.vector(210, e->normal());
  out.integer(70, e->flags());
  out.integer(71, e->degree());
  // The three counts come before the lists and are taken from the lists themselves, so they match
  // what the loops below put out. A reader relies on them to know how many knots, control points
  // and fit points to expect.
  out.integer(72, count(e->knots()));
  out.integer(73, count(e->controlPoints()));
  out.integer(74, count(e->fitPoints()));
  out.real(42, e->knotTolerance());
  out.real(43, e->controlPointTolerance());
  if (e->hasFitData()) out.real(44, e->fitTolerance());
  // A tangent of zero length stands for one that is not set, so its group is left out rather than
  // written as a direction of zeros.
  if (!e->startTangent().isZeroLength()) out.vector(12, e->startTangent());
  if (!e->endTangent().isZeroLength()) out.vector(13, e->endTangent());
  for (double k : e->knots()) out.real(40, k);
  // Weights go with their control points; a list of another length is written after them.
  const bool paired = e->weights().size() == e->controlPoints().size();
  for (unsigned i = 0; i < e->controlPoints().size(); ++i) {
    out.point(10, e->controlPoints()[i]);
    if (paired) out.real(41, e->weights()[i]);
  }
  // A spline without weights has an empty list, which differs in length from its control points,
  // so it lands here and the loop writes nothing.
  if (!paired)
    for (double w : e->weights()) out.real(41, w);
  for (const OdGePoint3d& p : e->fitPoints()) out.point(11, p);
}

// ---- hatch ----

void writeHatchEdge(DxfOutput& out, const OdDbHatchEdge& e) {
  // The kind number comes first because the same codes mean different things per kind: 40 is a
  // radius, an axis ratio or a knot, and 73 a direction or the rational flag. The groups have no
  // markers between edges, so a reader depends on this order and on the counts.
  out.integer(72, e.kind);
  switch (e.kind) {
    case OdDbHatchEdge::kLine:
      out.point2(10, e.start);
      out.point2(11, e.end);
      break;
    case OdDbHatchEdge::kCirArc:
      out.point2(10, e.center);
      out.real(40, e.radius);
      out.angle(50, e.startAngle);
      out.angle(51, e.endAngle);
      out.integer(73, e.counterClockwise ? 1 : 0);
      break;
    case OdDbHatchEdge::kEllArc:
      out.point2(10, e.center);
      // The major axis is a vector from the centre, not a point on the boundary; it is only passed
      // as a point to get the two-coordinate form.
      out.point2(11, OdGePoint2d(e.majorAxis.x, e.majorAxis.y));
      out.real(40, e.ratio);
      out.angle(50, e.startAngle);
      out.angle(51, e.endAngle);
      out.integer(73, e.counterClockwise ? 1 : 0);
      break;
    case OdDbHatchEdge::kSpline: {
      out.integer(94, e.degree);
      out.integer(73, e.rational ? 1 : 0);
      out.integer(74, e.periodic ? 1 : 0);
      out.integer(95, count(e.knots));
      out.integer(96, count(e.controlPoints));
      for (double k : e.knots) out.real(40, k);
      // Weights are written for all control points or for none, each right after its point, since
      // a partial list could not be matched to the points.
      const bool weights = e.weights.size() == e.controlPoints.size();
      for (unsigned i = 0; i < e.controlPoints.size(); ++i) {
        out.point2(10, e.controlPoints[i]);
        if (weights) out.real(42, e.weights[i]);
      }
      // Fit data of spline edges exists from the 2010 format on.
      if (out.version >= OdDb::vAC24 || !e.fitPoints.isEmpty()) {
        // The fit count is written even when it is 0 in the formats that have it, and the end
        // tangents follow only if there is a fit point or a tangent to give.
        out.integer(97, count(e.fitPoints));
        for (const OdGePoint2d& p : e.fitPoints) out.point2(11, p);
        if (!e.fitPoints.isEmpty() || !e.startTangent.isZeroLength() || !e.endTangent.isZeroLength()) {
          out.point2(12, OdGePoint2d(e.startTangent.x, e.startTangent.y));
          out.point2(13, OdGePoint2d(e.endTangent.x, e.endTangent.y));
        }
      }
      break;
    }
  }
}

void writeHatchLoop(DxfOutput& out, const OdDbHatchLoop& loop) {
  out.integer(92, loop.type);
  // A boundary is either one polyline or a list of edges, and group 93 counts vertices in the
  // first case and edges in the second. The type bits written just before tell a reader which
  // reading applies.
  if (loop.isPolyline()) {
    // Bulges are used only when there is one per vertex. Group 72 announces them, and then each
    // vertex gets a group 42, zeros included, because a reader expects them at every vertex once
    // they are announced.
    const bool bulges = !loop.bulges.isEmpty() && loop.bulges.size() == loop.vertices.size();
    out.integer(72, bulges ? 1 : 0);
    out.integer(73, loop.closed ? 1 : 0);
    out.integer(93, count(loop.vertices));
    for (unsigned i = 0; i < loop.vertices.size(); ++i) {
      out.point2(10, loop.vertices[i]);
      if (bulges) out.real(42, loop.bulges[i]);
    }
  } else {
    out.integer(93, count(loop.edges));
    for (const OdDbHatchEdge& e : loop.edges) writeHatchEdge(out, e);
  }
  // The count of source objects closes every boundary, even when it is 0, and marks where the next
  // boundary may begin.
  out.integer(97, count(loop.sourceIds));
  for (const OdDbObjectId& id : loop.sourceIds) out.ref(330, id);
}

void writeHatch(DxfOutput& out, const OdDbEntity* ent) {
  auto* h = OdDbHatch::cast(ent);
  out.raw(100, "AcDbHatch");
  // The boundaries are two-dimensional, so the height of their plane is given once, as the z of a
  // point whose x and y are 0.
  out.point(10, OdGePoint3d(0, 0, h->elevation()));
  out.vector(210, h->normal());
  out.text(2, h->patternName());
  out.integer(70, h->isSolidFill() ? 1 : 0);
  out.integer(71, h->associative() ? 1 : 0);
  // Boundaries, pattern lines and seed points each follow their count and reuse codes such as 10
  // and 43, so the sequence here is part of the format: moving a block would make its groups read
  // as something else.
  out.integer(91, h->numLoops());
  for (const OdDbHatchLoop& loop : h->loops()) writeHatchLoop(out, loop);
  out.integer(75, h->hatchStyle());
  out.integer(76, h->patternType());
  if (!h->isSolidFill()) {
    out.angle(52, h->patternAngle());
    out.real(41, h->patternScale());
    out.integer(77, h->patternDouble() ? 1 : 0);
    out.integer(78, h->numPatternDefinitions());
    for (const OdDbHatchPatternLine& line : h->patternLines()) {
      out.angle(53, line.angle);
      out.real(43, line.basePoint.x);
      out.real(44, line.basePoint.y);
      out.real(45, line.offset.x);
      out.real(46, line.offset.y);
      // The dash count ends the fixed groups of a pattern line and is written for continuous lines
      // too, as 0 with no group 49 after it.
      out.integer(79, count(line.dashes));
      for (double d : line.dashes) out.real(49, d);
    }
  }
  if (h->pixelSize() != 0) out.real(47, h->pixelSize());
  out.integer(98, count(h->seedPoints()));
  for (const OdGePoint2d& p : h->seedPoints()) out.point2(10, p);
  // Gradient groups are known from the 2004 format on. For older targets they are dropped, and the
  // hatch keeps only its groups above.
  if (h->isGradient() && out.version >= OdDb::vAC18) {
    out.integer(450, 1);
    out.integer(451, 0);
    out.integer(452, h->gradientOneColorMode() ? 1 : 0);
    out.integer(453, count(h->gradientColors()));
    for (unsigned i = 0; i < h->gradientColors().size(); ++i) {
      // Each colour is preceded by its position. When the stored positions run short, the colour's
      // index serves instead, so two colours without positions get 0 and 1, the two ends of the
      // gradient.
      out.real(463, i < h->gradientValues().size() ? h->gradientValues()[i] : double(i));
      color(out, 63, 421, h->gradientColors()[i]);
    }
    out.real(460, h->gradientAngle());
    out.real(461, h->gradientShift());
    out.real(462, h->shadeTintValue());
    out.text(470, h->gradientName());
  }
}

// ---- dimensions ----

// The AcDbDimension part, with the kind in the low bits of the type flags.
void dimensionCommon(DxfOutput& out, const OdDbDimension* d, OdInt16 kind, const OdGePoint3d& definition) {
  out.raw(100, "AcDbDimension");
  if (out.version >= OdDb::vAC24) out.integer(280, 0);
  out.recordName(2, d->dimBlockId(), "");
  // Each kind hands in the point that DXF expects in group 10 for it: the dimension line for
  // linear kinds, the centre for a radius, the origin for an ordinate. It is written as given,
  // while the text position is turned into the plane of the normal.
  out.point(10, definition);
  out.point(11, odGeWorldToOcs(d->textPosition(), d->normal()));
  // The lowest three bits hold the kind, 0 to 6, and the higher ones independent flags. Clearing
  // them first lets the caller's kind win over a stored one: flags 161 (128 + 32 + 1) with kind 0
  // give 160.
  out.integer(70, OdInt16((d->dimTypeFlags() & ~7) | kind));
  out.integer(71, d->attachment());
  out.integer(72, d->lineSpacingStyle());
  out.real(41, d->lineSpacingFactor());
  // A measurement of -1 stands for one that has not been computed, and is left out so that it is
  // not taken for a length.
  if (d->measurement() != -1) out.real(42, d->measurement());
  if (!d->dimensionText().isEmpty()) out.text(1, d->dimensionText());
  if (d->textRotation() != 0) out.angle(53, d->textRotation());
  if (d->horizontalRotation() != 0) out.angle(51, d->horizontalRotation());
  out.normal(d->normal());
  out.recordName(3, d->dimensionStyle());
}

void blockPosition(DxfOutput& out, const OdDbDimension* d) {
  out.point(12, odGeWorldToOcs(d->dimBlockPosition(), d->normal()));
}

// One table row serves these kinds, since all are named DIMENSION in the file. The chain picks the
// kind by casting; each branch writes the common part with its kind number first, then its own
// marker and points. A new kind needs both a branch here and a number that fits in the three kind
// bits.
void writeDimension(DxfOutput& out, const OdDbEntity* ent) {
  if (auto* e = OdDbRotatedDimension::cast(ent)) {
    dimensionCommon(out, e, 0, e->dimLinePoint());
    out.raw(100, "AcDbAlignedDimension");
    blockPosition(out, e);
    out.point(13, e->xLine1Point());
    out.point(14, e->xLine2Point());
    out.angle(50, e->rotation());
    if (e->oblique() != 0) out.angle(52, e->oblique());
    // A rotated dimension is stored as an aligned one plus its angle. The points and the angle are
    // all in the aligned part, and this last marker stands alone with no groups after it; it is
    // what names the kind.
    out.raw(100, "AcDbRotatedDimension");
  } else if (auto* e = OdDbAlignedDimension::cast(ent)) {
    dimensionCommon(out, e, 1, e->dimLinePoint());
    out.raw(100, "AcDbAlignedDimension");
    blockPosition(out, e);
    out.point(13, e->xLine1Point());
    out.point(14, e->xLine2Point());
    if (e->oblique() != 0) out.angle(52, e->oblique());
  } else if (auto* e = OdDb2LineAngularDimension::cast(ent)) {
    dimensionCommon(out, e, 2, e->xLine2End());
    out.raw(100, "AcDb2LineAngularDimension");
    out.point(13, e->xLine1Start());
    out.point(14, e->xLine1End());
    out.point(15, e->xLine2Start());
    out.point(16, e->arcPoint());
  } else if (auto* e = OdDbDiametricDimension::cast(ent)) {
    dimensionCommon(out, e, 3, e->farChordPoint());
    out.raw(100, "AcDbDiametricDimension");
    out.point(15, e->chordPoint());
    out.real(40, e->leaderLength());
  } else if (auto* e = OdDbRadialDimension::cast(ent)) {
    dimensionCommon(out, e, 4, e->center());
    out.raw(100, "AcDbRadialDimension");
    out.point(15, e->chordPoint());
    out.real(40, e->leaderLength());
  } else if (auto* e = OdDb3PointAngularDimension::cast(ent)) {
    dimensionCommon(out, e, 5, e->arcPoint());
    out.raw(100, "AcDb3PointAngularDimension");
    out.point(13, e->xLine1Point());
    out.point(14, e->xLine2Point());
    out.point(15, e->centerPoint());
  } else if (auto* e = OdDbOrdinateDimension::cast(ent)) {
    dimensionCommon(out, e, 6, e->origin());
    out.raw(100, "AcDbOrdinateDimension");
    out.point(13, e->definingPoint());
    out.point(14, e->leaderEndPoint());
  }
}

void writeArcDimension(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbArcDimension::cast(ent);
  // The kind bits of an arc length dimension are kept as read.
  dimensionCommon(out, e, OdInt16(e->dimTypeFlags() & 7), e->arcPoint());
  blockPosition(out, e);
  out.raw(100, "AcDbArcDimension");
  out.point(13, e->xLine1Point());
  out.point(14, e->xLine2Point());
  out.point(15, e->centerPoint());
  out.real(40, e->arcStartParam());
  out.real(41, e->arcEndParam());
}

// ---- leaders ----

void writeLeader(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbLeader::cast(ent);
  out.raw(100, "AcDbLeader");
  out.recordName(3, e->dimensionStyle());
  out.integer(71, e->hasArrowHead() ? 1 : 0);
  out.integer(72, e->isSplined() ? 1 : 0);
  out.integer(73, e->annoType());
  out.integer(75, e->hasHookLine() ? 1 : 0);
  out.real(40, e->annoHeight());
  out.real(41, e->annoWidth());
  out.integer(76, e->numVertices());
  for (const OdGePoint3d& p : e->vertices()) out.point(10, p);
  out.ref(340, e->annotationObjId());
  out.vector(210, e->normal());
  out.vector(211, e->horizontalDirection());
  out.vector(213, e->annotationOffset());
}

void writeMLeaderContext(DxfOutput& out, const OdDbMLeaderContext& cx) {
  // The context is a set of nested blocks, each opened by a named string and closed by its own
  // code: 300 and 301 for the whole, 302 and 303 for a leader, 304 and 305 for a line. Codes are
  // reused across levels (10, 11, 40, 290), so a group has its meaning from the block it is in and
  // must not cross a brace.
  out.raw(300, "CONTEXT_DATA{");
  out.real(40, cx.scale);
  out.point(10, cx.contentBasePoint);
  out.real(41, cx.textHeight);
  out.real(140, cx.arrowSize);
  out.real(145, cx.landingGap);
  // Both the text flag and the block flag are written in either case, with the content groups only
  // after a flag of 1. A reader thus knows from the flag whether to expect them.
  out.integer(290, cx.hasMText ? 1 : 0);
  if (cx.hasMText) {
    out.text(304, cx.text);
    out.vector(11, cx.textNormal);
    out.ref(340, cx.textStyle);
    out.point(12, cx.textLocation);
    out.vector(13, cx.textDirection);
    out.real(42, cx.textRotation);
    out.real(43, cx.textWidth);
    out.real(44, cx.textDefinedHeight);
    out.real(45, cx.lineSpacingFactor);
    out.integer(170, cx.lineSpacingStyle);
    // The colour goes out as its whole packed value, method and components together, and not as an
    // index or RGB pair as in color().
    out.integer(90, OdInt32(cx.textColor.color()));
    out.integer(171, cx.textAttachment);
    out.integer(172, cx.flowDirection);
  }
  out.integer(296, cx.hasBlock ? 1 : 0);
  if (cx.hasBlock) {
    out.ref(341, cx.blockId);
    out.vector(14, cx.blockNormal);
    out.point(15, cx.blockPosition);
    out.real(16, cx.blockScale.sx);
    out.real(26, cx.blockScale.sy);
    out.real(36, cx.blockScale.sz);
    out.real(46, cx.blockRotation);
    out.integer(93, OdInt32(cx.blockColor.color()));
  }
  out.point(110, cx.planeOrigin);
  out.vector(111, cx.planeXDir);
  out.vector(112, cx.planeYDir);
  out.integer(297, 0);
  for (const OdDbMLeaderRoot& root : cx.roots) {
    out.raw(302, "LEADER{");
    out.integer(290, 1);
    out.integer(291, root.hasDogleg ? 1 : 0);
    out.point(10, root.connectionPoint);
    out.vector(11, root.direction);
    out.real(40, root.doglegLength);
    // The lines of a leader are nested inside it, so every line must be closed before the brace of
    // its leader. A line's points come before its index.
    for (const OdDbMLeaderLine& line : root.lines) {
      out.raw(304, "LEADER_LINE{");
      for (const OdGePoint3d& p : line.points) out.point(10, p);
      out.integer(91, line.index);
      out.raw(305, "}");
    }
    out.raw(303, "}");
  }
  out.raw(301, "}");
}

void writeMLeader(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbMLeader::cast(ent);
  out.raw(100, "AcDbMLeader");
  out.integer(270, 2);
  // The context must be closed before the groups below: 340, 341, 170 and 290 also occur inside it
  // with other meanings.
  writeMLeaderContext(out, e->context());
  out.ref(340, e->leaderStyle());
  out.integer(170, e->leaderLineType());
  out.integer(91, OdInt32(e->leaderLineColor().color()));
  out.ref(341, e->leaderLineTypeId());
  out.integer(171, e->leaderLineWeight());
  out.integer(290, e->enableLanding() ? 1 : 0);
  out.integer(291, e->enableDogleg() ? 1 : 0);
  out.ref(342, e->arrowSymbolId());
  out.integer(172, e->contentType());
}

// ---- planar kinds, images, viewports ----

void writeViewport(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbViewport::cast(ent);
  out.raw(100, "AcDbViewport");
  out.point(10, e->centerPoint());
  out.real(40, e->width());
  out.real(41, e->height());
  out.integer(68, e->isOn() ? 1 : 0);
  out.integer(69, e->number());
  out.point2(12, e->viewCenter());
  out.vector(16, e->viewDirection());
  out.point(17, e->viewTarget());
  out.real(42, e->lensLength());
  out.real(43, e->frontClipDistance());
  out.real(44, e->backClipDistance());
  out.real(45, e->viewHeight());
  out.angle(51, e->twistAngle());
  out.integer(72, e->circleSides());
  // Frozen layers have no count before them; the repeated code 331 alone forms the list, so a
  // viewport without any writes nothing here.
  for (const OdDbObjectId& id : e->frozenLayers()) out.ref(331, id);
  out.integer(90, e->statusFlags());
  out.ref(340, e->nonRectClipEntityId());
  out.integer(281, e->renderMode());
  // References to visual styles are known from the 2007 format on, and older targets get the
  // render mode alone.
  if (out.version >= OdDb::vAC21) out.ref(348, e->visualStyleId());
}

// Images and wipeouts have the same groups and differ only in their marker and record name. A
// wipeout can be passed as an image because its class derives from it, which is also why its row
// must come first in the table.
void writeImageKind(DxfOutput& out, const OdDbRasterImage* e, const char* subclass) {
  out.raw(100, subclass);
  out.integer(90, 0);
  out.point(10, e->origin());
  out.vector(11, e->uVector());
  out.vector(12, e->vVector());
  out.point2(13, OdGePoint2d(e->imageSize().x, e->imageSize().y));
  out.ref(340, e->imageDefId());
  out.integer(70, e->displayOptions());
  out.integer(280, e->isClipped() ? 1 : 0);
  out.integer(281, e->brightness());
  out.integer(282, e->contrast());
  out.integer(283, e->fade());
  out.integer(71, e->clipBoundaryType());
  // The clip points follow their count, taken from the same list, so that an unclipped image with
  // an empty list gives 0 and no points.
  out.integer(91, count(e->clipBoundary()));
  for (const OdGePoint2d& p : e->clipBoundary()) out.point2(14, p);
}

void writeImage(DxfOutput& out, const OdDbEntity* ent) {
  writeImageKind(out, OdDbRasterImage::cast(ent), "AcDbRasterImage");
}

void writeWipeout(DxfOutput& out, const OdDbEntity* ent) { writeImageKind(out, OdDbWipeout::cast(ent), "AcDbWipeout"); }

void writeMline(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbMline::cast(ent);
  out.raw(100, "AcDbMline");
  auto style = odOpen<OdDbMlineStyle>(e->style());
  // The name is looked up through the style object. If that does not open, a fixed name takes its
  // place, so that group 2 is present in any case.
  if (style) out.text(2, style->name());
  else out.raw(2, "STANDARD");
  out.ref(340, e->style());
  out.real(40, e->scale());
  out.integer(70, e->justification());
  out.integer(71, e->flags());
  out.integer(72, e->numVertices());
  out.integer(73, e->numElements());
  out.point(10, e->startPoint());
  out.vector(210, e->normal());
  for (const OdDbMlineVertex& v : e->vertices()) {
    out.point(11, v.position);
    out.vector(12, v.direction);
    out.vector(13, v.miter);
    // One parameter list and one fill list per element of the style.
    for (int el = 0; el < e->numElements(); ++el) {
      const unsigned i = unsigned(el);
      const OdArray<double> none;
      const OdArray<double>& params = i < v.elementParams.size() ? v.elementParams[i] : none;
      const OdArray<double>& fills = i < v.fillParams.size() ? v.fillParams[i] : none;
      // Both counts are written for every element, 0 included. A reader finds the lists by
      // position alone, so with 3 elements and lists for only 2, the third still gets groups 74
      // and 75 with 0 in place of being skipped. The empty array serves as that missing list.
      out.integer(74, count(params));
      for (double p : params) out.real(41, p);
      out.integer(75, count(fills));
      for (double f : fills) out.real(42, f);
    }
  }
}

void writeShape(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbShape::cast(ent);
  out.raw(100, "AcDbShape");
  if (e->thickness() != 0) out.real(39, e->thickness());
  out.point(10, odGeWorldToOcs(e->position(), e->normal()));
  out.real(40, e->size());
  out.text(2, e->name());
  if (e->rotation() != 0) out.angle(50, e->rotation());
  if (e->widthFactor() != 1) out.real(41, e->widthFactor());
  if (e->oblique() != 0) out.angle(51, e->oblique());
  out.normal(e->normal());
}

void writeTolerance(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbFcf::cast(ent);
  out.raw(100, "AcDbFcf");
  out.recordName(3, e->dimensionStyle());
  out.point(10, e->location());
  out.text(1, e->text());
  out.normal(e->normal());
  out.vector(11, e->direction());
}

// A table: a block reference to its drawn block, then the grid, with one
// cell record per row and column holding its text.
void writeTable(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbTable::cast(ent);
  out.raw(100, "AcDbBlockReference");
  out.recordName(2, e->blockTableRecord(), "");
  out.point(10, e->position());
  out.normal(e->normal());
  out.raw(100, "AcDbTable");
  if (out.version >= OdDb::vAC24) out.integer(280, 0);
  out.ref(342, e->tableStyle());
  out.ref(343, e->blockTableRecord());
  out.vector(11, e->direction());
  out.integer(90, e->tableFlags());
  out.integer(91, e->numRows());
  out.integer(92, e->numColumns());
  for (double h : e->rowHeights()) out.real(141, h);
  for (double w : e->columnWidths()) out.real(142, w);
  // The product is formed as a size, not as an int, so a large grid does not overflow. Cells run
  // row by row, and a reader places them by their sequence, since a cell record has no row or
  // column number.
  const std::size_t cells = std::size_t(e->numRows()) * e->numColumns();
  const std::size_t written = std::max(cells, std::size_t(e->cells().size()));
  for (std::size_t i = 0; i < written; ++i) {
    // Grid positions beyond the stored cells get a default cell. Leaving them out would make the
    // table end before its announced rows and columns are filled.
    const OdDbTableCell c = i < e->cells().size() ? e->cells()[unsigned(i)] : OdDbTableCell();
    out.integer(171, c.type);
    out.integer(172, c.edgeFlags);
    out.integer(173, c.merged);
    out.integer(174, c.autoFit);
    out.integer(175, c.mergedWidth);
    out.integer(176, c.mergedHeight);
    // This mask says which settings the cell overrides, and must agree with the two conditions at
    // the end of the loop that write them. An alignment of 5 with a text height of 2.5 gives 0x21,
    // or 33, and both groups 170 and 140 follow; without either it is 0. The code of the mask
    // changed with the 2007 format.
    out.integer(out.version >= OdDb::vAC21 ? 91 : 177, (c.alignment ? 0x01 : 0) | (c.textHeight > 0 ? 0x20 : 0));
    out.integer(178, 0);
    out.real(145, c.rotation);
    // Type 2 is a cell that shows a block, with the reference and scale in place of text; any
    // other type is written as text, which may be empty.
    if (c.type == 2) {
      out.ref(340, OdDbObjectId(c.block));
      out.real(144, c.blockScale);
      out.integer(179, 0);
    } else {
      out.text(1, c.text);
    }
    if (c.alignment) out.integer(170, c.alignment);
    if (c.textHeight > 0) out.real(140, c.textHeight);
  }
}

void writeMesh(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbSubDMesh::cast(ent);
  out.raw(100, "AcDbSubDMesh");
  out.integer(71, 2);
  out.integer(72, 0);
  out.integer(91, e->subDLevel());
  out.integer(92, count(e->vertices()));
  for (const OdGePoint3d& p : e->vertices()) out.point(10, p);
  // This counts the entries of the face list, not the faces, whereas group 94 below counts edges,
  // each of which is a pair of entries. The vertices, faces and edges can share codes only because
  // each list is read by its count.
  out.integer(93, count(e->faceList()));
  for (OdInt32 v : e->faceList()) out.integer(90, v);
  out.integer(94, count(e->edgeList()) / 2);
  // The entries are taken in pairs of vertex numbers. The test on i + 1 keeps the loop inside the
  // list, and a single left-over entry is dropped, in line with the halved count: 5 entries give a
  // count of 2 and two pairs.
  for (std::size_t i = 0; i + 1 < e->edgeList().size(); i += 2) {
    out.integer(90, e->edgeList()[unsigned(i)]);
    out.integer(90, e->edgeList()[unsigned(i + 1)]);
  }
  // One crease per edge: the stored ones, none (0) for edges without.
  const std::size_t edges = e->edgeList().size() / 2;
  out.integer(95, OdInt64(edges));
  for (std::size_t i = 0; i < edges; ++i)
    out.real(140, i < e->edgeCreases().size() ? e->edgeCreases()[unsigned(i)] : 0.0);
  out.integer(90, 0);
}

// Files from the 2013 format on keep the modeler data in their ACDSDATA
// section, older ones in the entity.
bool dataInSection(OdDb::DwgVersion v) { return v >= OdDb::vAC27; }

// The binary form of the data (kept by DWG files from 2004 on) starts with
// its signature; the text form with its version number.
bool isBinaryModelerData(std::string_view data) {
  return data.starts_with("ACIS BinaryFile") || data.starts_with("ASM BinaryFile");
}

// Whether the text is already in the character cipher DXF files keep it
// in: plain text starts with the digits of its version.
bool isCipheredModelerText(std::string_view data) {
  // A digit cannot be the start of ciphered text of this kind, since the cipher turns 0 to 9 into
  // the letters o down to f. Leading blanks are skipped because it leaves them alone. Empty or
  // blank data counts as plain, which does no harm, as ciphering it changes nothing.
  const std::size_t first = data.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && !(data[first] >= '0' && data[first] <= '9');
}

// The DXF character cipher: every character c from 33 to 158 becomes
// 159 - c; blanks and control characters stay. Applied to ciphered text,
// it gives the plain text back.
std::string cipherModelerText(std::string_view data) {
  std::string out(data);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The work is done on unsigned values, because a plain char may be negative above 127 and
    // would fail the range test. The digit 4 (52) becomes k (107), and k becomes 4 again: 33 to
    // 158 maps onto itself, so one function serves both directions. Line breaks lie below the
    // range, so ciphering does not disturb the splitting into lines.
    if (u > 32 && u < 159) c = static_cast<char>(159 - u);
  }
  return out;
}

// A solid read from a DWG file has no identifier of its own for the data
// section's record: one is made from its handle, the same on every run.
std::string modelerUid(OdUInt64 handle) {
  char digits[17] = {};
  static constexpr char kHex[] = "0123456789abcdef";
  // The handle is spelt as 16 hex digits from the last to the first, with leading zeros. The first
  // four and the other twelve fill the two last parts of the identifier: handle 2a gives
  // {00000000-0000-0000-0000-00000000002a}. Distinct handles therefore give distinct identifiers.
  for (int i = 15; i >= 0; --i, handle >>= 4) digits[i] = kHex[handle & 15];
  return std::string("{00000000-0000-0000-") + std::string(digits, 4) + "-" + std::string(digits + 4, 12) + "}";
}

// The modeler data: the groups as read when the file keeps it the same
// way as the one read. Else files from the 2013 format on keep it in their
// ACDSDATA section under the solid's handle (the binary form as is, the text
// form as plain text); older files keep text as one group 1 per line in the
// cipher, lines longer than a group holds continued in groups 3.
void writeModeler(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbModelerGeometry::cast(ent);
  // What counts is the side of the 2013 boundary that each version is on, not whether they are
  // equal. Groups read from a 2000 file can go unchanged into a 2007 one but not into a 2013 one.
  // The return also skips the markers below, as the kept groups stand for the whole part.
  if (!e->dxfGroups().empty() && dataInSection(out.version) == dataInSection(out.db.originalFileVersion())) {
    for (const OdDbDxfGroup& g : e->dxfGroups()) out.kept(g.code, g.value);
    return;
  }
  out.raw(100, "AcDbModelerGeometry");
  std::string_view data = e->acisData();
  const bool binary = isBinaryModelerData(data);
  if (dataInSection(out.version)) {
    const OdUInt64 handle = e->handle().value();
    out.integer(290, 1);
    out.raw(2, modelerUid(handle));
    // The data is only set aside here; dxfWriteModelerSection puts it out later under the same
    // handle. The copy is needed because the view points into the entity. Text already in the
    // cipher is turned back to plain by applying the cipher once more, and a solid without data
    // gets no record.
    if (!data.empty())
      out.sectionModelerData[handle] =
          binary || !isCipheredModelerText(data) ? std::string(data) : cipherModelerText(data);
  } else {
    out.integer(70, 1);
    // The binary form has no text lines, and its records do not tell how
    // their values are spelt in text (the names of logical and enum values
    // depend on the field): the entity is written without data.
    if (binary) {
      data = {};
      // The omission is counted per record name in the output object, so that it can be told
      // afterwards which kinds lost their data and how often.
      ++out.modelerDataLeftOut[ent->isA()->dxfName().toUtf8()];
    }
    // Declared outside the block below because the view is pointed at it: the string must outlive
    // the loop that cuts the lines.
    std::string ciphered;
    if (!data.empty() && !isCipheredModelerText(data)) {
      ciphered = cipherModelerText(data);
      data = ciphered;
    }
    constexpr std::size_t kChunk = 255;
    while (!data.empty()) {
      // When no line break is left, find gives npos, so the line is the whole rest and the data
      // becomes empty, which ends the loop. A break at the very end adds no extra line, while an
      // empty line in the middle still gets its group 1.
      const std::size_t end = data.find('\n');
      std::string_view line = data.substr(0, end);
      data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
      out.raw(1, line.substr(0, kChunk));
      // A line of 600 characters gives a group 1 of 255, then groups 3 of 255 and 90. A line of
      // exactly 255 has no group 3. The order differs from MTEXT, where the groups 3 come before
      // the closing group 1.
      for (std::size_t pos = kChunk; pos < line.size(); pos += kChunk) out.raw(3, line.substr(pos, kChunk));
    }
  }
  // From the 2004 format on a solid has a second subclass part, while regions and bodies end with
  // the modeler part. The test is on the entity's class because all three share this writer.
  if (OdDb3dSolid::cast(ent) && out.version >= OdDb::vAC18) out.raw(100, "AcDb3dSolid");
}

// The property schemas of the data section, as files from the 2013 format
// on write them: name, then per property its name, type and a count or
// flags; the record schemas list the properties' schemas after them.
void writeSchema(DxfOutput& out, int number, const char* name, const char* property, int type, int flags,
                 bool treated) {
  out.raw(0, "ACDSSCHEMA");
  out.integer(90, number);
  out.raw(1, name);
  // The two shapes of a schema: a record schema has an identifier and a data property and refers
  // to the attribute schemas, while an attribute schema has the one property only. The flags are
  // used just for the second shape.
  if (treated) {
    out.raw(2, "AcDbDs::ID");
    out.integer(280, 10);
    out.integer(91, 8);
    out.raw(2, property);
    out.integer(280, type);
    out.integer(91, 0);
    // Every record schema uses the four attribute schemas (2 to 5).
    static constexpr const char* kAttributes[] = {"AcDbDs::TreatedAsObjectData", "AcDbDs::Legacy", "AcDs:Indexable",
                                                  "AcDbDs::HandleAttribute"};
    for (int i = 0; i < 4; ++i) {
      out.raw(101, "ACDSRECORD");
      if (i < 2) out.integer(95, number);
      else out.raw(1, "AcDbDs::ID");
      // The numbers 2 to 5 are those under which dxfWriteModelerSection writes the attribute
      // schemas, in the order of the names in the array. Renumbering or reordering one side breaks
      // the link to the other.
      out.integer(90, 2 + i);
      out.raw(2, kAttributes[i]);
      // The type repeats what the attribute's own schema declares: 7 for the handle attribute, 1
      // for the other three.
      out.integer(280, i == 3 ? 7 : 1);
      if (i == 3) out.integer(282, 1);
      else out.integer(291, 1);
    }
    return;
  }
  out.raw(2, property);
  out.integer(280, type);
  out.integer(91, flags);
  if (flags) out.integer(284, 1);
}

// Derived kinds come before their bases (wipeouts before images, arc
// length dimensions before dimensions).
constexpr DxfEntityWriterEntry kWriters[] = {
    {dxfClassOf<OdDbSpline>, "SPLINE", writeSpline},
    {dxfClassOf<OdDbHatch>, "HATCH", writeHatch},
    {dxfClassOf<OdDbArcDimension>, "ARC_DIMENSION", writeArcDimension},
    {dxfClassOf<OdDbDimension>, "DIMENSION", writeDimension},
    {dxfClassOf<OdDbLeader>, "LEADER", writeLeader},
    {dxfClassOf<OdDbMLeader>, "MULTILEADER", writeMLeader},
    {dxfClassOf<OdDbViewport>, "VIEWPORT", writeViewport},
    {dxfClassOf<OdDbWipeout>, "WIPEOUT", writeWipeout},
    {dxfClassOf<OdDbRasterImage>, "IMAGE", writeImage},
    {dxfClassOf<OdDbMline>, "MLINE", writeMline},
    {dxfClassOf<OdDbShape>, "SHAPE", writeShape},
    {dxfClassOf<OdDbFcf>, "TOLERANCE", writeTolerance},
    {dxfClassOf<OdDbTable>, "ACAD_TABLE", writeTable},
    {dxfClassOf<OdDbSubDMesh>, "MESH", writeMesh},
    {dxfClassOf<OdDbRegion>, "REGION", writeModeler},
    {dxfClassOf<OdDb3dSolid>, "3DSOLID", writeModeler},
    {dxfClassOf<OdDbBody>, "BODY", writeModeler},
};
}  // namespace

// To be called after the entities, since writeModeler fills the collected data while they are
// written; called earlier, it would put out the schemas and no solids. The schema numbers must
// match the references among them and the record number used in the loop.
void dxfWriteModelerSection(DxfOutput& out) {
  out.integer(70, 2);
  out.integer(71, 6);
  writeSchema(out, 0, "AcDb_Thumbnail_Schema", "Thumbnail_Data", 15, 0, true);
  writeSchema(out, 1, "AcDb3DSolid_ASM_Data", "ASM_Data", 15, 0, true);
  writeSchema(out, 2, "AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::TreatedAsObjectData", 1, 0, false);
  writeSchema(out, 3, "AcDbDs::LegacySchema", "AcDbDs::Legacy", 1, 0, false);
  writeSchema(out, 4, "AcDbDs::IndexedPropertySchema", "AcDs:Indexable", 1, 0, false);
  writeSchema(out, 5, "AcDbDs::HandleAttributeSchema", "AcDbDs::HandleAttribute", 7, 1, false);
  // One record per solid: its handle, then its data in chunks of 127
  // bytes, the size binary chunk groups have in such files.
  constexpr std::size_t kChunk = 127;
  for (const auto& [handle, data] : out.sectionModelerData) {
    out.raw(0, "ACDSRECORD");
    // The 1 refers to the modeler data schema written above. The property names and types in the
    // record, 10 for the identifier and 15 for the data, repeat those of that schema.
    out.integer(90, 1);
    out.raw(2, "AcDbDs::ID");
    out.integer(280, 10);
    out.handle(320, OdDbHandle(handle));
    out.raw(2, "ASM_Data");
    out.integer(280, 15);
    // The size is that of the raw bytes, not of the hex text, which is twice as long. Data of 300
    // bytes is announced as 300 and follows in chunks of 127, 127 and 46 bytes, with 254, 254 and
    // 92 hex digits.
    out.integer(94, OdInt64(data.size()));
    for (std::size_t pos = 0; pos < data.size(); pos += kChunk) out.raw(310, DxfOutput::hex(data.substr(pos, kChunk)));
  }
}

// The second half of the lookup begun in dxfEntityWriter. It keeps this table private to its own
// unit, so a new structured kind needs only a writer and a row here.
DxfEntityWriter dxfStructuredEntityWriter(const OdDbEntity* ent, const char*& dxfName) {
  return dxfFindEntityWriter(kWriters, ent, dxfName);
}
