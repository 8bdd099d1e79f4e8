// Entities: one small function per DXF entity kind, picked from a table by
// name. Each reads the groups of the entity's own part (after the common
// entity groups); points the file stores in the OCS are turned to WCS.
// The tables of this file are laid out by hand.
// clang-format off
#include "DxfEntityHelpers.h"

#include <algorithm>
#include <cmath>

namespace {
using namespace dxf;

// ---- curves ----

OdDbEntityPtr readLine(DxfReaderContext& ctx) {
  // A start or end coordinate with no group in the file keeps the value the point was constructed
  // with.
  auto e = odMakeObject<OdDbLine>();
  OdGePoint3d a, b;
  // The z axis stands in for a normal the file leaves out. If only some of groups 210, 220 and 230
  // are there, the other components keep their values from this axis.
  OdGeVector3d n = OdGeVector3d::kZAxis;
  double t = 0;
  for (const DxfGroup& g : body(ctx)) {
    // Each coord() call claims three codes (10, 20, 30, then 11, 21, 31, then 210, 220, 230), so a
    // group is taken by one call at most and the chain stops there. What none of them takes falls
    // through to the thickness test.
    if (coord(ctx, g, 10, a) || coord(ctx, g, 11, b) || coord(ctx, g, 210, n)) continue;
    if (g.code == 39) t = ctx.real(g);
  }
  // Both points are stored as read, without odGeOcsToWorld(), although the line has a normal. The
  // circle reader does convert its centre.
  e->setStartPoint(a);
  e->setEndPoint(b);
  // The normal arrives as three separate groups, so it can be cleaned only once the loop has seen
  // them all.
  e->setNormal(odGeCleanNormal(n));
  e->setThickness(t);
  return e;
}

// Serves RAY and XLINE, which carry the same groups. T needs setBasePoint() and setUnitDir().
template <class T>
OdDbEntityPtr readRayOrXline(DxfReaderContext& ctx) {
  auto e = odMakeObject<T>();
  OdGePoint3d a;
  // Without group 11 the direction stays the x axis, the same vector that is handed to
  // odGeCleanDirection() below.
  OdGeVector3d d = OdGeVector3d::kXAxis;
  for (const DxfGroup& g : body(ctx))
    if (!coord(ctx, g, 10, a)) coord(ctx, g, 11, d);
  e->setBasePoint(a);
  e->setUnitDir(odGeCleanDirection(d, OdGeVector3d::kXAxis));
  return e;
}

OdDbEntityPtr readPoint(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbPoint>();
  OdGePoint3d p;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, p) || coord(ctx, g, 210, n)) continue;
    if (g.code == 39) e->setThickness(ctx.real(g));
    else if (g.code == 50) e->setEcsRotation(OdaToRadian(ctx.real(g)));
  }
  // The position goes in without an OCS conversion, as for a line. The normal only orients the
  // point.
  e->setPosition(p);
  e->setNormal(odGeCleanNormal(n));
  return e;
}

// Reads both circles and arcs: the class follows from the groups found, not from the entity's
// name. Group 50 or 51 gives an OdDbArc, otherwise an OdDbCircle comes back. readArc() relies on
// this and has to handle both results.
OdDbEntityPtr readCircle(DxfReaderContext& ctx) {
  OdGePoint3d c;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  double r = 0, t = 0, a0 = 0, a1 = 0;
  bool arc = false;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, c) || coord(ctx, g, 210, n)) continue;
    switch (g.code) {
      case 40: r = ctx.real(g); break;
      case 39: t = ctx.real(g); break;
      // Angles are in degrees in the file and in radians in the entity. One of the two is enough
      // to make an arc, and the missing one stays 0: a lone 51 of 90 gives a start of 0 and an end
      // made from pi/2.
      case 50: a0 = odDbArcAngle(OdaToRadian(ctx.real(g))); arc = true; break;
      case 51: a1 = odDbArcAngle(OdaToRadian(ctx.real(g))); arc = true; break;
      default: break;
    }
  }
  // The centre can be converted only with the finished normal, so the cleaning comes first and
  // both wait until the loop is over. The same cleaned normal is then stored, so centre and plane
  // agree.
  n = odGeCleanNormal(n);
  c = odGeOcsToWorld(c, n);
  if (arc) {
    auto e = odMakeObject<OdDbArc>();
    e->setCenter(c);
    e->setRadius(r);
    e->setStartAngle(a0);
    e->setEndAngle(a1);
    e->setNormal(n);
    e->setThickness(t);
    return e;
  }
  auto e = odMakeObject<OdDbCircle>();
  e->setCenter(c);
  e->setRadius(r);
  e->setNormal(n);
  e->setThickness(t);
  return e;
}

// Leaves the parsing to readCircle() and makes sure that the result is an arc, whichever angle
// groups the file has.
OdDbEntityPtr readArc(DxfReaderContext& ctx) {
  OdDbEntityPtr e = readCircle(ctx);
  if (OdDbArc::cast(e.get())) return e;
  // An ARC without angles is a full turn.
  auto c = OdDbCircle::cast(e.get());
  auto a = odMakeObject<OdDbArc>();
  // The centre is already in world coordinates after readCircle(), so it is copied as it is. A
  // second conversion would move it whenever the normal is not the z axis.
  a->setCenter(c->center());
  a->setRadius(c->radius());
  a->setNormal(c->normal());
  a->setThickness(c->thickness());
  a->setEndAngle(Oda2PI);
  return a;
}

