// The capture base: the capture device of a vector conversion and the common
// base of the vector writers. While the kit vectorizes a drawing, the view and
// the geometry dumper hand layers, colours, widths, hyperlinks, block groups,
// segments, circles, arcs and texts to the active writer through m_outPtr; this
// class keeps them in memory as records ordered by view, layer and colour.
// After the last view pass the writer's OutputDrawing walks the records.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CaptureRecords.h"
#include "OdArray.h"
#include "OdString.h"
#include "SFILE.h"

// An open run of connected points of one segment route, together with the
// lists and the width of the selection it was started in, so that it is
// always filed where it was drawn.
struct SegmentRun {
  PointList points;
  PathList* paths = nullptr;     // where the finished run goes as a path
  SegmentList* lines = nullptr;  // where a two-point run goes as a line; none drops it
  double width = 0;
};

// The last few segments drawn, for the duplicate filter: a fixed ring, the
// oldest overwritten first, kept in one block so that the check on every
// segment reads contiguous memory and never allocates.
class RecentSegmentRing {
 public:
  static constexpr std::size_t kCapacity = 10;
  std::size_t size() const { return m_count; }
  void clear() { m_count = m_next = 0; }
  void push(const SegmentRecord& segment) {
    m_items[m_next] = segment;
    m_next = (m_next + 1) % kCapacity;
    if (m_count < kCapacity) ++m_count;
  }
  // The remembered segments, in no particular order.
  const SegmentRecord* begin() const { return m_items.data(); }
  const SegmentRecord* end() const { return m_items.data() + m_count; }

 private:
  std::array<SegmentRecord, kCapacity> m_items{};
  std::size_t m_count = 0, m_next = 0;
};

// Bounding box of a point list.
struct CaptureBox {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class TRANS_BASE2 : public SFILE {
 public:
  TRANS_BASE2();

  // ---- Virtual operations, in table order ----
  // Writes the output; 0 written, 1 failed. The base writes nothing.
  virtual int OutputDrawing();
  // Keeps the scale and origin of the drawing's units for the writers that
  // write them (pageSizeSet becomes 1); the two sizes are not used.
  virtual void WritePageSize(float width, float height, double scale, double originX, double originY);
  virtual bool ReservedFlagA();
  // Gives the output name the writer's own extension in place, keeping the
  // name without it as the output base name; 0. A writer whose format has no
  // extension (the base) answers 1 and keeps the name.
  virtual int FixOutputName(OdString& name);
  virtual void WriteHtmlPage();
  virtual int StartPage();
  // Makes a hyperlink active (kind 1 block reference, 2 other entity). A new
  // link replaces the active one.
  virtual int SetHyperlink(const OdString& url, const OdString& description, int kind);
  // Ends the active hyperlink.
  virtual int ClearHyperlink();
  virtual bool ReservedFlagB();
  virtual bool ReservedFlagC();
  virtual bool CanExtendColorTable();
  virtual int GetWriterFormat();
  virtual bool IsSingleFile();
  virtual ~TRANS_BASE2();

  TRANS_BASE2(const TRANS_BASE2&) = delete;
  TRANS_BASE2& operator=(const TRANS_BASE2&) = delete;

  // ---- Views ----
  // Opens the view for the next pass (kind 0 last saved view, 1 model space,
  // 2 paper space, 3 layout, 4 named view). 0 when the current view already
  // has this name (ignoring case), else 1.
  int BeginView(const OdString& name, int kind);
  // Ends the capture of the current view: finishes the open point runs and
  // stores the running extents into the current view. Call before output.
  void FinishCapture();
  // Puts the capture state back as every output file starts it: layer "0",
  // width 0.1, colours unset, no links, no selection, extents restarted.
  // Writers call it from their own per-file reset.
  void ResetCaptureState();
  // Forgets the layer and colour group selection so that the next record
  // selects afresh.
  void ClearSelection();
  // Leaves any block group as well as the selection: the next record is
  // filed straight into the current view's layers.
  void ClearGroupSelection();

