// Element writers of the SVG writer, on the current file's buffer: each hands
// the records to the group writer with the current colour and frame.
#include "DRAWSVG.h"
#include "SvgGroupWriter.h"

svgw::GroupFrame DRAWSVG::Frame() const {
  svgw::GroupFrame frame;
  frame.minX = minX;
  frame.maxY = maxY;
  frame.scale = scale;
  frame.precision = precision;
  frame.useWidthFactor = bUseWidthFactor;
  return frame;
}

svgw::GroupWriter DRAWSVG::Elements() {
  return svgw::GroupWriter(m_out, Frame(), colorName,
                           IsOpen() && m_pending.empty() && m_batch.items.empty() ? &GetStream() : nullptr, &m_flushed);
}

void DRAWSVG::WriteStrokePathStart(double lineWidth, std::string_view attributes) {
  Elements().strokePathStart(lineWidth, attributes);
}
bool DRAWSVG::OutputLines(const SegmentList& lines) { return Elements().lines(lines); }
bool DRAWSVG::OutputPath(const PathList& paths) { return Elements().paths(paths); }
bool DRAWSVG::OutputFill(const PathList& fills, double opacity) { return Elements().fill(fills, opacity); }
bool DRAWSVG::OutputArcs(const ArcList& arcs) { return Elements().arcs(arcs); }
bool DRAWSVG::OutputCircleGroups(const EllipseList& ellipses) { return Elements().circleGroups(ellipses); }
bool DRAWSVG::OutputCircles(EllipseList& ellipses, double width) { return Elements().circles(ellipses, width); }
bool DRAWSVG::OutputFontGroups(const FontGroupList& groups) { return Elements().fontGroups(groups); }
bool DRAWSVG::OutputTexts(const std::vector<TextItem>& texts) { return Elements().texts(texts); }
