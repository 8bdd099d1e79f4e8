// Capture base: construction, virtual defaults, views, pages, output names,
// release of captured data, extents, accessors and the point list.
#include "TRANS_BASE2.h"

#include <algorithm>
#include <cmath>

#include "CommonRoutines.h"
#include "OutputFormatTable.h"
#include "ViewFileNames.h"

namespace {
// The sixteen colours of the table before the device sets the kit's palette.
constexpr ColorEntry kDefaultColors[16] = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                           {255, 255, 0},   {0, 0, 255},     {255, 0, 255}, {0, 255, 255},
                                           {192, 192, 192}, {128, 128, 128}, {128, 0, 128}, {0, 128, 0},
                                           {128, 0, 0},     {128, 128, 0},   {0, 0, 128},   {0, 128, 128}};

// The file name without its directory; names shorter than 3 characters stay.
OdString withoutDirectory(const OdString& fileName) {
  if (fileName.getLength() < 3) return fileName;
  int cut = std::max(fileName.reverseFind(L'/'), fileName.reverseFind(L'\\'));
  return cut < 0 ? fileName : fileName.mid(cut + 1);
}

bool equalsIgnoringCase(const OdString& a, const OdString& b) { return a.iCompare(b) == 0; }

// Right-to-left stroke fonts: the dumper draws their texts as geometry.
constexpr std::string_view kRightToLeftStrokeFonts[] = {"SIVAN", "SIVAN_M", "HEBREW",   "HEBTXT", "HEBTXTN",
                                                        "MIRYM", "MIRY",    "MICHAL_M", "MICHAL", "HTXT"};
}  // namespace

TRANS_BASE2::TRANS_BASE2() {
  traceLine("Define Generic Defaults");
  bResetExtents = true;
  bMono = false;
  bGroupBlocks = false;
  pCurrentView = nullptr;
  ClearGroupSelection();
  colorCount = 0;
  traceLine("Define Color Table");
  colorTable.assign(std::begin(kDefaultColors), std::end(kDefaultColors));
  colorCount = static_cast<unsigned>(colorTable.size());
  defaultLineWidth = 1.0;
  scale = 1.0;
  precision = 2;
  tolerance = 0.01;
  outputBaseName.empty();
  SetColorIndex(7);
  SetLayer(OdString());
  SetSourceFormat(0);
  writerFlag = 1;
  bResetExtents = true;
  bUseWidthFactor = false;
  attributeLayerName.empty();
  bSelectionNameCurrent = false;
  groupColor = -1;
  bNodeLayer = false;
  bTextAsGeometry = false;
  bInGroup = false;
}

TRANS_BASE2::~TRANS_BASE2() = default;

int TRANS_BASE2::OutputDrawing() { return 1; }

void TRANS_BASE2::WritePageSize(float, float, double scaleValue, double originXValue, double originYValue) {
  traceLine("Write Page Size");
  pageSizeSet = 1;
  originX = originXValue;
  originY = originYValue;
  pageScale = scaleValue;
}

bool TRANS_BASE2::ReservedFlagA() { return false; }

int TRANS_BASE2::FixOutputName(OdString& name) {
  const std::string_view extension = formatExtension(GetWriterFormat());
  if (extension.empty()) return 1;
  SetOutputBaseName(name);
  name += OdString(extension);
  return 0;
}

void TRANS_BASE2::WriteHtmlPage() {}
int TRANS_BASE2::StartPage() { return 0; }

int TRANS_BASE2::SetHyperlink(const OdString& url, const OdString& description, int /*kind*/) {
  // The link an entity carries replaces whatever link was active before, so
  // the stacks never hold a stale link that a later block group could take.
  FinishOpenRuns();
  lastUrl = url;
  lastDescription = description;
  urlStack.clear();
  descriptionStack.clear();
  urlStack.push_back(url);
  descriptionStack.push_back(description);
  return 0;
}

int TRANS_BASE2::ClearHyperlink() {
  FinishOpenRuns();
  if (!urlStack.empty()) urlStack.pop_back();
  if (!descriptionStack.empty()) descriptionStack.pop_back();
  currentLink = nullptr;
  return 0;
}

bool TRANS_BASE2::ReservedFlagB() { return false; }
bool TRANS_BASE2::ReservedFlagC() { return false; }
bool TRANS_BASE2::CanExtendColorTable() { return false; }
int TRANS_BASE2::GetWriterFormat() { return 0; }
bool TRANS_BASE2::IsSingleFile() { return true; }

void TRANS_BASE2::ClearSelection() {
  pCurrentLayer = nullptr;
  pCurrentColorGroup = nullptr;
  pPaths = nullptr;
  pArcs = nullptr;
  pLines = nullptr;
  pFills = nullptr;
  pEllipses = nullptr;
  pFontGroups = nullptr;
  pCurrentFontGroup = nullptr;
  attributeLayerName.empty();
  bSelectionNameCurrent = false;
  groupColor = -1;
}

void TRANS_BASE2::ClearGroupSelection() {
  ClearSelection();
  pCurrentGroup = nullptr;
  bInGroup = false;
  pSavedLayer = nullptr;
  pSavedColorGroup = nullptr;
}

