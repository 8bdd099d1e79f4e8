// The structured entity kinds of a DWG file: dimensions, hatches, leaders
// and multileaders, multilines, tolerances, viewports, tables, images and
// meshes.
#include "DwgBuilder.h"

#include "OdDbReadValues.h"

#include <algorithm>
#include <cmath>

namespace {

// R13-R14 viewports keep their view in the extended data of application
// ACAD, after the word "MVIEW": target, direction, twist, view height and
// centre, lens, clip distances, view mode, circle sides, then settings not
// needed here and the names of the layers frozen in the viewport.
void viewFromExtendedData(DwgBuilder& b, OdDbViewport& vp, const DwgObject& o) {
  // The chain is flattened so that the search and the checks below can look ahead by index.
  std::vector<OdResBufPtr> items;
  for (OdResBufPtr rb = b.xdata(o); rb; rb = rb->next()) items.push_back(rb);
  std::size_t at = 0;
  while (at < items.size() && !(items[at]->restype() == 1001 && items[at]->getString().iCompare(L"ACAD") == 0)) ++at;
  // Also covers a missing ACAD entry, where the index has reached the end. Otherwise the entry,
  // the three items after it and a first value must exist: with ACAD at 0, at least five items.
  // Returning here leaves the viewport as dwgBuildViewport filled it.
  if (at + 4 >= items.size() || items[at + 1]->getString() != OdString(L"MVIEW")) return;
  at += 4;  // MVIEW, "{", version
  // Hands out the current item and steps on only if its code is the expected one; on a mismatch or
  // at the end it gives null and stays where it is.
  auto next = [&](int code) -> const OdResBuf* {
    if (at >= items.size() || items[at]->restype() != code) return nullptr;
    return items[at++].get();
  };
  // Declarators are initialised from left to right, so their order here is the order of the values
  // in the data and must not be changed.
  const OdResBuf *target = next(1010), *dir = next(1010), *twist = next(1040), *height = next(1040), *cx = next(1040),
                 *cy = next(1040), *lens = next(1040), *front = next(1040), *back = next(1040), *mode = next(1070),
                 *sides = next(1070);
  // The view is taken whole or not at all. No setter has run yet, so one missing value keeps the
  // earlier view instead of mixing the two.
  for (const OdResBuf* rb : {target, dir, twist, height, cx, cy, lens, front, back, mode, sides})
    if (!rb) return;
  vp.setViewTarget(target->getPoint3d());
  OdGePoint3d d = dir->getPoint3d();
  vp.setViewDirection(OdGeVector3d(d.x, d.y, d.z));
  vp.setTwistAngle(twist->getDouble());
  vp.setViewHeight(height->getDouble());
  vp.setViewCenter(OdGePoint2d(cx->getDouble(), cy->getDouble()));
  vp.setLensLength(lens->getDouble());
  vp.setFrontClipDistance(front->getDouble());
  vp.setBackClipDistance(back->getDouble());
  // Just the low five bits are kept, so a mode of 0x21 is stored as 1.
  vp.setStatusFlags(OdInt32(mode->getInt64() & 0x1F));
  vp.setCircleSides(OdInt16(sides->getInt64()));
  while (at < items.size() && items[at]->restype() != 1002) ++at;
  // Steps past the brace (1002) found by the loop above, then takes layer names until an item of
  // another code. Without a brace the index is already beyond the end and nothing is read. A name
  // with no matching layer is skipped.
  for (++at; at < items.size() && items[at]->restype() == 1003; ++at) {
    OdDbObjectId layer = b.layerByName(items[at]->getString());
    if (!layer.isNull()) vp.frozenLayers().append(layer);
  }
}

// A leader tied to its text with a slanted last segment gets the hook line
// point that DXF files list before the last vertex (see
// dwgLeaderHasHookLine): an arrowhead's length from the last vertex along
// the horizontal direction, on the side the leader's flag names.
void addHookLine(DwgBuilder& b, OdDbLeader& e, const DwgObject& o, const DwgLeaderData& d) {
  // The text is looked up (and read, when the reading left it for later)
  // only for a slanted leader.
  if (!dwgLeaderEndsSlanted(d) || !dwgLeaderHasHookLine(o, d, b.find(d.annotation))) return;
  const OdGeVector3d x = dwgVec(d.xDir).normal();
  // These values stand when the dimension style can't be opened.
  double size = 0.18, scale = 1.0;
  if (auto style = odOpen<OdDbDimStyleTableRecord>(b.id(d.dimStyle))) {
    size = style->dimasz();
    scale = style->dimscale();
  }
  // Written as a negated comparison so that NaN is caught along with zero and negative scales. A
  // style with size 0.18 and scale 0 thus gives a length of 0.18.
  if (!(scale > 0)) scale = 1.0;
  double length = size * scale;
  // A length that is zero, negative, NaN or infinite gives no usable point, so the leader stays
  // without a hook line.
  if (!(length > 0) || !std::isfinite(length)) return;
  OdGePoint3d end = dwgPt(d.points.back());
  // With the last vertex at (10, 5), a horizontal direction of (1, 0) and a length of 0.18, the
  // hook lies at x 10.18 when the flag is set and at 9.82 when it is clear.
  OdGePoint3d hook = end + x * (d.hookOnXDir ? length : -length);
  // Goes in front of the last vertex: of three vertices the third moves from index 2 to 3. The
  // vertices must therefore be in the entity before this function is called.
  e.vertices().insertAt(e.vertices().length() - 1, hook);
  e.setHasHookLine(true);
}

}  // namespace

