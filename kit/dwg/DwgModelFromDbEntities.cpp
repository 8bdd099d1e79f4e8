// Entities as DWG objects: one small function per kind, chosen from a table
// by class (derived kinds before their bases). Points the file keeps in
// the object coordinate system are turned back from world coordinates as
// the DXF writer does.
#include "DwgModelFromDbParts.h"
#include "DwgModelFromDbStructured.h"
#include "OdGeOcs.h"

namespace {

// What the table's function fills: the object's type and fields.
using EntityFields = DwgModelMaker::EntityFields;

// Turns one database entity into a DWG object by finding its class in a table and calling the fill
// function listed there. addEntity adds the object, sets its common data, lets the function set
// type and fields, and then adds any vertices or attributes behind it and links them to the
// parent. Modeler geometry and tables branch off before the lookup, while structured kinds and
// proxies are tried when it finds nothing. plainEntity makes the same choice but hands back the
// name and function alone, for entities that need no further objects. Fill functions expect an
// entity of their own class, since they use the cast result unchecked.
DwgPoint3 ocs(const OdGePoint3d& p, const OdGeVector3d& n) { return dwgPoint(odGeWorldToOcs(p, n)); }
// Drops the elevation, so a caller that needs it must take z from the full conversion, as textPart
// does.
DwgPoint2 ocs2(const OdGePoint3d& p, const OdGeVector3d& n) {
  OdGePoint3d q = odGeWorldToOcs(p, n);
  return {q.x, q.y};
}

// Both ends stay in world coordinates, even with a thickness and a tilted normal.
void lineFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbLine::cast(ent);
  o.type = DwgType::Line;
  auto& d = o.fields.emplace<DwgLine>();
  d.start = dwgPoint(e->startPoint());
  d.end = dwgPoint(e->endPoint());
  d.thickness = e->thickness();
  d.normal = dwgPoint(e->normal());
}

// Rays and construction lines hold the same base point and unit direction; only the type number
// tells them apart in the output.
template <class T, std::uint16_t kType> void rayFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = T::cast(ent);
  o.type = kType;
  auto& d = o.fields.emplace<DwgRay>();
  d.base = dwgPoint(e->basePoint());
  d.dir = dwgPoint(e->unitDir());
}

void pointFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbPoint::cast(ent);
  o.type = DwgType::Point;
  auto& d = o.fields.emplace<DwgPointEnt>();
  d.pos = dwgPoint(e->position());
  d.thickness = e->thickness();
  d.normal = dwgPoint(e->normal());
  d.xAngle = e->ecsRotation();
}

void circleFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbCircle::cast(ent);
  o.type = DwgType::Circle;
  auto& d = o.fields.emplace<DwgCircle>();
  // The center is relative to the axes derived from the normal. With normal (0, 0, -1) the X axis
  // flips, so world (5, 2, 3) is stored as (-5, 2, -3).
  d.center = ocs(e->center(), e->normal());
  d.radius = e->radius();
  d.thickness = e->thickness();
  d.normal = dwgPoint(e->normal());
}

void arcFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbArc::cast(ent);
  o.type = DwgType::Arc;
  // Arcs share the circle's structure and add the two angles, which a circle leaves at their
  // defaults.
  auto& d = o.fields.emplace<DwgCircle>();
  d.center = ocs(e->center(), e->normal());
  d.radius = e->radius();
  d.thickness = e->thickness();
  d.normal = dwgPoint(e->normal());
  d.startAngle = e->startAngle();
  d.endAngle = e->endAngle();
}

void ellipseFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbEllipse::cast(ent);
  o.type = DwgType::Ellipse;
  auto& d = o.fields.emplace<DwgEllipse>();
  // Unlike circles and arcs, an ellipse keeps its center and major axis in world coordinates.
  // Start and end are parameters of the curve, copied unchanged.
  d.center = dwgPoint(e->center());
  d.major = dwgPoint(e->majorAxis());
  d.normal = dwgPoint(e->normal());
  d.ratio = e->radiusRatio();
  d.start = e->startParam();
  d.end = e->endParam();
}

void lwPolylineFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbPolyline::cast(ent);
  o.type = DwgType::LwPolyline;
  auto& d = o.fields.emplace<DwgLwPolyline>();
  const bool widths = e->hasWidth();
  d.constWidth = e->getConstantWidth();
  d.elevation = e->elevation();
  d.thickness = e->thickness();
  d.normal = dwgPoint(e->normal());
  for (const OdDbPolylineVertex& v : e->vertices()) {
    // The three lists run in parallel, one entry per vertex, so they must be filled together.
    // Vertex points are copied without conversion, and the shared elevation is stored once.
    d.points.push_back(dwgPoint(v.point));
    d.bulges.push_back(v.bulge);
    d.widths.emplace_back(v.startWidth, v.endWidth);
  }
  // An emptied list stands for all zero values. This has to come before the flags, which test
  // whether the lists are empty.
  if (!e->hasBulges()) d.bulges.clear();
  if (!widths) d.widths.clear();
  // Each bit announces a value that differs from its default, or a property such as closed. A
  // closed polyline with bulges and a constant width of 0.5, flat in the XY plane, gives 4 + 16 +
  // 512 = 532.
  d.flags = std::int16_t((d.constWidth != 0 ? 4 : 0) | (d.elevation != 0 ? 8 : 0) | (d.thickness != 0 ? 2 : 0) |
                         (e->normal() != OdGeVector3d::kZAxis ? 1 : 0) | (d.bulges.empty() ? 0 : 16) |
                         (d.widths.empty() ? 0 : 32) | (e->isClosed() ? 512 : 0) | (e->hasPlinegen() ? 256 : 0));
}

// Shared by TEXT, ATTDEF and ATTRIB. The style is left to the callers, because turning its id into
// a handle takes the maker.
void textPart(const OdDbText* e, DwgTextData& d) {
  const OdGeVector3d n = e->normal();
  const OdGePoint3d at = odGeWorldToOcs(e->position(), n);
  // One elevation serves both points: it comes from the position, and the z of the alignment point
  // is dropped.
  d.elevation = at.z;
  d.insertion = {at.x, at.y};
  d.alignment = ocs2(e->alignmentPoint(), n);
  d.normal = dwgPoint(n);
  d.thickness = e->thickness();
  d.oblique = e->oblique();
  d.rotation = e->rotation();
  d.height = e->height();
  d.widthFactor = e->widthFactor();
  d.text = e->textString().c_str();
  // The two mirror bits add up, so text mirrored both ways gets 6.
  d.generation = std::int16_t((e->isMirroredInX() ? 2 : 0) | (e->isMirroredInY() ? 4 : 0));
  d.hAlign = std::int16_t(e->horizontalMode());
  d.vAlign = std::int16_t(e->verticalMode());
}

void textFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbText::cast(ent);
  o.type = DwgType::Text;
  auto& d = dwgFieldsEmplace<DwgTextData>(o.fields);
  textPart(e, d);
  d.style = m.h(e->textStyle());
}

// Fills what definitions and attributes have in common, on top of textPart; the prompt belongs to
// definitions alone.
void attributePart(const OdDbAttributeData* a, DwgTextData& d) {
  d.tag = a->tag().c_str();
  d.fieldLength = a->fieldLength();
  d.flags = std::uint8_t(a->attributeFlags());
  d.lockPosition = a->lockPositionInBlock();
}

void attdefFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbAttributeDefinition::cast(ent);
  o.type = DwgType::Attdef;
  auto& d = dwgFieldsEmplace<DwgTextData>(o.fields);
  textPart(e, d);
  attributePart(e, d);
  d.prompt = e->prompt().c_str();
  d.style = m.h(e->textStyle());
}

void attribFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbAttribute::cast(ent);
  o.type = DwgType::Attrib;
  auto& d = dwgFieldsEmplace<DwgTextData>(o.fields);
  textPart(e, d);
  attributePart(e, d);
  d.style = m.h(e->textStyle());
}

void mtextFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbMText::cast(ent);
  o.type = DwgType::MText;
  auto& d = dwgFieldsEmplace<DwgMTextData>(o.fields);
  d.insertion = dwgPoint(e->location());
  d.normal = dwgPoint(e->normal());
  d.xDir = dwgPoint(e->direction());
  // The rectangle is the size set for the text, while extHeight and extWidth further down are the
  // size it actually takes up.
  d.rectWidth = e->width();
  d.rectHeight = e->height();
  d.height = e->textHeight();
  d.attachment = std::int16_t(e->attachment());
  d.drawDir = std::int16_t(e->flowDirection());
  d.extHeight = e->actualHeight();
  d.extWidth = e->actualWidth();
  d.text = e->contents().c_str();
  d.lineSpacingStyle = std::int16_t(e->lineSpacingStyle());
  d.lineSpacing = e->lineSpacingFactor();
  d.style = m.h(e->textStyle());
  d.background = e->backgroundFlags();
  d.backgroundScale = e->backgroundScaleFactor();
  d.backgroundColor = dwgColor(e->backgroundFillColor().entityColor());
}

void insertFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbBlockReference::cast(ent);
  // Null for a plain insert. Arrays of inserts have no table entry of their own: they match the
  // block reference entry and are told apart here.
  auto* mi = OdDbMInsertBlock::cast(ent);
  o.type = mi ? DwgType::MInsert : DwgType::Insert;
  auto& d = o.fields.emplace<DwgInsertData>();
  d.position = ocs(e->position(), e->normal());
  const OdGeScale3d s = e->scaleFactors();
  d.scale = {s.sx, s.sy, s.sz};
  d.rotation = e->rotation();
  d.normal = dwgPoint(e->normal());
  d.block = m.h(e->blockTableRecord());
  // Only the array form sets rows, columns and spacings; a plain insert leaves them at their
  // defaults.
  if (mi) {
    d.columns = std::int16_t(mi->columns());
    d.rows = std::int16_t(mi->rows());
    d.colSpacing = mi->columnSpacing();
    d.rowSpacing = mi->rowSpacing();
  }
}

template <class T, std::uint16_t kType> void fourPointFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = T::cast(ent);
  o.type = kType;
  auto& d = o.fields.emplace<DwgFace>();
  // Decided at compile time, so each class needs only the members its own branch calls. Faces keep
  // world corners and edge flags; solids and traces keep converted corners, thickness and normal.
  if constexpr (std::is_same_v<T, OdDbFace>) {
    for (int i = 0; i < 4; ++i) d.c[i] = dwgPoint(e->getPointAt(i));
    d.invisible = e->invisibleEdgeFlags();
  } else {
    for (int i = 0; i < 4; ++i) d.c[i] = ocs(e->getPointAt(i), e->normal());
    // The four corners share one elevation in the file.
    for (int i = 1; i < 4; ++i) d.c[i].z = d.c[0].z;
    d.thickness = e->thickness();
    d.normal = dwgPoint(e->normal());
  }
}

void splineFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbSpline::cast(ent);
  o.type = DwgType::Spline;
  auto& d = dwgFieldsEmplace<DwgSplineData>(o.fields);
  d.degree = e->degree();
  // Fit points are written only when there are no control points. A spline that has both is
  // written from its control points, and its fit points are left out.
  const bool fitOnly = e->numControlPoints() == 0 && e->hasFitData();
  d.scenario = fitOnly ? 2 : 1;
  d.flags1 = fitOnly ? 1 : 0;
  d.rational = e->isRational();
  d.closed = e->isClosed();
  d.periodic = e->isPeriodic();
  d.knotTol = e->knotTolerance();
  d.ctrlTol = e->controlPointTolerance();
  d.fitTol = e->fitTolerance();
  d.startTan = dwgPoint(e->startTangent());
  d.endTan = dwgPoint(e->endTangent());
  if (fitOnly) {
    for (const OdGePoint3d& p : e->fitPoints()) d.fit.push_back(dwgPoint(p));
    // Knots, control points and weights stay empty in this form.
    return;
  }
  for (double k : e->knots()) d.knots.push_back(k);
  for (const OdGePoint3d& p : e->controlPoints()) d.ctrl.push_back(dwgPoint(p));
  // Weights are written only when there is one for each control point: five weights for six points
  // leave the list empty, though the rational flag stays set.
  d.weighted = e->isRational() && e->weights().size() == e->controlPoints().size();
  if (d.weighted)
    for (double w : e->weights()) d.weights.push_back(w);
}

