#include "OdGiDimBlockBuilder.h"

#include "OdDbBlockReference.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbCurves.h"
#include "OdDbDatabase.h"
#include "OdDbFaces.h"
#include "OdDbTexts.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

OdCmEntityColor aciColor(OdInt32 index) {
  if (index == 0) return OdCmEntityColor(OdCmEntityColor::kByBlock);
  if (index == 256) return OdCmEntityColor(OdCmEntityColor::kByLayer);
  OdCmEntityColor c;
  c.setColorIndex(OdInt16(std::clamp<OdInt32>(index, 1, 255)));
  return c;
}

// Arrow blocks that end the dimension line without covering it (strokes,
// dots and nothing): the line is not shortened for them.
bool untrimmedArrow(const std::wstring& upper) {
  static const std::wstring names[] = {L"_ARCHTICK", L"_OBLIQUE", L"_INTEGRAL", L"_NONE", L"_DOTSMALL",
                                       L"_SMALL",    L"_ORIGIN",  L"_ORIGIN2",  L"_DOT"};
  return std::find(std::begin(names), std::end(names), upper) != std::end(names);
}

std::wstring upper(const OdString& s) {
  std::wstring u = s.wide();
  for (auto& c : u) c = wchar_t(std::towupper(c));
  return u;
}

}  // namespace

OdGiDimBlockBuilder::OdGiDimBlockBuilder(const OdDbDimension& dim, TextMeasure measure)
    : m_dim(dim), m_vars(OdGiDimVars::of(dim)), m_measure(std::move(measure)) {
  m_normal = dim.normal();
  if (m_normal.isZeroLength() || !std::isfinite(m_normal.x + m_normal.y + m_normal.z)) m_normal = OdGeVector3d::kZAxis;
  m_normal = m_normal.normal();
  m_planeX = OdGeMatrix3d::arbitraryXAxis(m_normal);
  if (!m_measure) m_measure = [](const std::wstring& s, double h) { return 0.7 * h * double(s.size()); };
}

void OdGiDimBlockBuilder::styleEntity(OdDbEntity& e, OdInt16 colorCode, OdInt16 weightCode,
                                      OdInt16 linetypeCode) const {
  // On layer "0", as in a dimension's block: the dimension's layer shows through.
  if (OdDbDatabase* db = m_dim.database()) e.setLayer(db->getLayerZeroId());
  const OdGiDimVars::Value* color = m_vars.find(colorCode);
  if (color && color->rgb >= 0) {
    OdCmEntityColor c;
    c.setRGB(OdUInt8(color->rgb >> 16), OdUInt8(color->rgb >> 8), OdUInt8(color->rgb));
    e.setColor(c);
  } else {
    e.setColor(aciColor(m_vars.integer(colorCode)));
  }
  if (weightCode) {
    const OdInt32 w = m_vars.integer(weightCode);
    if (w >= -3 && w <= 211) e.setLineWeight(OdDb::LineWeight(w));
  }
  if (linetypeCode) {
    const OdDbObjectId lt = m_vars.id(linetypeCode);
    if (!lt.isNull()) e.setLinetype(lt);
  }
}

void OdGiDimBlockBuilder::line(const OdGePoint3d& a, const OdGePoint3d& b, Part part) {
  if (!finite(a) || !finite(b) || (a - b).isZeroLength()) return;
  auto l = odMakeObject<OdDbLine>();
  l->setStartPoint(a);
  l->setEndPoint(b);
  l->setNormal(m_normal);
  if (part == kDimLine) styleEntity(*l, 176, 371, 345);
  else styleEntity(*l, 177, 372, part == kExtLine1 ? 346 : 347);
  m_entities.push_back(l);
}

void OdGiDimBlockBuilder::arc(const OdGePoint3d& center, double radius, double start, double end, Part part) {
  if (!finite(center) || !(radius > 0) || !std::isfinite(radius + start + end)) return;
  auto a = odMakeObject<OdDbArc>();
  a->setCenter(center);
  a->setRadius(radius);
  a->setStartAngle(start);
  a->setEndAngle(end);
  a->setNormal(m_normal);
  styleEntity(*a, part == kDimLine ? 176 : 177, part == kDimLine ? 371 : 372, part == kDimLine ? 345 : 0);
  m_entities.push_back(a);
}

OdString OdGiDimBlockBuilder::arrowName(int which) const {
  auto block = odOpen<OdDbBlockTableRecord>(m_vars.arrowBlock(which));
  return block ? block->getName() : OdString();
}

double OdGiDimBlockBuilder::arrowTrim(int which) const {
  const std::wstring name = upper(arrowName(which));
  if (m_vars.tickSize() > 0 || untrimmedArrow(name)) return 0;
  return m_vars.arrowSize();
}

bool OdGiDimBlockBuilder::arrowIsTick(int which) const {
  const std::wstring name = upper(arrowName(which));
  return m_vars.tickSize() > 0 || name == L"_ARCHTICK" || name == L"_OBLIQUE";
}