OdDbEntityPtr dwgBuildViewport(DwgBuilder& b, const DwgObject& o, const DwgViewportData& d) {
  auto e = b.make<OdDbViewport>(o);
  e->setCenterPoint(dwgPt(d.center));
  e->setWidth(d.width);
  e->setHeight(d.height);
  e->setViewTarget(dwgPt(d.target));
  // A zero vector has no direction to look along, so the view falls back to the plan view down the
  // Z axis.
  e->setViewDirection(dwgVec(d.direction).isZeroLength() ? OdGeVector3d::kZAxis : dwgVec(d.direction));
  e->setTwistAngle(d.twist);
  e->setViewHeight(d.viewHeight);
  e->setLensLength(d.lens);
  e->setFrontClipDistance(d.front);
  e->setBackClipDistance(d.back);
  e->setViewCenter(dwgPt2(d.viewCenter));
  e->setCircleSides(d.circleSides);
  e->setStatusFlags(d.status);
  e->setRenderMode(odDbRenderMode(d.renderMode));
  for (std::uint64_t l : d.frozenLayers) e->frozenLayers().append(b.id(l));
  // A zero handle means there is no clipping entity, and the property is left untouched; the
  // visual style is treated the same way.
  if (d.clipBoundary) e->setNonRectClipEntityId(b.id(d.clipBoundary));
  if (d.visualStyle) e->setVisualStyleId(b.id(d.visualStyle));
  // Runs last because the extended data, when complete, replaces the view values set above and
  // adds to the frozen layers.
  if (b.version() <= DwgVersion::R14) viewFromExtendedData(b, *e, o);
  return e;
}

OdDbEntityPtr dwgBuildMLine(DwgBuilder& b, const DwgObject& o, const DwgMLineData& d) {
  auto e = b.make<OdDbMline>(o);
  e->setStyle(b.id(d.style));
  e->setScale(d.scale);
  e->setJustification(odDbMlineJustification(d.justification));
  e->setFlags(d.openClosed);
  e->setNumElements(odDbMlineElements(d.lines));
  e->setStartPoint(dwgPt(d.base));
  e->setNormal(dwgNormal(d.normal));
  for (const DwgMLineVertex& v : d.vertices) {
    OdDbMlineVertex mv;
    mv.position = dwgPt(v.pos);
    mv.direction = dwgVec(v.dir);
    mv.miter = dwgVec(v.miter);
    // Each inner list becomes an array of its own, even when empty, so the index of an array in
    // the vertex still matches its index in the stored data. The fill parameters below follow the
    // same rule.
    for (const auto& params : v.params) {
      OdArray<double> a;
      for (double p : params) a.append(p);
      mv.elementParams.append(a);
    }
    for (const auto& fills : v.fills) {
      OdArray<double> a;
      for (double p : fills) a.append(p);
      mv.fillParams.append(a);
    }
    e->vertices().append(std::move(mv));
  }
  return e;
}

