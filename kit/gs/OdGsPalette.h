// The standard 256-entry index colour tables, one for drawing on a dark
// background (entry 0 black, index 7 white) and one for a light background
// (entry 0 white, index 7 black). The other entries are the same in both.
#pragma once
#include "OdColorRef.h"

// Both return a table of 256 entries valid for the program's lifetime.
const ODCOLORREF* odcmAcadDarkPalette();
const ODCOLORREF* odcmAcadLightPalette();
// The table suited to a background colour (dark table for dark backgrounds).
const ODCOLORREF* odcmAcadPalette(ODCOLORREF background);