void OdGiDimBlockBuilder::arrow(int which, const OdGePoint3d& tip, const OdGeVector3d& pointing) {
  if (!finite(tip) || pointing.isZeroLength() || !std::isfinite(pointing.x + pointing.y + pointing.z)) return;
  const OdGeVector3d along = pointing.normal();
  const double size = m_vars.arrowSize();
  const OdDbObjectId blockId = m_vars.arrowBlock(which);
  if (m_vars.tickSize() > 0) {  // oblique strokes of dimtsz instead of arrowheads
    const OdGeVector3d diag = (along + m_normal.crossProduct(along)) * (m_vars.tickSize() * 0.5);
    line(tip - diag, tip + diag, kDimLine);
    return;
  }
  if (auto block = odOpen<OdDbBlockTableRecord>(blockId)) {
    auto ref = odMakeObject<OdDbBlockReference>();
    ref->setBlockTableRecord(blockId);
    ref->setPosition(tip);
    ref->setNormal(m_normal);
    ref->setScaleFactors(OdGeScale3d(size, size, size));
    ref->setRotation(m_planeX.angleTo(along, m_normal));
    styleEntity(*ref, 176, 371, 0);
    m_entities.push_back(ref);
    return;
  }
  // Closed filled arrowhead: a triangle a sixth of its length wide on each side.
  const OdGeVector3d side = m_normal.crossProduct(along) * (size / 6.0);
  const OdGePoint3d base = tip - along * size;
  auto solid = odMakeObject<OdDbSolid>();
  solid->setPointAt(0, base + side);
  solid->setPointAt(1, base - side);
  solid->setPointAt(2, tip);
  solid->setPointAt(3, tip);
  solid->setNormal(m_normal);
  styleEntity(*solid, 176, 371, 0);
  m_entities.push_back(solid);
}

OdGeVector3d OdGiDimBlockBuilder::readable(const OdGeVector3d& dir, bool horizontal) const {
  if (horizontal || dir.isZeroLength()) return m_planeX;
  const OdGeVector3d planeY = m_normal.crossProduct(m_planeX);
  OdGeVector3d d = dir.normal();
  const double x = d.dotProduct(m_planeX), y = d.dotProduct(planeY);
  if (x < -1e-9 || (std::fabs(x) <= 1e-9 && y < 0)) d = -d;
  return d;
}

void OdGiDimBlockBuilder::text(const std::wstring& contents, const OdGePoint3d& position,
                               const OdGeVector3d& direction) {
  if (contents.empty() || !finite(position)) return;
  auto t = odMakeObject<OdDbMText>();
  t->setContents(OdString(contents));
  t->setLocation(position);
  t->setNormal(m_normal);
  OdGeVector3d dir = direction.isZeroLength() ? m_planeX : direction.normal();
  if (std::isfinite(m_dim.textRotation()) && m_dim.textRotation() != 0)
    dir = OdGeVector3d(m_planeX).rotateBy(m_dim.textRotation(), m_normal);
  t->setDirection(dir);
  t->setTextHeight(m_vars.textHeight());
  t->setAttachment(OdDbMText::kMiddleCenter);
  OdDbObjectId style = m_vars.id(340);
  if (style.isNull() && m_dim.database()) style = m_dim.database()->getTEXTSTYLE();
  t->setTextStyle(style);
  styleEntity(*t, 178, 0, 0);
  m_entities.push_back(t);
}

double OdGiDimBlockBuilder::textWidth(const std::wstring& contents) const {
  const double w = m_measure(contents, m_vars.textHeight());
  return std::isfinite(w) && w > 0 ? w : 0;
}

std::wstring OdGiDimBlockBuilder::measuredText(double value, OdGiDimMeasure kind, const std::wstring& symbol) const {
  if (kind == OdGiDimMeasure::kLinear) {
    const double factor = m_vars.real(144);
    if (std::isfinite(factor) && factor != 0) value *= std::fabs(factor);
  }
  return odGiDimensionText(m_dim.dimensionText().wide(), value, kind, symbol, m_vars);
}

OdGePoint3d OdGiDimBlockBuilder::textPosition(const OdGePoint3d& dflt) const {
  const OdGePoint3d stored = m_dim.textPosition();
  const bool moved = (m_dim.dimTypeFlags() & 128) != 0;
  // A text position at exactly the origin is one that was never set, unless
  // the user placed the text there.
  if (finite(stored) && (moved || stored.x != 0 || stored.y != 0 || stored.z != 0)) return stored;
  return dflt;
}

std::vector<OdDbEntityPtr> odGiBuildDimensionBlock(const OdDbDimension& dim, OdGiDimBlockBuilder::TextMeasure measure) {
  OdGiDimBlockBuilder b(dim, std::move(measure));
  if (OdDbRotatedDimension::cast(const_cast<OdDbDimension*>(&dim)) ||
      OdDbAlignedDimension::cast(const_cast<OdDbDimension*>(&dim)))
    odGiBuildLinearDimension(b);
  else if (OdDbOrdinateDimension::cast(const_cast<OdDbDimension*>(&dim))) odGiBuildOrdinateDimension(b);
  else if (OdDbRadialDimension::cast(const_cast<OdDbDimension*>(&dim)) ||
           OdDbDiametricDimension::cast(const_cast<OdDbDimension*>(&dim)) ||
           OdDbRadialDimensionLarge::cast(const_cast<OdDbDimension*>(&dim)))
    odGiBuildRadialDimension(b);
  else odGiBuildAngularDimension(b);
  return b.take();
}
