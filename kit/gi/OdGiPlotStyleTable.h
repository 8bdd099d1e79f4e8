// Colour-dependent plot style table (.ctb): for each of the 255 index
// colours, the colour to plot with and the line weight.
#pragma once
#include "OdCmColor.h"
#include "OdString.h"
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

struct OdGiPlotStyle {
  // Plot colour; nullopt means the object's own colour.
  std::optional<OdCmEntityColor> color;
  // Line weight in millimetres; nullopt means the object's own.
  std::optional<double> lineweightMm;
  int screening = 100;
};

class OdGiPlotStyleTable {
 public:
  bool isEmpty() const { return !m_loaded; }
  const OdString& description() const { return m_description; }
  // Style of an index colour 1..255; others give the neutral style.
  const OdGiPlotStyle& style(int colorIndex) const;

  // Reads a .ctb file (header line, then a zlib stream of the text body).
  // Returns false, leaving the table as it was, when the bytes are not one.
  bool load(std::span<const std::byte> file);
  // Reads the text body alone.
  bool parseText(std::string_view body);

 private:
  bool m_loaded = false;
  OdString m_description;
  std::array<OdGiPlotStyle, 256> m_styles{};
  OdGiPlotStyle m_neutral{};
};
