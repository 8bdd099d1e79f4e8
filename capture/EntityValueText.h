// Readable texts of kit values for the diagnostic output of the geometry
// dumper: points and vectors, numbers, colours, transparency, object
// references, flags and the names of a few enumerated values.
#pragma once

#include "OdCmColor.h"
#include "OdColorRef.h"
#include "OdGeVectors.h"
#include "OdGiCommon.h"
#include "OdString.h"
#include "RxObject.h"

struct OdDbStub;

// A real within tolerance of zero becomes exactly 0 (no negative zero).
double snapToZero(double value, double tolerance);

// "[x y z]" and "[x y]" with one decimal.
OdString valueText(const OdGePoint3d& p);
OdString valueText(const OdGeVector3d& v);
OdString valueText(const OdGeScale3d& s);
OdString valueText(const OdGePoint2d& p);
OdString valueText(const OdGeVector2d& v);
// "Null" for a missing or zero-length vector, else the vector form.
OdString valueText(const OdGeVector3d* v);
// "[a b c d]" with one decimal.
OdString valueText(double a, double b, double c, double d);
OdString valueText(int value);
OdString valueText(bool value);
// Four decimals with trailing zeros cut down to one, or exponent form from 1e6.
OdString valueText(double value);
// The text itself; an empty text gives two double quotes.
OdString valueText(const OdString& text);
OdString valueText(const OdChar* text);
// "<ClassName>".
OdString valueText(const OdRxClass* cls);
// "ByLayer", "ByBlock", "Foreground", "None", "ACI n", "ByColor r..:g..:b.." or "???".
OdString valueText(const OdCmEntityColor& color);
OdString valueText(const OdCmColor& color);
// "ByLayer", "ByBlock", "Clear", "Solid", "ByAlpha n" or "???".
OdString valueText(const OdCmTransparency& transparency);
// "Null", "Erased", the name of a named object, or its class form.
OdString valueTextObject(OdDbStub* id);

OdString valueTextHex(int value);
// Radians shown in degrees followed by "d".
OdString valueTextAngle(double radians);
// "{x y}" with the real form.
OdString valueTextBraces(const OdGePoint2d& p);
// "rR:gG:bB" of a packed colour (red in the low byte).
OdString valueTextPackedColor(ODCOLORREF color);
OdString valueTextAci(int colorIndex);
// A file name shortened to at most maxLength characters with "..." in it.
OdString shortenPath(const OdString& path, int maxLength);
OdString valueTextHatchLoopType(int flags);
OdString valueTextLineWeight(int lineWeight);
OdString valueText(OdGiOrientationType orientation);
OdString valueTextVisibility(int visibility);
OdString valueText(OdGiArcType arcType);