OdDbEntityPtr dwgBuildTolerance(DwgBuilder& b, const DwgObject& o, const DwgToleranceData& d) {
  auto e = b.make<OdDbFcf>(o);
  e->setText(odDbFcfText(d.text));
  e->setLocation(dwgPt(d.insertion));
  e->setDirection(dwgVec(d.xDir));
  e->setNormal(dwgNormal(d.normal));
  e->setDimensionStyle(b.id(d.dimStyle));
  return e;
}

OdDbEntityPtr dwgBuildLeader(DwgBuilder& b, const DwgObject& o, const DwgLeaderData& d) {
  auto e = b.make<OdDbLeader>(o);
  for (const auto& p : d.points) e->vertices().append(dwgPt(p));
  // Needs the vertices appended just before, as it inserts its point relative to the last one.
  addHookLine(b, *e, o, d);
  e->setHasArrowHead(d.arrowHead);
  e->setSplined(d.pathType == 1);
  e->setAnnoType(odDbLeaderAnnoType(d.annotType));
  // The annotation is optional, and a zero handle leaves the leader without one.
  if (d.annotation) e->setAnnotationObjId(b.id(d.annotation));
  e->setDimensionStyle(b.id(d.dimStyle));
  // The leader's own sizes are the starting point. They also remain in later files when the
  // annotation is not found or is not multiline text.
  double boxHeight = d.boxHeight, boxWidth = d.boxWidth;
  if (b.version() >= DwgVersion::R2010) {
    // Later files keep the frame with the annotation only.
    const DwgObject* a = b.find(d.annotation);
    if (const auto* mt = a ? dwgFieldsIf<DwgMTextData>(a->fields) : nullptr) {
      boxHeight = mt->extHeight;
      boxWidth = mt->extWidth;
    }
  }
  e->setAnnoHeight(boxHeight);
  e->setAnnoWidth(boxWidth);
  e->setNormal(dwgNormal(d.normal));
  e->setHorizontalDirection(dwgVec(d.xDir));
  e->setAnnotationOffset(dwgVec(d.offset));
  return e;
}

