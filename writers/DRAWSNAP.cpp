// The viewer-script writer's document cycle: one file per view with the page
// list, the building object, the room, link and thumbnail functions, the line
// width variables and the drawing function.
#include "DRAWSNAP.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <locale>

#include "ConsoleTrace.h"
#include "OutputFileCommit.h"
#include "StringRoutines.h"
#include "TextRoutines.h"

using writertext::jsString;
using writertext::number;

// Turns the captured views into script files, one per view, and puts them in place together at the
// end. While capturing, SetHyperlink notes each link together with the view it belongs to.
// OutputDrawing then takes the views in turn: it selects that view's links, opens a temporary
// file, and has WritePageHeader rebuild the pens and write the page list before WriteBody writes
// everything else. Both write through outStream, which WritePageHeader sets, so it must run first.
// ResetFile clears the per-file state between two files.
DRAWSNAP::DRAWSNAP() {
  traceLine("Set Defaults");
  ApplyWriterDefaults();
  ResetFile();
  buildingName.clear();
  floorName.clear();
  layerIds.clear();
  layerNames.clear();
  traceLine("Set Stroke Font Array");
  traceLine("Done with Defaults");
  SetGroupBlocks(true);
}

DRAWSNAP::~DRAWSNAP() = default;

// Runs from the constructor, at every page start and after each written file, so only state that
// belongs to a single file may be reset in the lambda. The building and floor names are cleared in
// the constructor instead.
int DRAWSNAP::ResetFile() {
  return ResetFileState("In ResetFile SNAP", "Error in JS ResetFile", [this] {
    groupName.empty();
    bGroupOpen = 0;
    thumbnailFactor = 0.02;
    nodeCount = 0;
    bThumbStart = true;
    bThumbReopen = false;
    bNodeGroup = false;
  });
}

int DRAWSNAP::StartPage() {
  ResetFile();
  return 0;
}

// Returns 1 when the current view already has a record for this URL, which then becomes the
// current link, and 0 when a record was added, when a node group is open or after an exception.
// The same URL in another view gets its own record.
int DRAWSNAP::SetHyperlink(const OdString& url, const OdString& description, int kind) {
  try {
    if (bNodeGroup) return 0;
    TRANS_BASE2::SetHyperlink(url, description, kind);
    for (std::size_t i = 0; i < links.size() && i < linkViews_.size(); ++i) {
      if (links[i].url == url && linkViews_[i] == pCurrentView) {
        currentLink = &links[i];
        return 1;
      }
    }
    LinkRecord record;
    record.url = url;
    record.description = description;
    record.kind = kind;
    links.push_back(std::move(record));
    // Keeps linkViews_ parallel to links even if links changed size elsewhere: with 3 links after
    // the push and 1 stored view, it is padded to 2 with null and the push below makes it 3.
    linkViews_.resize(links.size() - 1, nullptr);
    linkViews_.push_back(pCurrentView);
    currentLink = &links.back();
  } catch (...) { printLine("Error in SetHyperlink"); }
  return 0;
}

int DRAWSNAP::ClearHyperlink() {
  TRANS_BASE2::ClearHyperlink();
  currentLink = nullptr;
  return 0;
}

std::string DRAWSNAP::X(double x) { return std::isfinite(x) ? std::string(p2x(x)) : std::string("0"); }

std::string DRAWSNAP::Y(double y) { return std::isfinite(y) ? std::string(p2y(y)) : std::string("0"); }