  // ---- Steps the writers share ----
  // The defaults every writer's constructor starts from: a page of 2500 by
  // 2500, scale 1, default line width 0.1, no page size set, and the
  // right-to-left stroke fonts whose texts the dumper draws as geometry.
  void ApplyWriterDefaults();
  // A writer's per-file reset: traces `trace` (verbose), puts the capture
  // state back (ResetCaptureState) and runs the writer's own part; any
  // exception prints `error` and ends the reset. Always 0.
  int ResetFileState(std::string_view trace, std::string_view error, const std::function<void()>& writerPart);
  // Draws the "Empty View" placeholder into the view, outside any block
  // group, and leaves its extents running.
  void DrawEmptyViewInto(ViewRecord& view);
  // The output base name becomes the current output file's name without
  // its folder and extension.
  void TakeBaseNameFromOutputFile();
  // The kinds of the captured views, in capture order.
  std::vector<int> ViewKinds() const;
  // The file each view goes to, for a writer that writes one file per view:
  // the output file name without its extension, the view's suffix
  // (ViewFileNames) and the writer's extension.
  std::vector<OdString> ViewOutputFiles();

  // ---- Page list ----
  int AddPage(const OdString& pageName, const OdString& fileName);
  int AddPage(const std::string& pageName, const std::string& fileName);
  int GetPageCount() const;
  OdString GetPageName(int i) const;
  OdString GetPageFileName(int i) const;
  int FindPageByName(const OdString& name) const;
  int FindPageByFileName(const OdString& fileName) const;
  OdString GetPageNameByFileName(const OdString& fileName) const;
  OdString GetPageFileNameByName(const OdString& pageName) const;
  void ClearPages();

  // ---- Output names ----
  void SetOutputFileName(const OdString& name);
  // Cuts name before its last '.' in place and keeps the result as the base name.
  void SetOutputBaseName(OdString& name);
  OdString GetOutputFileName() const { return outputFileName; }
  OdString GetOutputBaseName() const { return outputBaseName; }

  // Frees the captured geometry of every view and the links; the view records
  // themselves stay. Open point runs are dropped.
  int GarbageCollection();

  // 1 monochrome, 2 grey, anything else colour.
  void SetColorMode(int mode);