int TRANS_BASE2::BeginView(const OdString& name, int kind) {
  if (pCurrentView && equalsIgnoringCase(pCurrentView->name, name)) return 0;
  // Whatever is still open belongs to the view being left; the duplicate
  // filter starts afresh, so a view keeps segments the last one also had.
  FinishOpenRuns();
  recentSegments.clear();
  if (pCurrentView) {
    pCurrentView->minX = minX;
    pCurrentView->minY = minY;
    pCurrentView->maxX = maxX;
    pCurrentView->maxY = maxY;
  }
  ViewRecord* found = nullptr;
  for (auto& view : views) {
    if (view.name == name) found = &view;
  }
  if (found) {
    // Capture continues in an earlier view: its extents are running again.
    pCurrentView = found;
    minX = found->minX;
    minY = found->minY;
    maxX = found->maxX;
    maxY = found->maxY;
    bResetExtents = found->layers.empty() && found->groups.empty();
  } else {
    ViewRecord view;
    view.name = name;
    view.kind = kind;
    views.push_back(std::move(view));
    pCurrentView = &views.back();
    bResetExtents = true;
  }
  ClearGroupSelection();
  return 1;
}

void TRANS_BASE2::FinishCapture() {
  FinishOpenRuns();
  if (pCurrentView && !bResetExtents) {
    pCurrentView->minX = minX;
    pCurrentView->minY = minY;
    pCurrentView->maxX = maxX;
    pCurrentView->maxY = maxY;
  }
}

void TRANS_BASE2::ResetCaptureState() {
  FinishOpenRuns();
  recentSegments.clear();
  tolerance = 1.0 / std::pow(10.0, precision);
  SetLayer(OdString(L"0"));
  SetLineWidth(0.1);
  SetColorIndex(7);
  SetWriterFlag(1);
  requestedColor = -1;
  currentColor = -1;
  links.clear();
  linkRun = SegmentRun();
  currentLink = nullptr;
  bResetExtents = true;
  ClearSelection();
}

void TRANS_BASE2::ApplyWriterDefaults() {
  SetPageWidth(2500);
  SetPageHeight(2500);
  scale = 1.0;
  defaultLineWidth = 0.1;
  pageSizeSet = 0;
  strokeFonts.assign(std::begin(kRightToLeftStrokeFonts), std::end(kRightToLeftStrokeFonts));
}

int TRANS_BASE2::ResetFileState(std::string_view trace, std::string_view error,
                                const std::function<void()>& writerPart) {
  try {
    traceLine(trace);
    ResetCaptureState();
    if (writerPart) writerPart();
  } catch (...) { printLine(error); }
  return 0;
}

void TRANS_BASE2::DrawEmptyViewInto(ViewRecord& view) {
  pCurrentView = &view;
  ClearGroupSelection();
  DrawEmptyView();
  FinishCapture();
}

void TRANS_BASE2::TakeBaseNameFromOutputFile() { outputBaseName = withoutExtension(lastPathComponent(outputFileName)); }

std::vector<int> TRANS_BASE2::ViewKinds() const {
  std::vector<int> kinds;
  kinds.reserve(views.size());
  for (const ViewRecord& view : views) kinds.push_back(view.kind);
  return kinds;
}

std::vector<OdString> TRANS_BASE2::ViewOutputFiles() {
  const int format = GetWriterFormat();
  const OdString extension(formatExtension(format));
  std::vector<OdString> files = ViewFileNames(ViewKinds(), withoutExtension(outputFileName), format, sourceFormat);
  for (OdString& file : files) file += extension;
  return files;
}

int TRANS_BASE2::AddPage(const OdString& pageName, const OdString& fileName) {
  pages.push_back(PageEntry{pageName, withoutDirectory(fileName)});
  return int(pages.size());
}

int TRANS_BASE2::AddPage(const std::string& pageName, const std::string& fileName) {
  return AddPage(fromUtf8(pageName), fromUtf8(fileName));
}

int TRANS_BASE2::GetPageCount() const { return int(pages.size()); }

OdString TRANS_BASE2::GetPageName(int i) const {
  if (i < 0 || i >= int(pages.size())) return OdString();
  return pages[std::size_t(i)].pageName;
}

OdString TRANS_BASE2::GetPageFileName(int i) const {
  if (i < 0 || i >= int(pages.size())) return OdString();
  return pages[std::size_t(i)].fileName;
}

int TRANS_BASE2::FindPageByName(const OdString& name) const {
  try {
    const std::string wanted = escapeNonAscii(name);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (equalsIgnoreCase(escapeNonAscii(pages[i].pageName), wanted)) return int(i);
    }
  } catch (...) {}
  return -1;
}

int TRANS_BASE2::FindPageByFileName(const OdString& fileName) const {
  try {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (equalsIgnoringCase(pages[i].fileName, fileName)) return int(i);
    }
  } catch (...) {}
  return -1;
}

OdString TRANS_BASE2::GetPageNameByFileName(const OdString& fileName) const {
  int i = FindPageByFileName(fileName);
  return i < 0 ? OdString() : pages[std::size_t(i)].pageName;
}

