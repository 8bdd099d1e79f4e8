// Capture base: selection of the layer, colour group or node for the current
// attributes, the list of line widths and the colour table.
#include <cmath>
#include <string>

#include "CommonRoutines.h"
#include "TRANS_BASE2.h"

namespace {
constexpr double kSameWidth = 0.01;
const OdString kNodePrefix(L"NODE_");
}  // namespace

int TRANS_BASE2::SetTrueColor(int r, int g, int b) { return SetColorRGB(r, g, b); }

int TRANS_BASE2::SetColorRGB(int r, int g, int b) {
  const short rs = static_cast<short>(r), gs = static_cast<short>(g), bs = static_cast<short>(b);
  for (std::size_t i = 1; i < colorTable.size(); ++i) {
    const ColorEntry& e = colorTable[i];
    if (e.r == rs && e.g == gs && e.b == bs) {
      SetColorIndex(int(i));
      return int(i);
    }
  }
  if (CanExtendColorTable()) {
    colorTable.push_back(ColorEntry{rs, gs, bs});
    colorCount = static_cast<unsigned>(colorTable.size());
    SetColorIndex(int(colorCount) - 1);
    return int(colorCount) - 1;
  }
  auto distance = [&](const ColorEntry& e) {
    long long dr = e.r - r, dg = e.g - g, db = e.b - b;
    return dr * dr + dg * dg + db * db;
  };
  int best = 0;
  long long bestDistance = distance(colorTable[0]);
  for (unsigned i = 1; i < colorCount && i < colorTable.size(); ++i) {
    long long d = distance(colorTable[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = int(i);
    }
  }
  SetColorIndex(best);
  return best;
}

int TRANS_BASE2::SetColorTableEntry(int index, int r, int g, int b) {
  const ColorEntry entry{static_cast<short>(r), static_cast<short>(g), static_cast<short>(b)};
  if (index < 0) return 1;
  if (std::size_t(index) < colorTable.size()) {
    colorTable[std::size_t(index)] = entry;
    if (unsigned(index) >= colorCount) colorCount = unsigned(index) + 1;
    return 0;
  }
  colorTable.push_back(entry);
  colorCount = static_cast<unsigned>(colorTable.size());
  return 1;
}

int TRANS_BASE2::SetPathAttributes(bool /*fill*/) {
  try {
    ApplyRequestedColor();
    CheckAttributes();
  } catch (...) { printLine("Error in SetPathAttributes"); }
  return 0;
}

int TRANS_BASE2::CheckAttributes() {
  try {
    if (!(defaultLineWidth < lineWidth && lineWidth < 100)) lineWidth = defaultLineWidth;
    AddLineWidth(lineWidth);
  } catch (...) { printLine("Error in CheckAttributes"); }
  return SetAttributes();
}

void TRANS_BASE2::selectColorGroup(CaptureLayer& layer, ColorGroup& group) {
  pCurrentLayer = &layer;
  pCurrentColorGroup = &group;
  groupColor = currentColor;
  pPaths = &group.paths;
  pLines = &group.lines;
  pArcs = &group.arcs;
  pFills = &group.fills;
  pEllipses = &group.ellipses;
  pFontGroups = &group.fontGroups;
  pCurrentFontGroup = nullptr;
  attributeLayerName = layerName;
  bSelectionNameCurrent = true;
}

int TRANS_BASE2::SetAttributes() {
  try {
#ifdef _WIN32
    // The Windows program puts what has no layer on the layer "0".
    if (layerName.isEmpty()) SetLayer(OdString(L"0"));
#else
    if (layerName.isEmpty()) SetLayer(OdString(L"0NODE_"));
#endif
    // The current selection stands only while it is live: a reset of the
    // lists also resets the keys, but a selection without lists never counts.
    const bool live = bNodeLayer ? pCurrentNode != nullptr : (pCurrentColorGroup != nullptr && pPaths != nullptr);
    // The exact comparison settles the common case of an unchanged name
    // without folding the case of every character.
    if (live && groupColor == currentColor &&
        (bSelectionNameCurrent || layerName == attributeLayerName || layerName.iCompare(attributeLayerName) == 0))
      return 0;
    if (currentColor < 0 || currentColor >= int(colorTable.size())) currentColor = 7;

    if (layerName.left(kNodePrefix.getLength()) == kNodePrefix) {
      nodeKey = layerName.getLength() > 6 ? layerName.mid(5) : layerName;
      attributeLayerName = layerName;
      bSelectionNameCurrent = true;
      bNodeLayer = true;
      NodeRecord* found = nullptr;
      for (auto& node : nodes) {
        if (node.nodeName == nodeKey) found = &node;
      }
      if (!found) {
        NodeRecord node;
        node.nodeName = nodeKey;
        nodes.push_back(std::move(node));
        found = &nodes.back();
      }
      pCurrentNode = found;
      return 0;
    }

    bNodeLayer = false;
    LayerList* layers = nullptr;
    if (bInGroup && pCurrentGroup) {
      layers = &pCurrentGroup->layers;
    } else if (pCurrentView) {
      layers = &pCurrentView->layers;
    }
    if (!layers) {
      // Nothing to file into before the first view: no selection.
      ClearSelection();
      return 0;
    }
    // Layers are only added here, for a name no layer of the list has, so
    // there is at most one layer of the name.
    CaptureLayer* selectedLayer = findLayer(*layers);
    ColorGroup* selectedGroup = nullptr;
    if (selectedLayer) {
      for (auto& group : selectedLayer->colorGroups) {
        if (group.colorIndex == currentColor) selectedGroup = &group;
      }
      if (!selectedGroup) {
        ColorGroup group;
        group.layerName = layerName;
        group.colorIndex = currentColor;
        selectedLayer->colorGroups.push_back(std::move(group));
        selectedGroup = &selectedLayer->colorGroups.back();
      }
    } else {
      CaptureLayer layer;
      layer.name = layerName;
      ColorGroup group;
      group.layerName = layerName;
      group.colorIndex = currentColor;
      layer.colorGroups.push_back(std::move(group));
      layers->push_back(std::move(layer));
      selectedLayer = &layers->back();
      if (layerPlaces.list == layers) layerPlaces.at.insert_or_assign(layerName.wide(), layers->size() - 1);
      selectedGroup = &selectedLayer->colorGroups.back();
    }
    selectColorGroup(*selectedLayer, *selectedGroup);
  } catch (...) { printLine("Error in SetAttributes"); }
  return 0;
}

CaptureLayer* TRANS_BASE2::findLayer(LayerList& layers) {
  if (layerPlaces.list != &layers) {
    layerPlaces.list = &layers;
    layerPlaces.at.clear();
  }
  const std::wstring& name = layerName.wide();
  if (auto known = layerPlaces.at.find(std::wstring_view(name)); known != layerPlaces.at.end()) {
    if (known->second < layers.size() && layers[known->second].name == layerName) return &layers[known->second];
  }
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].name == layerName) {
      layerPlaces.at.insert_or_assign(name, i);
      return &layers[i];
    }
  }
  return nullptr;
}

