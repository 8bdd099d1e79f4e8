// The per-drawable decisions of the vectorization view, kept apart from the
// kit so that they can be driven with plain descriptions of drawables: which
// hyperlink, layer, block group, line width and fill setting the capture base
// receives, and whether the drawable is drawn at all.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OdString.h"

// The kinds of drawable the view tells apart (by exact class).
enum class DrawableKind { BlockReference, Layout, Circle, Solid, Polyline, Hatch, Other };

// What the view learns about one drawable before it is drawn.
struct DrawableFacts {
  bool isDbObject = false;
  bool isEntity = false;
  DrawableKind kind = DrawableKind::Other;
  // The entity's hyperlinks (URL, description) in collection order.
  std::vector<std::pair<OdString, OdString>> hyperlinks;
  OdString layerName;
  bool layerOff = false;
  OdString blockName;        // block references: the block definition's name
  double constantWidth = 0;  // lightweight polylines
  int loopCount = 0;         // hatches
};

// What the view does with a drawable, and what it undoes afterwards.
struct DrawDecision {
  bool draw = true;
  bool openedGroup = false;
  OdString groupName;
  bool savedFillMode = false;
  // The drawable is drawn without its constant width, which reached the
  // capture base as the line width instead.
  bool drawThin = false;
};

class EntityDrawFilter {
 public:
  // Hatches with more boundary loops than this are not drawn.
  static constexpr int kMaxHatchLoops = 20;

  explicit EntityDrawFilter(bool groupBlocks = false) : bGroupBlocks(groupBlocks) {}

  // Sends hyperlink, layer, group, width and fill changes for the drawable
  // to the capture base (m_outPtr) and decides whether it is drawn.
  DrawDecision begin(const DrawableFacts& facts);
  // Closes the group the drawable opened and restores the fill setting.
  void end(const DrawDecision& decision);

  bool bGroupBlocks = false;
  OdString activeUrl;
  OdString activeDescription;
  std::vector<OdString> groupStack;

 private:
  void updateHyperlink(const DrawableFacts& facts);
  void clearHyperlink();
};
