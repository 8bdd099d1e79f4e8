// The PDF writer (output format 1007): all captured views in one document,
// one page per view with an outline entry, written through libHaru.
#pragma once
#include <map>
#include <functional>
#include <memory>

#include <hpdf.h>

#include <string>
#include <string_view>

#include "OdArray.h"
#include "OdString.h"
#include "OutputFormatTable.h"
#include "TRANS_BASE2.h"

class PdfDocument;

// How captured coordinates become page coordinates, and the distance below
// which a point repeats the one before.
struct PdfPageMapping {
  double originX = 0, originY = 0;
  double factor = 1;
  double tolerance = 0;
  double x(double value) const { return (value - originX) * factor; }
  double y(double value) const { return (value - originY) * factor; }
};

// All records of one line width form one path, each record a subpath,
// painted once: filled by the even-odd rule (so islands of a hatch stay
// open) or stroked. The page text is formatted in pieces of about
// piecePoints points on helper threads, a bounded number at once, and handed
// to put in order: the text does not depend on how the list was cut. Answers
// whether any record was drawn.
bool writePdfPathList(const PathList& paths, bool fill, const PdfPageMapping& map, std::size_t piecePoints,
                      const std::function<void(std::string&&)>& put);
// Arcs stroked one by one, each line width set where it changes, and the
// circles (not ellipses) of one width after another, the widths in the order
// they first come, each set before its first circle drawn (the circles are
// marked written). Formatted in pieces of pieceRecords records on helper
// threads and handed to put in order, as paths are. Answer whether any was
// drawn.
bool writePdfArcList(const ArcList& arcs, const PdfPageMapping& map, std::size_t pieceRecords,
                     const std::function<void(std::string&&)>& put);
bool writePdfCircleList(EllipseList& circles, const PdfPageMapping& map, std::size_t pieceRecords,
                        const std::function<void(std::string&&)>& put);
class PdfPageContent;

class DRAWPDF : public TRANS_BASE2 {
 public:
  DRAWPDF();
  ~DRAWPDF() override;

  // ---- Virtual operations of the capture base, in table order ----
  int OutputDrawing() override;
  bool ReservedFlagA() override { return true; }
  void WriteHtmlPage() override {}
  int StartPage() override { return 0; }
  int ClearHyperlink() override;
  bool ReservedFlagB() override { return true; }
  bool ReservedFlagC() override { return false; }
  bool CanExtendColorTable() override { return true; }
  int GetWriterFormat() override { return OutputFormatCode::kPdf; }
  bool IsSingleFile() override { return true; }

  int ResetFile();

  // ---- Document protection (never printed) ----
  void SetPdfUserPassword(const OdString& password);
  void SetPdfMasterPassword(const OdString& password);
  // Actions to prevent, one bit each in this order from bit 0: edit, copy,
  // print, annotate, assemble, high-resolution print, open, security, form
  // filling, access support.
  void SetPdfPermissions(int denyMask) { denyMask_ = denyMask; }
  enum DenyBit {
    kDenyEdit = 1 << 0,
    kDenyCopy = 1 << 1,
    kDenyPrint = 1 << 2,
    kDenyAnnotate = 1 << 3,
    kDenyAssemble = 1 << 4,
    kDenyHighResPrint = 1 << 5,
    kDenyOpen = 1 << 6,
    kDenySecurity = 1 << 7,
    kDenyFormFilling = 1 << 8,
    kDenyAccessSupport = 1 << 9,
  };

  // The folder searched for "fonts/arial.ttf" after the font directory; the
  // running program's own folder unless set.
  void SetProgramDirectory(const std::string& dir) { programDir_ = dir; }

  // The largest and smallest page side libHaru accepts, in points.
  static constexpr double kMaxPageSide = HPDF_MAX_PAGE_SIZE;
  static constexpr double kMinPageSide = HPDF_MIN_PAGE_SIZE;

 private:
  // Document cycle (may throw PdfError).
  void InitPdfDocument(PdfDocument& doc);
  void ApplyProtection(PdfDocument& doc);
  void WriteDocument(PdfDocument& doc);
  void StandardizeLayerNames();
  void OutputPages(PdfDocument& doc);
  void OutputLayers(PdfDocument& doc, LayerList& layers, int pass);

  // Drawing operations on the current page.
  void SetOutputColor(PdfDocument& doc, int colorIndex);
  bool OutputFill(PdfDocument& doc, const PathList& fills);
  bool OutputPath(PdfDocument& doc, const PathList& paths);
  bool OutputPathList(PdfDocument& doc, const PathList& paths, bool fill);
  bool OutputLines(PdfDocument& doc, const SegmentList& lines);
  bool OutputArcs(PdfDocument& doc, const ArcList& arcs);
  bool OutputCircleGroups(PdfDocument& doc, EllipseList& circles);
  bool OutputFontGroups(PdfDocument& doc, const FontGroupList& groups);
  bool OutputTexts(PdfDocument& doc, const std::vector<TextItem>& texts, double size);

  // Page coordinates of a captured point: shifted to the view's lower left
  // corner and scaled down when the view is larger than a page may be.
  double pageX(double x) const { return pageMap_.x(x); }
  double pageY(double y) const { return pageMap_.y(y); }
  void SetPageLineWidth(PdfDocument& doc, double width);

  HPDF_Font pdfFont = nullptr;
  // Characters the embedded font lacks are drawn in a font that has them.
  HPDF_Font FontForChar(PdfDocument& doc, char32_t c);
  std::function<bool(char32_t)> mainFontCoverage_;
  std::map<char32_t, HPDF_Font> fontForChar_;
  std::map<std::string, HPDF_Font> fallbackFonts_;  // by file and face
  HPDF_Page pdfPage = nullptr;
  // The content of the page being drawn; path operators go there directly.
  std::unique_ptr<PdfPageContent> pageContent_;
  HPDF_Outline rootOutline = nullptr;
  HPDF_Encoder utf8Encoder_ = nullptr;
  OdArray<OdString> layerIds;
  std::string fontname;  // the name libHaru registered the embedded font under
  bool bFillColor = false;

  std::string userPassword_;
  std::string masterPassword_;
  int denyMask_ = 0;
  std::string programDir_;

  // The current page's mapping (its tolerance is the writer's own).
  PdfPageMapping pageMap_;
};
