// What both drawing readers (DXF and DWG) do alike with values read from a
// file: enumerations and small numbers are kept within the range the
// database knows, and every object is added under the handle it had unless
// another object already holds that handle. One rule per value, so that a
// drawing reads alike from either format.
#pragma once
#include "OdCmColor.h"
#include "OdDbCurves.h"
#include "OdDbEnums.h"
#include "OdDbHatch.h"
#include "OdDbLeaders.h"
#include "OdDbMline.h"
#include "OdDbRasterImage.h"
#include "OdDbObjectId.h"
#include "OdDbTexts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <string>
#include <string_view>

class OdDbAuditInfo;
class OdDbDatabase;
class OdDbObject;

// Adds `obj` under `handle`. A handle that another object of the drawing
// holds already is reported to `audit` (when given) and the object gets a
// new handle instead; a null handle gets a new one without a report.
OdDbObjectId odDbAddReadObject(OdDbDatabase& db, OdDbObject* obj, OdDbObjectId owner, OdDbHandle handle,
                               OdDbAuditInfo* audit);

namespace oddbread {
template <class E> E within(std::int64_t v, E lo, E hi) {
  return E(std::clamp<std::int64_t>(v, std::int64_t(lo), std::int64_t(hi)));
}
}  // namespace oddbread