double TRANS_BASE2::AddLineWidth(double width) {
  for (double known : lineWidths) {
    if (std::abs(known - width) < kSameWidth) return width;
  }
  lineWidths.push_back(width);
  return width;
}

int TRANS_BASE2::GetLineWidthIndex(double width) const {
  for (std::size_t i = 0; i < lineWidths.size(); ++i) {
    if (std::abs(lineWidths[i] - width) < kSameWidth) return int(i);
  }
  return 0;
}

std::string TRANS_BASE2::GetColorName(int index) const {
  if (bMono) return "black";
  if (index < 0 || std::size_t(index) >= colorTable.size()) index = 7;
  const ColorEntry& e = colorTable[std::size_t(index)];
  struct Named {
    short r, g, b;
    const char* name;
  };
  static constexpr Named kNames[] = {{0, 0, 0, "black"},      {255, 255, 255, "white"}, {255, 0, 0, "red"},
                                     {255, 255, 0, "yellow"}, {0, 255, 0, "green"},     {0, 255, 255, "cyan"},
                                     {0, 0, 255, "blue"},     {255, 0, 255, "magenta"}};
  for (const auto& named : kNames) {
    if (e.r == named.r && e.g == named.g && e.b == named.b) return named.name;
  }
  return "rgb(" + std::to_string(e.r) + "," + std::to_string(e.g) + "," + std::to_string(e.b) + ")";
}

std::string TRANS_BASE2::GetCurrentColorName() const { return GetColorName(currentColor); }
