// Leaders, tolerances, multilines, images, wipeouts, multileaders and
// meshes as DWG objects, for the entity table of DwgModelFromDbEntities.cpp.
// Each fills the fields the DWG field lists write; the reader's builder
// (DwgBuildStructured.cpp) is the reverse.
#include "DwgModelFromDbStructured.h"

#include <algorithm>
#include <string_view>

namespace {

void leaderFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbLeader::cast(ent);
  o.type = DwgType::Leader;
  auto& x = dwgFieldsEmplace<DwgLeaderData>(o.fields);
  for (const OdGePoint3d& p : e->vertices()) x.points.push_back(dwgPoint(p));
  const OdGeVector3d xDir = e->horizontalDirection();
  // The hook line's point sits before the last vertex; the file keeps the
  // leader's own points and a flag saying which way the hook goes.
  if (e->hasHookLine() && x.points.size() >= 3) {
    const DwgPoint3 hook = x.points[x.points.size() - 2], tip = x.points.back();
    x.hookOnXDir = (hook.x - tip.x) * xDir.x + (hook.y - tip.y) * xDir.y + (hook.z - tip.z) * xDir.z > 0;
    x.points.erase(x.points.end() - 2);
  }
  x.annotType = std::int16_t(e->annoType());
  x.pathType = e->isSplined() ? 1 : 0;
  if (!x.points.empty()) x.origin = x.points.front();
  x.normal = dwgPoint(e->normal());
  x.xDir = dwgPoint(xDir);
  x.offset = dwgPoint(e->annotationOffset());
  x.boxHeight = e->annoHeight();
  x.boxWidth = e->annoWidth();
  x.arrowHead = e->hasArrowHead();
  x.annotation = m.h(e->annotationObjId());
  x.dimStyle = m.h(e->dimensionStyle());
  m.noteLeader(o.handle, e->hasHookLine());
}

void toleranceFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbFcf::cast(ent);
  o.type = DwgType::Tolerance;
  auto& x = o.fields.emplace<DwgToleranceData>();
  // The database keeps the lines joined by "^J", as DXF files do; the DWG
  // object has line breaks.
  std::wstring_view text(e->text().c_str());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == L"^J") {
      x.text += L"\r\n";
      ++i;
    } else {
      x.text += text[i];
    }
  }
  x.insertion = dwgPoint(e->location());
  x.xDir = dwgPoint(e->direction());
  x.normal = dwgPoint(e->normal());
  x.dimStyle = m.h(e->dimensionStyle());
}

void mlineFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbMline::cast(ent);
  o.type = DwgType::MLine;
  auto& x = o.fields.emplace<DwgMLineData>();
  x.scale = e->scale();
  x.justification = std::uint8_t(e->justification());
  x.base = dwgPoint(e->startPoint());
  x.normal = dwgPoint(e->normal());
  x.openClosed = e->flags();
  // Every vertex holds the parameters of each element, as many as the
  // element count says.
  const std::size_t lines = std::size_t(std::clamp<int>(e->numElements(), 0, 255));
  x.lines = std::uint8_t(lines);
  const auto copy = [lines](const OdArray<OdArray<double>>& from, std::vector<std::vector<double>>& to) {
    to.resize(lines);
    for (std::size_t l = 0; l < lines && l < from.size(); ++l) to[l].assign(from[l].begin(), from[l].end());
  };
  for (const OdDbMlineVertex& v : e->vertices()) {
    DwgMLineVertex& y = x.vertices.emplace_back();
    y.pos = dwgPoint(v.position);
    y.dir = dwgPoint(v.direction);
    y.miter = dwgPoint(v.miter);
    copy(v.elementParams, y.params);
    copy(v.fillParams, y.fills);
  }
  x.style = m.h(e->style());
}

// IMAGE and WIPEOUT share one field list; a wipeout has no image definition.
void imageFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbRasterImage::cast(ent);
  o.type = m.classNumber(OdDbWipeout::cast(ent) ? "WIPEOUT" : "IMAGE");
  auto& x = o.fields.emplace<DwgImageData>();
  x.origin = dwgPoint(e->origin());
  x.u = dwgPoint(e->uVector());
  x.v = dwgPoint(e->vVector());
  x.size = {e->imageSize().x, e->imageSize().y};
  x.display = e->displayOptions();
  x.clipping = e->isClipped();
  x.brightness = std::uint8_t(e->brightness());
  x.contrast = std::uint8_t(e->contrast());
  x.fade = std::uint8_t(e->fade());
  // The file's rectangle has two corners, those it is drawn by: points past
  // the second are left out, and one point is none. Any other boundary is a
  // polygon (one without points reads back as the rectangle an image starts
  // with).
  for (const OdGePoint2d& p : e->clipBoundary()) x.clip.push_back(dwgPoint(p));
  const bool rect = e->clipBoundaryType() == OdDbRasterImage::kRect;
  if (rect && x.clip.size() != 2) x.clip.resize(x.clip.size() > 2 ? 2 : 0);
  x.clipType = rect && x.clip.size() == 2 ? 1 : 2;
  x.imageDef = m.h(e->imageDefId());
}

