// The viewer-script writer (output format 1020): each captured view as one
// JavaScript file that draws the view onto a Snap.svg paper handed to its
// functions drawDrawing, drawPaths and drawThumb.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "OdArray.h"
#include "OdString.h"
#include "SnapText.h"
#include "OutputFormatTable.h"
#include "TRANS_BASE2.h"

class DRAWSNAP : public TRANS_BASE2 {
 public:
  DRAWSNAP();
  ~DRAWSNAP() override;

  // ---- Virtual operations of the capture base, in table order ----
  int OutputDrawing() override;
  bool ReservedFlagA() override { return true; }
  void WriteHtmlPage() override {}
  int StartPage() override;
  // Records the link of the entities that follow, one record per URL and
  // view, so that each view's file lists the links drawn in it.
  int SetHyperlink(const OdString& url, const OdString& description, int kind) override;
  int ClearHyperlink() override;
  bool ReservedFlagB() override { return true; }
  bool ReservedFlagC() override { return false; }
  bool CanExtendColorTable() override { return true; }
  int GetWriterFormat() override { return OutputFormatCode::kScript; }
  bool IsSingleFile() override { return false; }

  int ResetFile();

  // Script identifier of a layer name (without the "layer_" prefix).
  std::string LayerIdentifier(const OdString& layerName) { return ids_.idFor(layerName); }

 private:
  // The view each link of `links` was recorded in (same order as `links`).
  std::vector<const ViewRecord*> linkViews_;
  // ---- Document ----
  void WritePageHeader();
  void WriteBody(std::size_t viewIndex);

  // ---- Layers, paths and pens ----
  void OutputViewLayers();
  void BeginScriptGroup(const OdString& name);
  void EndScriptGroup(const OdString& name);
  void OutputLayers(LayerList& layers);
  // The fill and text group and the stroke group of one colour group.
  void WriteColorGroup(const ColorGroup& group, const std::string& id, const std::string& color);
  // A rough measure of the script a colour group comes to, in units of one
  // path point (a segment two, an arc or circle four, a text eight).
  static std::size_t groupWork(const ColorGroup& group);
  // A helper that writes colour groups as `writer` does, on a thread of its
  // own: it takes the writer's coordinate format, page, scale and pens.
  struct FormatterOf {
    const DRAWSNAP& writer;
  };
  explicit DRAWSNAP(const FormatterOf& source);
  // The colour groups collected in a batch for a helper, each with the text
  // written before it.
  struct GroupBatch {
    struct Item {
      std::string before;
      ColorGroup* group = nullptr;
      std::string id, color;
    };
    std::vector<Item> items;
    std::size_t work = 0;
  };
  // While set, OutputLayers hands each colour group to it instead of
  // writing it.
  std::function<void(ColorGroup&, const std::string&, const std::string&)> groupSink_;
  void OutputLayerTable();
  bool OutputPath(const PathList& paths, bool fill);
  bool OutputLines(const SegmentList& lines);
  bool OutputArcs(const ArcList& arcs);
  void WritePen(bool close, bool end, int index);
  // Path data of a point list; segments counts the steps written so far and
  // a blank follows every eleventh when blanks is set.
  void WritePathData(const PointList& points, std::size_t count, bool blanks, int& segments);
  void WriteStep(double fromX, double fromY, double toX, double toY);
  void AppendStep(std::string& text, double fromX, double fromY, double toX, double toY);

  // ---- Rooms, links and thumbnail ----
  void OutputRooms(bool drawingForm);
  void OutputRoomPath(const PathList& paths);
  void OutputUrls(bool drawingForm);
  void OutputLinkPath(const LinkRecord& link);
  void OutputBox(double x0, double y0, double x1, double y1);
  void OutputThumbnail();
  void OutputThumb(const PathList& paths, int& counter);
  void OutputThumb(const SegmentList& lines, int& counter);
  void WriteThumbSegment(double x1, double y1, double x2, double y2, int& counter);
  bool HasRoomObjects() const;

  // ---- Texts, circles and names ----
  bool OutputFontGroups(const FontGroupList& groups);
  bool OutputTexts(const std::vector<TextItem>& texts);
  bool OutputCircleGroups(EllipseList circles);
  bool OutputCircles(EllipseList& circles, double width);
  void MakeAllLayerIds();
  void MakeLayerIds(LayerList& layers);

  // Coordinate texts that are safe to write: a value that is not finite is
  // written as 0.
  std::string X(double x);
  std::string Y(double y);
  double H() const { return double(GetPageHeight()); }
  std::ostream& out() { return *outStream; }

  // The view being written: one of the captured views, never a copy.
  ViewRecord* currentView = nullptr;
  std::string stepText_;  // text of the path or step being written
  bool bAppData = false;
  OdArray<OdString> layerIds;
  OdArray<OdString> layerNames;
  OdString groupName;
  int bGroupOpen = 0;
  unsigned nodeCount = 0;
  std::ostream* outStream = nullptr;
  bool bNodeGroup = false;
  bool bThumbStart = true;
  bool bThumbReopen = false;
  double thumbThreshold = 50;

  writertext::LayerIdentifiers ids_;
  std::vector<double> capturedWidths_;  // the widths gathered while capturing
};