OdDbEntityPtr readEllipse(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbEllipse>();
  OdGePoint3d c;
  // The defaults give an ellipse in the xy plane with its major axis along x when groups 11 or 210
  // are absent.
  OdGeVector3d major = OdGeVector3d::kXAxis, n = OdGeVector3d::kZAxis;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, c) || coord(ctx, g, 11, major) || coord(ctx, g, 210, n)) continue;
    switch (g.code) {
      case 40: e->setRadiusRatio(ctx.real(g)); break;
      case 41: e->setStartParam(ctx.real(g)); break;
      case 42: e->setEndParam(ctx.real(g)); break;
      default: break;
    }
  }
  e->setCenter(c);
  e->setNormal(odGeCleanNormal(n));
  e->setMajorAxis(major);
  // Works on the values already stored in the entity, so it has to stay behind the setters for
  // normal, major axis and radius ratio.
  odDbNormalizeEllipseAxes(*e);
  return e;
}

OdDbEntityPtr readSpline(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbSpline>();
  OdGeVector3d n = OdGeVector3d::kZAxis, st, et;
  for (const DxfGroup& g : body(ctx)) {
    // Only points that occur once go through coord(). Control points and fit points repeat, and
    // coord() would write each one over the last, so the switch below collects them.
    if (coord(ctx, g, 210, n) || coord(ctx, g, 12, st) || coord(ctx, g, 13, et)) continue;
    switch (g.code) {
      case 70: e->setFlags(ctx.int16(g)); break;
      case 71: e->setDegree(odDbSplineDegree(ctx.int16(g))); break;
      case 42: e->setKnotTolerance(ctx.real(g)); break;
      case 43: e->setControlPointTolerance(ctx.real(g)); break;
      case 44: e->setFitTolerance(ctx.real(g)); break;
      case 40: e->knots().append(ctx.real(g)); break;
      case 41: e->weights().append(ctx.real(g)); break;
      // Each 10 opens a new control point, and the 20 and 30 after it fill in the last one. The
      // groups 10=1, 20=2, 30=3, 10=4, 20=5 give (1,2,3) and (4,5,0).
      case 10: e->controlPoints().append(OdGePoint3d(ctx.real(g), 0, 0)); break;
      // A 20 ahead of the first 10 has no point to go to and is dropped. Without the test, last()
      // would be asked of an empty array.
      case 20: if (!e->controlPoints().isEmpty()) e->controlPoints().last().y = ctx.real(g); break;
      case 30: if (!e->controlPoints().isEmpty()) e->controlPoints().last().z = ctx.real(g); break;
      // Fit points are gathered like the control points, in a list of their own, so the two kinds
      // may be mixed in the file without disturbing each other.
      case 11: e->fitPoints().append(OdGePoint3d(ctx.real(g), 0, 0)); break;
      case 21: if (!e->fitPoints().isEmpty()) e->fitPoints().last().y = ctx.real(g); break;
      case 31: if (!e->fitPoints().isEmpty()) e->fitPoints().last().z = ctx.real(g); break;
      default: break;
    }
  }
  e->setNormal(odGeCleanNormal(n));
  e->setStartTangent(st);
  e->setEndTangent(et);
  return e;
}

// ---- polylines ----

OdDbEntityPtr readLwPolyline(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbPolyline>();
  OdGeVector3d n = OdGeVector3d::kZAxis;
  double constWidth = 0;
  // A reference to the entity's own array: vertices pushed below are in the polyline at once, and
  // no setter is called for them afterwards.
  auto& v = e->vertices();
  Body b = body(ctx);
  // Each vertex starts with a group 10, so counting these gives the final size and the array need
  // not grow while it is filled.
  v.reserve(std::size_t(std::count_if(b.begin(), b.end(), [](const DxfGroup& g) { return g.code == 10; })));
  for (const DxfGroup& g : b) {
    if (coord(ctx, g, 210, n)) continue;
    switch (g.code) {
      case 70: {
        OdInt16 f = ctx.int16(g);
        // Bit 1 closes the polyline and bit 128 is the linetype generation. A value of 129 sets
        // both, and other bits are ignored.
        e->setClosed(f & 1);
        e->setPlinegen(f & 128);
        break;
      }
      case 43: constWidth = ctx.real(g); break;
      // Vertices stay two-dimensional in the polyline's own plane. This elevation and the normal
      // place them in space, so nothing here is turned to WCS.
      case 38: e->setElevation(ctx.real(g)); break;
      case 39: e->setThickness(ctx.real(g)); break;
      // A vertex begins with zero widths and zero bulge, and the groups up to the next 10 change
      // that vertex only. A straight segment without width therefore needs no groups beyond its
      // point.
      case 10: v.push_back(OdDbPolylineVertex{OdGePoint2d(ctx.real(g), 0), 0, 0, 0}); break;
      case 20: if (!v.empty()) v.back().point.y = ctx.real(g); break;
      case 40: if (!v.empty()) v.back().startWidth = ctx.real(g); break;
      case 41: if (!v.empty()) v.back().endWidth = ctx.real(g); break;
      case 42: if (!v.empty()) v.back().bulge = ctx.real(g); break;
      default: break;
    }
  }
  e->setNormal(odGeCleanNormal(n));
  // The constant width is held back until all vertices are read, because it counts only if
  // hasWidth() finds none on the polyline. Setting it inside the loop would make the result depend
  // on the order of the groups.
  if (constWidth != 0 && !e->hasWidth()) e->setConstantWidth(constWidth);
  return e;
}

