#include "OdGiDumperImpl.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "EntityValueText.h"
#include "RenderState.h"
#include "TRANS_BASE2.h"

namespace {
// Values start at this column; the leader fills the gap with ". ".
constexpr int kValueColumn = 38;
const std::string kLeader = ". . . . . . . . . . . . . . . . . . . . . . . . . . . . . . ";
// Longest font file name shown.
constexpr int kFileNameLength = 40;

bool differs(const OdGePoint3d& a, const OdGePoint3d& b) {
  return std::abs(a.x - b.x) >= eps || std::abs(a.y - b.y) >= eps || std::abs(a.z - b.z) >= eps;
}

OdString indexed(const OdString& prefix, OdInt32 i) {
  std::string index = "[";
  index += std::to_string(i);
  index += ']';
  return prefix + OdString(index);
}
}  // namespace

OdGiDumperImpl::OdGiDumperImpl() : out(&std::cout) {}
OdGiDumperImpl::OdGiDumperImpl(std::ostream& stream) : out(&stream) {}

void OdGiDumperImpl::OutputLabel(const OdString& text) {
  *out << std::string(std::size_t(std::max(indent, 0)), ' ') << text.toUtf8() << std::endl;
}

void OdGiDumperImpl::OutputValue(const OdString& label, const OdString& value) {
  if (value.isEmpty()) {
    OutputLabel(label);
    return;
  }
  const int start = std::max(0, label.getLength() + indent);
  const int gap = kValueColumn - start;
  if (gap > 0) {
    std::string leader =
        start < int(kLeader.size()) ? kLeader.substr(std::size_t(start), std::size_t(gap)) : std::string();
    OutputLabel(label + OdString(leader) + value);
  } else {
    OutputLabel(OdString(L">") + label + OdString(L" ") + value);
  }
}

void OdGiDumperImpl::OutputPolyline(OdInt32 numPoints, const OdGePoint3d* points) {
  if (numPoints < 2 || !points || !m_outPtr) return;
  // The counted points: each one that moves from the last counted one.
  chain.clear();
  chain.emplace_back(points[0].x, points[0].y);
  const OdGePoint3d* lastCounted = &points[0];
  for (OdInt32 i = 1; i < numPoints; ++i) {
    if (differs(points[i], *lastCounted)) {
      chain.emplace_back(points[i].x, points[i].y);
      lastCounted = &points[i];
    }
  }
  const std::size_t counted = chain.size();
  if (counted < 2) return;
  // A two-point figure is never filled; the setting holds for this figure only.
  const bool filling = bFillMode && counted != 2;
  const bool fill = bPolygon && filling;
#ifdef _WIN32
  // The Windows build hands the figure to the capture base as one point
  // list: the counted points, closed by the first point for a polygon. A
  // two-point figure is also sent as its one segment.
  if (counted == 2) m_outPtr->AddSegment(false, chain[0].x, chain[0].y, chain[1].x, chain[1].y);
  if (bPolygon) chain.push_back(chain.front());
  m_outPtr->DrawPolyline(chain, fill);
#else
  // The figure goes to the capture base as one chain (closed by the first
  // point for a polygon): the counted points, or every point when filling.
  // Its first segment selects the layer, colour group and width, the others
  // are filed in that selection.
  if (filling && counted != std::size_t(numPoints)) {
    chain.clear();
    for (OdInt32 i = 0; i < numPoints; ++i) chain.emplace_back(points[i].x, points[i].y);
  }
  if (bPolygon) chain.emplace_back(points[0].x, points[0].y);
  m_outPtr->AddSegmentChain(fill, chain);
#endif
}

void OdGiDumperImpl::OutputTextStyle(const OdGiTextStyle* style) {
  OutputLabel(OdString(L"Text Style"));
  PushIndent();
  if (style) {
    if (style->isTtfFont()) {
      OutputValue(OdString(L"Typeface"), valueText(style->typeface()));
      OutputValue(OdString(L"Character Set"), valueText(style->charset()));
      OutputValue(OdString(L"Bold"), valueText(style->isBold()));
      OutputValue(OdString(L"Italic"), valueText(style->isItalic()));
      OutputValue(OdString(L"Font Pitch and Family"), valueTextHex(style->pitchAndFamily()));
    } else {
      OutputValue(OdString(L"Filename"), shortenPath(style->fileName(), kFileNameLength));
      OutputValue(OdString(L"BigFont Filename"), shortenPath(style->bigFontFileName(), kFileNameLength));
    }
    OutputValue(OdString(L"Shape File"), valueText(style->isShape()));
    OutputValue(OdString(L"Text Height"), valueText(style->textSize()));
    OutputValue(OdString(L"Width Factor"), valueText(style->xScale()));
    OutputValue(OdString(L"Obliquing Angle"), valueTextAngle(style->obliquingAngle()));
    OutputValue(OdString(L"Tracking Percentage"), valueText(style->trackingPercent()));
    OutputValue(OdString(L"Backwards"), valueText(style->isBackward()));
    OutputValue(OdString(L"Vertical"), valueText(style->isVertical()));
    OutputValue(OdString(L"Upside Down"), valueText(style->isUpsideDown()));
    OutputValue(OdString(L"Underlined"), valueText(style->isUnderlined()));
    OutputValue(OdString(L"Overlined"), valueText(style->isOverlined()));
  }
  PopIndent();
}

