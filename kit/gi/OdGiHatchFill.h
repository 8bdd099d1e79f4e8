// Hatch geometry in the hatch's own plane (2D): boundary loops as closed
// point lists, their nesting, solid areas with their islands cut out, and
// pattern lines clipped to the boundary.
#pragma once
#include "OdDbHatch.h"

#include <cstddef>
#include <vector>

namespace OdGiHatchFill {

using Loop = std::vector<OdGePoint2d>;

// Most pattern segments one hatch makes; a denser hatch is drawn as its boundary.
constexpr std::size_t kMaxPatternSegments = 200000;
// Most boundary loops used; further loops are ignored.
constexpr std::size_t kMaxLoops = 2000;
// Most line-against-edge tests one pattern may cost (pattern lines times
// boundary edges); a costlier hatch is drawn as its boundary.
constexpr double kMaxClipWork = 5e7;

// The loop's boundary as a closed point list (last point not repeated),
// curves flattened to the deviation. Empty when the loop has no area.
Loop loopPoints(const OdDbHatchLoop& loop, double deviation);

// Nesting depth of each loop: 0 for loops inside no other, 1 inside one, ...
std::vector<int> nestingDepths(const std::vector<Loop>& loops);

// Loops that bound the hatched area for the hatch style: normal keeps
// every loop (areas alternate with depth), outer the loops of depth 0 and
// 1, ignore only depth 0.
// textBoxes marks the loops that box a text (boundary flag 8): they stay
// islands whatever the style, so that the fill leaves the text visible.
std::vector<Loop> activeLoops(const std::vector<Loop>& loops, OdDbHatch::HatchStyle style,
                              const std::vector<bool>& textBoxes = {});

// Filled areas: one polygon per area of even depth with the islands
// directly inside it joined in by bridges, so that a polygon fill leaves
// them empty.
std::vector<Loop> solidAreas(const std::vector<Loop>& loops);

// A pattern segment (dots have equal ends).
struct Segment {
  OdGePoint2d from, to;
};

// Pattern lines clipped to the loops (even-odd). False, with no segments,
// when the pattern would make more than maxSegments segments.
bool patternSegments(const std::vector<Loop>& loops, const OdArray<OdDbHatchPatternLine>& pattern,
                     std::vector<Segment>& out, std::size_t maxSegments = kMaxPatternSegments);

}  // namespace OdGiHatchFill