int DRAWSNAP::OutputDrawing() {
  FinishCapture();
  printLine("");
  printLine("");
  printLine("Output Drawing");
  // WritePageHeader rebuilds lineWidths for every file, so the widths gathered by the capture are
  // kept aside here.
  capturedWidths_ = lineWidths;
  MakeAllLayerIds();
  const std::vector<OdString> fileNames = ViewOutputFiles();
  // Every per-file reset empties the links: each file gets the links of its view.
  std::deque<LinkRecord> allLinks = std::move(links);
  std::vector<const ViewRecord*> allLinkViews = std::move(linkViews_);
  links.clear();
  linkViews_.clear();
  currentLink = nullptr;
  // Every file of the run is renamed into place only once all are written.
  OutputFileSet files;
  for (std::size_t i = 0; i < views.size(); ++i) {
    currentView = &views[i];
    links.clear();
    for (std::size_t k = 0; k < allLinks.size(); ++k) {
      const ViewRecord* owner = k < allLinkViews.size() ? allLinkViews[k] : nullptr;
      // A link without a known view goes into the first file only. The records are copied, because
      // allLinks is still needed for the later views and is handed back after the loop.
      if (owner == &views[i] || (owner == nullptr && i == 0)) links.push_back(allLinks[k]);
    }
    const OdString& fileName = fileNames[i];
    outputFileName = fileName;
    OutputFileCommit* output = files.add(toUtf8(fileName));
    if (output == nullptr || OpenFile(output->temporaryName(), false, true) != 0) {
      printLine("Output File Open Error");
      printLine("File May Be In Use By Another Program");
      printLine(output ? "cannot open " + toUtf8(fileName) + ": " + std::strerror(errno) : files.error());
      return 1;
    }
    // Numbers must have a decimal point and no digit grouping whatever the global locale is, or
    // the script would not parse.
    GetStream().imbue(std::locale::classic());
    WritePageHeader();
    WriteBody(i);
    // Flushing first lets a failure of the buffered output show in good(); errno is saved before
    // CloseFile can change it.
    GetStream().flush();
    const bool written = GetStream().good();
    const int writeErrno = errno;
    CloseFile();
    if (!written) {
      output->writeFailed(writeErrno);
      printValue("Error writing script file", toUtf8(fileName));
      printLine(output->error());
      return 1;
    }
    outStream = nullptr;
    ResetFile();
  }
  links = std::move(allLinks);
  if (!files.commitAll()) {
    printValue("Error writing script file", files.error());
    return 1;
  }
  GarbageCollection();
  return 0;
}

void DRAWSNAP::WritePageHeader() {
  outStream = &GetStream();
  // The pens: the default width and its tenth first, then every width the
  // capture gathered, so that lines keep their own widths.
  lineWidths = {defaultLineWidth, defaultLineWidth / 10};
  // The order matters: WritePen maps index 0 to lvjs_MinWidth, 1 to lvjs_HatchLW and any other
  // index n to lvjs_LWn, the variables WriteBody declares.
  for (double w : capturedWidths_) AddLineWidth(w);

  TakeBaseNameFromOutputFile();

  int n = GetPageCount();
  out() << "var multiPages = { multiPages: " << n << ",\n";
  // Page numbers in the script start at 1, and a search that finds nothing gives 0 after the
  // addition. The view name is tried first, then the file's base name, and page 1 is the last
  // resort.
  int current = FindPageByName(currentView->name) + 1;
  if (current == 0) current = FindPageByFileName(outputBaseName) + 1;
  if (current == 0) current = 1;
  out() << "                   currentPage:" << current << ",\n";
  out() << "                   pages : [\n";
  for (int i = 0; i < n; ++i) {
    out() << "                        { fileName:\"" << jsString(GetPageFileName(i)) << "\", pageName:\""
          << jsString(GetPageName(i)) << "\"}" << (i + 1 < n ? "," : "") << "\n";
  }
  out() << "                   ]\n};\n";
}