// Holds the polyline's own values only. The links to its vertices are filled in by addEntity once
// those have been added, and the same goes for the other three old-style kinds.
void polyline2dFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDb2dPolyline::cast(ent);
  o.type = DwgType::Polyline2d;
  auto& d = o.fields.emplace<DwgPolylineData>();
  d.flags = e->flags();
  d.curveType = e->curveType();
  d.startWidth = e->defaultStartWidth();
  d.endWidth = e->defaultEndWidth();
  d.thickness = e->thickness();
  d.elevation = e->elevation();
  d.normal = dwgPoint(e->normal());
}

void polyline3dFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDb3dPolyline::cast(ent);
  o.type = DwgType::Polyline3d;
  auto& d = o.fields.emplace<DwgPolylineData>();
  d.splineFlags = std::uint8_t(e->curveType());
  // For this kind only the closed state is taken over, as 1 or 0, not the entity's other flags.
  d.closedFlags = std::uint8_t(e->isClosed() ? 1 : 0);
}

void meshFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbPolygonMesh::cast(ent);
  o.type = DwgType::PolylineMesh;
  auto& d = o.fields.emplace<DwgPolylineData>();
  d.flags = e->flags();
  d.curveType = std::int16_t(e->polyMeshType());
  // M and N are the vertex counts in the two directions of the grid; the densities are those of
  // the smoothed surface.
  d.mCount = e->mSize();
  d.nCount = e->nSize();
  d.mDensity = e->mSurfaceDensity();
  d.nDensity = e->nSurfaceDensity();
}

void pfaceFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbPolyFaceMesh::cast(ent);
  o.type = DwgType::PolylinePface;
  auto& d = o.fields.emplace<DwgPolylineData>();
  d.numVerts = e->numVertices();
  d.numFaces = e->numFaces();
}

// The only vertex kind here that takes its flags from the entity and carries widths, a bulge and a
// tangent.
void vertex2dFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDb2dVertex::cast(ent);
  o.type = DwgType::Vertex2d;
  auto& d = o.fields.emplace<DwgVertexData>();
  d.flags = std::uint8_t(e->flags());
  d.pos = dwgPoint(e->position());
  d.startWidth = e->startWidth();
  d.endWidth = e->endWidth();
  d.bulge = e->bulge();
  d.tangent = e->tangent();
}

// These vertices differ only in type and in a fixed flag byte that marks the kind: 32 for 3D
// polylines, 64 for polygon meshes, 192 (128 + 64) for polyface meshes. Flags on the database
// vertex are not read.
template <class T, std::uint16_t kType, std::uint8_t kFlags>
void pointVertexFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = T::cast(ent);
  o.type = kType;
  auto& d = o.fields.emplace<DwgVertexData>();
  d.flags = kFlags;
  d.pos = dwgPoint(e->position());
}

void faceRecordFields(DwgModelMaker&, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbFaceRecord::cast(ent);
  o.type = DwgType::VertexPfaceFace;
  auto& d = o.fields.emplace<DwgVertexData>();
  // A face record has no position of its own, just four vertex numbers, copied as the record gives
  // them.
  for (int i = 0; i < 4; ++i) d.face[i] = e->getVertexAt(i);
}

struct EntityEntry {
  // A function rather than a class pointer, because the class descriptor is fetched at run time
  // while the table is a compile-time constant.
  const OdRxClass* (*cls)();
  const char* dxfName;
  EntityFields fields;
};

