// The PDF writer's document cycle: document set-up with the embedded font,
// protection, one page and outline entry per view, saving.
#include "DRAWPDF.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <random>

#include "ConsoleTrace.h"
#include "OutputFileCommit.h"
#include "PdfDocument.h"
#include "PdfFontLookup.h"
#include "PdfPageContent.h"
#include "PdfToUnicode.h"
#include "SnapText.h"
#include "TextRoutines.h"

namespace {

// A title as the UTF-8 encoder takes it: characters beyond the basic plane,
// which it cannot map, replaced; never empty.
std::string outlineTitle(const OdString& name) {
  std::wstring text;
  for (std::size_t i = 0; i < name.wide().size();) {
    char32_t c = odNextCodePoint(name.wide(), i);
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) c = 0xFFFD;
    text += wchar_t(c);
  }
  if (text.empty()) text = L" ";
  return toUtf8(OdString(std::move(text)));
}

std::string randomPassword() {
  std::random_device device;
  static constexpr char digits[] = "0123456789abcdef";
  std::string password;
  for (int i = 0; i < 32; ++i) password += digits[device() & 0xF];
  return password;
}

}  // namespace

DRAWPDF::DRAWPDF() {
  SetGroupBlocks(false);
  ApplyWriterDefaults();
  ResetFile();
  pageNumber = 0;
  layerIds.clear();
}

DRAWPDF::~DRAWPDF() = default;

int DRAWPDF::ResetFile() { return ResetFileState("In ResetFile PDF", "Error in SVG ResetFile", {}); }

int DRAWPDF::ClearHyperlink() {
  // The ended link also leaves the stacks, so that a block group that begins
  // after it does not take it for its own.
  TRANS_BASE2::ClearHyperlink();
  currentLink = nullptr;
  return 0;
}

void DRAWPDF::SetPdfUserPassword(const OdString& password) { userPassword_ = toUtf8(password); }

void DRAWPDF::SetPdfMasterPassword(const OdString& password) { masterPassword_ = toUtf8(password); }

int DRAWPDF::OutputDrawing() {
  FinishCapture();
  OutputFileCommit output(toUtf8(outputFileName));
  int result = 1;
  int saveErrno = 0;
  try {
    if (!output.open()) {
      printLine("Error saving PDF File, Check that PDF file is not in use");
      printLine(output.error());
    } else {
      PdfDocument doc;
      doc.check(HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL), "SetCompressionMode");
      InitPdfDocument(doc);
      ApplyProtection(doc);
      WriteDocument(doc);
      traceLine("Save PDF File");
      errno = 0;
      const HPDF_STATUS saved = HPDF_SaveToFile(doc.get(), output.temporaryName().c_str());
      saveErrno = errno;
      doc.check(saved, "SaveToFile");
      if (output.commit()) {
        result = 0;
      } else {
        printLine("Error saving PDF File");
        printLine(output.error());
      }
    }
  } catch (const PdfError& e) {
    const bool fileError = isPdfFileError(e.errorNo(), e.detailNo());
    if (fileError) printLine("Error saving PDF File, Check that PDF file is not in use");
    printLine(e.codeText());
    std::string words = e.words();
    if (fileError && saveErrno != 0 && words.find('(') == std::string::npos)
      words += std::string(" (") + std::strerror(saveErrno) + ")";
    printLine(std::string("PDF File Not Written: ") + output.outputName() + ": " + words);
  } catch (const std::exception& e) { printValue("Error writing PDF File", output.outputName() + ": " + e.what()); }
  output.discard();
  pageContent_.reset();
  pdfPage = nullptr;
  pdfFont = nullptr;
  rootOutline = nullptr;
  utf8Encoder_ = nullptr;
  return result;
}