  // ---- Extents ----
  void UpdateExtents(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (bResetExtents) {
      minX = maxX = x;
      minY = maxY = y;
      bResetExtents = false;
      return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  void GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) const;
  double GetExtentsWidth() const { return maxX - minX; }
  double GetExtentsHeight() const { return maxY - minY; }

  // ---- Accessors ----
  void SetSourceFormat(int format) { sourceFormat = format; }
  int GetSourceFormat() const { return sourceFormat; }
  void SetWriterFlag(int flag) { writerFlag = flag; }
  int GetWriterFlag() const { return writerFlag; }
  void SetPrecision(int digits);
  int GetPrecision() const { return precision; }
  void SetOutputState(int state) { outputState = state; }
  int GetOutputState() const { return outputState; }
  int SetLineWidth(double width);
  double GetLineWidth() const { return lineWidth; }
  void SetDefaultLineWidth(double width) { defaultLineWidth = width; }
  double GetDefaultLineWidth() const { return defaultLineWidth; }
  void SetPageHeight(long height) { pageHeight = height; }
  void SetPageWidth(long width) { pageWidth = width; }
  std::int64_t GetPageHeight() const { return pageHeight; }
  std::int64_t GetPageWidth() const { return pageWidth; }
  void SetPageSize(int side) { pageHeight = pageWidth = side; }
  std::int64_t GetLargerPageSide() const { return pageHeight > pageWidth ? pageHeight : pageWidth; }
  bool RoomsAsBoxes() const { return true; }
  // Index 0 and indices outside the colour table become 7.
  int SetColorIndex(int index);
  void SetRequestedColor(int index) { requestedColor = static_cast<short>(index); }
  int ApplyRequestedColor();
  bool IsMono() const { return bMono; }
  bool IsGray() const { return bGray; }
  double GrayLevel(double r, double g, double b) const { return 0.3 * r + 0.59 * g + 0.11 * b; }
  void SetTextAsGeometry() { bTextAsGeometry = true; }
  bool GetTextAsGeometry() const { return bTextAsGeometry; }
  void SetGroupBlocks(bool group) { bGroupBlocks = group; }
  bool GetGroupBlocks() const { return bGroupBlocks; }
  void SetFontDirectory(const OdString& dir) { fontDirectory = dir; }
  bool GetFontDirectory(OdString& dir) const;
  int SetLayer(const OdString& name);
  OdString GetLayer() const { return layerName; }
  void SetSvgVersionCode(int code) { svgVersionCode = code; }
  int GetSvgVersionCode() const { return svgVersionCode; }
  void SetGeneratorName(std::string_view name) { generatorName = name; }
  std::string GetGeneratorName() const { return generatorName; }
  void SetUseWidthFactor(bool use) { bUseWidthFactor = use; }
  bool GetUseWidthFactor() const { return bUseWidthFactor; }
  bool IsStrokeFont(std::string_view fontName) const;
  bool IsAboveTolerance(double v) const { return v >= tolerance; }
  bool DiffersByTolerance(double a, double b) const;
  // Box of the first n points; 1 (box untouched) when n <= 0 or no points.
  int GetBoundingBox(int n, std::span<const CapturePoint> points, CaptureBox& box) const;

  // ---- Point list ----
  void ClearPointList();
  bool AddPathPoint(double x, double y);
  bool FirstPoint(CapturePoint& p);
  bool NextPoint(CapturePoint& p);
  bool IsLastPoint() const;

  // ---- Attributes and colour table ----
  int SetTrueColor(int r, int g, int b);
  int SetColorRGB(int r, int g, int b);
  int SetColorTableEntry(int index, int r, int g, int b);
  int SetPathAttributes(bool fill);
  int CheckAttributes();
  int SetAttributes();
  double AddLineWidth(double width);
  int GetLineWidthIndex(double width) const;
  std::string GetColorName(int index) const;
  std::string GetCurrentColorName() const;

  // ---- Segments and paths ----
  // The segment entry of the dumper's polyline output; true when the segment
  // was taken into a run.
  bool AddSegment(bool fill, double x1, double y1, double x2, double y2);
  // AddSegment for the further segments of one figure: nothing that selects
  // the layer, colour group or width has changed since the figure's first
  // segment, so the selection it made stands.
  bool AddSegmentInSelection(bool fill, double x1, double y1, double x2, double y2);
  // The dumper's entry for a whole figure: the segments between successive
  // points of the chain, exactly as AddSegment for the first of them and
  // AddSegmentInSelection for the others.
  void AddSegmentChain(bool fill, std::span<const CapturePoint> chain);
  bool DrawSegment(SegmentRun& run, PathList* paths, SegmentList* lines, double x1, double y1, double x2, double y2);
  bool IsRecentSegment(double x1, double y1, double x2, double y2);
  int AddPoint(SegmentRun& run, double x, double y);
  int AddLine(SegmentRun& run, SegmentList* lines);
  int AddLine(SegmentRecord segment);
  int AddPolyline(SegmentRun& run, PathList* paths);
  int AddEntity(PathList* paths, PathRecord path);
  int AddArc(ArcRecord arc);
  // Turns a run into a record of the lists it was started in and empties it.
  void FinishRun(SegmentRun& run);
  // Finishes the runs of all four routes.
  void FinishOpenRuns();
  void ProcessURLPath();
  void ProcessNodePath();
  void DrawPolyline(const PointList& points, bool fill);
  void DrawPolyline(const PointList& points);
  void AddBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
  void FlushPointList(bool fill);
  void DrawLine(double x1, double y1, double x2, double y2);

  // ---- Arcs, circles, texts, groups and links ----
  int DrawCircle(int unused, double cx, double cy, double r);
  int DrawArc(double cx, double cy, double r, double startAngle, double endAngle);
  int DrawEllipse(double cx, double cy, double rx, double ry, double unusedA, double unusedB);
  int DrawText(const TextRecord& text);
  // The font group of the current colour group for this font and size ("txt"
  // becomes "arial" in fontName); none when there is no colour group.
  FontGroup* SetFont(std::string& fontName, double size);
  void DrawEmptyView();
  int BeginGroup(const OdString& blockName);
  int EndGroup(const OdString& blockName);
  int DumpCapture();
  void LoadAttributeFile(const OdString& name);
  int ReadAttributeFile(const OdString& name);
  bool ExtractAttribute(std::string& key, const std::vector<AttributePair>& pairs, std::string& value);

  // ---- Coordinate text ----
  // Fixed-point text with `precision` decimals, trailing zeros cut. The text
  // stays valid until the next call of the same operation.
  const char* p2x(double x);
  const char* p2y(double y);
  // Appends the same text as p2x or p2y (without keeping it), "0" for a
  // value that is not finite.
  void AppendCoordinate(std::string& out, double value) const;

  // ---- Members ----
  // Geometry assembly
  PointList pointList;
  std::size_t pointCursor = 0;

  // Hyperlinks
  OdArray<OdString> urlStack;
  OdArray<OdString> descriptionStack;
  std::deque<LinkRecord> links;
  LinkRecord* currentLink = nullptr;

  // Views, layers and groups
  bool bInGroup = false;
  std::deque<ViewRecord> views;
  ViewRecord* pCurrentView = nullptr;
  CaptureLayer* pCurrentLayer = nullptr;
  CaptureLayer* pSavedLayer = nullptr;
  GroupRecord* pCurrentGroup = nullptr;
  PathList* pPaths = nullptr;
  ArcList* pArcs = nullptr;
  SegmentList* pLines = nullptr;
  PathList* pFills = nullptr;
  EllipseList* pEllipses = nullptr;
  FontGroupList* pFontGroups = nullptr;
  std::deque<NodeRecord> nodes;
  SegmentRun lineRun, fillRun, nodeRun, linkRun;
  NodeRecord* pCurrentNode = nullptr;
  ColorGroup* pCurrentColorGroup = nullptr;
  ColorGroup* pSavedColorGroup = nullptr;
  FontGroup* pCurrentFontGroup = nullptr;
  std::vector<AttributePair> xdataAttributes;
  std::vector<AttributePair> attributePairs;
  std::vector<PageEntry> pages;
  std::vector<double> lineWidths;
  RecentSegmentRing recentSegments;

  // Names and settings
  OdString outputFileName;
  OdString outputBaseName;
  OdString attributeFileName;
  std::string buildingName, floorName;
  double thumbnailFactor = 0;
  OdString fontDirectory;
  int sourceFormat = 0;

  // Extents and scale
  bool bResetExtents = true;
  double maxX = 0, minX = 0, maxY = 0, minY = 0;
  double tolerance = 0.01;

  // Colours
  std::vector<ColorEntry> colorTable;
  unsigned int colorCount = 0;

  // Page
  int writerFlag = 1;
  std::int64_t pageHeight = 0, pageWidth = 0;
  bool bGroupBlocks = false;
  double scale = 1.0;
  short unitsCode = 0;

  // Colour mode and hyperlink memory
  bool bMono = false;
  bool bGray = false;
  OdString lastUrl, lastDescription;
  OdString pageKindText;
  bool bNodeLayer = false;
  double defaultLineWidth = 1.0;
  int requestedColor = 7;
  int currentColor = 7;
  int precision = 2;
  OdString layerName;
  double lineWidth = 0.1;
  OdString attributeLayerName;
  // Set when attributeLayerName was last taken from layerName and neither has
  // changed since: the selection check then needs no name comparison.
  bool bSelectionNameCurrent = false;
  OdString nodeKey;
  int groupColor = -1;
  int pageNumber = 0;
  int outputState = 0;
  bool bTextAsGeometry = false;
  std::vector<std::string> strokeFonts;
  std::string numberBuffer, numberTextY;  // texts of the last p2x and p2y
  std::string generatorName;
  int svgVersionCode = 0;
  bool bUseWidthFactor = false;
  int pageSizeSet = 0;
  double originX = 0, originY = 0, pageScale = 0;
  int p2xCount = 0;

 private:
  // Where each layer name was last found in one layer list, so that a new
  // selection need not compare the name with every layer of a large list.
  // Only a hint: an entry is used after its layer's name is checked, and a
  // name it does not know is searched for in the list.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view name) const { return std::hash<std::wstring_view>()(name); }
  };
  struct LayerPlaces {
    const LayerList* list = nullptr;
    std::unordered_map<std::wstring, std::size_t, NameHash, std::equal_to<>> at;
  };
  LayerPlaces layerPlaces;
  // The layer of the list whose name is exactly layerName; none when there
  // is no such layer.
  CaptureLayer* findLayer(LayerList& layers);
  // The six lists of a colour group become the current targets.
  void selectColorGroup(CaptureLayer& layer, ColorGroup& group);
  void updateArcExtents(double cx, double cy, double r, double startDeg, double endDeg);
  void updateTextExtents(const TextRecord& text, int characterCount);
  // An arc or circle on a node layer becomes part of the node's outline.
  void addArcToNode(double cx, double cy, double r, double startDeg, double endDeg);
  std::string formatCoordinate(double value);
};