void mleaderContent(DwgModelMaker& m, const OdDbMLeaderContext& cx, DwgMLeaderData& x) {
  x.scale = cx.scale;
  x.contentBase = dwgPoint(cx.contentBasePoint);
  x.textHeight = cx.textHeight;
  x.arrowSize = cx.arrowSize;
  x.landingGap = cx.landingGap;
  x.hasText = cx.hasMText;
  x.text = cx.text.c_str();
  x.textLocation = dwgPoint(cx.textLocation);
  x.textDirection = dwgPoint(cx.textDirection);
  x.textNormal = dwgPoint(cx.textNormal);
  x.textRotation = cx.textRotation;
  x.textWidth = cx.textWidth;
  x.textHeightDefined = cx.textDefinedHeight;
  x.lineSpacing = cx.lineSpacingFactor;
  x.lineSpacingStyle = cx.lineSpacingStyle;
  x.textAttachment = cx.textAttachment;
  x.flowDirection = cx.flowDirection;
  x.textStyle = m.h(cx.textStyle);
  x.textColor = dwgColor(cx.textColor);
  // The file has block content only where there is no text.
  x.hasBlock = cx.hasBlock && !cx.hasMText;
  x.block = m.h(cx.blockId);
  x.blockLocation = dwgPoint(cx.blockPosition);
  x.blockScale = {cx.blockScale.sx, cx.blockScale.sy, cx.blockScale.sz};
  x.blockRotation = cx.blockRotation;
  x.blockNormal = dwgPoint(cx.blockNormal);
  x.blockColor = dwgColor(cx.blockColor);
  x.planeOrigin = dwgPoint(cx.planeOrigin);
  x.planeX = dwgPoint(cx.planeXDir);
  x.planeY = dwgPoint(cx.planeYDir);
  std::int32_t rootIndex = 0;
  for (const OdDbMLeaderRoot& r : cx.roots) {
    DwgMLeaderRoot& y = x.roots.emplace_back();
    y.connection = dwgPoint(r.connectionPoint);
    y.direction = dwgPoint(r.direction);
    y.landing = r.doglegLength;
    y.hasDogleg = r.hasDogleg;
    y.index = rootIndex++;
    for (const OdDbMLeaderLine& l : r.lines) {
      DwgMLeaderLine& z = y.lines.emplace_back();
      for (const OdGePoint3d& p : l.points) z.points.push_back(dwgPoint(p));
      z.index = l.index;
    }
  }
}

void mleaderFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbMLeader::cast(ent);
  o.type = m.classNumber("MULTILEADER");
  auto& x = dwgFieldsEmplace<DwgMLeaderData>(o.fields);
  mleaderContent(m, e->context(), x);
  x.style = m.h(e->leaderStyle());
  x.leaderType = std::int16_t(e->leaderLineType());
  x.lineColor = dwgColor(e->leaderLineColor());
  x.lineType = m.h(e->leaderLineTypeId());
  x.lineWeight = std::int32_t(e->leaderLineWeight());
  x.landing = e->enableLanding();
  x.dogleg = e->enableDogleg();
  x.arrow = m.h(e->arrowSymbolId());
  x.contentType = std::int16_t(e->contentType());
}

void meshFields(DwgModelMaker& m, const OdDbEntity* ent, DwgObject& o) {
  auto* e = OdDbSubDMesh::cast(ent);
  o.type = m.classNumber("MESH");
  auto& x = o.fields.emplace<DwgMeshData>();
  x.level = e->subDLevel();
  for (const OdGePoint3d& p : e->vertices()) x.vertices.push_back(dwgPoint(p));
  x.faces.assign(e->faceList().begin(), e->faceList().end());
  x.edges.assign(e->edgeList().begin(), e->edgeList().end());
  if (x.edges.size() % 2) x.edges.pop_back();
  // One crease per edge.
  x.creases.assign(e->edgeCreases().begin(), e->edgeCreases().end());
  x.creases.resize(x.edges.size() / 2);
}

}  // namespace

const char* dwgAnnotationEntityName(const OdDbEntity* e) {
  if (OdDbLeader::cast(e)) return "LEADER";
  if (OdDbFcf::cast(e)) return "TOLERANCE";
  if (OdDbMline::cast(e)) return "MLINE";
  if (OdDbWipeout::cast(e)) return "WIPEOUT";
  if (OdDbRasterImage::cast(e)) return "IMAGE";
  if (OdDbMLeader::cast(e)) return "MULTILEADER";
  if (OdDbSubDMesh::cast(e)) return "MESH";
  return nullptr;
}

bool dwgAnnotationEntityFields(DwgModelMaker& m, const OdDbEntity* e, DwgObject& o) {
  if (OdDbLeader::cast(e)) leaderFields(m, e, o);
  else if (OdDbFcf::cast(e)) toleranceFields(m, e, o);
  else if (OdDbMline::cast(e)) mlineFields(m, e, o);
  else if (OdDbRasterImage::cast(e)) imageFields(m, e, o);
  else if (OdDbMLeader::cast(e)) mleaderFields(m, e, o);
  else if (OdDbSubDMesh::cast(e)) meshFields(m, e, o);
  else return false;
  return true;
}