OdDbEntityPtr dwgBuildHatch(DwgBuilder& b, const DwgObject& o, const DwgHatchData& d) {
  auto e = b.make<OdDbHatch>(o);
  // Directions and offsets are turned into vectors with this, while positions go through dwgPt2.
  auto v2 = [](const DwgPoint2& p) { return OdGeVector2d(p.x, p.y); };
  e->setElevation(d.elevation);
  e->setNormal(dwgNormal(d.normal));
  e->setPatternName(OdString(d.name));
  e->setSolidFill(d.solid);
  e->setAssociative(d.associative);
  e->setHatchStyle(odDbHatchStyle(d.style));
  e->setPatternType(odDbHatchPatternType(d.patternType));
  e->setPatternAngle(d.angle);
  e->setPatternScale(d.scale);
  e->setPatternDouble(d.isDouble);
  e->setPixelSize(d.pixelSize);
  // The gradient properties are touched only for a gradient fill; other hatches keep the defaults
  // of the new entity.
  if (d.gradient) {
    e->setGradient(true);
    e->setGradientName(OdString(d.gradName));
    e->setGradientAngle(d.gradAngle);
    e->setGradientShift(d.gradShift);
    e->setGradientOneColorMode(d.singleColor != 0);
    e->setShadeTintValue(d.gradTint);
    for (std::uint32_t c : d.gradColors) {
      DwgColor col;
      col.rgb = c;
      // Has to follow the assignment of the raw value and come before dwgColor, which converts the
      // finished colour.
      col.applyMethod();
      e->gradientColors().append(dwgColor(col));
    }
  }
  for (const DwgHatchPath& p : d.paths) {
    OdDbHatchLoop loop;
    loop.type = p.flags;
    // Bit 2 marks a path stored as a polyline: flags of 3 take this branch, flags of 1 the edge
    // branch. A loop thus fills either its vertices or its edges.
    if (p.flags & 2) {
      // Reserves room for the points to come; the length itself grows with each append.
      loop.vertices.setPhysicalLength(p.points.size());
      for (const auto& v : p.points) loop.vertices.append(dwgPt2(v));
      // Without bulges the array stays empty instead of being filled with zeros.
      if (p.hasBulges) {
        loop.bulges.setPhysicalLength(p.bulges.size());
        // The loop variable hides the builder of the same name inside this loop. The builder is
        // visible again where the source ids are resolved.
        for (double b : p.bulges) loop.bulges.append(b);
      }
      loop.closed = p.closed;
    } else {
      loop.edges.setPhysicalLength(p.edges.size());
      for (const DwgHatchEdge& g : p.edges) {
        OdDbHatchEdge edge;
        // The stored number is cast straight to the enum, so the enum values must equal the kinds
        // tested below.
        edge.kind = OdDbHatchEdge::Kind(g.kind);
        edge.counterClockwise = g.ccw;
        if (g.kind == 1) {
          edge.start = dwgPt2(g.p0);
          edge.end = dwgPt2(g.p1);
        } else if (g.kind == 2 || g.kind == 3) {
          // For these kinds the first point is the centre and the second is the major axis, taken
          // as a vector, whereas for a line the same two fields are its ends.
          edge.center = dwgPt2(g.p0);
          edge.majorAxis = v2(g.p1);
          edge.radius = g.radius;
          edge.ratio = g.ratio;
          edge.startAngle = g.start;
          edge.endAngle = g.end;
        } else {
          // Reached for a kind other than 1, 2 or 3, which is read as a spline. Knots, weights,
          // control points and fit points are copied as separate lists, so an absent list simply
          // stays empty.
          edge.degree = odDbSplineDegree(g.degree);
          edge.rational = g.rational;
          edge.periodic = g.periodic;
          for (double k : g.knots) edge.knots.append(k);
          for (double w : g.weights) edge.weights.append(w);
          for (const auto& c : g.ctrl) edge.controlPoints.append(dwgPt2(c));
          for (const auto& c : g.fit) edge.fitPoints.append(dwgPt2(c));
          edge.startTangent = v2(g.startTan);
          edge.endTangent = v2(g.endTan);
        }
        loop.edges.append(std::move(edge));
      }
    }
    // Source objects are recorded for both sorts of path. This must come before appendLoop, which
    // takes the loop over by move.
    for (std::uint64_t source : p.boundary) loop.sourceIds.append(b.id(source));
    e->appendLoop(std::move(loop));
  }
  for (const DwgHatchLine& l : d.lines) {
    OdDbHatchPatternLine line;
    line.angle = l.angle;
    line.basePoint = dwgPt2(l.base);
    line.offset = v2(l.offset);
    for (double dash : l.dashes) line.dashes.append(dash);
    e->patternLines().append(std::move(line));
  }
  for (const auto& sp : d.seeds) e->seedPoints().append(dwgPt2(sp));
  return e;
}