OdDbEntityPtr readPolyline(DxfReaderContext& ctx) {
  // The class to create depends on group 70, which may come after the others, so all values wait
  // in locals. Groups 71 and 72 have two readings: vertex and face counts for a polyface mesh, M
  // and N sizes for a polygon mesh.
  OdInt16 flags = 0, m = 0, nn = 0, md = 0, nd = 0, curve = 0;
  double w0 = 0, w1 = 0, t = 0;
  OdGePoint3d elev;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, elev) || coord(ctx, g, 210, n)) continue;
    switch (g.code) {
      case 70: flags = ctx.int16(g); break;
      case 40: w0 = ctx.real(g); break;
      case 41: w1 = ctx.real(g); break;
      case 39: t = ctx.real(g); break;
      case 71: m = ctx.int16(g); break;
      case 72: nn = ctx.int16(g); break;
      case 73: md = ctx.int16(g); break;
      case 74: nd = ctx.int16(g); break;
      case 75: curve = ctx.int16(g); break;
      default: break;
    }
  }
  // The kind bits are tested in the order 64, 16, 8, and the first one set decides. With none set,
  // the polyline is a 2D one. For example, 9 (8 + 1) gives a 3D polyline and 17 (16 + 1) a polygon
  // mesh, and both keep the whole flag value.
  if (flags & 64) {
    auto e = odMakeObject<OdDbPolyFaceMesh>();
    e->setNumVertices(m);
    e->setNumFaces(nn);
    return e;
  }
  if (flags & 16) {
    auto e = odMakeObject<OdDbPolygonMesh>();
    e->setFlags(flags);
    e->setMSize(m);
    e->setNSize(nn);
    e->setMSurfaceDensity(md);
    e->setNSurfaceDensity(nd);
    e->setPolyMeshType(curve);
    return e;
  }
  if (flags & 8) {
    auto e = odMakeObject<OdDb3dPolyline>();
    e->setFlags(flags);
    e->setCurveType(curve);
    return e;
  }
  auto e = odMakeObject<OdDb2dPolyline>();
  e->setFlags(flags);
  e->setCurveType(curve);
  e->setDefaultStartWidth(w0);
  e->setDefaultEndWidth(w1);
  // Only z of the group 10 point is used: it is the height of the polyline's plane. The x and y
  // are read and dropped.
  e->setElevation(elev.z);
  e->setThickness(t);
  e->setNormal(odGeCleanNormal(n));
  return e;
}

OdDbEntityPtr readVertex2d(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDb2dVertex>();
  OdGePoint3d p;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, p)) continue;
    switch (g.code) {
      case 40: e->setStartWidth(ctx.real(g)); break;
      case 41: e->setEndWidth(ctx.real(g)); break;
      case 42: e->setBulge(ctx.real(g)); break;
      case 50: e->setTangent(OdaToRadian(ctx.real(g))); break;
      case 70: e->setFlags(ctx.int16(g)); break;
      default: break;
    }
  }
  // No normal is read with a vertex, so its position stays in the coordinates of the file. The
  // plane is known to the owning polyline only.
  e->setPosition(p);
  return e;
}

// For the vertex classes of which only the position is read. T needs setPosition().
template <class T>
OdDbEntityPtr readVertexPoint(DxfReaderContext& ctx) {
  auto e = odMakeObject<T>();
  OdGePoint3d p;
  // The result of coord() is ignored on purpose: groups it does not take are of no interest here.
  for (const DxfGroup& g : body(ctx)) coord(ctx, g, 10, p);
  e->setPosition(p);
  return e;
}

OdDbEntityPtr readFaceRecord(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbFaceRecord>();
  // Codes 71 to 74 are the four corners in slots 0 to 3, so 73 fills slot 2. The index is passed
  // on with its sign, since DXF marks an invisible edge with a negative one.
  for (const DxfGroup& g : body(ctx))
    if (g.code >= 71 && g.code <= 74) e->setVertexAt(g.code - 71, ctx.int16(g));
  return e;
}

// The end mark has no groups of its own to read, so the context stays unnamed. The common entity
// groups are read by dxfReadEntityCommon().
OdDbEntityPtr readSeqEnd(DxfReaderContext&) { return odMakeObject<OdDbSequenceEnd>(); }

// ---- texts ----