void DRAWSNAP::WriteBody(std::size_t viewIndex) {
  if (currentView->layers.empty() && currentView->groups.empty()) {
    // The placeholder is drawn into this view's own record, so that this
    // file shows it and no other file does.
    originX = 0;
    originY = 500;
    pageScale = 1;
    DrawEmptyViewInto(views[viewIndex]);
    currentView = &views[viewIndex];
  }
  // Read only after the placeholder may have been drawn, so that the bounds come from the record
  // as it will be written.
  minX = currentView->minX;
  minY = currentView->minY;
  maxX = currentView->maxX;
  maxY = currentView->maxY;

  if (pageSizeSet == 1) {
    const char* unit = "none";
    switch (unitsCode) {
      case 1: unit = "inches"; break;
      case 2: unit = "feet"; break;
      case 3: unit = "yards"; break;
      case 4: unit = "miles"; break;
      case 5: unit = "mm"; break;
      case 6: unit = "cm"; break;
      case 7: unit = "m"; break;
      default: break;
    }
    out() << "var worldUnits = { globalOrigin: { x: " << number(originX) << ", y: " << number(originY) << "},\n"
          << "\t\t\t\t\t\tunits: \"" << unit << "\",\n"
          << "\t\t\t\t\t\tsvgToWorldUnits: " << number(pageScale) << "\n};\n";
  } else {
    traceLine("Page Size Not Set, Units Matrix not output");
  }

  out() << "var buildings = {\n";
  // The fallback key has to match the one written to rsBuilding below, and likewise for the floor
  // and rsFloor, so that both name an existing entry.
  if (buildingName.empty()) out() << "\tBUILDING_NAME_GOES_HERE: {\n";
  else out() << "\t\"" << writertext::jsStringUtf8(buildingName) << "\": {\n";
  out() << "\t\tname: \"\",\n\t\tcompany: \"\",\n\t\taddress: \"\",\n\t\tcity: \"\",\n\t\tstate: \"\",\n"
           "\t\tzipcode: \"\",\n\t\tcountry: \"\",\n\t\tFacMgr: \"\",\n\t\tFacMgr_title: \"\",\n"
           "\t\tFacMgr_email: \"\",\n\t\tFacMgr_phone: \"\",\n\t\tfloors: {\n";
  if (floorName.empty()) out() << "\t\t\tFLOOR_NAME_GOES_HERE: {\n";
  else out() << "\t\t\t\"" << writertext::jsStringUtf8(floorName) << "\": {\n";
  out() << "\t\t\t\tname: \"name_of_file_to_appear\",\n\t\t\t\tfile: \"file_name\",\n\t\t\t\trooms: {\n";
  OutputRooms(false);
  // Rooms and links share one object literal, so a comma is needed only when both are present.
  if (HasRoomObjects() && !links.empty()) out() << ",\n";
  OutputUrls(false);
  out() << "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n\n";

  out() << "var rsBuilding = \""
        << (buildingName.empty() ? std::string("BUILDING_NAME_GOES_HERE") : writertext::jsStringUtf8(buildingName))
        << "\";\n";
  out() << "var rsFloor = \""
        << (floorName.empty() ? std::string("FLOOR_NAME_GOES_HERE") : writertext::jsStringUtf8(floorName)) << "\";\n";
  out() << "var rsRooms = new Array();\nvar rsTBorder  = new Array();\nvar rsText  = new Array();\n"
           "var rsURLs  = new Array();\n";
  // The arrays are emptied inside the function so that calling drawPaths again does not add to the
  // entries of the previous call.
  out() << "function drawPaths (paper){\nrsRooms.length = 0;\nrsTBorder.length = 0;\nrsText.length = 0;\n"
           "rsURLs.length = 0;\n";
  OutputRooms(true);
  OutputUrls(true);
  out() << "}\n\n";
  OutputThumbnail();
  out() << "var layers_all;\n";

  double extent = std::max(std::abs(maxX - minX), std::abs(maxY - minY));
  double pageSide = double(std::max(GetPageWidth(), GetPageHeight()));
  double d = defaultLineWidth;
  // Scales the default width by the drawing's extent relative to the longer page side: extent 2000
  // on a side of 1000 with width 1 gives 2, while extent 300 gives 0.3 and is raised to 0.6. A
  // result that is not finite also becomes 0.6.
  double minWidth = pageSide > 0 ? extent / pageSide * d : d;
  if (!std::isfinite(minWidth) || minWidth < 0.6) minWidth = 0.6;
  out() << "var lvjs_MinWidth = " << number(minWidth) << ";\n";
  out() << "var lvjs_HatchLW = lvjs_MinWidth/10.0;\n";
  // Starts at 2 because the first two pens already have their variables. Each width is written as
  // a multiple of the default: 1.5 with a default of 0.5 gives lvjs_MinWidth * 3.
  for (std::size_t i = 2; i < lineWidths.size(); ++i)
    out() << "var lvjs_LW" << i << " = lvjs_MinWidth * " << number(d != 0 ? lineWidths[i] / d : 1) << ";\n";
  out() << "var lvjs_NumberOfLineWidths = " << lineWidths.size() << ";\n";

  out() << "function drawDrawing (paper){\nvar bb, tx;\nlayers_all = paper.g();\n";
  // OutputLayerTable writes one entry per element, so the lists start empty here and do not carry
  // over what OutputDrawing or an earlier file put in them.
  layerIds.clear();
  layerNames.clear();
  MakeAllLayerIds();
  OutputViewLayers();
  // Must follow the layers: its text refers to the layer variables they assign and contains the
  // brace that closes drawDrawing, so what comes after is at script level.
  OutputLayerTable();

  out() << "var actualLLX = " << number(minX) << ";\n";
  // The y axis is flipped, so the lower bound comes from maxY: with page height 1000, minY 100 and
  // maxY 700, actualLLY is 300 and actualURY is 900.
  out() << "var actualLLY = " << number(H() - maxY) << ";\n";
  out() << "var actualURX = " << number(maxX) << ";\n";
  out() << "var actualURY = " << number(H() - minY) << ";\n";
  out() << "$(document).ready(function() {\n\tSetUpRs(1,15);\n\t    nodes_loaded = true;\n     floor_loaded = true;\n"
           "\t\tthumbs_loaded = true;\n});\nSetUpRs(1,15);\nnodes_loaded = true;\nfloor_loaded = true;\n"
           "thumbs_loaded = true;\n";
}
