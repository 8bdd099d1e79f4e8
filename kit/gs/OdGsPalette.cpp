#include "OdGsPalette.h"

#include <array>
#include <cmath>

namespace {

// The index colours: 1-9 named and greys, 10-249 24 hues in steps of 15
// degrees with five brightness levels each, every level full and pale
// (halfway to white), and 250-255 a grey ramp.
std::array<ODCOLORREF, 256> makeAciTable(bool lightBackground) {
  std::array<ODCOLORREF, 256> t{};
  t[1] = ODRGB(255, 0, 0);
  t[2] = ODRGB(255, 255, 0);
  t[3] = ODRGB(0, 255, 0);
  t[4] = ODRGB(0, 255, 255);
  t[5] = ODRGB(0, 0, 255);
  t[6] = ODRGB(255, 0, 255);
  t[7] = lightBackground ? ODRGB(0, 0, 0) : ODRGB(255, 255, 255);
  t[8] = ODRGB(128, 128, 128);
  t[9] = ODRGB(192, 192, 192);
  constexpr double levels[5] = {255, 204, 153, 127, 76};
  for (int i = 10; i < 250; ++i) {
    double hue = double((i / 10) - 1) * 15.0;  // degrees
    // Full-saturation colour of the hue, components in 0..1.
    auto comp = [hue](double offset) {
      double h = std::fmod(hue + offset + 360.0, 360.0);
      if (h < 60) return h / 60.0;
      if (h < 180) return 1.0;
      if (h < 240) return (240 - h) / 60.0;
      return 0.0;
    };
    double f[3] = {comp(120), comp(0), comp(240)};  // red peaks at 0, green at 120, blue at 240
    int level = (i % 10) / 2;
    bool pale = (i % 2) == 1;
    OdUInt8 c[3];
    for (int k = 0; k < 3; ++k) {
      double v = pale ? 0.5 + f[k] * 0.5 : f[k];
      c[k] = OdUInt8(v * levels[level]);
    }
    t[i] = ODRGB(c[0], c[1], c[2]);
  }
  for (int i = 250; i < 256; ++i) {
    auto g = OdUInt8(51.0 + double(i - 250) * 40.8);
    t[i] = ODRGB(g, g, g);
  }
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
