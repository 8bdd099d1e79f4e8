// Texts and shapes drawn as geometry by the simplifier: each character's
// outline from the style's resolved font, placed along the direction and
// up vectors (one text height each, the direction scaled by the width
// factor). Without a resolved font nothing is drawn; shapes need their
// shape file, which the kit does not read, so they draw nothing.
#include "OdGiGeometrySimplifier.h"

#include "OdGiFontCache.h"
#include "OdGiTextSupport.h"

#include <cmath>

namespace {
// Characters drawn as outlines from one text at most; a damaged text must
// not flood the output.
constexpr std::size_t kMaxOutlinedChars = 4096;
}  // namespace

void OdGiGeometrySimplifier::textProc(const OdGePoint3d& position, const OdGeVector3d& direction,
                                      const OdGeVector3d& upVector, const OdChar* msg, OdInt32 numChars, bool raw,
                                      const OdGiTextStyle* pTextStyle, const OdGeVector3d*) {
  const auto* font = pTextStyle ? dynamic_cast<const OdGiTrueTypeFont*>(pTextStyle->getFont()) : nullptr;
  if (!font || !msg) return;
  std::wstring text = numChars < 0 ? std::wstring(msg) : std::wstring(msg, std::size_t(numChars));
  if (!raw) text = odGiDecodePercentCodes(text);
  const double up = upVector.length();
  if (!(up > 0) || !std::isfinite(up) || !std::isfinite(direction.length())) return;
  double tolerance = deviation(kOdGiMaxDevForCurve, position) / up;
  if (!(tolerance > 0) || !std::isfinite(tolerance)) tolerance = 0.02;
  tolerance = std::clamp(tolerance, 0.002, 0.2);

  std::vector<std::vector<OdGePoint2d>> contours;
  std::vector<OdGePoint3d> pts;
  double x = 0;
  const std::size_t count = std::min(text.size(), kMaxOutlinedChars);
  for (std::size_t i = 0; i < count; ++i) {
    font->outline(text[i], tolerance, contours);
    for (const auto& contour : contours) {
      pts.clear();
      for (const auto& p : contour) pts.push_back(position + direction * (x + p.x) + upVector * p.y);
      pts.push_back(pts.front());
      polylineOut(OdInt32(pts.size()), pts.data());
    }
    x += font->advance(text[i]);
  }
}

void OdGiGeometrySimplifier::shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int,
                                       const OdGiTextStyle*, const OdGeVector3d*) {}
