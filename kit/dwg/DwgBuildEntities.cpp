// Entities of a DWG file as database entities: one small function per
// kind, picked from a table by object type or class name.
#include "DwgBuilder.h"

#include "OdDbOtherEntities.h"
#include "OdDbReadValues.h"
#include "OdGeNurbCurve3d.h"

#include <algorithm>

namespace {

// Splines made by fit points keep only their fit data in files of 2013 and
// later; the control points and knots, which DXF files list beside the fit
// data, are those of the cubic through the fit points with the stored end
// tangents as its derivatives.
void addControlData(OdDbSpline& e) {
  // Fewer than two points define no curve, so such a spline keeps just its fit data.
  if (e.numFitPoints() < 2) return;
  const std::vector<OdGePoint3d> fit(e.fitPoints().begin(), e.fitPoints().end());
  const OdGeNurbCurve3d c = OdGeNurbCurve3d::fromFitPoints(fit, e.degree(), e.startTangent(), e.endTangent(), true);
  // Knots and control points are valid only for the degree they were made with, so a curve of
  // another degree is dropped and the spline stays without control data.
  if (!c.isValid() || c.degree() != e.degree()) return;
  for (double k : c.knots()) e.knots().append(k);
  for (const OdGePoint3d& p : c.controlPoints()) e.controlPoints().append(p);
}

// Points of texts are kept in the text's object coordinates.
void setText(DwgBuilder& b, OdDbText& t, const DwgTextData& d) {
  // Needed before the points: both the insertion and the alignment point are converted to world
  // coordinates with this same normal.
  const OdGeVector3d n = dwgNormal(d.normal);
  t.setNormal(n);
  t.setPosition(odGeOcsToWorld(dwgPt(d.insertion, d.elevation), n));
  t.setTextString(OdString(d.text));
  t.setHeight(d.height);
  t.setRotation(d.rotation);
  t.setWidthFactor(d.widthFactor);
  t.setOblique(d.oblique);
  t.setTextStyle(b.id(d.style));
  // Position and both modes are set ahead of the alignment point, because the choice made there
  // asks isDefaultAlignment() and may copy position().
  t.setHorizontalMode(odDbTextHorzMode(d.hAlign));
  t.setVerticalMode(odDbTextVertMode(d.vAlign));
  // Left-aligned texts on the base line keep no alignment point: it is the position.
  t.setAlignmentPoint(t.isDefaultAlignment() ? t.position() : odGeOcsToWorld(dwgPt(d.alignment, d.elevation), n));
  // The two bits are independent: a generation value of 6 mirrors both ways, 2 only in x and 4
  // only in y.
  t.mirrorInX(d.generation & 2);
  t.mirrorInY(d.generation & 4);
  t.setThickness(d.thickness);
}

// Fills everything except the text style, which needs the builder to turn a handle into an id.
// Callers set the style themselves: buildMText for an entity, setAttribute for the text inside an
// attribute.
void setMText(OdDbMText& e, const DwgMTextData& d) {
  const OdGeVector3d n = dwgNormal(d.normal);
  // Used as stored, unlike the points in setText, which go through the normal.
  e.setLocation(dwgPt(d.insertion));
  e.setNormal(n);
  // Without a usable direction the text runs along the x axis of its plane.
  e.setDirection(odGeTextDirection(dwgVec(d.xDir), n));
  e.setContents(OdString(d.text));
  e.setTextHeight(d.height);
  e.setWidth(d.rectWidth);
  e.setHeight(d.rectHeight);
  e.setActualWidth(d.extWidth);
  e.setActualHeight(d.extHeight);
  e.setAttachment(odDbMTextAttachment(d.attachment));
  e.setFlowDirection(odDbMTextFlow(d.drawDir));
  e.setLineSpacingStyle(d.lineSpacingStyle);
  e.setLineSpacingFactor(d.lineSpacing);
  // With no background flags the fill scale and colour stay at the object's defaults.
  if (d.background) {
    e.setBackgroundFlags(d.background);
    e.setBackgroundScaleFactor(d.backgroundScale);
    e.setBackgroundFillColor(dwgColor(d.backgroundColor));
  }
}

// Adds what attributes and their definitions have beyond plain text. The callers run setText
// first, so the text, position and style are in place already.
void setAttribute(DwgBuilder& b, OdDbAttributeData& a, const DwgTextData& d) {
  if (d.mtext) {
    // A multi-line attribute: its text is an MTEXT of its own.
    auto mt = odMakeObject<OdDbMText>();
    // This MTEXT comes from odMakeObject and not b.make, as there is no DwgObject of its own to
    // make it from.
    setMText(*mt, *d.mtext);
    mt->setTextStyle(b.id(d.style));  // in the attribute's style
    a.setMTextAttribute(mt);
  }
  a.setTag(OdString(d.tag));
  a.setAttributeFlags(d.flags);
  a.setFieldLength(d.fieldLength);
  a.setLockPositionInBlock(d.lockPosition);
}

// ---- curves ----

OdDbEntityPtr buildLine(DwgBuilder& b, const DwgObject& o, const DwgLine& d) {
  auto e = b.make<OdDbLine>(o);
  // Both ends are taken as stored; no conversion by the normal happens here, in contrast to the
  // centre of a circle.
  e->setStartPoint(dwgPt(d.start));
  e->setEndPoint(dwgPt(d.end));
  e->setThickness(d.thickness);
  e->setNormal(dwgNormal(d.normal));
  return e;
}

OdDbEntityPtr buildCircle(DwgBuilder& b, const DwgObject& o, const DwgCircle& d) {
  auto e = b.make<OdDbCircle>(o);
  // Must precede the centre: the conversion below reads the normal back from the entity, and in
  // the other order it would use the default one.
  e->setNormal(dwgNormal(d.normal));
  e->setCenter(odGeOcsToWorld(dwgPt(d.center), e->normal()));
  e->setRadius(d.radius);
  e->setThickness(d.thickness);
  return e;
}

// Shares DwgCircle with buildCircle, which leaves the two angles unused. As there, the normal has
// to be set before the centre is converted.
OdDbEntityPtr buildArc(DwgBuilder& b, const DwgObject& o, const DwgCircle& d) {
  auto e = b.make<OdDbArc>(o);
  e->setNormal(dwgNormal(d.normal));
  e->setCenter(odGeOcsToWorld(dwgPt(d.center), e->normal()));
  e->setRadius(d.radius);
  // Both angles pass through odDbArcAngle rather than being set raw, so a change to how angles are
  // treated must cover the two alike.
  e->setStartAngle(odDbArcAngle(d.startAngle));
  e->setEndAngle(odDbArcAngle(d.endAngle));
  e->setThickness(d.thickness);
  return e;
}

OdDbEntityPtr buildPoint(DwgBuilder& b, const DwgObject& o, const DwgPointEnt& d) {
  auto e = b.make<OdDbPoint>(o);
  // Stored in world coordinates, so the normal set below does not affect it.
  e->setPosition(dwgPt(d.pos));
  e->setThickness(d.thickness);
  e->setNormal(dwgNormal(d.normal));
  e->setEcsRotation(d.xAngle);
  return e;
}

OdDbEntityPtr buildEllipse(DwgBuilder& b, const DwgObject& o, const DwgEllipse& d) {
  auto e = b.make<OdDbEllipse>(o);
  e->setCenter(dwgPt(d.center));
  e->setMajorAxis(dwgVec(d.major));
  e->setNormal(dwgNormal(d.normal));
  e->setRadiusRatio(d.ratio);
  e->setStartParam(d.start);
  e->setEndParam(d.end);
  // Runs last so that it works on an ellipse whose axes, ratio and parameters are all in place.
  odDbNormalizeEllipseAxes(*e);
  return e;
}

OdDbEntityPtr buildRay(DwgBuilder& b, const DwgObject& o, const DwgRay& d) {
  auto e = b.make<OdDbRay>(o);
  e->setBasePoint(dwgPt(d.base));
  // The stored direction is passed through odGeCleanDirection, with the x axis supplied as the
  // second argument, before it is set as the unit direction.
  e->setUnitDir(odGeCleanDirection(dwgVec(d.dir), OdGeVector3d::kXAxis));
  return e;
}

// Built from the same stored fields as a ray; only the class of the entity differs.
OdDbEntityPtr buildXLine(DwgBuilder& b, const DwgObject& o, const DwgRay& d) {
  auto e = b.make<OdDbXline>(o);
  e->setBasePoint(dwgPt(d.base));
  e->setUnitDir(odGeCleanDirection(dwgVec(d.dir), OdGeVector3d::kXAxis));
  return e;
}

OdDbEntityPtr buildSpline(DwgBuilder& b, const DwgObject& o, const DwgSplineData& d) {
  auto e = b.make<OdDbSpline>(o);
  OdInt16 flags = 0;
  if (d.closed) flags |= OdDbSpline::kClosed;
  if (d.periodic) flags |= OdDbSpline::kPeriodic;
  // Weights alone are enough to mark the spline rational, so a spline given weights below carries
  // the flag as well.
  if (d.rational || d.weighted) flags |= OdDbSpline::kRational;
  e->setFlags(flags);
  e->setDegree(odDbSplineDegree(d.degree));
  for (double k : d.knots) e->knots().append(k);
  for (const auto& p : d.ctrl) e->controlPoints().append(dwgPt(p));
  // Weights are copied only when the data says they exist; a spline marked merely rational ends up
  // with an empty weight list.
  if (d.weighted)
    for (double w : d.weights) e->weights().append(w);
  for (const auto& p : d.fit) e->fitPoints().append(dwgPt(p));
  e->setKnotTolerance(d.knotTol);
  e->setControlPointTolerance(d.ctrlTol);
  e->setFitTolerance(d.fitTol);
  e->setStartTangent(dwgVec(d.startTan));
  e->setEndTangent(dwgVec(d.endTan));
  // Comes after the degree, fit points and tangents because addControlData reads them from the
  // entity. Splines with stored control points are left out, or they would get a second set
  // appended.
  if (d.ctrl.empty()) addControlData(*e);
  return e;
}

// ---- texts and block references ----

OdDbEntityPtr buildText(DwgBuilder& b, const DwgObject& o, const DwgTextData& d) {
  auto e = b.make<OdDbText>(o);
  // Does the whole job for plain text; attributes start with the same call and then add their own
  // fields.
  setText(b, *e, d);
  return e;
}

OdDbEntityPtr buildAttrib(DwgBuilder& b, const DwgObject& o, const DwgTextData& d) {
  auto e = b.make<OdDbAttribute>(o);
  setText(b, *e, d);
  // Follows setText, which fills the part an attribute has in common with plain text.
  setAttribute(b, *e, d);
  return e;
}

OdDbEntityPtr buildAttdef(DwgBuilder& b, const DwgObject& o, const DwgTextData& d) {
  auto e = b.make<OdDbAttributeDefinition>(o);
  setText(b, *e, d);
  setAttribute(b, *e, d);
  // The prompt is the one field that a definition has and buildAttrib does not set.
  e->setPrompt(OdString(d.prompt));
  return e;
}

OdDbEntityPtr buildMText(DwgBuilder& b, const DwgObject& o, const DwgMTextData& d) {
  auto e = b.make<OdDbMText>(o);
  setMText(*e, d);
  // Set here because setMText has no builder with which to resolve the style handle.
  e->setTextStyle(b.id(d.style));
  return e;
}

// INSERT and MINSERT.
OdDbEntityPtr buildInsert(DwgBuilder& b, const DwgObject& o, const DwgInsertData& d) {
  OdSmartPtr<OdDbBlockReference> e;
  if (o.type == DwgType::MInsert) {
    auto mi = b.make<OdDbMInsertBlock>(o);
    // The counts are signed in the data. Raising them to at least 1 before the cast makes -3 a
    // single column instead of 65533, and 0 becomes 1 as well.
    mi->setColumns(OdUInt16(std::max<std::int16_t>(d.columns, 1)));
    mi->setRows(OdUInt16(std::max<std::int16_t>(d.rows, 1)));
    mi->setColumnSpacing(d.colSpacing);
    mi->setRowSpacing(d.rowSpacing);
    // From here both kinds are handled through the base class, so the shared fields below are set
    // in one place.
    e = mi;
  } else {
    e = b.make<OdDbBlockReference>(o);
  }
  e->setBlockTableRecord(b.id(d.block));
  // Has to be set before the position, whose conversion reads the normal back from the entity.
  e->setNormal(dwgNormal(d.normal));
  e->setPosition(odGeOcsToWorld(dwgPt(d.position), e->normal()));
  e->setScaleFactors(OdGeScale3d(d.scale.x, d.scale.y, d.scale.z));
  e->setRotation(d.rotation);
  return e;
}

// ---- polylines, their vertices, faces and shapes ----

OdDbEntityPtr buildVertex2d(DwgBuilder& b, const DwgObject& o, const DwgVertexData& d) {
  auto e = b.make<OdDb2dVertex>(o);
  // Kept as stored: a vertex record has no normal to convert with, since buildPolyline2d is where
  // that is set.
  e->setPosition(dwgPt(d.pos));
  e->setBulge(d.bulge);
  e->setStartWidth(d.startWidth);
  e->setEndWidth(d.endWidth);
  e->setTangent(d.tangent);
  e->setFlags(d.flags);
  return e;
}

OdDbEntityPtr buildVertex3d(DwgBuilder& b, const DwgObject& o, const DwgVertexData& d) {
  auto e = b.make<OdDb3dPolylineVertex>(o);
  e->setPosition(dwgPt(d.pos));
  // Bit 8 is tested before bit 16, so a vertex with both set counts as a fit vertex; one with
  // neither is a simple vertex.
  e->setVertexType(d.flags & 8 ? OdDb::k3dFitVertex : d.flags & 16 ? OdDb::k3dControlVertex : OdDb::k3dSimpleVertex);
  return e;
}

// Of the shared vertex data only the position matters here; bulge, widths and flags are not passed
// on.
OdDbEntityPtr buildVertexMesh(DwgBuilder& b, const DwgObject& o, const DwgVertexData& d) {
  auto e = b.make<OdDbPolygonMeshVertex>(o);
  e->setPosition(dwgPt(d.pos));
  return e;
}

// Holds just a position. The faces that use these vertices are separate records, made by
// buildFaceRecord.
OdDbEntityPtr buildVertexPface(DwgBuilder& b, const DwgObject& o, const DwgVertexData& d) {
  auto e = b.make<OdDbPolyFaceMeshVertex>(o);
  e->setPosition(dwgPt(d.pos));
  return e;
}

OdDbEntityPtr buildFaceRecord(DwgBuilder& b, const DwgObject& o, const DwgVertexData& d) {
  auto e = b.make<OdDbFaceRecord>(o);
  // A face record carries four vertex numbers and no position. The numbers are passed on
  // unchanged, with whatever sign or zero they have.
  for (int i = 0; i < 4; ++i) e->setVertexAt(i, d.face[i]);
  return e;
}

// Sets the fields of the polyline itself. Its vertices are objects of their own in the file and go
// through buildVertex2d.
OdDbEntityPtr buildPolyline2d(DwgBuilder& b, const DwgObject& o, const DwgPolylineData& d) {
  auto e = b.make<OdDb2dPolyline>(o);
  e->setFlags(d.flags);
  e->setCurveType(d.curveType);
  e->setDefaultStartWidth(d.startWidth);
  e->setDefaultEndWidth(d.endWidth);
  e->setThickness(d.thickness);
  e->setElevation(d.elevation);
  e->setNormal(dwgNormal(d.normal));
  return e;
}

OdDbEntityPtr buildPolyline3d(DwgBuilder& b, const DwgObject& o, const DwgPolylineData& d) {
  auto e = b.make<OdDb3dPolyline>(o);
  // Only the lowest bit says closed; other bits of closedFlags are ignored.
  e->setClosed(d.closedFlags & 1);
  // For 3D polylines the curve type comes from splineFlags, while 2D polylines and meshes take it
  // from curveType.
  e->setCurveType(d.splineFlags);
  return e;
}

OdDbEntityPtr buildPolygonMesh(DwgBuilder& b, const DwgObject& o, const DwgPolylineData& d) {
  auto e = b.make<OdDbPolygonMesh>(o);
  e->setFlags(d.flags);
  // Sizes and densities are separate pairs: the counts describe the stored mesh, the densities its
  // smoothed surface.
  e->setMSize(d.mCount);
  e->setNSize(d.nCount);
  e->setMSurfaceDensity(d.mDensity);
  e->setNSurfaceDensity(d.nDensity);
  e->setPolyMeshType(d.curveType);
  return e;
}

OdDbEntityPtr buildPolyFaceMesh(DwgBuilder& b, const DwgObject& o, const DwgPolylineData& d) {
  auto e = b.make<OdDbPolyFaceMesh>(o);
  // Both counts are the stored ones; nothing here compares them with the vertex and face records
  // that are built separately.
  e->setNumVertices(d.numVerts);
  e->setNumFaces(d.numFaces);
  return e;
}

OdDbEntityPtr buildLwPolyline(DwgBuilder& b, const DwgObject& o, const DwgLwPolyline& d) {
  auto e = b.make<OdDbPolyline>(o);
  // The vertices are known: the list is made their size once.
  e->vertices().reserve(d.points.size());
  for (std::size_t i = 0; i < d.points.size(); ++i) {
    // The bulge and width lists may be shorter than the point list. With 4 points and 2 bulges,
    // the last two vertices get bulge 0, a straight segment; a vertex without widths is given -1
    // for both.
    double bulge = i < d.bulges.size() ? d.bulges[i] : 0.0;
    double sw = i < d.widths.size() ? d.widths[i].first : -1;
    double ew = i < d.widths.size() ? d.widths[i].second : -1;
    e->addVertexAt(unsigned(i), dwgPt2(d.points[i]), bulge, sw, ew);
  }
  // Done after the vertices are added, and only when bit 4 is set, so that otherwise the widths
  // given with the vertices stand.
  if (d.flags & 4) e->setConstantWidth(d.constWidth);
  // Closed and linetype generation are separate bits of the same flags: 768 sets both, 512 only
  // the first.
  e->setClosed(d.flags & 512);
  e->setPlinegen(d.flags & 256);
  e->setElevation(d.elevation);
  e->setThickness(d.thickness);
  e->setNormal(dwgNormal(d.normal));
  return e;
}

// SOLID, TRACE and 3DFACE.
OdDbEntityPtr buildFourPoints(DwgBuilder& b, const DwgObject& o, const DwgFace& d) {
  OdSmartPtr<OdDbFourPointEntity> e;
  // Solids and traces keep their corners in object coordinates.
  const OdGeVector3d n = dwgNormal(d.normal);
  // Tested on the type because the corners are set through the base class below, where the three
  // kinds look alike.
  const bool ocs = o.type != DwgType::Face3d;
  if (o.type == DwgType::Solid) {
    auto s = b.make<OdDbSolid>(o);
    s->setThickness(d.thickness);
    s->setNormal(n);
    e = s;
  } else if (o.type == DwgType::Trace) {
    auto s = b.make<OdDbTrace>(o);
    s->setThickness(d.thickness);
    s->setNormal(n);
    e = s;
  } else {
    auto s = b.make<OdDbFace>(o);
    // Faces take edge flags but neither thickness nor normal; for solids and traces it is the
    // reverse.
    s->setInvisibleEdgeFlags(d.invisible);
    e = s;
  }
  for (int i = 0; i < 4; ++i) e->setPointAt(i, ocs ? odGeOcsToWorld(dwgPt(d.c[i]), n) : dwgPt(d.c[i]));
  return e;
}

OdDbEntityPtr buildShape(DwgBuilder& b, const DwgObject& o, const DwgShapeData& d) {
  auto e = b.make<OdDbShape>(o);
  // Comes first since the position is converted with the normal read back from the entity.
  e->setNormal(dwgNormal(d.normal));
  e->setPosition(odGeOcsToWorld(dwgPt(d.insertion), e->normal()));
  e->setSize(d.scale);
  e->setRotation(d.rotation);
  e->setWidthFactor(d.widthFactor);
  e->setOblique(d.oblique);
  e->setThickness(d.thickness);
  e->setShapeNumber(d.number);
  e->setStyleId(b.id(d.style));
  return e;
}

// The stored data as DXF files give it: text with each line ended by a
// single newline (carriage returns dropped); the binary form as is.
std::string modelerText(std::string stored) {
  // Looks at the first 16 bytes only, so the same word further into a text does not make it
  // binary. Short or empty data simply gives a shorter view.
  const std::string_view head = std::string_view(stored).substr(0, 16);
  if (head.find("BinaryFile") != std::string_view::npos) return stored;
  // Carriage returns go before the ending is checked: "a\r\n" becomes "a\n" and gains no second
  // newline, "a" becomes "a\n", and empty text stays empty.
  std::erase(stored, '\r');
  if (!stored.empty() && stored.back() != '\n') stored.push_back('\n');
  return stored;
}

// REGION, 3DSOLID and BODY keep their modeler data as DXF files hold it:
// the ciphered text, one line after another each ended by a newline, or
// the binary form (which files from 2004 on may keep in the blocks too,
// and files from 2013 on keep in their data storage section instead).
OdDbEntityPtr buildModeler(DwgBuilder& b, const DwgObject& o, const DwgModelerData& d) {
  OdSmartPtr<OdDbModelerGeometry> e;
  if (o.type == DwgType::Region) e = b.make<OdDbRegion>(o);
  else if (o.type == DwgType::Body) e = b.make<OdDbBody>(o);
  else e = b.make<OdDb3dSolid>(o);
  // With nothing stored in the object itself, the data is looked up in the model by the object's
  // handle. If there is none, the entity is still returned, without modeler data.
  if (d.empty) {
    const auto& stored = b.model().modelerData;
    if (auto it = stored.find(o.handle); it != stored.end()) e->setAcisData(it->second);
    return e;
  }
  // Binary data bypasses modelerText, which may remove bytes that equal a carriage return.
  if (d.version == 2) {
    e->setAcisData(d.binary);
    return e;
  }
  std::string text;
  // Blocks are joined before the clean-up, so a line that runs across two blocks stays whole and a
  // closing newline is added at most once, at the very end.
  for (const std::string& block : d.blocks) text += block;
  e->setAcisData(modelerText(text));
  return e;
}

// Listed in the table without the kind wrapper, as it has no fields of its own that could be
// missing.
OdDbEntityPtr buildSeqEnd(DwgBuilder& b, const DwgObject& o) { return b.make<OdDbSequenceEnd>(o); }
// BLOCK and ENDBLK become the markers of their block record, not entities.
OdDbEntityPtr noEntity(DwgBuilder&, const DwgObject&) { return nullptr; }
// Wraps the member call as a plain function, the shape that the kind template needs for its
// fallback argument.
OdDbEntityPtr proxyEntity(DwgBuilder& b, const DwgObject& o) { return b.proxy(o); }

// A row's build function: the kind's own when the object's fields were
// read, a proxy entity when they were not.
template <class Fields, auto Build> constexpr auto kind = dwgWithFields<Fields, Build, proxyEntity>;

using BuildEntity = OdDbEntityPtr (*)(DwgBuilder&, const DwgObject&);

// One row of the table below. dxfName decides how the row is matched: when it is null the type is
// compared, otherwise the class name is and the type of 0 plays no part.
struct EntityKind {
  std::uint16_t type;   // the fixed type, or 0 for kinds known by class name
  const char* dxfName;  // the class name of kinds that have no fixed type
  BuildEntity build;
};

// Searched from the top, first match wins. Rows may share a function: buildInsert, buildFourPoints
// and buildModeler look at the object's type again to choose the class. The Fields type in a row
// must be the one its function takes. Block and EndBlk need their rows although they yield
// nothing, because an object without a row becomes a proxy.
constexpr EntityKind kEntityKinds[] = {
    {DwgType::Line, nullptr, kind<DwgLine, buildLine>},
    {DwgType::Circle, nullptr, kind<DwgCircle, buildCircle>},
    {DwgType::Arc, nullptr, kind<DwgCircle, buildArc>},
    {DwgType::Point, nullptr, kind<DwgPointEnt, buildPoint>},
    {DwgType::Ellipse, nullptr, kind<DwgEllipse, buildEllipse>},
    {DwgType::Ray, nullptr, kind<DwgRay, buildRay>},
    {DwgType::XLine, nullptr, kind<DwgRay, buildXLine>},
    {DwgType::Spline, nullptr, kind<DwgSplineData, buildSpline>},
    {DwgType::Text, nullptr, kind<DwgTextData, buildText>},
    {DwgType::Attrib, nullptr, kind<DwgTextData, buildAttrib>},
    {DwgType::Attdef, nullptr, kind<DwgTextData, buildAttdef>},
    {DwgType::MText, nullptr, kind<DwgMTextData, buildMText>},
    {DwgType::Insert, nullptr, kind<DwgInsertData, buildInsert>},
    {DwgType::MInsert, nullptr, kind<DwgInsertData, buildInsert>},
    {DwgType::Vertex2d, nullptr, kind<DwgVertexData, buildVertex2d>},
    {DwgType::Vertex3d, nullptr, kind<DwgVertexData, buildVertex3d>},
    {DwgType::VertexMesh, nullptr, kind<DwgVertexData, buildVertexMesh>},
    {DwgType::VertexPface, nullptr, kind<DwgVertexData, buildVertexPface>},
    {DwgType::VertexPfaceFace, nullptr, kind<DwgVertexData, buildFaceRecord>},
    {DwgType::SeqEnd, nullptr, buildSeqEnd},
    {DwgType::Polyline2d, nullptr, kind<DwgPolylineData, buildPolyline2d>},
    {DwgType::Polyline3d, nullptr, kind<DwgPolylineData, buildPolyline3d>},
    {DwgType::PolylineMesh, nullptr, kind<DwgPolylineData, buildPolygonMesh>},
    {DwgType::PolylinePface, nullptr, kind<DwgPolylineData, buildPolyFaceMesh>},
    {DwgType::LwPolyline, nullptr, kind<DwgLwPolyline, buildLwPolyline>},
    {DwgType::Solid, nullptr, kind<DwgFace, buildFourPoints>},
    {DwgType::Trace, nullptr, kind<DwgFace, buildFourPoints>},
    {DwgType::Face3d, nullptr, kind<DwgFace, buildFourPoints>},
    {DwgType::Shape, nullptr, kind<DwgShapeData, buildShape>},
    {DwgType::Region, nullptr, kind<DwgModelerData, buildModeler>},
    {DwgType::Solid3d, nullptr, kind<DwgModelerData, buildModeler>},
    {DwgType::Body, nullptr, kind<DwgModelerData, buildModeler>},
    {DwgType::DimOrdinate, nullptr, kind<DwgDimensionData, dwgBuildDimension>},
    {DwgType::DimLinear, nullptr, kind<DwgDimensionData, dwgBuildDimension>},
    {DwgType::DimAligned, nullptr, kind<DwgDimensionData, dwgBuildDimension>},
    {DwgType::DimAng3Pt, nullptr, kind<DwgDimensionData, dwgBuildDimension>},
    {DwgType::DimAng2Ln, nullptr, kind<DwgDimensionData, dwgBuildDimension>},
    {DwgType::DimRadius, nullptr, kind<DwgDimensionData, dwgBuildDimension>},
    {DwgType::DimDiameter, nullptr, kind<DwgDimensionData, dwgBuildDimension>},
    {DwgType::Viewport, nullptr, kind<DwgViewportData, dwgBuildViewport>},
    {DwgType::Hatch, nullptr, kind<DwgHatchData, dwgBuildHatch>},
    {DwgType::MLine, nullptr, kind<DwgMLineData, dwgBuildMLine>},
    {DwgType::Tolerance, nullptr, kind<DwgToleranceData, dwgBuildTolerance>},
    {DwgType::Leader, nullptr, kind<DwgLeaderData, dwgBuildLeader>},
    {DwgType::Block, nullptr, noEntity},
    {DwgType::EndBlk, nullptr, noEntity},
    {0, "MESH", kind<DwgMeshData, dwgBuildMesh>},
    {0, "MULTILEADER", kind<DwgMLeaderData, dwgBuildMLeader>},
    {0, "ACAD_TABLE", kind<DwgTableData, dwgBuildTable>},
    {0, "IMAGE", kind<DwgImageData, dwgBuildImage>},
    {0, "WIPEOUT", kind<DwgImageData, dwgBuildImage>},
    {0, "PDFUNDERLAY", dwgBuildProxyEntityKind},
    {0, "DWFUNDERLAY", dwgBuildProxyEntityKind},
    {0, "DGNUNDERLAY", dwgBuildProxyEntityKind},
};

}  // namespace

// Returns a null pointer for BLOCK and ENDBLK, so callers have to expect one. Objects that match
// no row come back as a proxy instead of failing.
OdDbEntityPtr dwgBuildEntity(DwgBuilder& b, const DwgObject& o) {
  for (const EntityKind& k : kEntityKinds) {
    // Class names are compared only for types from FirstClass up, so an object with a fixed type
    // cannot match a named row even if it carries such a name.
    const bool match = k.dxfName ? o.type >= DwgType::FirstClass && o.dxfName == k.dxfName : o.type == k.type;
    if (match) return k.build(b, o);
  }
  // Reached by fixed types without a row and by classes whose name is not in the table.
  return b.proxy(o);
}