// Groups of TEXT, ATTDEF and ATTRIB. In the attribute forms 73 is the field
// length and 74 the vertical alignment.
template <class T>
void readTextPart(DxfReaderContext& ctx, T* e, bool attribute, const DxfGroup*& embedded) {
  OdGePoint3d p, a;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  bool haveAlign = false;
  // Cleared first so that the caller can take a null pointer to mean that there is no embedded
  // text.
  embedded = nullptr;
  // Without a style group the text is in Standard, as the file format defines.
  e->setTextStyle(ctx.styleByName("Standard"));
  Body b = body(ctx);
  for (const DxfGroup* it = b.first; it != b.last; ++it) {
    const DxfGroup& g = *it;
    if (g.code == 101) {  // an embedded multi-line text follows
      // Points to the group after the 101 marker, and readAttributePart() steps back by one to
      // find the marker again. Reading has to stop here because the embedded text uses the same
      // codes, such as 10, 40 and 71, for values of its own.
      embedded = it + 1;
      break;
    }
    if (coord(ctx, g, 10, p) || coord(ctx, g, 210, n)) continue;
    if (coord(ctx, g, 11, a)) {
      // Any single coordinate of the second point sets this, not just group 11.
      haveAlign = true;
      continue;
    }
    switch (g.code) {
      case 1: e->setTextString(ctx.text(g)); break;
      case 7: e->setTextStyle(ctx.styleByName(g.text)); break;
      case 39: e->setThickness(ctx.real(g)); break;
      case 40: e->setHeight(ctx.real(g)); break;
      case 41: e->setWidthFactor(ctx.real(g)); break;
      case 50: e->setRotation(OdaToRadian(ctx.real(g))); break;
      case 51: e->setOblique(OdaToRadian(ctx.real(g))); break;
      case 71: {
        OdInt16 f = ctx.int16(g);
        // Bit 2 mirrors in x and bit 4 in y, so a value of 6 does both. Both setters are called
        // each time, so a 0 turns the two off.
        e->mirrorInX(f & 2);
        e->mirrorInY(f & 4);
        break;
      }
      case 72: e->setHorizontalMode(odDbTextHorzMode(ctx.int16(g))); break;
      // For attributes this 73 is left alone here, and readAttributePart() picks it up as the
      // field length in its own pass.
      case 73: if (!attribute) e->setVerticalMode(odDbTextVertMode(ctx.int16(g))); break;
      case 74: if (attribute) e->setVerticalMode(odDbTextVertMode(ctx.int16(g))); break;
      default: break;
    }
  }
  n = odGeCleanNormal(n);
  e->setNormal(n);
  // Needs the cleaned normal, and p has to stay unconverted because its plane elevation is still
  // used for the alignment point below.
  e->setPosition(odGeOcsToWorld(p, n));
  // A text lies in one plane: both points take the position's elevation,
  // as DWG files keep one elevation for the two.
  a.z = p.z;
  // The second alignment point means something only for texts that are not
  // left-aligned on the base line; for those the position stands for it,
  // as in DWG files, which keep no second point for them.
  e->setAlignmentPoint(odGeOcsToWorld(haveAlign && !e->isDefaultAlignment() ? a : p, n));
}

OdDbEntityPtr readText(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbText>();
  // Required by readTextPart(), but plain text makes no use of an embedded part.
  const DxfGroup* embedded;
  readTextPart(ctx, e.get(), false, embedded);
  return e;
}

// Declared ahead because an attribute may hold a multi-line text, which is read with the same
// function as an MTEXT entity.
OdDbMTextPtr readMTextGroups(DxfReaderContext& ctx, const DxfGroup* first, const DxfGroup* last);

template <class T>
void readAttributePart(DxfReaderContext& ctx, T* e) {
  const DxfGroup* embedded;
  // The groups shared with TEXT are read in this first pass. The loop below goes over the same
  // groups again for those that only attributes have.
  readTextPart(ctx, e, true, embedded);
  Body b = body(ctx);
  // The end is the 101 marker itself. Going further would let groups of the embedded text, such as
  // its 70 or 73, replace the attribute's flags or field length.
  const DxfGroup* stop = embedded ? embedded - 1 : b.last;
  for (const DxfGroup* it = b.first; it != stop; ++it) {
    switch (it->code) {
      case 2: e->setTag(ctx.text(*it)); break;
      case 70: e->setAttributeFlags(ctx.int16(*it)); break;
      case 73: e->setFieldLength(ctx.int16(*it)); break;
      case 280: e->setLockPositionInBlock(ctx.integer(*it) != 0); break;
      default: break;
    }
    // Only definitions have a prompt. The branch is dropped at compile time for OdDbAttribute, so
    // that class needs no setPrompt().
    if constexpr (std::is_same_v<T, OdDbAttributeDefinition>)
      if (it->code == 3) e->setPrompt(ctx.text(*it));
  }
  if (embedded) {
    // The range runs from behind the marker to the end of the body, so the extended data stays out
    // of the text.
    OdDbMTextPtr mt = readMTextGroups(ctx, embedded, b.last);
    // The multi-line text is in the attribute's style unless it names its own.
    if (std::none_of(embedded, b.last, [](const DxfGroup& g) { return g.code == 7; })) mt->setTextStyle(e->textStyle());
    e->setMTextAttribute(mt);
  }
}

OdDbEntityPtr readAttDef(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbAttributeDefinition>();
  readAttributePart(ctx, e.get());
  return e;
}

OdDbEntityPtr readAttrib(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbAttribute>();
  readAttributePart(ctx, e.get());
  return e;
}

// The column layout of the embedded object: 71 kind, 72 count, 44 width,
// 45 gutter, 46 the height of each column (manual heights).
void readMTextColumns(DxfReaderContext& ctx, const DxfGroup* first, const DxfGroup* last, OdDbMText& e) {
  std::vector<double> heights;
  // Extended data ends the layout even when the range passed in goes beyond it.
  for (const DxfGroup* it = first; it != last && it->code < 1000; ++it) {
    switch (it->code) {
      case 71: e.setColumnType(ctx.int16(*it)); break;
      case 72: e.setColumnCount(ctx.int16(*it)); break;
      case 44: e.setColumnWidth(ctx.real(*it)); break;
      case 45: e.setColumnGutterWidth(ctx.real(*it)); break;
      case 46:
        // At most 1000 heights are kept, which bounds the list however many groups the file has.
        // Further ones are skipped and reading goes on.
        if (heights.size() < 1000) heights.push_back(ctx.real(*it));
        break;
      default: break;
    }
  }
  // Handed over once, after the loop. Without any group 46 the entity gets an empty list.
  e.setColumnHeights(std::move(heights));
}