// Gives every class's desc() the one function signature the table holds.
template <class T> const OdRxClass* classOf() { return T::desc(); }

// The first match wins, and a class also matches entries for its bases. Attribute definitions and
// attributes are texts too, so they must stay above OdDbText or they would be written as plain
// TEXT. A new entry goes above any base of its class.
constexpr EntityEntry kEntities[] = {
    {classOf<OdDbLine>, "LINE", lineFields},
    {classOf<OdDbRay>, "RAY", rayFields<OdDbRay, DwgType::Ray>},
    {classOf<OdDbXline>, "XLINE", rayFields<OdDbXline, DwgType::XLine>},
    {classOf<OdDbPoint>, "POINT", pointFields},
    {classOf<OdDbCircle>, "CIRCLE", circleFields},
    {classOf<OdDbArc>, "ARC", arcFields},
    {classOf<OdDbEllipse>, "ELLIPSE", ellipseFields},
    {classOf<OdDbPolyline>, "LWPOLYLINE", lwPolylineFields},
    {classOf<OdDb2dPolyline>, "POLYLINE", polyline2dFields},
    {classOf<OdDb3dPolyline>, "POLYLINE", polyline3dFields},
    {classOf<OdDbPolygonMesh>, "POLYLINE", meshFields},
    {classOf<OdDbPolyFaceMesh>, "POLYLINE", pfaceFields},
    {classOf<OdDb2dVertex>, "VERTEX", vertex2dFields},
    {classOf<OdDb3dPolylineVertex>, "VERTEX", pointVertexFields<OdDb3dPolylineVertex, DwgType::Vertex3d, 32>},
    {classOf<OdDbPolygonMeshVertex>, "VERTEX", pointVertexFields<OdDbPolygonMeshVertex, DwgType::VertexMesh, 64>},
    {classOf<OdDbPolyFaceMeshVertex>, "VERTEX", pointVertexFields<OdDbPolyFaceMeshVertex, DwgType::VertexPface, 192>},
    {classOf<OdDbFaceRecord>, "VERTEX", faceRecordFields},
    {classOf<OdDbAttributeDefinition>, "ATTDEF", attdefFields},
    {classOf<OdDbAttribute>, "ATTRIB", attribFields},
    {classOf<OdDbText>, "TEXT", textFields},
    {classOf<OdDbMText>, "MTEXT", mtextFields},
    {classOf<OdDbBlockReference>, "INSERT", insertFields},
    {classOf<OdDbSolid>, "SOLID", fourPointFields<OdDbSolid, DwgType::Solid>},
    {classOf<OdDbTrace>, "TRACE", fourPointFields<OdDbTrace, DwgType::Trace>},
    {classOf<OdDbFace>, "3DFACE", fourPointFields<OdDbFace, DwgType::Face3d>},
    {classOf<OdDbSpline>, "SPLINE", splineFields},
};

const EntityEntry* entryOf(const OdDbEntity* e) {
  for (const EntityEntry& x : kEntities)
    if (e->isKindOf(x.cls())) return &x;
  return nullptr;
}

// Drops the result of the structured function, so that it fits the function type of the table.
void structuredFields(DwgModelMaker& m, const OdDbEntity* e, DwgObject& o) { dwgStructuredEntityFields(m, e, o); }

}  // namespace

// An empty result means the entity has to go through addEntity.
DwgModelMaker::PlainEntity DwgModelMaker::plainEntity(const OdDbEntity* e) {
  // The same choice of kind as addEntity makes.
  if (OdDbModelerGeometry::cast(e) || OdDbTable::cast(e)) return {};
  if (const EntityEntry* entry = entryOf(e)) {
    // Old-style polylines bring vertex records that need places of their own behind the parent.
    if (OdDb2dPolyline::cast(e) || OdDb3dPolyline::cast(e) || OdDbPolygonMesh::cast(e) || OdDbPolyFaceMesh::cast(e))
      return {};
    // An insert with attributes is followed by further records; one without them is plain.
    if (auto* r = OdDbBlockReference::cast(e); r && !r->attributeList().ids().empty()) return {};
    return {entry->dxfName, entry->fields};
  }
  // Of the other kinds, hatches: their fields need nothing else.
  if (const char* name = dwgStructuredEntityName(e); name && OdDbHatch::cast(e)) return {name, structuredFields};
  // Other structured kinds may touch the maker as they are filled: a leader, for one, registers
  // itself for tieLeaderTexts.
  return {};
}

