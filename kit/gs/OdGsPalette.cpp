#include "OdGsPalette.h"

#include "OdCmColor.h"

#include <array>

namespace {

// The index colours of the drawing database, with entry 7 black and
// entry 0 white on a light background.
std::array<ODCOLORREF, 256> makeAciTable(bool lightBackground) {
  std::array<ODCOLORREF, 256> t{};
  for (int i = 1; i < 256; ++i) {
    const OdUInt32 rgb = odcmAciRgb(i);
    t[std::size_t(i)] = ODRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
  }
  if (lightBackground) t[7] = ODRGB(0, 0, 0);
  t[0] = lightBackground ? ODRGB(255, 255, 255) : ODRGB(0, 0, 0);
  return t;
}

}  // namespace

const ODCOLORREF* odcmAcadDarkPalette() {
  static const std::array<ODCOLORREF, 256> table = makeAciTable(false);
  return table.data();
}

const ODCOLORREF* odcmAcadLightPalette() {
  static const std::array<ODCOLORREF, 256> table = makeAciTable(true);
  return table.data();
}

const ODCOLORREF* odcmAcadPalette(ODCOLORREF background) {
  // Perceived brightness of the background decides.
  double lum = 0.299 * ODGETRED(background) + 0.587 * ODGETGREEN(background) + 0.114 * ODGETBLUE(background);
  return lum < 128 ? odcmAcadDarkPalette() : odcmAcadLightPalette();
}