// Works on a range instead of the context's body, so it can serve a whole MTEXT entity as well as
// the text embedded in an attribute. The caller makes sure that last is not beyond the body.
OdDbMTextPtr readMTextGroups(DxfReaderContext& ctx, const DxfGroup* first, const DxfGroup* last) {
  auto e = odMakeObject<OdDbMText>();
  OdGePoint3d p;
  OdGeVector3d n = OdGeVector3d::kZAxis, dir;
  double rotation = 0;
  bool haveDir = false, haveRotation = false;
  std::string contents;  // chunks (3) come before the last part (1)
  e->setTextStyle(ctx.styleByName("Standard"));  // unless a style group follows
  for (const DxfGroup* it = first; it != last; ++it) {
    const DxfGroup& g = *it;
    // An embedded object (the column layout of newer files) follows: its
    // groups reuse the codes of the text's own (10 there is a direction, 40 a
    // column height) and must not replace them.
    if (g.code == 101) {
      // Column values from the embedded object come after the text's own groups 75, 76, 48 and 49
      // and go through the same setters, so they replace those.
      readMTextColumns(ctx, it + 1, last, *e);
      break;
    }
    if (coord(ctx, g, 10, p) || coord(ctx, g, 210, n)) continue;
    if (coord(ctx, g, 11, dir)) {
      haveDir = true;
      continue;
    }
    switch (g.code) {
      // Chunks are joined as raw text and decoded once after the loop. A character or escape
      // sequence cut by a chunk boundary would be lost if each piece were decoded by itself.
      case 1: case 3: contents.append(g.text); break;
      case 7: e->setTextStyle(ctx.styleByName(g.text)); break;
      case 40: e->setTextHeight(ctx.real(g)); break;
      case 41: e->setWidth(ctx.real(g)); break;
      case 46: e->setHeight(ctx.real(g)); break;
      case 42: e->setActualWidth(ctx.real(g)); break;
      case 43: e->setActualHeight(ctx.real(g)); break;
      case 44: e->setLineSpacingFactor(ctx.real(g)); break;
      case 45: e->setBackgroundScaleFactor(ctx.real(g)); break;
      case 48: e->setColumnWidth(ctx.real(g)); break;
      case 49: e->setColumnGutterWidth(ctx.real(g)); break;
      case 50: rotation = ctx.real(g); haveRotation = true; break;
      case 71: e->setAttachment(odDbMTextAttachment(ctx.int16(g))); break;
      case 72: e->setFlowDirection(odDbMTextFlow(ctx.int16(g))); break;
      case 73: e->setLineSpacingStyle(ctx.int16(g)); break;
      case 75: e->setColumnType(ctx.int16(g)); break;
      case 76: e->setColumnCount(ctx.int16(g)); break;
      case 90: e->setBackgroundFlags(ctx.int32(g)); break;
      // Groups 63 and 421 set the same fill colour, so the later one in the file decides.
      case 63: {
        OdCmEntityColor c;
        c.setColorIndex(ctx.int16(g));
        e->setBackgroundFillColor(c);
        break;
      }
      case 421: {
        OdInt32 rgb = ctx.int32(g);
        // The value packs red, green and blue from the high byte down, and each cast keeps the low
        // eight bits. 16744448 (hex FF8000) gives 255, 128, 0.
        e->setBackgroundFillColor(OdCmEntityColor(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb)));
        break;
      }
      default: break;
    }
  }
  e->setContents(ctx.decoder.decode(contents));
  n = odGeCleanNormal(n);
  e->setNormal(n);
  // The location is stored as read, in world coordinates, unlike the position of a TEXT, which is
  // converted.
  e->setLocation(p);
  // A direction group wins over a rotation; with neither, the text runs
  // along the x axis of its plane.
  const OdGeVector3d stored = haveDir ? dir : OdGeVector3d();
  // The test looks at the cleaned vector and not only at whether group 11 was present. A stored
  // direction of (0,0,0) therefore does not override a rotation, while (0,1,0) does.
  if (haveRotation && odGeCleanDirection(stored, OdGeVector3d()).isZeroLength()) e->setRotation(rotation);
  else e->setDirection(odGeTextDirection(stored, n));
  return e;
}

OdDbEntityPtr readMText(DxfReaderContext& ctx) {
  Body b = body(ctx);
  return readMTextGroups(ctx, b.first, b.last);
}

// ---- blocks and dimensions ----

OdDbEntityPtr readInsert(DxfReaderContext& ctx) {
  OdGePoint3d p;
  OdGeScale3d s;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  double rot = 0, cs = 0, rs = 0;
  // Both counts start at 1, so an insert without groups 70 and 71 becomes a plain block reference.
  OdInt16 cols = 1, rows = 1;
  // A view that owns nothing: it is good only as long as the group text behind it.
  std::string_view name;
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, p) || coord(ctx, g, 210, n)) continue;
    switch (g.code) {
      case 2: name = g.text; break;
      case 41: s.sx = ctx.real(g); break;
      case 42: s.sy = ctx.real(g); break;
      case 43: s.sz = ctx.real(g); break;
      case 50: rot = OdaToRadian(ctx.real(g)); break;
      case 70: cols = ctx.int16(g); break;
      case 71: rows = ctx.int16(g); break;
      case 44: cs = ctx.real(g); break;
      case 45: rs = ctx.real(g); break;
      default: break;
    }
  }
  OdDbBlockReferencePtr e;
  if (cols > 1 || rows > 1) {
    auto m = odMakeObject<OdDbMInsertBlock>();
    // The lower bound is applied while the value is still signed. Three columns with a row count
    // of -2 give 3 by 1, whereas casting first would turn -2 into 65534 rows.
    m->setColumns(OdUInt16(std::max<OdInt16>(cols, 1)));
    m->setRows(OdUInt16(std::max<OdInt16>(rows, 1)));
    m->setColumnSpacing(cs);
    m->setRowSpacing(rs);
    // Both kinds go on as a block reference, so the placement below is written once.
    e = m;
  } else {
    e = odMakeObject<OdDbBlockReference>();
  }
  n = odGeCleanNormal(n);
  e->setNormal(n);
  e->setPosition(odGeOcsToWorld(p, n));
  e->setScaleFactors(s);
  e->setRotation(rot);
  OdDbBlockReference* raw = e.get();
  OdDbObjectPtr keep(raw);
  // The block may not be known yet, so its id is set through a callback. The callback holds keep
  // so that the entity is still there when it runs, and raw because the base pointer has no
  // setBlockTableRecord().
  ctx.resolveBlockLater(name, [keep, raw](OdDbObjectId id) { raw->setBlockTableRecord(id); });
  return e;
}