OdDbEntityPtr dwgBuildDimension(DwgBuilder& b, const DwgObject& o, const DwgDimensionData& d) {
  OdSmartPtr<OdDbDimension> dim;
  // Collects the DXF number of the dimension kind, to which the common part below adds its flag
  // bits. An aligned dimension whose text was moved ends up with 1 + 32 + 128 = 161.
  OdInt16 type = 0;
  // Each case creates its class and sorts the stored points into it, since the same field has
  // different roles from kind to kind. The entity is then held through the base pointer for the
  // properties common to the kinds.
  switch (o.type) {
    case DwgType::DimLinear: {
      auto e = b.make<OdDbRotatedDimension>(o);
      e->setXLine1Point(dwgPt(d.p13));
      e->setXLine2Point(dwgPt(d.p14));
      e->setDimLinePoint(dwgPt(d.p10));
      e->setRotation(d.dimRotation);
      e->setOblique(d.extRotation);
      dim = e;
      type = 0;
      break;
    }
    case DwgType::DimAligned: {
      auto e = b.make<OdDbAlignedDimension>(o);
      e->setXLine1Point(dwgPt(d.p13));
      e->setXLine2Point(dwgPt(d.p14));
      e->setDimLinePoint(dwgPt(d.p10));
      e->setOblique(d.extRotation);
      dim = e;
      type = 1;
      break;
    }
    case DwgType::DimAng2Ln: {
      auto e = b.make<OdDb2LineAngularDimension>(o);
      e->setXLine1Start(dwgPt(d.p13));
      e->setXLine1End(dwgPt(d.p14));
      e->setXLine2Start(dwgPt(d.p15));
      // Here p10 ends the second line, unlike in the linear and aligned cases, where it places the
      // dimension line.
      e->setXLine2End(dwgPt(d.p10));
      // The arc point is stored without a height, so the elevation supplies its z.
      e->setArcPoint(dwgPt(d.p16, d.elevation));
      dim = e;
      type = 2;
      break;
    }
    case DwgType::DimDiameter: {
      auto e = b.make<OdDbDiametricDimension>(o);
      e->setFarChordPoint(dwgPt(d.p10));
      e->setChordPoint(dwgPt(d.p15));
      e->setLeaderLength(d.leaderLen);
      dim = e;
      type = 3;
      break;
    }
    case DwgType::DimRadius: {
      auto e = b.make<OdDbRadialDimension>(o);
      e->setCenter(dwgPt(d.p10));
      e->setChordPoint(dwgPt(d.p15));
      e->setLeaderLength(d.leaderLen);
      dim = e;
      type = 4;
      break;
    }
    case DwgType::DimAng3Pt: {
      auto e = b.make<OdDb3PointAngularDimension>(o);
      e->setArcPoint(dwgPt(d.p10));
      e->setXLine1Point(dwgPt(d.p13));
      e->setXLine2Point(dwgPt(d.p14));
      e->setCenterPoint(dwgPt(d.p15));
      dim = e;
      type = 5;
      break;
    }
    // Takes every type not listed above, and builds an ordinate dimension.
    default: {
      auto e = b.make<OdDbOrdinateDimension>(o);
      e->setOrigin(dwgPt(d.p10));
      e->setDefiningPoint(dwgPt(d.p13));
      e->setLeaderEndPoint(dwgPt(d.p14));
      dim = e;
      // Bit 0 of the second flags adds 64 to the kind number, so 6 becomes 70.
      type = OdInt16(6 | ((d.flags2 & 1) ? 64 : 0));
      break;
    }
  }
  // Bit 0 of the stored flags clear means the text was moved by the user.
  dim->setDimTypeFlags(OdInt16(type | 32 | ((d.flags & 1) ? 0 : 128)));
  dim->setDimBlockId(b.id(d.block));
  // The text and block positions are kept in object coordinates.
  const OdGeVector3d n = dwgNormal(d.normal);
  // Both points are stored flat, so the elevation becomes their z before they are turned by the
  // normal. With the normal along +Z, (3, 4) at elevation 2 stays (3, 4, 2). The definition points
  // set in the cases above are passed on without this turn.
  dim->setDimBlockPosition(odGeOcsToWorld(dwgPt(d.clonePt, d.elevation), n));
  dim->setTextPosition(odGeOcsToWorld(dwgPt(d.textMid, d.elevation), n));
  dim->setDimensionText(OdString(d.userText));
  dim->setTextRotation(d.textRotation);
  dim->setHorizontalRotation(d.horizDir);
  dim->setDimensionStyle(b.id(d.dimStyle));
  dim->setMeasurement(d.measurement);
  dim->setAttachment(d.attachment);
  dim->setLineSpacingStyle(d.lineSpacingStyle);
  dim->setLineSpacingFactor(d.lineSpacing);
  dim->setNormal(n);
  dim->setElevation(d.elevation);
  return dim;
}