void DRAWPDF::InitPdfDocument(PdfDocument& doc) {
  lineWidths = {defaultLineWidth, defaultLineWidth / 10};

  TakeBaseNameFromOutputFile();

  std::string dir = programDir_.empty() ? programDirectory() : programDir_;
#ifdef _WIN32
  // The font folder is not used: the registry names Arial's file.
  const WindowsPdfFont windowsFont = findWindowsPdfFont(dir);
  printLine("Find Arial in " + windowsFont.arialPath);
  auto font = windowsFont.font;
  if (!font) {
    printLine("Font Path: no TrueType font for Arial found");
    throw PdfError(HPDF_TTF_CANNOT_EMBEDDING_FONT, 0, "finding the font");
  }
  if (font->path != windowsFont.arialPath) printValue("Arial is not installed; Font Path", font->path);
#else
  auto font = findPdfFont(fontDirectory, dir);
  if (!font) {
    printLine("Font Path: no TrueType font for Arial found");
    throw PdfError(HPDF_TTF_CANNOT_EMBEDDING_FONT, 0, "finding the font");
  }
  printValue("Font Path", font->path);
#endif
  const char* name = font->collectionIndex >= 0 ? HPDF_LoadTTFontFromFile2(doc.get(), font->path.c_str(),
                                                                           HPDF_UINT(font->collectionIndex), HPDF_TRUE)
                                                : HPDF_LoadTTFontFromFile(doc.get(), font->path.c_str(), HPDF_TRUE);
  fontname = doc.checked(name, "LoadTTFontFromFile");
  doc.check(HPDF_UseUTFEncodings(doc.get()), "UseUTFEncodings");
  doc.check(HPDF_SetCurrentEncoder(doc.get(), "UTF-8"), "SetCurrentEncoder");
  pdfFont = doc.checked(HPDF_GetFont(doc.get(), fontname.c_str(), "UTF-8"), "GetFont");
  // The text layer: each code of the page contents is its own Unicode value.
  if (!pdfReplaceToUnicodeMap(pdfFont)) traceLine("PDF font without a text map");
  mainFontCoverage_ = pdfFontCoverage(*font);
  fontForChar_.clear();
  fallbackFonts_.clear();
  // Outline titles go through the UTF-8 encoder, which writes them as
  // UTF-16 text strings, so that names keep their letters.
  utf8Encoder_ = doc.checked(HPDF_GetEncoder(doc.get(), "UTF-8"), "GetEncoder");
  std::string title = outlineTitle(outputBaseName);
  rootOutline = doc.checked(HPDF_CreateOutline(doc.get(), nullptr, title.c_str(), utf8Encoder_), "CreateOutline");
}

void DRAWPDF::ApplyProtection(PdfDocument& doc) {
  if (userPassword_.empty() && masterPassword_.empty() && denyMask_ == 0) return;
  traceLine("Protect PDF File");
  // libHaru needs a master password that differs from the user password;
  // without one the permissions would be worth nothing, so a random one
  // keeps them in force.
  std::string owner = masterPassword_;
  if (owner.empty() || owner == userPassword_) owner = randomPassword();
  doc.check(HPDF_SetPassword(doc.get(), owner.c_str(), userPassword_.c_str()), "SetPassword");

  // Permission bits of the PDF standard security handler (revision 3):
  // 3 print, 4 modify, 5 copy, 6 annotate, 9 fill forms, 10 extract for
  // accessibility, 11 assemble, 12 print in high quality.
  constexpr HPDF_UINT kFillForms = 1u << 8, kAccessibility = 1u << 9, kAssemble = 1u << 10, kHighResPrint = 1u << 11;
  HPDF_UINT permission = HPDF_ENABLE_PRINT | HPDF_ENABLE_EDIT_ALL | HPDF_ENABLE_COPY | HPDF_ENABLE_EDIT | kFillForms |
                         kAccessibility | kAssemble | kHighResPrint;
  if (denyMask_ & kDenyEdit) permission &= ~HPDF_UINT(HPDF_ENABLE_EDIT_ALL);
  if (denyMask_ & kDenyCopy) permission &= ~HPDF_UINT(HPDF_ENABLE_COPY);
  if (denyMask_ & kDenyPrint) permission &= ~(HPDF_UINT(HPDF_ENABLE_PRINT) | kHighResPrint);
  if (denyMask_ & kDenyAnnotate) permission &= ~HPDF_UINT(HPDF_ENABLE_EDIT);
  if (denyMask_ & kDenyAssemble) permission &= ~kAssemble;
  if (denyMask_ & kDenyHighResPrint) permission &= ~kHighResPrint;
  if (denyMask_ & kDenyFormFilling) permission &= ~kFillForms;
  if (denyMask_ & kDenyAccessSupport) permission &= ~kAccessibility;
  // Changing the security needs the master password, which every protected
  // document has; opening can be prevented only by a user password.
  if ((denyMask_ & kDenyOpen) && userPassword_.empty())
    printLine("PDF permissions: opening can only be prevented with a user password");
  doc.check(HPDF_SetPermission(doc.get(), permission), "SetPermission");
  doc.check(HPDF_SetEncryptionMode(doc.get(), HPDF_ENCRYPT_R3, 16), "SetEncryptionMode");
}

void DRAWPDF::WriteDocument(PdfDocument& doc) {
  StandardizeLayerNames();
  traceLine("  Output Entities");
  OutputPages(doc);
  traceLine("  Close File");
  CloseFile();
  traceLine("  Garbage Collection");
  GarbageCollection();
  traceLine("Done With PDF Trailer");
}