// A dimension's style by name, and its block once the blocks are read.
void setStyleAndBlock(DxfReaderContext& ctx, OdDbDimension& d, std::string_view styleName,
                      std::string_view blockName) {
  // The style is looked up right away, and with an empty name when the file gave none. Only the
  // block has to wait.
  d.setDimensionStyle(ctx.dimStyleByName(styleName));
  OdDbDimension* raw = &d;
  // The reference is wrapped in a smart pointer that the callback keeps, so d must be an object
  // from odMakeObject() that is already owned by one. An object on the stack must not be passed.
  OdDbObjectPtr keep(raw);
  ctx.resolveBlockLater(blockName, [keep, raw](OdDbObjectId id) { raw->setDimBlockId(id); });
}

// Goes over the body twice. The first pass collects the type and the points, as the class is known
// only from group 70. The second sets the values that all dimension classes share, once the object
// exists.
OdDbEntityPtr readDimension(DxfReaderContext& ctx) {
  OdGePoint3d p10, p11, p12, p13, p14, p15, p16;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  OdInt16 type = 0;
  double leader = 0, rot = 0, oblique = 0;
  std::string_view blockName, styleName;
  Body b = body(ctx);
  for (const DxfGroup& g : b) {
    // Bases 10 to 16 claim the codes 10 to 16, 20 to 26 and 30 to 36, so no two calls compete for
    // a group and the codes from 40 on reach the switch.
    if (coord(ctx, g, 10, p10) || coord(ctx, g, 11, p11) || coord(ctx, g, 12, p12) || coord(ctx, g, 13, p13) ||
        coord(ctx, g, 14, p14) || coord(ctx, g, 15, p15) || coord(ctx, g, 16, p16) || coord(ctx, g, 210, n))
      continue;
    switch (g.code) {
      case 70: type = ctx.int16(g); break;
      case 2: blockName = g.text; break;
      case 3: styleName = g.text; break;
      case 40: leader = ctx.real(g); break;
      case 50: rot = OdaToRadian(ctx.real(g)); break;
      case 52: oblique = OdaToRadian(ctx.real(g)); break;
      default: break;
    }
  }
  OdDbDimensionPtr d;
  // The low three bits are the kind and the higher ones are flags. A value of 162 (128 + 32 + 2)
  // gives 2, the angular dimension of two lines.
  switch (type & 7) {
    case 0: {
      auto e = odMakeObject<OdDbRotatedDimension>();
      // Definition points go in as read, in world coordinates, here and in the other kinds. Only
      // the text and block positions further down are in the OCS.
      e->setDimLinePoint(p10); e->setXLine1Point(p13); e->setXLine2Point(p14); e->setRotation(rot); e->setOblique(oblique);
      d = e;
      break;
    }
    case 1: {
      auto e = odMakeObject<OdDbAlignedDimension>();
      e->setDimLinePoint(p10); e->setXLine1Point(p13); e->setXLine2Point(p14); e->setOblique(oblique);
      d = e;
      break;
    }
    case 2: {
      auto e = odMakeObject<OdDb2LineAngularDimension>();
      // The second line runs from point 15 to point 10, and the arc point is 16. In the
      // three-point form below, 10 is the arc point and 15 the centre.
      e->setXLine1Start(p13); e->setXLine1End(p14); e->setXLine2Start(p15); e->setXLine2End(p10); e->setArcPoint(p16);
      d = e;
      break;
    }
    case 3: {
      auto e = odMakeObject<OdDbDiametricDimension>();
      // For a diameter point 10 lies on the far side of the circle, while for a radius it is the
      // centre. Point 15 is the chord point in both.
      e->setFarChordPoint(p10); e->setChordPoint(p15); e->setLeaderLength(leader);
      d = e;
      break;
    }
    case 4: {
      auto e = odMakeObject<OdDbRadialDimension>();
      e->setCenter(p10); e->setChordPoint(p15); e->setLeaderLength(leader);
      d = e;
      break;
    }
    case 5: {
      auto e = odMakeObject<OdDb3PointAngularDimension>();
      e->setArcPoint(p10); e->setXLine1Point(p13); e->setXLine2Point(p14); e->setCenterPoint(p15);
      d = e;
      break;
    }
    // Takes 6 and also 7, so d is set for every value of the three bits.
    default: {
      auto e = odMakeObject<OdDbOrdinateDimension>();
      e->setOrigin(p10); e->setDefiningPoint(p13); e->setLeaderEndPoint(p14);
      d = e;
      break;
    }
  }
  for (const DxfGroup& g : b) {
    switch (g.code) {
      case 1: d->setDimensionText(ctx.text(g)); break;
      case 42: d->setMeasurement(ctx.real(g)); break;
      case 53: d->setTextRotation(OdaToRadian(ctx.real(g))); break;
      case 51: d->setHorizontalRotation(OdaToRadian(ctx.real(g))); break;
      case 71: d->setAttachment(ctx.int16(g)); break;
      case 72: d->setLineSpacingStyle(ctx.int16(g)); break;
      case 41: d->setLineSpacingFactor(ctx.real(g)); break;
      default: break;
    }
  }
  n = odGeCleanNormal(n);
  // The whole value is passed, because the flags above the kind bits would otherwise be lost.
  d->setDimTypeFlags(type);
  d->setNormal(n);
  // The elevation is the height along the normal, so it is taken from p11 before the conversion.
  // Afterwards z would be a world coordinate.
  d->setElevation(p11.z);
  d->setTextPosition(odGeOcsToWorld(p11, n));
  d->setDimBlockPosition(odGeOcsToWorld(p12, n));
  setStyleAndBlock(ctx, *d, styleName, blockName);
  return d;
}