OdDbEntityPtr dwgBuildMLeader(DwgBuilder& b, const DwgObject& o, const DwgMLeaderData& d) {
  auto e = b.make<OdDbMLeader>(o);
  // A reference into the entity, so the assignments below change the multileader directly and
  // nothing has to be set back.
  OdDbMLeaderContext& cx = e->context();
  cx.scale = d.scale;
  cx.contentBasePoint = dwgPt(d.contentBase);
  cx.textHeight = d.textHeight;
  cx.arrowSize = d.arrowSize;
  cx.landingGap = d.landingGap;
  cx.hasMText = d.hasText;
  // Text and block are tested independently. The fields of an absent part keep the defaults of the
  // context, and the flag stored beside them tells whether they count.
  if (d.hasText) {
    cx.text = OdString(d.text);
    cx.textLocation = dwgPt(d.textLocation);
    cx.textDirection = dwgVec(d.textDirection);
    cx.textNormal = dwgVec(d.textNormal);
    cx.textRotation = d.textRotation;
    cx.textWidth = d.textWidth;
    cx.textDefinedHeight = d.textHeightDefined;
    cx.lineSpacingFactor = d.lineSpacing;
    cx.lineSpacingStyle = d.lineSpacingStyle;
    cx.textAttachment = d.textAttachment;
    cx.flowDirection = d.flowDirection;
    cx.textStyle = b.id(d.textStyle);
    cx.textColor = dwgColor(d.textColor);
  }
  cx.hasBlock = d.hasBlock;
  if (d.hasBlock) {
    cx.blockId = b.id(d.block);
    cx.blockPosition = dwgPt(d.blockLocation);
    cx.blockScale = OdGeScale3d(d.blockScale.x, d.blockScale.y, d.blockScale.z);
    cx.blockRotation = d.blockRotation;
    cx.blockNormal = dwgVec(d.blockNormal);
    cx.blockColor = dwgColor(d.blockColor);
  }
  cx.planeOrigin = dwgPt(d.planeOrigin);
  cx.planeXDir = dwgVec(d.planeX);
  cx.planeYDir = dwgVec(d.planeY);
  // The nesting of the stored data is kept: roots hold leader lines, and lines hold points. Each
  // level is filled before it is moved into its parent, since it must not be used after the move.
  for (const auto& r : d.roots) {
    OdDbMLeaderRoot root;
    root.connectionPoint = dwgPt(r.connection);
    root.direction = dwgVec(r.direction);
    // Stored even when the root has no dogleg; the flag on the next line tells the two cases
    // apart.
    root.doglegLength = r.landing;
    root.hasDogleg = r.hasDogleg;
    for (const auto& l : r.lines) {
      OdDbMLeaderLine line;
      line.index = l.index;
      for (const auto& p : l.points) line.points.append(dwgPt(p));
      root.lines.append(std::move(line));
    }
    cx.roots.append(std::move(root));
  }
  // From here on the properties belong to the entity itself and not to its context.
  e->setLeaderStyle(b.id(d.style));
  e->setLeaderLineType(odDbMLeaderType(d.leaderType));
  e->setLeaderLineColor(dwgColor(d.lineColor));
  e->setLeaderLineTypeId(b.id(d.lineType));
  e->setLeaderLineWeight(odDbLineWeight(d.lineWeight));
  e->setEnableLanding(d.landing);
  e->setEnableDogleg(d.dogleg);
  e->setArrowSymbolId(b.id(d.arrow));
  e->setContentType(odDbMLeaderContent(d.contentType));
  return e;
}

OdDbEntityPtr dwgBuildMesh(DwgBuilder& b, const DwgObject& o, const DwgMeshData& d) {
  auto e = b.make<OdDbSubDMesh>(o);
  e->setSubDLevel(d.level);
  for (const auto& p : d.vertices) e->vertices().append(dwgPt(p));
  // Faces and edges are flat lists of integers, copied value by value. Their grouping lies in the
  // order of the values, so that order must be kept.
  for (std::int32_t v : d.faces) e->faceList().append(v);
  for (std::int32_t v : d.edges) e->edgeList().append(v);
  return e;
}