void DRAWPDF::StandardizeLayerNames() {
  if (!pCurrentView) return;
  for (CaptureLayer& layer : pCurrentView->layers) {
    OdString name = layer.name;
    OdString id(writertext::LayerIdentifiers::baseIdentifier(trimOdString(name)));
    layer.layerId = id;
    if (!layerIds.contains(id)) layerIds.append(id);
  }
}

void DRAWPDF::OutputPages(PdfDocument& doc) {
  for (ViewRecord& view : views) {
    traceLine("Add new page");
    pdfPage = doc.checked(HPDF_AddPage(doc.get()), "AddPage");
    pageContent_ = std::make_unique<PdfPageContent>(pdfPage);
    minX = view.minX;
    minY = view.minY;
    maxX = view.maxX;
    maxY = view.maxY;

    // One drawing unit is one point; a view larger than libHaru's largest
    // page is scaled down to fit, and a page never falls below the smallest.
    double width = GetExtentsWidth();
    double height = GetExtentsHeight();
    if (!std::isfinite(width) || width < 0) width = 0;
    if (!std::isfinite(height) || height < 0) height = 0;
    double larger = std::max(width, height);
    pageMap_.factor = larger > kMaxPageSide ? kMaxPageSide / larger : 1.0;
    pageMap_.originX = std::isfinite(minX) ? minX : 0;
    pageMap_.originY = std::isfinite(minY) ? minY : 0;
    double pageWidth = std::clamp(width * pageMap_.factor, kMinPageSide, kMaxPageSide);
    double pageHeight = std::clamp(height * pageMap_.factor, kMinPageSide, kMaxPageSide);
    doc.check(HPDF_Page_SetHeight(pdfPage, HPDF_REAL(pageHeight)), "Page_SetHeight");
    doc.check(HPDF_Page_SetWidth(pdfPage, HPDF_REAL(pageWidth)), "Page_SetWidth");
    doc.check(HPDF_Page_SetLineJoin(pdfPage, HPDF_BEVEL_JOIN), "Page_SetLineJoin");

    traceValue("Create Outline", view.name);
    std::string title = outlineTitle(view.name);
    HPDF_Outline entry =
        doc.checked(HPDF_CreateOutline(doc.get(), rootOutline, title.c_str(), utf8Encoder_), "CreateOutline");
    traceLine("Create Destination");
    HPDF_Destination destination = doc.checked(HPDF_Page_CreateDestination(pdfPage), "Page_CreateDestination");
    doc.check(HPDF_Destination_SetXYZ(destination, 0, HPDF_Page_GetHeight(pdfPage), 1), "Destination_SetXYZ");
    doc.check(HPDF_Outline_SetDestination(entry, destination), "Outline_SetDestination");

    bFillColor = true;
    traceLine("Output Layers w/ Fills");
    OutputLayers(doc, view.layers, 1);
    for (GroupRecord& group : view.groups) OutputLayers(doc, group.layers, 1);
    traceLine("Output Layers w/o Fills");
    bFillColor = false;
    OutputLayers(doc, view.layers, 0);
    for (GroupRecord& group : view.groups) OutputLayers(doc, group.layers, 0);
    traceLine("Done with layers");
    pageContent_->finish();
    doc.check("storing the page content");
    pageContent_.reset();
  }
}

// Each record is let go once it is on the page (fills in the first pass,
// the rest in the second), so that the page's compressed content takes the
// memory the captured geometry held.
void DRAWPDF::OutputLayers(PdfDocument& doc, LayerList& layers, int pass) {
  for (CaptureLayer& layer : layers) {
    if (layer.colorGroups.empty()) continue;
    traceValue("Output Layer", layer.layerId);
    for (ColorGroup& group : layer.colorGroups) {
      SetOutputColor(doc, group.colorIndex);
      if (pass == 1) {
        if (!group.fills.empty()) {
          traceLine("Output Fills");
          OutputFill(doc, group.fills);
          PathList().swap(group.fills);
        }
        continue;
      }
      if (!group.fontGroups.empty()) {
        traceLine("Output Fonts");
        OutputFontGroups(doc, group.fontGroups);
      }
      if (!group.paths.empty()) {
        traceLine("Output Paths");
        OutputPath(doc, group.paths);
      }
      if (!group.lines.empty()) {
        traceLine("Output Lines");
        OutputLines(doc, group.lines);
      }
      if (!group.arcs.empty()) {
        traceLine("Output Arcs");
        OutputArcs(doc, group.arcs);
      }
      if (!group.ellipses.empty()) {
        traceLine("Output Ellipses");
        OutputCircleGroups(doc, group.ellipses);
      }
      group.fontGroups = FontGroupList();
      PathList().swap(group.paths);
      SegmentList().swap(group.lines);
      ArcList().swap(group.arcs);
      EllipseList().swap(group.ellipses);
    }
    traceLine("Done with Layer");
  }
}