OdDbEntityPtr readArcDimension(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbArcDimension>();
  OdGePoint3d p10, p11, p12, p13, p14, p15;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  std::string_view blockName, styleName;
  // The entity name already fixes the class, so one pass is enough and values go straight into the
  // object.
  for (const DxfGroup& g : body(ctx)) {
    if (coord(ctx, g, 10, p10) || coord(ctx, g, 11, p11) || coord(ctx, g, 12, p12) || coord(ctx, g, 13, p13) ||
        coord(ctx, g, 14, p14) || coord(ctx, g, 15, p15) || coord(ctx, g, 210, n))
      continue;
    switch (g.code) {
      case 2: blockName = g.text; break;
      case 3: styleName = g.text; break;
      case 1: e->setDimensionText(ctx.text(g)); break;
      case 42: e->setMeasurement(ctx.real(g)); break;
      case 70: e->setDimTypeFlags(ctx.int16(g)); break;
      case 40: e->setArcStartParam(ctx.real(g)); break;
      case 41: e->setArcEndParam(ctx.real(g)); break;
      default: break;
    }
  }
  n = odGeCleanNormal(n);
  e->setNormal(n);
  // The definition points are in world coordinates and stay as read. Only the text and block
  // positions below are converted.
  e->setArcPoint(p10);
  e->setXLine1Point(p13);
  e->setXLine2Point(p14);
  e->setCenterPoint(p15);
  e->setTextPosition(odGeOcsToWorld(p11, n));
  e->setDimBlockPosition(odGeOcsToWorld(p12, n));
  setStyleAndBlock(ctx, *e, styleName, blockName);
  return e;
}

// Jogged radius: 10 centre, 12 override centre (in its own subclass), 13 jog
// point, 15 chord point, 50 jog angle.
OdDbEntityPtr readLargeRadialDimension(DxfReaderContext& ctx) {
  auto e = odMakeObject<OdDbRadialDimensionLarge>();
  OdGePoint3d p10, p11, p12, p13, p15;
  OdGeVector3d n = OdGeVector3d::kZAxis;
  std::string_view blockName, styleName;
  for (const DxfGroup& g : body(ctx)) {
    // A later group 12 replaces an earlier one, so the override centre from the entity's own
    // subclass wins over a 12 in the general dimension part before it.
    if (coord(ctx, g, 10, p10) || coord(ctx, g, 11, p11) || coord(ctx, g, 12, p12) || coord(ctx, g, 13, p13) ||
        coord(ctx, g, 15, p15) || coord(ctx, g, 210, n))
      continue;
    switch (g.code) {
      case 2: blockName = g.text; break;
      case 3: styleName = g.text; break;
      case 1: e->setDimensionText(ctx.text(g)); break;
      case 42: e->setMeasurement(ctx.real(g)); break;
      case 70: e->setDimTypeFlags(ctx.int16(g)); break;
      case 53: e->setTextRotation(OdaToRadian(ctx.real(g))); break;
      case 50: e->setJogAngle(OdaToRadian(ctx.real(g))); break;
      default: break;
    }
  }
  n = odGeCleanNormal(n);
  e->setNormal(n);
  e->setCenter(p10);
  // Point 12 is a world point here and not the block position, so it is not converted and no block
  // position is set for this class.
  e->setOverrideCenter(p12);
  e->setJogPoint(p13);
  e->setChordPoint(p15);
  e->setTextPosition(odGeOcsToWorld(p11, n));
  setStyleAndBlock(ctx, *e, styleName, blockName);
  return e;
}
}  // namespace

