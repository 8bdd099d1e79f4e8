// Entities with nested structures as DWG objects: dimensions, hatches,
// viewports, shapes. Each fills the fields the DWG field lists write.
#include "DwgModelFromDbStructured.h"

#include "OdGeOcs.h"

namespace {

DwgPoint2 ocs2(const OdGePoint3d& p, const OdGeVector3d& n) {
  OdGePoint3d q = odGeWorldToOcs(p, n);
  return {q.x, q.y};
}

DwgDimensionData& dimensionCommon(DwgModelMaker& m, const OdDbDimension* d, DwgObject& o, std::uint16_t type) {
  o.type = type;
  auto& x = dwgFieldsEmplace<DwgDimensionData>(o.fields);
  const OdGeVector3d n = d->normal();
  x.normal = dwgPoint(n);
  x.textMid = ocs2(d->textPosition(), n);
  x.elevation = d->elevation();
  // Bit 0 set: the text sits where the style puts it (not moved by the user).
  x.flags = std::uint8_t((d->dimTypeFlags() & 128) ? 0 : 1);
  x.userText = d->dimensionText().c_str();
  x.textRotation = d->textRotation();
  x.horizDir = d->horizontalRotation();
  x.attachment = std::int16_t(d->attachment());
  x.lineSpacingStyle = std::int16_t(d->lineSpacingStyle());
  x.lineSpacing = d->lineSpacingFactor();
  x.measurement = d->measurement();
  x.clonePt = ocs2(d->dimBlockPosition(), n);
  x.dimStyle = m.h(d->dimensionStyle());
  x.block = m.h(d->dimBlockId());
  return x;
}

bool dimensionFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  if (auto* e = OdDbRotatedDimension::cast(ent)) {
    auto& x = dimensionCommon(m, e, o, DwgType::DimLinear);
    x.p13 = dwgPoint(e->xLine1Point());
    x.p14 = dwgPoint(e->xLine2Point());
    x.p10 = dwgPoint(e->dimLinePoint());
    x.dimRotation = e->rotation();
    x.extRotation = e->oblique();
  } else if (auto* e = OdDbAlignedDimension::cast(ent)) {
    auto& x = dimensionCommon(m, e, o, DwgType::DimAligned);
    x.p13 = dwgPoint(e->xLine1Point());
    x.p14 = dwgPoint(e->xLine2Point());
    x.p10 = dwgPoint(e->dimLinePoint());
    x.extRotation = e->oblique();
  } else if (auto* e = OdDb2LineAngularDimension::cast(ent)) {
    auto& x = dimensionCommon(m, e, o, DwgType::DimAng2Ln);
    x.p13 = dwgPoint(e->xLine1Start());
    x.p14 = dwgPoint(e->xLine1End());
    x.p15 = dwgPoint(e->xLine2Start());
    x.p10 = dwgPoint(e->xLine2End());
    x.p16 = ocs2(e->arcPoint(), e->normal());
  } else if (auto* e = OdDbDiametricDimension::cast(ent)) {
    auto& x = dimensionCommon(m, e, o, DwgType::DimDiameter);
    x.p10 = dwgPoint(e->farChordPoint());
    x.p15 = dwgPoint(e->chordPoint());
    x.leaderLen = e->leaderLength();
  } else if (auto* e = OdDbRadialDimension::cast(ent)) {
    auto& x = dimensionCommon(m, e, o, DwgType::DimRadius);
    x.p10 = dwgPoint(e->center());
    x.p15 = dwgPoint(e->chordPoint());
    x.leaderLen = e->leaderLength();
  } else if (auto* e = OdDb3PointAngularDimension::cast(ent)) {
    auto& x = dimensionCommon(m, e, o, DwgType::DimAng3Pt);
    x.p10 = dwgPoint(e->arcPoint());
    x.p13 = dwgPoint(e->xLine1Point());
    x.p14 = dwgPoint(e->xLine2Point());
    x.p15 = dwgPoint(e->centerPoint());
  } else if (auto* e = OdDbOrdinateDimension::cast(ent)) {
    auto& x = dimensionCommon(m, e, o, DwgType::DimOrdinate);
    x.p10 = dwgPoint(e->origin());
    x.p13 = dwgPoint(e->definingPoint());
    x.p14 = dwgPoint(e->leaderEndPoint());
    x.flags2 = std::uint8_t((e->dimTypeFlags() & 64) ? 1 : 0);
  } else {
    return false;
  }
  return true;
}

DwgHatchEdge hatchEdge(const OdDbHatchEdge& e) {
  DwgHatchEdge g;
  g.kind = std::uint8_t(e.kind);
  switch (e.kind) {
    case OdDbHatchEdge::kLine:
      g.p0 = dwgPoint(e.start);
      g.p1 = dwgPoint(e.end);
      break;
    case OdDbHatchEdge::kCirArc:
    case OdDbHatchEdge::kEllArc:
      g.p0 = dwgPoint(e.center);
      g.p1 = {e.majorAxis.x, e.majorAxis.y};
      g.radius = e.radius;
      g.ratio = e.ratio;
      g.start = e.startAngle;
      g.end = e.endAngle;
      g.ccw = e.counterClockwise;
      break;
    case OdDbHatchEdge::kSpline:
      g.degree = e.degree;
      g.rational = e.rational && e.weights.size() == e.controlPoints.size();
      g.periodic = e.periodic;
      for (double k : e.knots) g.knots.push_back(k);
      for (const OdGePoint2d& p : e.controlPoints) g.ctrl.push_back(dwgPoint(p));
      if (g.rational)
        for (double w : e.weights) g.weights.push_back(w);
      for (const OdGePoint2d& p : e.fitPoints) g.fit.push_back(dwgPoint(p));
      g.startTan = {e.startTangent.x, e.startTangent.y};
      g.endTan = {e.endTangent.x, e.endTangent.y};
      break;
  }
  return g;
}

void hatchFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbHatch::cast(ent);
  o.type = DwgType::Hatch;
  auto& x = dwgFieldsEmplace<DwgHatchData>(o.fields);
  if (e->isGradient()) {
    x.gradient = 1;
    x.gradAngle = e->gradientAngle();
    x.gradShift = e->gradientShift();
    x.singleColor = e->gradientOneColorMode() ? 1 : 0;
    x.gradName = e->gradientName().c_str();
    for (const OdCmEntityColor& c : e->gradientColors())
      x.gradColors.push_back((std::uint32_t(c.red()) << 16) | (std::uint32_t(c.green()) << 8) | c.blue());
  }
  x.elevation = e->elevation();
  x.normal = dwgPoint(e->normal());
  x.name = e->patternName().c_str();
  x.solid = e->isSolidFill();
  x.associative = e->associative();
  for (const OdDbHatchLoop& loop : e->loops()) {
    DwgHatchPath& p = x.paths.emplace_back();
    p.flags = loop.type;
    if (loop.isPolyline()) {
      p.hasBulges = !loop.bulges.isEmpty() && loop.bulges.size() == loop.vertices.size();
      p.closed = loop.closed;
      for (const OdGePoint2d& v : loop.vertices) p.points.push_back(dwgPoint(v));
      if (p.hasBulges)
        for (double b : loop.bulges) p.bulges.push_back(b);
    } else {
      for (const OdDbHatchEdge& edge : loop.edges) p.edges.push_back(hatchEdge(edge));
    }
    for (const OdDbObjectId& id : loop.sourceIds) p.boundary.push_back(m.h(id));
    p.numBoundary = std::int32_t(p.boundary.size());
  }
  x.style = std::int16_t(e->hatchStyle());
  x.patternType = std::int16_t(e->patternType());
  x.angle = e->patternAngle();
  x.scale = e->patternScale();
  x.isDouble = e->patternDouble();
  for (const OdDbHatchPatternLine& l : e->patternLines()) {
    DwgHatchLine& y = x.lines.emplace_back();
    y.angle = l.angle;
    y.base = dwgPoint(l.basePoint);
    y.offset = {l.offset.x, l.offset.y};
    for (double d : l.dashes) y.dashes.push_back(d);
  }
  x.pixelSize = e->pixelSize();
  for (const OdGePoint2d& s : e->seedPoints()) x.seeds.push_back(dwgPoint(s));
}

void viewportFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbViewport::cast(ent);
  o.type = DwgType::Viewport;
  auto& x = dwgFieldsEmplace<DwgViewportData>(o.fields);
  x.center = dwgPoint(e->centerPoint());
  x.width = e->width();
  x.height = e->height();
  x.target = dwgPoint(e->viewTarget());
  x.direction = dwgPoint(e->viewDirection());
  x.twist = e->twistAngle();
  x.viewHeight = e->viewHeight();
  x.lens = e->lensLength();
  x.front = e->frontClipDistance();
  x.back = e->backClipDistance();
  x.viewCenter = dwgPoint(e->viewCenter());
  x.circleSides = e->circleSides();
  x.status = e->statusFlags();
  x.renderMode = std::uint8_t(e->renderMode());
  for (const OdDbObjectId& id : e->frozenLayers()) x.frozenLayers.push_back(m.h(id));
  x.clipBoundary = m.h(e->nonRectClipEntityId());
  x.visualStyle = m.h(e->visualStyleId());
}

void shapeFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbShape::cast(ent);
  o.type = DwgType::Shape;
  auto& x = o.fields.emplace<DwgShapeData>();
  x.insertion = dwgPoint(odGeWorldToOcs(e->position(), e->normal()));
  x.scale = e->size();
  x.rotation = e->rotation();
  x.widthFactor = e->widthFactor();
  x.oblique = e->oblique();
  x.thickness = e->thickness();
  x.number = e->shapeNumber();
  x.normal = dwgPoint(e->normal());
  x.style = m.h(e->styleId());
}

}  // namespace

bool dwgStructuredEntityFields(DwgModelMaker& m, const OdDbEntity* e, DwgObject& o) {
  if (OdDbArcDimension::cast(e)) return false;  // a class-defined kind the lists do not have
  if (OdDbDimension::cast(e)) return dimensionFields(m, e, o);
  if (OdDbHatch::cast(e)) hatchFields(m, e, o);
  else if (OdDbViewport::cast(e)) viewportFields(m, e, o);
  else if (OdDbShape::cast(e)) shapeFields(m, e, o);
  else return dwgAnnotationEntityFields(m, e, o);
  return true;
}

const char* dwgStructuredEntityName(const OdDbEntity* e) {
  if (OdDbArcDimension::cast(e)) return nullptr;
  if (OdDbDimension::cast(e)) return "DIMENSION";
  if (OdDbHatch::cast(e)) return "HATCH";
  if (OdDbViewport::cast(e)) return "VIEWPORT";
  if (OdDbShape::cast(e)) return "SHAPE";
  return dwgAnnotationEntityName(e);
}
