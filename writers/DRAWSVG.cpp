#include "DRAWSVG.h"
#include "OdUsableCores.h"

#include <chrono>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <iostream>
#include <unordered_map>
#include <utility>

#include "ConsoleTrace.h"
#include "TextRoutines.h"
#include "SvgText.h"

namespace {

constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kSvg10Dtd = "http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd";
// The id of the group that holds the link areas; no layer may take it.
constexpr std::string_view kLinkLayerId = "URLs";

bool containsText(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

DRAWSVG::DRAWSVG() {
  bGroupBlocks = true;
  ApplyWriterDefaults();
  ResetFile();
  pageNumber = 0;
  viewCounter = 0;
  layoutCounter = 0;
  layerIds.clear();
  blockCounter = 0;
  pCurrentGroup = nullptr;
}

DRAWSVG::~DRAWSVG() = default;

int DRAWSVG::ResetFile() {
  return ResetFileState("In ResetFile SNAP", "Error in SVG ResetFile", [this] {
    p2xCount = 0;
    linkViews.clear();
    bAnchorOpen = false;
    bNodeGroup = false;
  });
}

OdString DRAWSVG::CutExtension(const OdString& name) { return withoutExtension(name); }

int DRAWSVG::SetHyperlink(const OdString& url, const OdString& description, int kind) {
  try {
    if (bNodeGroup) return 0;
    // The base finishes the open runs and makes this the active link.
    TRANS_BASE2::SetHyperlink(url, description, kind);
    // One record per URL and view, so that each view's file holds its own links.
    for (std::size_t i = 0; i < links.size(); ++i) {
      const ViewRecord* view = i < linkViews.size() ? linkViews[i] : nullptr;
      if (links[i].url == url && view == pCurrentView) {
        currentLink = &links[i];
        return 1;
      }
    }
    LinkRecord record;
    record.url = url;
    record.description = description;
    record.kind = bAnchorOpen ? 1 : 2;
    links.push_back(std::move(record));
    linkViews.resize(links.size() - 1, nullptr);
    linkViews.push_back(pCurrentView);
    currentLink = &links.back();
  } catch (...) { printLine("Error in SetHyperlink"); }
  return 0;
}

int DRAWSVG::SetHyperlink(const std::string& url, const std::string& description, int kind) {
  return SetHyperlink(OdString::fromUtf8(url), OdString::fromUtf8(description), kind);
}

int DRAWSVG::ClearHyperlink() { return TRANS_BASE2::ClearHyperlink(); }

void DRAWSVG::StandardizeLayerNames() {
  layerRegistry.reserve(std::string(kLinkLayerId));
  auto give = [this](CaptureLayer& layer) {
    traceLine("Do Layers");
    const bool known = layerRegistry.find(layer.name.wide()) != nullptr;
    const std::string& id = layerRegistry.idFor(layer.name.wide());
    layer.layerId = OdString::fromUtf8(id);
    if (!known) layerIds.push_back(id);
  };
  for (ViewRecord& view : views) {
    for (CaptureLayer& layer : view.layers) give(layer);
    for (GroupRecord& group : view.groups) {
      traceLine("Do Groups");
      for (CaptureLayer& layer : group.layers) give(layer);
    }
  }
}

bool DRAWSVG::ViewHasCapture(const ViewRecord& view) const {
  auto layerHas = [](const CaptureLayer& layer) {
    for (const ColorGroup& g : layer.colorGroups) {
      if (!g.paths.empty() || !g.lines.empty() || !g.arcs.empty() || !g.fills.empty() || !g.ellipses.empty())
        return true;
      for (const FontGroup& f : g.fontGroups)
        if (!f.texts.empty()) return true;
    }
    return false;
  };
  for (const CaptureLayer& layer : view.layers)
    if (layerHas(layer)) return true;
  for (const GroupRecord& group : view.groups)
    for (const CaptureLayer& layer : group.layers)
      if (layerHas(layer)) return true;
  for (const LinkRecord* link : fileLinks)
    if (!link->paths.empty()) return true;
  return false;
}

int DRAWSVG::OutputDrawing() {
  // Open point runs still belong to the last view; file them before writing.
  FinishCapture();
  traceLine("Standardize Layer Names");
  StandardizeLayerNames();
  traceLine("Set Base Drawing Name");
  const std::vector<OdString> fileNames = ViewOutputFiles();

  // The links are emptied by every per-file reset; keep them for all files.
  std::deque<LinkRecord> allLinks = std::move(links);
  std::vector<const ViewRecord*> allLinkViews = std::move(linkViews);
  links.clear();
  linkViews.clear();
  currentLink = nullptr;

  bool firstView = true;
  int result = 0;
  // Every file of the run is renamed into place only once all are written.
  OutputFileSet files;
  for (std::size_t v = 0; v < views.size(); ++v) {
    ViewRecord& view = views[v];
    const OdString& fileName = fileNames[v];
    traceValue("Open Output File", fileName);
    outputFileName = fileName;
    fileLinks.clear();
    for (std::size_t i = 0; i < allLinks.size(); ++i) {
      const ViewRecord* owner = i < allLinkViews.size() ? allLinkViews[i] : nullptr;
      if (owner == &view || (owner == nullptr && firstView)) fileLinks.push_back(&allLinks[i]);
    }
    firstView = false;
    if (WriteViewFile(view, fileName, files) != 0) {
      result = 1;
      break;
    }
    ResetFile();
  }
  if (result == 0 && !files.commitAll()) {
    std::cout << "Output File Write Error" << std::endl << files.error() << std::endl;
    result = 1;
  }
  if (result != 0) files.discardAll();
  fileLinks.clear();
  writingView = nullptr;
  links = std::move(allLinks);
  GarbageCollection();
  return result;
}

int DRAWSVG::WriteViewFile(ViewRecord& view, const OdString& name, OutputFileSet& files) {
  OutputFileCommit* output = files.add(name.toUtf8());
  if (output == nullptr || OpenFile(output->temporaryName(), false, true) != 0) {
    std::cout << "Output File Open Error" << std::endl << "File May Be In Use By Another Program" << std::endl;
    std::cout << (output ? "cannot open " + name.toUtf8() + ": " + std::strerror(errno) : files.error()) << std::endl;
    return 1;
  }
  PrepareFile();
  m_out.clear();
  m_flushed = 0;
  m_batch = GroupBatch();
  m_pending.clear();
  m_spare.clear();
  fileIds.clear();
  WriteDocument(view);
  FlushOut(true);
  m_spare.clear();
  GetStream().flush();
  const bool written = GetStream().good();
  const int writeErrno = errno;
  traceLine("  Close File");
  CloseFile();
  traceLine("Done With SVG Trailer");
  if (!written) {
    output->writeFailed(writeErrno);
    std::cout << "Output File Write Error" << std::endl << output->error() << std::endl;
    return 1;
  }
  return 0;
}

void DRAWSVG::PrepareFile() {
  if (pageNumber <= 1) TakeBaseNameFromOutputFile();
  basePath = CutExtension(outputFileName);
}

void DRAWSVG::FlushOut(bool force) {
  if (!m_pending.empty() || !m_batch.items.empty()) {
    // The buffer follows the groups being formatted: it waits for them
    // unless forced.
    if (!force) return;
    SubmitBatch();
    WritePending(0);
  }
  // Without an open file (a writer used on its own) the buffer keeps it all.
  if (!force && (m_out.size() < (1u << 16) || !IsOpen())) return;
  GetStream().write(m_out.data(), static_cast<std::streamsize>(m_out.size()));
  m_flushed += m_out.size();
  m_out.clear();
}

std::string DRAWSVG::UniqueFileId(const std::string& base) {
  // The first free name is taken as it is found.
  std::string id = base;
  for (int n = 2; !fileIds.insert(id).second; ++n) id = base + "_" + std::to_string(n);
  return id;
}

void DRAWSVG::AppendPoint(double x, double y, char sep) {
  svgw::appendCoord(m_out, x - minX, precision);
  m_out += sep;
  svgw::appendCoord(m_out, maxY - y, precision);
}

int DRAWSVG::WriteDocument(ViewRecord& view) {
  writingView = &view;
  minX = view.minX;
  minY = view.minY;
  maxX = view.maxX;
  maxY = view.maxY;
  if (!ViewHasCapture(view)) {
    // The placeholder is drawn into this view only, on the extents it leaves.
    DrawEmptyViewInto(view);
    for (CaptureLayer& layer : view.layers) {
      const bool known = layerRegistry.find(layer.name.wide()) != nullptr;
      const std::string& id = layerRegistry.idFor(layer.name.wide());
      layer.layerId = OdString::fromUtf8(id);
      if (!known) layerIds.push_back(id);
    }
  }
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) {
    minX = minY = maxX = maxY = 0;
  }
  // A document without width or height does not render at all (a drawing of
  // one vertical line, or of one point): such a side gets a small margin.
  const double spanX = std::abs(maxX - minX);
  const double spanY = std::abs(maxY - minY);
  if (spanX < tolerance || spanY < tolerance) {
    const double pad = std::max(spanX, spanY) > 0 ? std::max(spanX, spanY) * 0.01 : 1.0;
    if (spanX < tolerance) {
      minX -= pad / 2;
      maxX += pad / 2;
    }
    if (spanY < tolerance) {
      minY -= pad / 2;
      maxY += pad / 2;
    }
  }
  const double width = std::abs(maxX - minX);
  const double height = std::abs(maxY - minY);

  std::string& o = m_out;
  o += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
  if (generatorName.empty()) {
    o += "<!-- Generated by software from Brennick -->\n";
  } else {
    // A comment may not hold "--"; the name is written without it.
    std::string name = svgw::xmlAttrUtf8(generatorName);
    for (std::size_t p; (p = name.find("--")) != std::string::npos;) name.replace(p, 2, "- ");
    if (!name.empty() && name.back() == '-') name += ' ';
    o += "<!-- Generated by " + name + " from Brennick -->\n";
  }
  o += "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.0//EN' \n'";
  o += kSvg10Dtd;
  o += "'>\n";
  o += "<svg contentScriptType=\"text/ecmascript\" xmlns:xlink=\"";
  o += kXlinkNamespace;
  o += "\" zoomAndPan=\"magnify\" \n";
  o += "contentStyleType=\"text/css\" preserveAspectRatio=\"xMidYMid meet\" \n";
  o += "width=\"";
  svgw::appendNumber(o, width);
  o += "\" height=\"";
  svgw::appendNumber(o, height);
  o += "\" viewBox=\"0 0 ";
  svgw::appendNumber(o, width);
  o += ' ';
  svgw::appendNumber(o, height);
  o += "\" \n";
  o += svgVersionCode == 1 ? "version=\"1.0\" " : "version=\"1.1\" ";
  o += "xmlns=\"";
  o += kSvgNamespace;
  o += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill-rule=\"evenodd\" >\n";
  o += "<metadata>\n";
  if (pageSizeSet == 1) {
    traceLine("Set Units");
    static constexpr std::string_view kUnits[] = {"undef", "in", "ft", "yd", "mile", "mm", "cm", "m"};
    const std::string_view unit = (unitsCode >= 1 && unitsCode <= 7) ? kUnits[unitsCode] : kUnits[0];
    traceValue("  Unit Type", std::string(unit));
    o += "  <g id=\"unit\" resultScale=\"";
    o += unit;
    o += "\" />\n  <g id=\"scale\" resultScale=\"";
    svgw::appendNumber(o, pageScale);
    o += "\" />\n";
    fileIds.insert("unit");
    fileIds.insert("scale");
  }
  if (!buildingName.empty()) {
    o += "  <g id=\"" + UniqueFileId("building") + "\" name=\"" + svgw::xmlAttrUtf8(buildingName) + "\" />\n";
  }
  if (!floorName.empty()) {
    o += "  <g id=\"" + UniqueFileId("floor") + "\" name=\"" + svgw::xmlAttrUtf8(floorName) + "\" />\n";
  }
  o += "</metadata>\n";
  traceLine("  Output Entities");
  OutputViewLayers(view);
  OutputLinkLayer();
  o += "</svg>";
  return 0;
}

void DRAWSVG::OutputColorGroup(ColorGroup& group) {
  colorName = GetColorName(group.colorIndex);
  if (!IsOpen()) {
    Elements().colorGroup(group);
    return;
  }
  // A group's text depends on nothing but the group, its colour and the
  // frame, so it is formatted beside the rest of the document and joined in
  // its place.
  m_batch.items.push_back({std::move(m_out), &group, colorName});
  m_out.clear();
  // Values a batch holds at least before it starts; every group counts a few
  // for its element starts.
  constexpr std::size_t kBatchWork = 100000;
  m_batch.work += svgw::GroupWriter::workOf(group) + 16;
  if (m_batch.work >= kBatchWork) SubmitBatch();
}

namespace {
// Bytes of text a counted value of a colour group comes to at most, but for
// long texts: a point of a path is two coordinates and a step letter.
constexpr std::size_t kBytesPerWork = 32;
}  // namespace

void DRAWSVG::SubmitBatch() {
  if (m_batch.items.empty()) return;
  // The text is given room for the batch here, on the writer's thread, so
  // that the helper does not grow it. The room is a buffer of a batch
  // already written when there is one: its memory is in use already, where
  // a new buffer would be fresh memory to be cleared by the system, and a
  // buffer let go and made anew every batch costs the memory pool more.
  std::string room;
  if (!m_spare.empty()) {
    room = std::move(m_spare.back());
    m_spare.pop_back();
  }
  std::size_t size = 4096 + m_batch.work * kBytesPerWork;
  for (const GroupBatch::Item& item : m_batch.items) size += item.before.size();
  room.reserve(size);
  m_pending.push_back(
      std::async(std::launch::async, [frame = Frame(), batch = std::move(m_batch), text = std::move(room)]() mutable {
        for (const GroupBatch::Item& item : batch.items) {
          text += item.before;
          svgw::GroupWriter(text, frame, item.color).colorGroup(*item.group);
          item.group->releaseGeometry();
        }
        return std::move(text);
      }));
  m_batch = GroupBatch();
  // Every batch in flight holds its text: a few are enough to keep the
  // writer busy, and the memory stays bounded.
  WritePending(std::clamp(odUsableCores(), 2u, 4u));
}

void DRAWSVG::WritePending(std::size_t keep) {
  while (!m_pending.empty()) {
    std::future<std::string>& front = m_pending.front();
    if (m_pending.size() <= keep && front.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    std::string text = front.get();
    GetStream().write(text.data(), static_cast<std::streamsize>(text.size()));
    m_flushed += text.size();
    m_pending.pop_front();
    text.clear();
    m_spare.push_back(std::move(text));
  }
}

void DRAWSVG::OutputViewLayers(ViewRecord& view) {
  // The block-group parts of each layer id, in group order.
  std::unordered_map<std::string, std::vector<std::pair<const GroupRecord*, CaptureLayer*>>> parts;
  for (GroupRecord& group : view.groups)
    for (CaptureLayer& layer : group.layers) parts[layer.layerId.toUtf8()].emplace_back(&group, &layer);

  auto writeParts = [&](const std::string& id) {
    auto it = parts.find(id);
    if (it == parts.end()) return;
    for (const auto& [group, layer] : it->second) {
      WriteGroupStart(group->name, group->url);
      for (ColorGroup& colors : layer->colorGroups) OutputColorGroup(colors);
      WriteGroupEnd(group->name, group->url);
    }
  };

  std::unordered_set<std::string> written;
  for (CaptureLayer& layer : view.layers) {
    if (layer.colorGroups.empty()) continue;
    const std::string id = layer.layerId.toUtf8();
    if (!written.insert(id).second) continue;
    fileIds.insert("Layer_" + id);
    m_out += "<g id=\"Layer_" + id + "\">\n";
    for (ColorGroup& colors : layer.colorGroups) OutputColorGroup(colors);
    writeParts(id);
    m_out += "</g>\n";
  }
  for (const std::string& id : layerIds) {
    if (!written.insert(id).second) continue;
    fileIds.insert("Layer_" + id);
    m_out += "<g id=\"Layer_" + id + "\">\n";
    writeParts(id);
    m_out += "</g>\n";
  }
}

void DRAWSVG::WriteGroupStart(const OdString& name, const OdString& url) {
  const std::string standard = svgw::standardizeName(name.wide());
  try {
    bAnchorOpen = true;
    if (containsText(standard, "TEXTNODE")) return;
    if (!url.isEmpty() && !svgw::isScriptUrl(url.wide())) {
      m_out += "<a xlink:href=\"" + svgw::xmlAttr(url.wide()) + "\" target=\"_blank\">\n";
    } else {
      ++blockCounter;
      const std::string id = UniqueFileId("Block_" + standard + "_" + std::to_string(blockCounter));
      m_out += "<g class=\"" + (standard.empty() ? std::string("_") : standard) + "\" id=\"" + id + "\">\n";
    }
    if (standard.rfind("NODE_", 0) == 0) bNodeGroup = true;
  } catch (...) { printValue("Error in BeginGroup", name); }
}

void DRAWSVG::WriteGroupEnd(const OdString& name, const OdString& url) {
  const std::string standard = svgw::standardizeName(name.wide());
  try {
    bAnchorOpen = false;
    if (standard.rfind("NODE_", 0) == 0) bNodeGroup = false;
    if (containsText(standard, "TEXTNODE")) return;
    const bool hasLink = !url.isEmpty() && !svgw::isScriptUrl(url.wide());
    m_out += hasLink ? "</a>\n" : "</g>\n";
  } catch (...) { printValue("Error in EndGroup", name); }
}

void DRAWSVG::OutputLinkLayer() {
  bool opened = false;
  for (const LinkRecord* link : fileLinks) {
    if (link->paths.empty() || svgw::isScriptUrl(link->url.wide())) continue;
    if (!opened) {
      fileIds.insert("Layer_URLs");
      m_out += "<g id=\"Layer_URLs\">\n";
      opened = true;
    }
    const std::string url = link->url.toUtf8();
    m_out += "<a xlink:href=\"" + svgw::xmlAttr(link->url.wide()) + "\"";
    if (containsText(url, "var_eq_eq_id")) {
      m_out += " class=\"hyperlink kv-tecnica\"";
    } else if (containsText(url, "var_rm_rm_id")) {
      m_out += " class=\"hyperlink kv-area\"";
    } else if (link->kind == 1) {
      m_out += " class=\"hyperlink kv-tecnica\"";
    } else if (link->kind == 2) {
      m_out += " class=\"hyperlink kv-area\"";
    } else {
      m_out += " class=\"hyperlink\"";
    }
    if (!link->description.isEmpty()) {
      std::string id = svgw::standardizeName(link->description.wide());
      if (id.empty() || (id[0] >= '0' && id[0] <= '9')) id.insert(0, "Link_");
      m_out += " id=\"" + UniqueFileId(id) + "\"";
    }
    m_out += " data-uri=\"..\" target=\"_blank\">\n";
    OutputFill(link->paths, 0.7);
    m_out += "</a>\n";
  }
  if (opened) m_out += "</g>\n";
}