namespace {

// The text a cell shows: before 2007 its own; from then on its value's, or
// for a value kept as text its UTF-16 bytes.
OdString dwgTableCellText(const DwgTableCell& c) {
  // The bytes are decoded only when there is no shown text, the data type is 4 and bit 0 of the
  // flags is clear. In the other cases the shown text wins if there is one, and the cell's own
  // text is used if not.
  if (!c.value.shown.empty() || c.value.dataType != 4 || (c.value.flags & 1)) {
    if (!c.value.shown.empty()) return OdString(c.value.shown.c_str());
    return OdString(c.text.c_str());
  }
  std::u16string units;
  // Two bytes make a unit, and an odd byte at the end is ignored.
  for (std::size_t i = 0; i + 1 < c.value.bytes.size(); i += 2) {
    // The low byte comes first, so 0x41 0x00 gives the letter A. The unsigned casts keep a byte of
    // 0x80 or more from turning negative and filling the high half with ones.
    const char16_t unit = char16_t(std::uint8_t(c.value.bytes[i]) | (std::uint8_t(c.value.bytes[i + 1]) << 8));
    // A zero unit ends the text, whatever bytes follow it.
    if (unit == 0) break;
    units += unit;
  }
  return OdString(odFromUtf16(units));
}

OdDbTableCell dwgTableCell(DwgBuilder& b, const DwgTableCell& c) {
  OdDbTableCell t;
  t.type = c.type;
  t.edgeFlags = c.edgeFlags;
  t.merged = c.merged;
  t.autoFit = c.autoFit;
  // Raised to 1 while still signed, so that a cell spans at least itself. Cast directly, a width
  // of -1 would become 4294967295.
  t.mergedWidth = OdUInt32(std::max(c.mergedWidth, 1));
  t.mergedHeight = OdUInt32(std::max(c.mergedHeight, 1));
  t.rotation = c.rotation;
  t.text = dwgTableCellText(c);
  // An override counts only if the cell has overrides and its bit is set. These bits are not the
  // ones applyFormat uses: alignment is 0x01 here and 0x10 there.
  if (c.hasOverrides && (c.overrides & 0x01)) t.alignment = c.alignment;
  if (c.hasOverrides && (c.overrides & 0x20) && c.textHeight > 0) t.textHeight = c.textHeight;
  if (c.type == 2) {
    // Only a block cell (type 2) has its block and scale filled in. The cell holds the stub of the
    // id, not the id itself.
    t.block = b.id(c.block).stub();
    t.blockScale = c.blockScale;
  }
  return t;
}

// The text a value shows: its shown text, or for a text its UTF-16 bytes.
OdString dwgTableValueText(const DwgTableValue& v) {
  // Wraps the value in a temporary cell so that the decoding rules stay in one place.
  DwgTableCell c;
  c.value = v;
  return dwgTableCellText(c);
}

// The overrides of a content format the database keeps, by their bits:
// rotation, block scale, alignment, text height.
void applyFormat(OdDbTableCell& t, const DwgTableContentFormat& f, std::int32_t overrides) {
  // Changes only what the bits name, so calls can be layered and the last one to name a property
  // wins. After 0x10 from a row and 0x04 from a cell, the alignment is the row's and the rotation
  // the cell's.
  if (overrides & 0x04) t.rotation = f.rotation;
  if (overrides & 0x08) t.blockScale = f.blockScale;
  if (overrides & 0x10) t.alignment = std::int16_t(f.alignment);
  if ((overrides & 0x80) && f.textHeight > 0) t.textHeight = f.textHeight;
}

// The grid of a table of 2010 on, from its embedded content: the sizes of
// its rows and columns, each cell's first text or block with the overrides
// of its row, its own style and its content format (alignment, text
// height, rotation, block scale),
// and the merged ranges, whose first cell spans the range.
void dwgBuildTableContent(DwgBuilder& b, OdDbTable& e, const DwgTableContentData& c) {
  for (const DwgTableContentRow& r : c.rows) e.rowHeights().append(r.height);
  for (const DwgTableContentColumn& col : c.columns) e.columnWidths().append(col.width);
  const std::size_t columns = c.columns.size();
  OdArray<OdDbTableCell>& cells = e.cells();
  for (const DwgTableContentRow& r : c.rows) {
    // Runs over the table's columns and not the row's cells. A short row is filled up with default
    // cells and a surplus is dropped, so the flat array has the same width in every row, as the
    // merging below relies on.
    for (std::size_t j = 0; j < columns; ++j) {
      OdDbTableCell t;
      if (j < r.cells.size()) {
        const DwgTableContentCell& cell = r.cells[j];
        const DwgTableContentFormat* format = nullptr;
        for (const DwgTableCellContent& x : cell.contents) {
          if (x.type == 4) {
            // Content type 4 is a block, which is cell type 2 in the database.
            t.type = 2;
            t.block = b.id(x.object).stub();
          } else if (x.type == 1) {
            t.text = dwgTableValueText(x.value);
          }
          // Comes before the break so that the format of the chosen content is seen. If that
          // content has none, the format of an earlier skipped content stays in force.
          if (x.hasFormat) format = &x.format;
          if (x.type == 1 || x.type == 4) break;
        }
        // The row's style first, then the cell's own, then its content's format.
        if (r.style.dataFlags) applyFormat(t, r.style.content, r.style.overrides);
        if (cell.style.dataFlags) applyFormat(t, cell.style.content, cell.style.overrides);
        if (format) applyFormat(t, *format, format->overrides);
      }
      cells.append(t);
    }
  }
  for (const DwgTableMergedRange& m : c.merged) {
    // The negative tests come before the casts to an unsigned type. The bounds are inclusive, so
    // in a table of 3 rows a bottom of 3 is out of range and the merge is skipped, leaving its
    // cells single.
    if (m.top < 0 || m.left < 0 || m.bottom < m.top || m.right < m.left || std::size_t(m.bottom) >= c.rows.size() ||
        std::size_t(m.right) >= columns)
      continue;
    for (std::int32_t i = m.top; i <= m.bottom; ++i)
      for (std::int32_t j = m.left; j <= m.right; ++j) {
        // Cells lie row by row: with 4 columns, row 2 and column 1 is index 9.
        OdDbTableCell& t = cells[std::size_t(i) * columns + std::size_t(j)];
        if (i == m.top && j == m.left) {
          // Rows 1 to 2 and columns 0 to 2 give the first cell a width of 3 and a height of 2, and
          // the other five cells are marked as merged.
          t.mergedWidth = OdUInt32(m.right - m.left + 1);
          t.mergedHeight = OdUInt32(m.bottom - m.top + 1);
        } else {
          t.merged = true;
        }
      }
  }
}

}  // namespace

