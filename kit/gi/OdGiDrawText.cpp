// Draw functions of single-line texts: TEXT, ATTRIB and ATTDEF, with their
// alignments, width factor, oblique angle and mirroring flags.
#include "OdDbBlockTableRecord.h"
#include "OdDbTexts.h"
#include "OdGiDrawFunctions.h"
#include "OdGiTextSupport.h"

#include <cmath>

namespace {

OdGeVector3d unitNormal(const OdGeVector3d& n) { return n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal(); }

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Places and sends a single-line text with the given message.
void drawSingleLine(const OdDbText& text, const OdString& message, OdGiWorldDraw& wd) {
  if (message.isEmpty()) return;
  OdGiTextStyle style = odGiTextStyleFor(text.textStyle(), wd);
  double height = text.height();
  if (!(height > 0) || !std::isfinite(height)) height = style.textSize();
  if (!(height > 0) || !std::isfinite(height)) return;
  double widthFactor = text.widthFactor();
  if (!(widthFactor > 0) || !std::isfinite(widthFactor)) widthFactor = style.xScale() > 0 ? style.xScale() : 1.0;
  const double rotation = std::isfinite(text.rotation()) ? text.rotation() : 0.0;

  const std::wstring expanded = odGiExpandNumericCodes(message.wide());
  const std::wstring shown = odGiDecodePercentCodes(expanded);
  const OdGiTrueTypeFont* font = odGiFontOf(style);
  double width = odGiTextWidth(style, shown, height, widthFactor);

  // Baseline axes in the text's plane: x along the rotation, y up the characters.
  const OdGeVector3d normal = unitNormal(text.normal());
  OdGeVector3d xAxis = OdGeMatrix3d::arbitraryXAxis(normal);
  xAxis.rotateBy(rotation, normal);
  OdGeVector3d yAxis = normal.crossProduct(xAxis);

  const OdGePoint3d first = text.position();
  const OdGePoint3d second = text.alignmentPoint();
  OdGePoint3d anchor = first;
  double horizontal = 0;  // share of the width left of the anchor
  double vertical = 0;    // distance of the baseline below the anchor, in heights
  const auto hmode = text.horizontalMode();
  const auto vmode = text.verticalMode();
  const bool twoPoints = hmode == OdDb::kTextAlign || hmode == OdDb::kTextFit;
  if (twoPoints && finite(second) && shown.size() > 0) {
    // Aligned and fit texts fill the span between the two points: aligned
    // keeps its proportions (the height follows), fit keeps its height. Two
    // points that coincide span nothing: the text keeps its height and
    // rotation from the first point.
    OdGeVector3d span = second - first;
    span -= normal * span.dotProduct(normal);
    const double length = span.length();
    if (length > 1e-9 * std::max(1.0, height) && width > 0) {
      xAxis = span / length;
      yAxis = normal.crossProduct(xAxis);
      if (hmode == OdDb::kTextAlign) height *= length / width;
      else widthFactor *= length / width;
      width = length;
      // A backward text still fills the span: it starts at the second point
      // and runs back to the first.
      if (text.isMirroredInX()) anchor = second;
    }
  } else if (!text.isDefaultAlignment() && finite(second)) {
    anchor = second;
    if (hmode == OdDb::kTextCenter || hmode == OdDb::kTextMid) horizontal = 0.5;
    else if (hmode == OdDb::kTextRight) horizontal = 1.0;
    if (hmode == OdDb::kTextMid) {
      vertical = 0.5;
    } else {
      switch (vmode) {
        case OdDb::kTextBottom: vertical = font ? -font->below() : -0.2; break;
        case OdDb::kTextVertMid: vertical = 0.5; break;
        case OdDb::kTextTop: vertical = 1.0; break;
        default: break;
      }
    }
  }

  // Backwards text reads right to left, upside-down text hangs below its baseline.
  const OdGeVector3d runDir = text.isMirroredInX() ? -xAxis : xAxis;
  const OdGeVector3d upDir = text.isMirroredInY() ? -yAxis : yAxis;
  OdGiTextLine line;
  line.start = anchor - runDir * (horizontal * width) - upDir * (vertical * height);
  line.xDir = runDir;
  line.yDir = upDir;
  line.height = height;
  line.widthFactor = widthFactor;
  line.oblique = text.oblique();
  if (text.isMirroredInX() != text.isMirroredInY()) line.oblique = -line.oblique;
  odGiDrawTextLine(wd, style, line, expanded, false);
}

// Whether the entity lies in a block definition rather than in a layout.
bool inBlockDefinition(const OdDbEntity& e) {
  auto owner = odOpen<OdDbBlockTableRecord>(e.ownerId());
  return owner && owner->getLayoutId().isNull() && !owner->isLayout();
}

}  // namespace

void odGiDrawText(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& text = static_cast<const OdDbText&>(e);
  drawSingleLine(text, text.textString(), wd);
}

void odGiDrawAttribute(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& attr = static_cast<const OdDbAttribute&>(e);
  if (attr.isInvisible()) return;
  if (attr.isMTextAttribute()) {
    if (auto mtext = attr.getMTextAttribute()) odGiDrawMText(*mtext, wd);
    return;
  }
  drawSingleLine(attr, attr.textString(), wd);
}

void odGiDrawAttributeDefinition(const OdDbEntity& e, OdGiWorldDraw& wd) {
  const auto& def = static_cast<const OdDbAttributeDefinition&>(e);
  if (def.isInvisible()) return;
  // In a block definition only constant attributes show (their value); the
  // others are shown by the attributes of each reference. Outside blocks
  // the definition shows its tag.
  const bool inBlock = inBlockDefinition(def);
  if (inBlock && !def.isConstant()) return;
  const OdString& message = inBlock ? def.textString() : def.tag();
  if (def.isMTextAttribute()) {
    if (auto mtext = def.getMTextAttribute()) odGiDrawMText(*mtext, wd);
    return;
  }
  drawSingleLine(def, message, wd);
}