OdString TRANS_BASE2::GetPageFileNameByName(const OdString& pageName) const {
  try {
    for (const auto& page : pages) {
      if (equalsIgnoringCase(page.pageName, pageName)) return page.fileName;
    }
  } catch (...) {}
  return OdString();
}

void TRANS_BASE2::ClearPages() { pages.clear(); }

void TRANS_BASE2::SetOutputFileName(const OdString& name) {
  try {
    outputFileName = name;
    if (outputBaseName.isEmpty()) outputBaseName = withoutExtension(name);
  } catch (...) { printLine("Error setting Output File Name"); }
}

void TRANS_BASE2::SetOutputBaseName(OdString& name) {
  name = withoutExtension(name);
  outputBaseName = name;
}

int TRANS_BASE2::GarbageCollection() {
  xdataAttributes.clear();
  attributePairs.clear();
  // Runs not finished before output are dropped with the lists they point at.
  lineRun = SegmentRun();
  fillRun = SegmentRun();
  nodeRun = SegmentRun();
  linkRun = SegmentRun();
  auto emptyLayers = [](LayerList& layers) {
    for (auto& layer : layers) {
      for (auto& group : layer.colorGroups) {
        group.paths.clear();
        group.lines.clear();
        group.arcs.clear();
        group.fills.clear();
        group.ellipses.clear();
        for (auto& fontGroup : group.fontGroups) fontGroup.texts.clear();
        group.fontGroups.clear();
      }
      layer.colorGroups.clear();
    }
    layers.clear();
  };
  for (auto& view : views) {
    pCurrentView = &view;
    emptyLayers(view.layers);
    for (auto& group : view.groups) emptyLayers(group.layers);
    view.groups.clear();
  }
  for (auto& link : links) link.paths.clear();
  links.clear();
  currentLink = nullptr;
  ClearGroupSelection();
  return 0;
}

void TRANS_BASE2::SetColorMode(int mode) {
  bMono = mode == 1;
  bGray = mode == 2;
}

void TRANS_BASE2::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) const {
  outMinX = minX;
  outMinY = minY;
  outMaxX = maxX;
  outMaxY = maxY;
}

void TRANS_BASE2::SetPrecision(int digits) { precision = std::clamp(digits, 0, 15); }

int TRANS_BASE2::SetLineWidth(double width) {
  if (width != lineWidth) FinishOpenRuns();
  lineWidth = width;
  return 0;
}

int TRANS_BASE2::SetColorIndex(int index) {
  if (index <= 0 || index >= int(colorCount) || index >= int(colorTable.size())) index = 7;
  if (index != currentColor) FinishOpenRuns();
  requestedColor = currentColor = index;
  return 0;
}

int TRANS_BASE2::ApplyRequestedColor() {
  if (currentColor != requestedColor) currentColor = requestedColor;
  return static_cast<short>(currentColor);
}

bool TRANS_BASE2::GetFontDirectory(OdString& dir) const {
  dir = fontDirectory;
  return !fontDirectory.isEmpty();
}

int TRANS_BASE2::SetLayer(const OdString& name) {
  if (!(name == layerName)) {
    FinishOpenRuns();
    bSelectionNameCurrent = false;
  }
  layerName = name;
  return 0;
}

bool TRANS_BASE2::IsStrokeFont(std::string_view fontName) const {
  return std::find(strokeFonts.begin(), strokeFonts.end(), fontName) != strokeFonts.end();
}

bool TRANS_BASE2::DiffersByTolerance(double a, double b) const { return std::abs(a - b) >= tolerance; }

int TRANS_BASE2::GetBoundingBox(int n, std::span<const CapturePoint> points, CaptureBox& box) const {
  std::size_t count = n <= 0 ? 0 : std::min(std::size_t(n), points.size());
  if (count == 0) return 1;
  CaptureBox result{points[0].x, points[0].y, points[0].x, points[0].y};
  for (std::size_t i = 1; i < count; ++i) {
    result.minX = std::min(result.minX, points[i].x);
    result.minY = std::min(result.minY, points[i].y);
    result.maxX = std::max(result.maxX, points[i].x);
    result.maxY = std::max(result.maxY, points[i].y);
  }
  box = result;
  return 0;
}

void TRANS_BASE2::ClearPointList() {
  pointList.clear();
  pointCursor = 0;
}

bool TRANS_BASE2::AddPathPoint(double x, double y) {
  pointList.emplace_back(x, y);
  return true;
}

bool TRANS_BASE2::FirstPoint(CapturePoint& p) {
  pointCursor = 0;
  if (pointList.empty()) return false;
  p = pointList.front();
  return true;
}

bool TRANS_BASE2::NextPoint(CapturePoint& p) {
  if (pointCursor >= pointList.size()) return false;
  ++pointCursor;
  if (pointCursor >= pointList.size()) return false;
  p = pointList[pointCursor];
  return true;
}

bool TRANS_BASE2::IsLastPoint() const { return pointCursor + 1 >= pointList.size(); }