OdDbEntityPtr dwgBuildTable(DwgBuilder& b, const DwgObject& o, const DwgTableData& d) {
  auto e = b.make<OdDbTable>(o);
  e->setBlockTableRecord(b.id(d.insert.block));
  e->setPosition(dwgPt(d.insert.position));
  e->setNormal(dwgNormal(d.insert.normal));
  // The grid is used if it was read, then the embedded content, and failing both the table has
  // just its block and placement. The rows, columns and cells then stay empty.
  if (d.gridRead) {
    e->setDirection(dwgVec(d.direction));
    e->setTableStyle(b.id(d.style));
    e->setTableFlags(OdUInt16(d.flags));
    for (double h : d.rowHeights) e->rowHeights().append(h);
    for (double w : d.columnWidths) e->columnWidths().append(w);
    for (const DwgTableCell& c : d.cells) e->cells().append(dwgTableCell(b, c));
  } else if (d.contentRead) {
    e->setDirection(dwgVec(d.direction));
    // The style comes from the content here, while the direction and flags still come from the
    // table's own data.
    e->setTableStyle(b.id(d.content.style));
    e->setTableFlags(OdUInt16(d.flags));
    dwgBuildTableContent(b, *e, d.content);
  } else {
    // The direction is derived from the rotation of the block insert: an angle of 0 gives (1, 0,
    // 0) and a quarter turn gives (0, 1, 0).
    e->setDirection(OdGeVector3d(std::cos(d.insert.rotation), std::sin(d.insert.rotation), 0));
  }
  return e;
}

// IMAGE and WIPEOUT.
OdDbEntityPtr dwgBuildImage(DwgBuilder& b, const DwgObject& o, const DwgImageData& d) {
  OdSmartPtr<OdDbRasterImage> e;
  // The class is chosen by the DXF name, and the base pointer lets both kinds share the setters
  // below.
  if (o.dxfName == "WIPEOUT") e = b.make<OdDbWipeout>(o);
  else e = b.make<OdDbRasterImage>(o);
  e->setImageDefId(b.id(d.imageDef));
  e->setOrigin(dwgPt(d.origin));
  e->setUVector(dwgVec(d.u));
  e->setVVector(dwgVec(d.v));
  e->setImageSize(OdGeVector2d(d.size.x, d.size.y));
  e->setDisplayOptions(d.display);
  e->setClipped(d.clipping);
  for (const auto& p : d.clip) e->clipBoundary().append(dwgPt2(p));
  // Called once the clip points are in the entity, which is handed over whole together with the
  // stored type.
  odDbSetClipBoundaryType(*e, d.clipType);
  e->setBrightness(odDbImagePercent(d.brightness));
  e->setContrast(odDbImagePercent(d.contrast));
  e->setFade(odDbImagePercent(d.fade));
  return e;
}
