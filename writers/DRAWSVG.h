// The SVG writer: writes every captured view as one SVG document in a file of
// its own. Each layer of the conversion is a group with a unique, valid id;
// block references are anchors (with a link) or classed groups inside their
// layer's group; the hyperlink areas of a view are written once, in that
// view's file. Every text and attribute value is escaped as XML requires and
// written as UTF-8.
#pragma once

#include <deque>
#include <future>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CaptureRecords.h"
#include "OutputFileCommit.h"
#include "SvgGroupWriter.h"
#include "SvgIds.h"
#include "OutputFormatTable.h"
#include "TRANS_BASE2.h"

class DRAWSVG : public TRANS_BASE2 {
 public:
  DRAWSVG();
  ~DRAWSVG() override;

  // ---- Virtual operations of the capture base ----
  // One file per view; 0 when all were written, 1 when one could not be.
  int OutputDrawing() override;
  bool ReservedFlagA() override { return true; }
  // Writes the companion HTML page beside the current output file.
  void WriteHtmlPage() override;
  int StartPage() override;
  int SetHyperlink(const OdString& url, const OdString& description, int kind) override;
  int ClearHyperlink() override;
  bool ReservedFlagB() override { return true; }
  bool ReservedFlagC() override { return false; }
  bool CanExtendColorTable() override { return true; }
  int GetWriterFormat() override { return OutputFormatCode::kSvg; }
  bool IsSingleFile() override { return false; }

  // Narrow-text form of SetHyperlink (UTF-8).
  int SetHyperlink(const std::string& url, const std::string& description, int kind);

  // ---- Files and names ----
  // Puts the capture state back for the next output file; always 0.
  int ResetFile();
  // Gives every layer (of the views and of their block groups) its id and
  // collects the distinct ids in layerIds, in the order first met.
  void StandardizeLayerNames();
  // The output name without the extension of its last component.
  static OdString CutExtension(const OdString& name);

  // ---- Members of the companion page and further page files ----
  bool HasPendingFont(FontGroupList& groups, std::string_view fontName) const;
  int SetDrawColor(int r, int g, int b);
  // Writes the viewer script's layer table into the current document.
  void OutputLayerTable();

  // The ids of all layers of the conversion, in the order first met.
  const std::vector<std::string>& LayerIds() const { return layerIds; }

 protected:
  // ---- Document ----
  void PrepareFile();
  // Writes the document of one view into the open file; 0 on success.
  int WriteDocument(ViewRecord& view);
  // Writes the layers of the view. The geometry of each colour group is let
  // go once it is written (into an open file), as nothing reads it again.
  void OutputViewLayers(ViewRecord& view);
  void OutputColorGroup(ColorGroup& group);
  void WriteGroupStart(const OdString& name, const OdString& url);
  void WriteGroupEnd(const OdString& name, const OdString& url);
  // The link areas of the view being written, once, in their own group.
  void OutputLinkLayer();

  // ---- Element writers; each answers whether it wrote anything ----
  bool OutputFill(const PathList& fills, double opacity);
  bool OutputFontGroups(const FontGroupList& groups);
  bool OutputTexts(const std::vector<TextItem>& texts);
  bool OutputPath(const PathList& paths);
  bool OutputLines(const SegmentList& lines);
  bool OutputArcs(const ArcList& arcs);
  bool OutputCircleGroups(const EllipseList& ellipses);
  bool OutputCircles(EllipseList& ellipses, double width);

  // Opens a stroked path element of the current colour, without fill, with
  // the further attributes given (each with its leading blank).
  void WriteStrokePathStart(double lineWidth, std::string_view attributes);

  // Output buffer of the current file, handed to the stream in large pieces.
  std::string& Out() { return m_out; }
  // Hands the buffer to the open file once it holds 64 KiB (or always, forced).
  void FlushOut(bool force);
  // Bytes of the current file so far, handed on or still buffered.
  std::size_t OutPosition() const { return m_flushed + m_out.size(); }
  // An id not yet used in the current file: base, or base_2, base_3, ...
  std::string UniqueFileId(const std::string& base);

  // Writes a point of the view as "x<sep>y" in document coordinates.
  void AppendPoint(double x, double y, char sep);

  // The frame of the document being written.
  svgw::GroupFrame Frame() const;
  // A group writer on the current file's buffer in the current colour; it
  // hands the buffer on to the open file only while no colour group is
  // being formatted on another thread.
  svgw::GroupWriter Elements();

  // ---- Own members ----
  std::vector<std::string> layerIds;
  svgw::IdRegistry layerRegistry;
  bool bAnchorOpen = false;
  bool bNodeGroup = false;
  OdString basePath;
  OdString originalBasePath;
  int viewCounter = 0;
  int layoutCounter = 0;
  std::string colorName = "black";
  int blockCounter = 0;

 private:
  // Writes one file to its temporary name in the run's file set; 0 on success.
  int WriteViewFile(ViewRecord& view, const OdString& name, OutputFileSet& files);
  bool ViewHasCapture(const ViewRecord& view) const;

  // The view each link of `links` was recorded in (same order as `links`).
  std::vector<const ViewRecord*> linkViews;
  // The links of the view being written, taken out before the files are written.
  std::vector<const LinkRecord*> fileLinks;
  const ViewRecord* writingView = nullptr;
  std::unordered_set<std::string> fileIds;
  // Colour groups are formatted on other threads while the document goes
  // on, in batches of about the same work: each group with the text written
  // before it. Batches are written to the file in order, ahead of the buffer.
  struct GroupBatch {
    struct Item {
      std::string before;
      ColorGroup* group = nullptr;
      std::string color;
    };
    std::vector<Item> items;
    std::size_t work = 0;
  };
  // Starts formatting the batch being collected.
  void SubmitBatch();
  // Writes formatted batches in order until at most `keep` are left, and
  // further ones that are already formatted.
  void WritePending(std::size_t keep);

  std::string m_out;
  std::size_t m_flushed = 0;  // bytes of the current file handed to the stream
  GroupBatch m_batch;
  std::deque<std::future<std::string>> m_pending;
  // Buffers of written batches, emptied, for the next batches to fill.
  std::vector<std::string> m_spare;
};