inline OdDb::TextHorzMode odDbTextHorzMode(std::int64_t v) {
  return oddbread::within(v, OdDb::kTextLeft, OdDb::kTextFit);
}
inline OdDb::TextVertMode odDbTextVertMode(std::int64_t v) {
  return oddbread::within(v, OdDb::kTextBase, OdDb::kTextTop);
}
inline OdDbMText::AttachmentPoint odDbMTextAttachment(std::int64_t v) {
  return oddbread::within(v, OdDbMText::AttachmentPoint(1), OdDbMText::AttachmentPoint(9));
}
inline OdDbMText::FlowDirection odDbMTextFlow(std::int64_t v) {
  return oddbread::within(v, OdDbMText::kLtoR, OdDbMText::kByStyle);
}
inline OdDbHatch::HatchStyle odDbHatchStyle(std::int64_t v) {
  return oddbread::within(v, OdDbHatch::kNormal, OdDbHatch::kIgnore);
}
inline OdDbHatch::HatchPatternType odDbHatchPatternType(std::int64_t v) {
  return oddbread::within(v, OdDbHatch::kUserDefined, OdDbHatch::kCustomDefined);
}
inline OdDbMline::Justification odDbMlineJustification(std::int64_t v) {
  return oddbread::within(v, OdDbMline::kTop, OdDbMline::kBottom);
}
inline OdDbLeader::AnnoType odDbLeaderAnnoType(std::int64_t v) {
  return oddbread::within(v, OdDbLeader::kMText, OdDbLeader::kNoAnno);
}
inline OdDbMLeader::LeaderType odDbMLeaderType(std::int64_t v) {
  return oddbread::within(v, OdDbMLeader::kInVisibleLeader, OdDbMLeader::kSplineLeader);
}
inline OdDbMLeader::ContentType odDbMLeaderContent(std::int64_t v) {
  return oddbread::within(v, OdDbMLeader::kNoneContent, OdDbMLeader::kToleranceContent);
}
inline OdDb::RenderMode odDbRenderMode(std::int64_t v) {
  return oddbread::within(v, OdDb::RenderMode(0), OdDb::RenderMode(6));
}
// A layer's colour: ByLayer, ByBlock and None, which a layer cannot have,
// read as white.
inline OdCmColor odDbLayerColor(OdCmColor c) {
  if (c.isByLayer() || c.isByBlock() || c.isNone()) c.setColorIndex(7);
  return c;
}
// A line weight given in hundredths of a millimetre: one of the standard
// weights or ByLayer (-1), ByBlock (-2), Default (-3); any other number
// reads as Default.
inline OdDb::LineWeight odDbLineWeight(std::int64_t v) {
  static constexpr std::int64_t kValid[] = {0,  5,  9,  13,  15,  18,  20,  25,  30,  35,  40, 50, 53, 60,
                                            70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
  return std::find(std::begin(kValid), std::end(kValid), v) == std::end(kValid) ? OdDb::kLnWtByLwDefault
                                                                                : OdDb::LineWeight(v);
}
// The number of lines of a multiline: a style has 16 at most.
inline OdInt16 odDbMlineElements(std::int64_t v) { return OdInt16(std::clamp<std::int64_t>(v, 0, 16)); }
// Degrees of splines and of spline edges of hatch boundaries.
inline int odDbSplineDegree(std::int64_t v) { return int(std::clamp<std::int64_t>(v, 1, 25)); }
// The lines of a tolerance's text are kept joined by "^J", as text DXF
// files write them; DWG and binary DXF files may break them with line ends.
inline OdString odDbFcfText(std::wstring_view text) {
  std::wstring joined;
  for (wchar_t c : text) {
    if (c == L'\n') joined += L"^J";
    else if (c != L'\r') joined += c;
  }
  return OdString(joined);
}
// The kind of an image's clip boundary, whose points are read already: 1 a
// rectangle, any other a polygon; a boundary without points is the
// rectangle an image starts with. A rectangle is two corners: points past
// the second are left out, and a single point is none (the whole image),
// as the boundary is drawn.
inline void odDbSetClipBoundaryType(OdDbRasterImage& e, std::int64_t kind) {
  auto& clip = e.clipBoundary();
  if (kind == 1 || clip.isEmpty()) {
    if (clip.size() != 2) clip.resize(clip.size() > 2 ? 2 : 0);
    e.setClipBoundaryType(OdDbRasterImage::kRect);
  } else {
    e.setClipBoundaryType(OdDbRasterImage::kPoly);
  }
}
// A symbol table record's name as the readers keep it: at most 2049
// characters, the longest value a DXF file gives a name, which every DWG
// version holds too. A longer name is cut there (never inside a character
// of two UTF-16 units), in every place a name is set or looked up, so that
// references by name still find their record.
inline OdString odDbSymbolName(const OdString& name) {
  constexpr std::size_t kMaxCharacters = 2049;
  const std::wstring& w = name.wide();
  if (w.size() <= kMaxCharacters) return name;
  std::size_t units = 0;
  for (std::size_t chars = 0; units < w.size() && chars < kMaxCharacters; ++chars) {
    const bool pair = sizeof(wchar_t) == 2 && w[units] >= 0xD800 && w[units] < 0xDC00 && units + 1 < w.size() &&
                      w[units + 1] >= 0xDC00 && w[units + 1] < 0xE000;
    units += pair ? 2 : 1;
  }
  return OdString(w.substr(0, units));
}
// An arc's start or end angle as the readers keep it: one beyond a full
// turn either way is brought within it. Converting so large an angle
// between radians and degrees, as the formats store it, would move its
// point; within a turn the conversion keeps it.
inline double odDbArcAngle(double radians) {
  return std::fabs(radians) > Oda2PI ? std::fmod(radians, Oda2PI) : radians;
}
// Brightness, contrast and fade of images, in percent.
inline OdInt8 odDbImagePercent(std::int64_t v) { return OdInt8(std::clamp<std::int64_t>(v, 0, 100)); }

// An ellipse whose ratio is over 1 has its minor axis longer than its major
// one (some writers store it so): the axes are swapped, as readers of the
// formats do, so that the major axis is the longest and the ratio at most 1.
// The same points follow with parameters a quarter turn earlier.
inline void odDbNormalizeEllipseAxes(OdDbEllipse& e) {
  const double ratio = e.radiusRatio();
  const OdGeVector3d major = e.majorAxis();
  if (!(ratio > 1) || !std::isfinite(ratio) || major.isZeroLength()) return;
  const OdGeVector3d axis = e.normal();
  e.setMajorAxis(axis.crossProduct(major - axis * axis.dotProduct(major)) * ratio);
  e.setRadiusRatio(1 / ratio);
  e.setStartParam(e.startParam() - OdaPI2);
  e.setEndParam(e.endParam() - OdaPI2);
}
