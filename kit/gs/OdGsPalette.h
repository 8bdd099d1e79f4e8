// The standard 256-entry index colour tables, one for drawing on a dark
// background and one for a light background (where index 7 is black and
// the entries for very light colours are kept visible).
#pragma once
#include "OdColorRef.h"

// Both return a table of 256 entries valid for the program's lifetime.
const ODCOLORREF* odcmAcadDarkPalette();
const ODCOLORREF* odcmAcadLightPalette();
// The table suited to a background colour (dark table for dark backgrounds).
const ODCOLORREF* odcmAcadPalette(ODCOLORREF background);