bool DwgModelMaker::addEntity(const OdDbEntity* e, std::uint64_t block, unsigned entMode) {
  // Both are tested ahead of the class table, so an entry for a base class there cannot claim
  // them.
  if (auto* solid = OdDbModelerGeometry::cast(e)) return addModeler(solid, block, entMode);
  if (auto* table = OdDbTable::cast(e)) return addTable(table, block, entMode);
  const EntityEntry* entry = entryOf(e);
  if (!entry && dwgStructuredEntityName(e)) {
    // Type zero is a placeholder until the fill function sets the real one. The handle, by
    // contrast, is final here, and a leader's fill function relies on that.
    DwgObject& o = add(h(e->objectId()), 0, dwgStructuredEntityName(e), true);
    entityCommon(o, e);
    o.ent.entMode = entMode;
    common(o, e, block);
    return dwgStructuredEntityFields(*this, e, o);
  }
  if (!entry) {
    auto* proxy = OdDbProxyEntity::cast(e);
    // A proxy is tried only when neither the class table nor the structured kinds know the entity.
    // If that fails as well, it is counted as skipped under its original DXF name or its class
    // name.
    if (proxy && addProxyEntity(proxy, block, entMode)) return true;
    const OdRxClass* cls = e->isA();
    skip(proxy ? proxy->originalDxfName().toUtf8() + " (proxy)"
         : cls ? cls->dxfName().toUtf8()
               : std::string("entity"));
    return false;
  }
  // This reference stays valid while addChildren adds more objects, because objects in
  // DwgObjectsOut do not move.
  DwgObject& o = add(h(e->objectId()), 0, entry->dxfName, true);
  entityCommon(o, e);
  o.ent.entMode = entMode;
  common(o, e, block);
  entry->fields(*this, e, o);
  // The records that follow: vertices of old-style polylines, attributes of inserts.
  const OdDbVertexList* list = nullptr;
  if (auto* p = OdDb2dPolyline::cast(e)) list = &p->vertexList();
  else if (auto* p3 = OdDb3dPolyline::cast(e)) list = &p3->vertexList();
  else if (auto* mesh = OdDbPolygonMesh::cast(e)) list = &mesh->vertexList();
  else if (auto* f = OdDbPolyFaceMesh::cast(e)) list = &f->vertexList();
  else if (auto* r = OdDbBlockReference::cast(e); r && !r->attributeList().ids().empty()) list = &r->attributeList();
  // Entities without following records are complete here, including inserts with no attributes,
  // whose hasAttribs keeps its default.
  if (!list) return true;
  std::uint64_t first = 0, last = 0;
  std::vector<std::uint64_t> owned;
  // Runs after the parent has its place, so the children come behind it in file order. It hands
  // back the first and last child, the full list and the handle of the closing record.
  std::uint64_t seqEnd = addChildren(o, *list, e, first, last, owned);
  // The kind of fields set by the fill function decides where the links go, which is why that
  // function has to run first.
  if (auto* poly = std::get_if<DwgPolylineData>(&o.fields)) {
    poly->first = first;
    poly->last = last;
    poly->owned = owned;
    poly->seqEnd = seqEnd;
  } else if (auto* ins = std::get_if<DwgInsertData>(&o.fields)) {
    ins->hasAttribs = true;
    ins->first = first;
    ins->last = last;
    ins->owned = owned;
    ins->seqEnd = seqEnd;
  }
  return true;
}
