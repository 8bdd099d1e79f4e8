// Entities: one small writer per kind, chosen from a table by class. Points
// the file keeps in the object coordinate system are turned back from WCS.
#include "DxfWriter.h"

#include <algorithm>

namespace {
// A zero thickness is left out: DXF takes 0 as the default for group 39, so the absent group reads
// back as the same value.
void thickness(DxfOutput& out, double t) {
  if (t != 0) out.real(39, t);
}

// The cast result is used without a check, here and in the writers below. That holds because a
// writer is looked up by class in the table and gets the entity it was looked up for; called
// directly with another kind, it would work on a null pointer. A writer adds only the groups from
// its kind's subclass marker on. dxfWriteEntity puts the name and the common part before them and
// the extended data after.
void writeLine(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbLine::cast(ent);
  out.raw(100, "AcDbLine");
  thickness(out, e->thickness());
  out.point(10, e->startPoint());
  out.point(11, e->endPoint());
  out.normal(e->normal());
}

void writeRay(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbRay::cast(ent);
  out.raw(100, "AcDbRay");
  out.point(10, e->basePoint());
  out.vector(11, e->unitDir());
}

void writeXline(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbXline::cast(ent);
  out.raw(100, "AcDbXline");
  out.point(10, e->basePoint());
  out.vector(11, e->unitDir());
}

void writePoint(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbPoint::cast(ent);
  out.raw(100, "AcDbPoint");
  out.point(10, e->position());
  thickness(out, e->thickness());
  out.normal(e->normal());
  if (e->ecsRotation() != 0) out.angle(50, e->ecsRotation());
}

void writeCircle(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbCircle::cast(ent);
  out.raw(100, "AcDbCircle");
  thickness(out, e->thickness());
  // The centre is given in the plane system of the circle's own normal, the one written below as
  // its extrusion, since a reader needs that same normal to turn the point back. With normal
  // (0,0,-1), a world centre (5,2,3) becomes (-5,2,-3).
  out.point(10, odGeWorldToOcs(e->center(), e->normal()));
  out.real(40, e->radius());
  out.normal(e->normal());
}

void writeArc(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbArc::cast(ent);
  // DXF splits an arc into two subclass parts: the circle data comes first under the circle's
  // marker, then the two angles under the arc's own. The angles must stay after the second marker,
  // as a reader assigns groups to the part they follow.
  out.raw(100, "AcDbCircle");
  thickness(out, e->thickness());
  out.point(10, odGeWorldToOcs(e->center(), e->normal()));
  out.real(40, e->radius());
  out.normal(e->normal());
  out.raw(100, "AcDbArc");
  out.angle(50, e->startAngle());
  out.angle(51, e->endAngle());
}

void writeEllipse(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbEllipse::cast(ent);
  out.raw(100, "AcDbEllipse");
  // Unlike circles and arcs, an ellipse keeps its centre and major axis in world coordinates, so
  // nothing is turned here. The ends are parameters of the ellipse equation, not angles, and so go
  // out as plain reals.
  out.point(10, e->center());
  out.vector(11, e->majorAxis());
  out.vector(210, e->normal());
  out.real(40, e->radiusRatio());
  out.real(41, e->startParam());
  out.real(42, e->endParam());
}

void writeLwPolyline(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbPolyline::cast(ent);
  out.raw(100, "AcDbPolyline");
  out.integer(90, OdInt64(e->numVerts()));
  out.integer(70, (e->isClosed() ? 1 : 0) | (e->hasPlinegen() ? 128 : 0));
  const bool widths = e->hasWidth();
  // One width for the whole polyline is written only when the vertices have none of their own;
  // otherwise groups 40 and 41 after each vertex point carry them. A file thus holds one form or
  // the other, not both.
  if (!widths) out.real(43, e->getConstantWidth());
  if (e->elevation() != 0) out.real(38, e->elevation());
  thickness(out, e->thickness());
  for (const OdDbPolylineVertex& v : e->vertices()) {
    // The point opens a vertex: the widths and bulge after it belong to it until the next group
    // 10, so they must not be moved before it. A straight segment has bulge 0 and gets no group
    // 42.
    out.point2(10, v.point);
    if (widths) {
      out.real(40, v.startWidth);
      out.real(41, v.endWidth);
    }
    if (v.bulge != 0) out.real(42, v.bulge);
  }
  out.normal(e->normal());
}

// The vertex records and SEQEND of a polyline, written after it.
void writeVertices(DxfOutput& out, const OdDbEntity* owner, const OdDbVertexList& list) {
  // Used for attributes of inserts as well as for polyline vertices. The ids are written in list
  // order, which is the order a reader links the vertices in; an id that does not open is passed
  // over.
  for (const OdDbObjectId& id : list.ids()) {
    auto v = odOpen<OdDbEntity>(id);
    // This goes back into dxfWriteEntity, so that each vertex or attribute gets its own name,
    // handle, common part and extended data from the same tables. The recursion ends there, since
    // these kinds carry no list of their own.
    if (v) dxfWriteEntity(out, v.get(), false);
  }
  auto end = odOpen<OdDbEntity>(list.seqEnd());
  // The closing record is written even when the database has no end object, because a reader goes
  // on collecting vertices until it meets SEQEND. The layer then comes from the owner.
  out.objectStart("SEQEND", end.get(), owner->objectId());
  out.raw(100, "AcDbEntity");
  out.recordName(8, end ? end->layerId() : owner->layerId(), "0");
}

// The opening groups shared by 3D polylines and both mesh kinds. Group 66 announces that vertex
// records follow, which writeVertices then supplies; the point is a dummy at the origin, as the
// real positions are in the vertices.
void polylineStart(DxfOutput& out, const char* subclass, OdInt16 flags) {
  out.raw(100, subclass);
  out.integer(66, 1);
  out.point(10, OdGePoint3d());
  out.integer(70, flags);
}

void write2dPolyline(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDb2dPolyline::cast(ent);
  out.raw(100, "AcDb2dPolyline");
  out.integer(66, 1);
  // For a 2D polyline the otherwise dummy point carries the elevation in its z. This is why the
  // function writes its opening groups itself rather than through polylineStart.
  out.point(10, OdGePoint3d(0, 0, e->elevation()));
  thickness(out, e->thickness());
  out.integer(70, e->flags());
  if (e->defaultStartWidth() != 0) out.real(40, e->defaultStartWidth());
  if (e->defaultEndWidth() != 0) out.real(41, e->defaultEndWidth());
  if (e->curveType() != 0) out.integer(75, e->curveType());
  out.normal(e->normal());
}

void write3dPolyline(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDb3dPolyline::cast(ent);
  // All four old-style kinds share the name POLYLINE, so a reader tells them apart by the flags:
  // bit 8 for a 3D polyline, 16 for a polygon mesh, 64 for a polyface mesh. The bit is forced on
  // here whatever the stored flags hold; a closed 3D polyline with flags 1 is written as 9.
  polylineStart(out, "AcDb3dPolyline", OdInt16(e->flags() | 8));
  if (e->curveType() != 0) out.integer(75, e->curveType());
}

void writePolygonMesh(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbPolygonMesh::cast(ent);
  polylineStart(out, "AcDbPolygonMesh", OdInt16(e->flags() | 16));
  out.integer(71, e->mSize());
  out.integer(72, e->nSize());
  out.integer(73, e->mSurfaceDensity());
  out.integer(74, e->nSurfaceDensity());
  out.integer(75, e->polyMeshType());
}

void writePolyFaceMesh(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbPolyFaceMesh::cast(ent);
  polylineStart(out, "AcDbPolyFaceMesh", 64);
  out.integer(71, e->numVertices());
  out.integer(72, e->numFaces());
}

void write2dVertex(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDb2dVertex::cast(ent);
  out.raw(100, "AcDbVertex");
  out.raw(100, "AcDb2dVertex");
  out.point(10, e->position());
  if (e->startWidth() != 0) out.real(40, e->startWidth());
  if (e->endWidth() != 0) out.real(41, e->endWidth());
  if (e->bulge() != 0) out.real(42, e->bulge());
  out.integer(70, e->flags());
  if (e->isTangentUsed()) out.angle(50, e->tangent());
}

// Shared by the vertex kinds that have just a position. As with the polylines, the record name is
// VERTEX for all, and the flags given by the caller name the kind: 32 for a 3D polyline, 64 for a
// polygon mesh, and 192 (128 + 64) for a polyface mesh position.
template <class T> void writePointVertex(DxfOutput& out, const OdDbEntity* ent, const char* subclass, OdInt16 flags) {
  auto* e = T::cast(ent);
  out.raw(100, "AcDbVertex");
  out.raw(100, subclass);
  out.point(10, e->position());
  out.integer(70, flags);
}

void write3dVertex(DxfOutput& out, const OdDbEntity* ent) {
  writePointVertex<OdDb3dPolylineVertex>(out, ent, "AcDb3dPolylineVertex", 32);
}
void writeMeshVertex(DxfOutput& out, const OdDbEntity* ent) {
  writePointVertex<OdDbPolygonMeshVertex>(out, ent, "AcDbPolygonMeshVertex", 64);
}
void writePFaceVertex(DxfOutput& out, const OdDbEntity* ent) {
  writePointVertex<OdDbPolyFaceMeshVertex>(out, ent, "AcDbPolyFaceMeshVertex", 192);
}

void writeFaceRecord(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbFaceRecord::cast(ent);
  out.raw(100, "AcDbFaceRecord");
  out.point(10, OdGePoint3d());
  // Flag 128 without 64 marks a face, where 192 marks a position of the same mesh. The point above
  // is a dummy, as a face refers to its corners by number.
  out.integer(70, 128);
  // Corners go to groups 71 to 74, and 0 means no corner. A triangle with corners 1, 2, 3, 0 gets
  // groups 71 to 73 and no 74. A negative number, which DXF uses for an invisible edge, passes the
  // test and keeps its sign.
  for (int i = 0; i < 4; ++i)
    if (e->getVertexAt(i) != 0) out.integer(71 + i, e->getVertexAt(i));
}

// Groups of TEXT, ATTDEF and ATTRIB up to the vertical alignment, which
// TEXT writes in a second subclass part and the attributes as group 74.
void writeTextPart(DxfOutput& out, const OdDbText* e) {
  out.raw(100, "AcDbText");
  thickness(out, e->thickness());
  out.point(10, odGeWorldToOcs(e->position(), e->normal()));
  out.real(40, e->height());
  out.text(1, e->textString());
  if (e->rotation() != 0) out.angle(50, e->rotation());
  if (e->widthFactor() != 1) out.real(41, e->widthFactor());
  if (e->oblique() != 0) out.angle(51, e->oblique());
  out.recordName(7, e->textStyle(), "Standard");
  // DXF keeps both mirrorings as bits of one group: 2 for X, 4 for Y, so text mirrored both ways
  // gets 6.
  const int generation = (e->isMirroredInX() ? 2 : 0) | (e->isMirroredInY() ? 4 : 0);
  if (generation) out.integer(71, generation);
  if (e->horizontalMode() != OdDb::kTextLeft) out.integer(72, e->horizontalMode());
  // The second point counts only for text aligned other than the default way. It is turned with
  // the same normal as the position, so that both lie in one plane system.
  if (!e->isDefaultAlignment()) out.point(11, odGeWorldToOcs(e->alignmentPoint(), e->normal()));
  out.normal(e->normal());
}

void writeText(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbText::cast(ent);
  writeTextPart(out, e);
  out.raw(100, "AcDbText");
  // TEXT has the vertical alignment in group 73. In the attribute kinds 73 is the field length, so
  // writeAttributeData uses 74 for it.
  if (e->verticalMode() != OdDb::kTextBase) out.integer(73, e->verticalMode());
}

// Called with the same object twice: an attribute or its definition is both a text and a holder of
// attribute data, and each parameter views one of these sides. The vertical alignment comes from
// the text side.
void writeAttributeData(DxfOutput& out, const OdDbText* text, const OdDbAttributeData* a) {
  out.text(2, a->tag());
  out.integer(70, a->attributeFlags());
  if (a->fieldLength() != 0) out.integer(73, a->fieldLength());
  if (text->verticalMode() != OdDb::kTextBase) out.integer(74, text->verticalMode());
  if (a->lockPositionInBlock()) out.integer(280, 1);
}

void writeAttDef(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbAttributeDefinition::cast(ent);
  writeTextPart(out, e);
  out.raw(100, "AcDbAttributeDefinition");
  out.text(3, e->prompt());
  writeAttributeData(out, e, e);
}

void writeAttrib(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbAttribute::cast(ent);
  writeTextPart(out, e);
  out.raw(100, "AcDbAttribute");
  writeAttributeData(out, e, e);
}

void writeMText(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbMText::cast(ent);
  out.raw(100, "AcDbMText");
  out.point(10, e->location());
  out.real(40, e->textHeight());
  out.real(41, e->width());
  if (e->height() != 0) out.real(46, e->height());
  out.integer(71, e->attachment());
  out.integer(72, e->flowDirection());
  // The contents in pieces of 250 bytes: 3 groups, then the last in group 1.
  const std::string contents = out.encode(e->contents());
  constexpr std::size_t kChunk = 250;
  std::size_t pos = 0;
  // A string of 600 bytes gives two groups 3 of 250 and a group 1 of 100. The comparison is
  // strict, so 500 bytes give one group 3 and a full group 1, and up to 250 give group 1 alone,
  // which is written even for empty contents. The lengths count encoded bytes, so the encoding has
  // to come first.
  for (; contents.size() - pos > kChunk; pos += kChunk) out.raw(3, std::string_view(contents).substr(pos, kChunk));
  out.raw(1, std::string_view(contents).substr(pos));
  out.recordName(7, e->textStyle(), "Standard");
  out.normal(e->normal());
  out.vector(11, e->direction());
  out.real(42, e->actualWidth());
  out.real(43, e->actualHeight());
  out.integer(73, e->lineSpacingStyle());
  out.real(44, e->lineSpacingFactor());
  if (e->backgroundFlags() != 0) {
    out.integer(90, e->backgroundFlags());
    const OdCmColor c = e->backgroundFillColor();
    // The three components are packed into one number, red highest: red 255, green 128, blue 0
    // gives 16744448.
    if (c.isByColor()) out.integer(421, (OdInt64(c.red()) << 16) | (OdInt64(c.green()) << 8) | c.blue());
    else out.integer(63, c.colorIndex());
    out.real(45, e->backgroundScaleFactor());
  }
}

void writeInsert(DxfOutput& out, const OdDbEntity* ent) {
  auto* e = OdDbBlockReference::cast(ent);
  out.raw(100, "AcDbBlockReference");
  // Group 66 promises attribute records and a SEQEND after the insert. The test must stay the same
  // as the one in dxfWriteEntity that chooses the attribute list, or a reader would wait for
  // records that do not come, or miss those that do.
  if (!e->attributeList().ids().empty()) out.integer(66, 1);
  out.recordName(2, e->blockTableRecord());
  out.point(10, odGeWorldToOcs(e->position(), e->normal()));
  const OdGeScale3d s = e->scaleFactors();
  if (s.sx != 1) out.real(41, s.sx);
  if (s.sy != 1) out.real(42, s.sy);
  if (s.sz != 1) out.real(43, s.sz);
  if (e->rotation() != 0) out.angle(50, e->rotation());
  // An insert with rows and columns goes through the same writer; the cast succeeds for that kind
  // alone and adds the grid groups.
  if (auto* m = OdDbMInsertBlock::cast(ent)) {
    out.integer(70, m->columns());
    out.integer(71, m->rows());
    out.real(44, m->columnSpacing());
    out.real(45, m->rowSpacing());
  }
  out.normal(e->normal());
}

template <class T> void writeFourPoints(DxfOutput& out, const OdDbEntity* ent, const char* subclass) {
  auto* e = T::cast(ent);
  out.raw(100, subclass);
  OdGeVector3d n = OdGeVector3d::kZAxis;
  // The compile-time choice is needed, not just handy: the calls in a discarded branch are not
  // compiled for that type, so a face need not offer a normal or thickness, nor the other two
  // kinds edge flags.
  if constexpr (!std::is_same_v<T, OdDbFace>) {
    n = e->normal();
    thickness(out, e->thickness());
  }
  // The corners take groups 10 to 13. For a face n stays the Z axis, for which the object system
  // equals the world system, so its points come out unchanged.
  for (int i = 0; i < 4; ++i) out.point(10 + i, odGeWorldToOcs(e->getPointAt(i), n));
  if constexpr (std::is_same_v<T, OdDbFace>) {
    if (e->invisibleEdgeFlags() != 0) out.integer(70, e->invisibleEdgeFlags());
  } else {
    out.normal(n);
  }
}

void writeSolid(DxfOutput& out, const OdDbEntity* ent) { writeFourPoints<OdDbSolid>(out, ent, "AcDbTrace"); }
void writeTrace(DxfOutput& out, const OdDbEntity* ent) { writeFourPoints<OdDbTrace>(out, ent, "AcDbTrace"); }
void writeFace(DxfOutput& out, const OdDbEntity* ent) { writeFourPoints<OdDbFace>(out, ent, "AcDbFace"); }

// Derived kinds come before their bases (attributes before TEXT).
constexpr DxfEntityWriterEntry kWriters[] = {
    {dxfClassOf<OdDbLine>, "LINE", writeLine},
    {dxfClassOf<OdDbRay>, "RAY", writeRay},
    {dxfClassOf<OdDbXline>, "XLINE", writeXline},
    {dxfClassOf<OdDbPoint>, "POINT", writePoint},
    {dxfClassOf<OdDbCircle>, "CIRCLE", writeCircle},
    {dxfClassOf<OdDbArc>, "ARC", writeArc},
    {dxfClassOf<OdDbEllipse>, "ELLIPSE", writeEllipse},
    {dxfClassOf<OdDbPolyline>, "LWPOLYLINE", writeLwPolyline},
    {dxfClassOf<OdDb2dPolyline>, "POLYLINE", write2dPolyline},
    {dxfClassOf<OdDb3dPolyline>, "POLYLINE", write3dPolyline},
    {dxfClassOf<OdDbPolygonMesh>, "POLYLINE", writePolygonMesh},
    {dxfClassOf<OdDbPolyFaceMesh>, "POLYLINE", writePolyFaceMesh},
    {dxfClassOf<OdDb2dVertex>, "VERTEX", write2dVertex},
    {dxfClassOf<OdDb3dPolylineVertex>, "VERTEX", write3dVertex},
    {dxfClassOf<OdDbPolygonMeshVertex>, "VERTEX", writeMeshVertex},
    {dxfClassOf<OdDbPolyFaceMeshVertex>, "VERTEX", writePFaceVertex},
    {dxfClassOf<OdDbFaceRecord>, "VERTEX", writeFaceRecord},
    {dxfClassOf<OdDbAttributeDefinition>, "ATTDEF", writeAttDef},
    {dxfClassOf<OdDbAttribute>, "ATTRIB", writeAttrib},
    {dxfClassOf<OdDbText>, "TEXT", writeText},
    {dxfClassOf<OdDbMText>, "MTEXT", writeMText},
    {dxfClassOf<OdDbBlockReference>, "INSERT", writeInsert},
    {dxfClassOf<OdDbSolid>, "SOLID", writeSolid},
    {dxfClassOf<OdDbTrace>, "TRACE", writeTrace},
    {dxfClassOf<OdDbFace>, "3DFACE", writeFace},
};

// An entity of a kind the kit does not know and kept without its groups
// (read from a DWG file): a proxy entity with the common part and the
// proxy graphics, so that it keeps its place, layer and look. The class
// number names the kind when the classes section lists it.
bool writeProxyEntity(DxfOutput& out, const OdDbProxyEntity* e, bool paperSpace) {
  out.objectStart("ACAD_PROXY_ENTITY", e, e->ownerId());
  out.entityCommon(e, paperSpace);
  out.raw(100, "AcDbProxyEntity");
  out.integer(90, 498);
  out.integer(91, dxfClassNumber(e->originalDxfName().toUtf8()));
  out.integer(93, 0);
  out.integer(94, 0);
  out.integer(95, 0);
  out.integer(70, 0);
  out.xdata(e);
  return true;
}

// A kept entity of a kind the kit does not know: its groups as read. A DWG
// reader keeps only the kind's own part (from its subclass marker on), the
// common part being the entity's data.
bool writeProxy(DxfOutput& out, const OdDbProxyEntity* e, bool paperSpace) {
  const auto& groups = e->groups();
  if (groups.empty()) return writeProxyEntity(out, e, paperSpace);
  // A first marker other than the common one shows that only the kind's own part was kept, so the
  // name, handle and common part are produced from the entity before it. Otherwise the kept groups
  // already hold the common part, and only the name is put before them.
  if (groups.front().code == 100 && groups.front().value != "AcDbEntity") {
    out.objectStart(e->originalDxfName(), e, e->ownerId());
    out.entityCommon(e, paperSpace);
    for (const OdDbDxfGroup& g : groups) out.kept(g.code, g.value);
    out.xdata(e);
    return true;
  }
  out.raw(0, out.encode(e->originalDxfName()));
  for (const OdDbDxfGroup& g : e->groups()) {
    if (g.code == 67 && paperSpace) continue;
    out.kept(g.code, g.value);
  }
  out.xdata(e);
  return true;
}
}  // namespace

