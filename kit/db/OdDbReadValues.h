// What both drawing readers (DXF and DWG) do alike with values read from a
// file: enumerations and small numbers are kept within the range the
// database knows, and every object is added under the handle it had unless
// another object already holds that handle. One rule per value, so that a
// drawing reads alike from either format.
#pragma once
#include "OdCmColor.h"
#include "OdDbEnums.h"
#include "OdDbHatch.h"
#include "OdDbLeaders.h"
#include "OdDbMline.h"
#include "OdDbObjectId.h"
#include "OdDbTexts.h"

#include <algorithm>
#include <cstdint>

class OdDbAuditInfo;
class OdDbDatabase;
class OdDbObject;

// Adds `obj` under `handle`. A handle that another object of the drawing
// holds already is reported to `audit` (when given) and the object gets a
// new handle instead; a null handle gets a new one without a report.
OdDbObjectId odDbAddReadObject(OdDbDatabase& db, OdDbObject* obj, OdDbObjectId owner, OdDbHandle handle,
                               OdDbAuditInfo* audit);

namespace oddbread {
template <class E>
E within(std::int64_t v, E lo, E hi) {
  return E(std::clamp<std::int64_t>(v, std::int64_t(lo), std::int64_t(hi)));
}
}  // namespace oddbread

inline OdDb::TextHorzMode odDbTextHorzMode(std::int64_t v) { return oddbread::within(v, OdDb::kTextLeft, OdDb::kTextFit); }
inline OdDb::TextVertMode odDbTextVertMode(std::int64_t v) { return oddbread::within(v, OdDb::kTextBase, OdDb::kTextTop); }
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
// Degrees of splines and of spline edges of hatch boundaries.
inline int odDbSplineDegree(std::int64_t v) { return int(std::clamp<std::int64_t>(v, 1, 25)); }
// Brightness, contrast and fade of images, in percent.
inline OdInt8 odDbImagePercent(std::int64_t v) { return OdInt8(std::clamp<std::int64_t>(v, 0, 100)); }
