// The text of a dimension: the measurement formatted by the dimension
// variables (units, precision, zero suppression, separator, rounding,
// prefix and suffix, tolerances or limits) and merged with the override
// text the dimension may carry. Results are MTEXT contents.
#pragma once
#include "OdGiDimVars.h"

#include <string>

enum class OdGiDimMeasure { kLinear, kAngular };

// The number alone (no prefix, suffix or tolerance), as the unit settings
// write it. Angular values are radians.
std::wstring odGiFormatDimNumber(double value, OdGiDimMeasure kind, const OdGiDimVars& vars);

// The whole text: override text (empty: the measurement, "<>" stands for
// it, a single space hides the text), with the symbol before the number
// (radius "R", diameter sign, arc length sign) and the style's prefix,
// suffix and tolerances. Empty when the text is hidden.
std::wstring odGiDimensionText(const std::wstring& overrideText, double value, OdGiDimMeasure kind,
                               const std::wstring& symbol, const OdGiDimVars& vars);