// Looks in the simple kinds first, then in the structured ones. It also sets the record name,
// which dxfWriteEntity needs before it can run the writer.
DxfEntityWriter dxfEntityWriter(const OdDbEntity* ent, const char*& dxfName) {
  if (DxfEntityWriter write = dxfFindEntityWriter(kWriters, ent, dxfName)) return write;
  return dxfStructuredEntityWriter(ent, dxfName);
}

bool dxfWriteEntity(DxfOutput& out, const OdDbEntity* ent, bool paperSpace) {
  if (auto* proxy = OdDbProxyEntity::cast(ent)) return writeProxy(out, proxy, paperSpace);
  const char* name = nullptr;
  DxfEntityWriter write = dxfEntityWriter(ent, name);
  // Returning before anything is put out means that an unsupported entity leaves no half record in
  // the file; the caller learns of it from the result.
  if (!write) return false;
  out.objectStart(name, ent, ent->ownerId());
  out.entityCommon(ent, paperSpace);
  write(out, ent);
  out.xdata(ent);
  // The records that follow: vertices of old-style polylines, attributes of inserts.
  const OdDbVertexList* list = nullptr;
  if (auto* p = OdDb2dPolyline::cast(ent)) list = &p->vertexList();
  else if (auto* p3 = OdDb3dPolyline::cast(ent)) list = &p3->vertexList();
  else if (auto* m = OdDbPolygonMesh::cast(ent)) list = &m->vertexList();
  else if (auto* f = OdDbPolyFaceMesh::cast(ent)) list = &f->vertexList();
  else if (auto* r = OdDbBlockReference::cast(ent); r && !r->attributeList().ids().empty()) list = &r->attributeList();
  // The list comes last since the owner's record, with its extended data, must be complete before
  // the first vertex or attribute begins a new one.
  if (list) writeVertices(out, ent, *list);
  return true;
}

// Tells beforehand whether dxfWriteEntity would write the object, using the same proxy test and
// lookup, so the two must change together. Objects that are not entities are outside these tables
// and are answered with true.
bool odDxfWriterWrites(const OdDbObject* object) {
  auto* ent = OdDbEntity::cast(object);
  if (!ent) return true;
  if (OdDbProxyEntity::cast(ent)) return true;
  const char* name = nullptr;
  return dxfEntityWriter(ent, name) != nullptr;
}