void OdGiDumperImpl::OutputMatrix(const OdString& label, const OdGeMatrix3d* matrix) {
  if (!matrix) {
    OutputValue(label, OdString(L"[]"));
    return;
  }
  for (int row = 0; row < 4; ++row) {
    std::string text = "[";
    for (int col = 0; col < 4; ++col) {
      if (col) text += ' ';
      text += valueText(matrix->entry[row][col]).toUtf8();
    }
    OutputValue(row == 0 ? label : OdString(), OdString(text + "]"));
  }
}

template <class T, class F> void OdGiDumperImpl::outputList(const T* items, OdInt32 count, const OdString& heading,
                                                            const OdString& prefix, F text) {
  if (!items) return;
  OutputLabel(heading);
  PushIndent();
  for (OdInt32 i = 0; i < count; ++i) OutputValue(indexed(prefix, i), text(items[i]));
  PopIndent();
}

void OdGiDumperImpl::OutputColors(const OdUInt16* colors, OdInt32 count, const OdString& prefix) {
  outputList(colors, count, prefix + OdString(L" Colors"), prefix, [](OdUInt16 c) { return valueTextAci(c); });
}

void OdGiDumperImpl::OutputTrueColors(const OdCmEntityColor* colors, OdInt32 count, const OdString& prefix) {
  outputList(colors, count, prefix + OdString(L" TrueColors"), prefix,
             [](const OdCmEntityColor& c) { return valueText(c); });
}

void OdGiDumperImpl::OutputObjectIds(OdDbStub* const* ids, OdInt32 count, const OdString& prefix,
                                     const OdString& kind) {
  outputList(ids, count, prefix + OdString(L" ") + kind, prefix, [](OdDbStub* id) { return valueTextObject(id); });
}

void OdGiDumperImpl::OutputSelectionMarkers(const OdGsMarker* markers, OdInt32 count, const OdString& prefix) {
  outputList(markers, count, prefix + OdString(L" Selection Markers"), prefix,
             [](OdGsMarker m) { return OdString(std::to_string(m)); });
}

void OdGiDumperImpl::OutputVisibility(const OdUInt8* visibility, OdInt32 count, const OdString& prefix) {
  outputList(visibility, count, prefix + OdString(L" Visibility"), prefix,
             [](OdUInt8 v) { return valueTextVisibility(v); });
}

void OdGiDumperImpl::OutputMappers(const OdGeMatrix3d* mappers, OdInt32 count, const OdString& prefix) {
  if (!mappers) return;
  OutputLabel(prefix + OdString(L" Mappers"));
  PushIndent();
  for (OdInt32 i = 0; i < count; ++i) OutputMatrix(indexed(prefix, i) + OdString(L" transform"), &mappers[i]);
  PopIndent();
}

void OdGiDumperImpl::OutputTransparencies(const OdUInt8* alphas, OdInt32 count, const OdString& prefix) {
  outputList(alphas, count, prefix + OdString(L" Transparency"), prefix,
             [](OdUInt8 a) { return valueText(OdCmTransparency(a)); });
}

void OdGiDumperImpl::OutputEdgeData(const OdGiEdgeData* edgeData, OdInt32 count) {
  if (!edgeData) return;
  const OdString edge(L"Edge");
  OutputColors(edgeData->colors(), count, edge);
  OutputTrueColors(edgeData->trueColors(), count, edge);
  OutputObjectIds(edgeData->layerIds(), count, edge, OdString(L"Layers"));
  OutputObjectIds(edgeData->linetypeIds(), count, edge, OdString(L"Linetypes"));
  OutputSelectionMarkers(edgeData->selectionMarkers(), count, edge);
  OutputVisibility(edgeData->visibility(), count, edge);
}

void OdGiDumperImpl::OutputFaceData(const OdGiFaceData* faceData, OdInt32 count) {
  if (!faceData) return;
  const OdString face(L"Face");
  OutputColors(faceData->colors(), count, face);
  OutputTrueColors(faceData->trueColors(), count, face);
  OutputObjectIds(faceData->layerIds(), count, face, OdString(L"Layers"));
  OutputSelectionMarkers(faceData->selectionMarkers(), count, face);
  OutputVisibility(faceData->visibility(), count, face);
  OutputObjectIds(faceData->materials(), count, face, OdString(L"Materials"));
  OutputTransparencies(faceData->transparency(), count, face);
}

void OdGiDumperImpl::OutputVertexData(const OdGiVertexData* vertexData, OdInt32 count) {
  if (!vertexData) return;
  if (vertexData->normals()) {
    OutputValue(OdString(L"Vertex Orientation Flag"), valueText(vertexData->orientationFlag()));
    OutputLabel(OdString(L"Vertex Normals"));
    PushIndent();
    for (OdInt32 i = 0; i < count; ++i)
      OutputValue(indexed(OdString(L"Vertex"), i), valueText(vertexData->normals()[i]));
    PopIndent();
  }
  OutputTrueColors(vertexData->trueColors(), count, OdString(L"Vertex"));
  if (vertexData->mappingCoords()) {
    OutputLabel(OdString(L"Vertex Texture Coordinates"));
    PushIndent();
    for (OdInt32 i = 0; i < count; ++i)
      OutputValue(indexed(OdString(L"Vertex"), i), valueText(vertexData->mappingCoords()[i]));
    PopIndent();
  }
}