// Readers of entities with counted or nested structures and of the
// planar, image and solid kinds (DxfStructuredEntityReaders.cpp).
OdDbEntityPtr dxfReadLeader(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadMLeader(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadHatch(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadSolid(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadTrace(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadFace(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadViewport(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadImage(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadWipeout(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadMline(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadShape(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadTolerance(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadTable(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadMesh(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadRegion(DxfReaderContext& ctx);
OdDbEntityPtr dxfRead3dSolid(DxfReaderContext& ctx);
OdDbEntityPtr dxfReadBody(DxfReaderContext& ctx);

// Finds the reader for a name by exact, case-sensitive comparison. DXF files know only VERTEX, so
// for the VERTEX_ names the caller must already have settled the kind of vertex from its context.
DxfEntityReader dxfEntityReader(std::string_view name) {
  struct Entry {
    std::string_view name;
    DxfEntityReader read;
  };
  // The table is a compile-time constant, so a lookup does no setup. The names should stay unique,
  // since the search ends at the first match.
  static constexpr Entry kReaders[] = {
      {"LINE", readLine},
      {"3DLINE", readLine},
      {"POINT", readPoint},
      {"CIRCLE", readCircle},
      {"ARC", readArc},
      {"ELLIPSE", readEllipse},
      {"SPLINE", readSpline},
      {"RAY", readRayOrXline<OdDbRay>},
      {"XLINE", readRayOrXline<OdDbXline>},
      {"LWPOLYLINE", readLwPolyline},
      {"POLYLINE", readPolyline},
      {"VERTEX_2D", readVertex2d},
      {"VERTEX_3D", readVertexPoint<OdDb3dPolylineVertex>},
      {"VERTEX_MESH", readVertexPoint<OdDbPolygonMeshVertex>},
      {"VERTEX_PFACE", readVertexPoint<OdDbPolyFaceMeshVertex>},
      {"VERTEX_FACE", readFaceRecord},
      {"SEQEND", readSeqEnd},
      {"TEXT", readText},
      {"ATTDEF", readAttDef},
      {"ATTRIB", readAttrib},
      {"MTEXT", readMText},
      {"INSERT", readInsert},
      {"DIMENSION", readDimension},
      {"ARC_DIMENSION", readArcDimension},
      {"LARGE_RADIAL_DIMENSION", readLargeRadialDimension},
      {"LEADER", dxfReadLeader},
      {"MULTILEADER", dxfReadMLeader},
      {"MLEADER", dxfReadMLeader},
      {"HATCH", dxfReadHatch},
      {"SOLID", dxfReadSolid},
      {"TRACE", dxfReadTrace},
      {"3DFACE", dxfReadFace},
      {"VIEWPORT", dxfReadViewport},
      {"IMAGE", dxfReadImage},
      {"WIPEOUT", dxfReadWipeout},
      {"MLINE", dxfReadMline},
      {"SHAPE", dxfReadShape},
      {"TOLERANCE", dxfReadTolerance},
      {"ACAD_TABLE", dxfReadTable},
      {"MESH", dxfReadMesh},
      {"REGION", dxfReadRegion},
      {"3DSOLID", dxfRead3dSolid},
      {"BODY", dxfReadBody},
  };
  for (const Entry& e : kReaders)
    if (e.name == name) return e.read;
  // A null pointer means that the name has no reader, so the caller has to test the result before
  // calling it.
  return nullptr;
}

// Reads the part that body() leaves out: the groups up to the first subclass marker other than
// AcDbEntity. In files without markers there is no such border, and it goes over all groups up to
// the extended data.
void dxfReadEntityCommon(DxfReaderContext& ctx, OdDbEntity* ent, bool& paperSpace) {
  const std::vector<DxfGroup>& gs = ctx.groups;
  bool anyMarker = false;
  std::string proxy;
  for (const DxfGroup& g : gs) {
    if (g.code >= 1000) break;
    if (g.code == 100) {
      // Stands outside the switch, so it ends the loop: from here on the codes belong to the
      // entity's own class.
      if (g.text != "AcDbEntity") break;
      anyMarker = true;
      continue;
    }
    switch (g.code) {
      case 8: ent->setLayer(ctx.layerByName(g.text)); break;
      case 6: {
        OdDbObjectId lt = ctx.linetypeByName(g.text);
        // An unknown linetype name leaves the entity with the linetype it already has.
        if (!lt.isNull()) ent->setLinetype(lt);
        break;
      }
      case 62: {
        OdInt16 c = ctx.int16(g);
        // A true colour wins in either order: a 420 read earlier blocks the index here, and one
        // read later overwrites it. A negative index counts by its absolute value, so -7 is stored
        // as 7.
        if (!ent->entityColor().isByColor()) ent->setColorIndex(c < 0 ? OdInt16(-c) : c);
        break;
      }
      case 420: {
        OdInt32 rgb = ctx.int32(g);
        OdCmEntityColor c(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
        ent->setColor(c);
        break;
      }
      case 440: {
        OdCmTransparency t;
        t.serializeIn(OdUInt32(ctx.int32(g)));
        ent->setTransparency(t);
        break;
      }
      case 370: ent->setLineWeight(ctx.lineWeight(g)); break;
      case 48: ent->setLinetypeScale(ctx.real(g)); break;
      case 60: ent->setVisibility(ctx.int16(g) ? OdDb::kInvisible : OdDb::kVisible); break;
      // Written only when group 67 is present, so the caller has to give paperSpace its starting
      // value.
      case 67: paperSpace = ctx.int16(g) != 0; break;
      case 347: ent->setMaterial(ctx.ref(g)); break;
      case 390: ent->setPlotStyleName(ctx.ref(g)); break;
      // Without a marker the loop also passes the entity's own groups, where a 310 may be other
      // binary data. The bytes count as proxy graphics only after AcDbEntity was seen, and several
      // groups are joined in file order.
      case 310: if (anyMarker) proxy.append(dxfGroupBytes(g)); break;
      default: break;
    }
  }
  // Set once with the complete data, and not at all when there is none.
  if (!proxy.empty()) ent->setProxyGraphics(std::move(proxy));
}
// clang-format on
