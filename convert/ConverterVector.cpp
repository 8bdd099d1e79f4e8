// The vector route: writer creation, the view passes of the space modes, the
// rendering of one view and the choice of the view the kit sets up.
#include "Converter.h"

#include "CommonRoutines.h"
#include "DriverGlobals.h"
#include "MyServices.h"
#include "PageNames.h"
#include "RenderState.h"
#include "TRANS_BASE2.h"
#include "ViewFileNames.h"
#include "WriterFactory.h"
#include "ExGsSimpleDevice.h"
#include "OdGsBaseVectorizeDevice.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTableRecords.h"
#include "OdGsPalette.h"
#include "SearchPaths.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Margin taken off every side of the output rectangle.
constexpr double kOutputMargin = 18.0;
// Smallest output side that still leaves a rectangle inside the margins.
constexpr std::int64_t kMinOutputSide = 64;

// Setting up the layout's views gave no layout helper.
struct ViewSetupError : std::runtime_error {
  ViewSetupError() : std::runtime_error("the layout's views could not be set up") {}
};

}  // namespace

// Which passes a space mode runs, in their fixed order.
struct Converter::PassSelection {
  bool lastSaved = false, model = false, paper = false, named = false, layouts = false;
  bool multi() const { return lastSaved || model || paper || named || layouts; }
};

// The run's own settings, put back before every view.
struct Converter::RunSettings {
  bool zoomExtents = false;
  bool zoomToHeader = false;
  bool unitsWereNone = false;
  std::int64_t height = 0;
  std::int64_t width = 0;
  int dpi = 0;
  int modelSpaceDpi = 0;
};

Converter::PassSelection Converter::PassesOf(int mode, bool dwfInput) {
  switch (mode) {
    case 3: return {true, true, true, true, true};
    case 4: return {false, false, true, false, true};
    case 5: return {false, true, false, true, false};
    case 6: return {false, false, false, false, true};
    case 7: return {false, false, false, true, false};
    case 8: return {false, true, true, true, true};
    case 9: return {false, !dwfInput, false, false, true};
    default: return {};
  }
}

int ConverterResult::fromKitError(const OdError& e) {
  const int code = std::abs(static_cast<int>(e.code()));
  return code == 0 ? kViewSetupFailed : -code;
}

std::unique_ptr<TRANS_BASE2> Converter::CreateWriter(int code) {
  return CreateVectorWriter(vectorWriter(code), PdfProtection{pdfUserPassword, pdfMasterPassword, pdfPermissions});
}

OdGsDevicePtr Converter::CreateDevice() { return CreateSimpleDevice(1); }

std::vector<OdString> Converter::LayoutNamesInOrder() const {
  std::vector<OdString> names;
  OdDbDictionaryPtr layouts = pDb->getLayoutDictionaryId(true).safeOpenObject(OdDb::kForWrite);
  if (layouts.isNull()) return names;
  for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next()) names.push_back(it->name());
  return names;
}

int Converter::ConvertToVector(int code) {
  traceLine("Convert to Vector");
  pWriter = CreateWriter(code);
  if (!pWriter) {
    printLine("Unsupported Output Format");
    return ConverterResult::kUnsupportedOutput;
  }
  TRANS_BASE2& writer = *pWriter;
  if (OdString fonts; GetFontPath(fonts)) writer.SetFontDirectory(fonts);
  traceLine("Set Output Format Pointer");
  m_outPtr = pWriter.get();

  OdString fileName = outputFile;
  traceValue("Fix Output Name", fileName);
  writer.FixOutputName(fileName);
  printValue("Output File Name", fileName);
  writer.SetOutputFileName(fileName);
  writer.SetSourceFormat(inputFormat);
  if (!bBlocks) writer.SetGroupBlocks(false);
  if (bMono) writer.SetColorMode(1);
  else if (bGrey) writer.SetColorMode(2);

  int result = Convert();
  // The captured records are all the writer reads: the drawing and the kit
  // objects that hold it are let go first, so that the file is written in
  // the memory they took.
  pLayoutHelper = nullptr;
  pDwgContext = nullptr;
  pDevice = nullptr;
  if (pDb) {
    traceLine("Release Database Pointer");
    pDb = nullptr;
  }
  if (writer.OutputDrawing() != 0) {
    printLine("ERROR: the output could not be written");
    if (result >= 0) result = ConverterResult::kOutputFailed;
  }
  Release();
  m_outPtr = nullptr;
  pLayoutHelper = nullptr;
  pDwgContext = nullptr;
  pDevice = nullptr;
  return result < 0 ? result : ConverterResult::kOk;
}

Converter::RunSettings Converter::SaveRunSettings() const {
  return {bZoomExtents, bZoomToHeader, unitCode == 0, height, width, dpi, modelSpaceDpi};
}

void Converter::RestoreSize(const RunSettings& run) {
  height = run.height;
  width = run.width;
  bViewSizeSet = false;
}

void Converter::ResetUnits(const RunSettings& run) {
  if (run.unitsWereNone) SetUnits(0);
}

void Converter::PickFirstLayout(const std::vector<OdString>& layouts, bool dwfInput) {
  if (!layoutName.isEmpty()) printLine("Use of -first overrides Layout Name set using -layout");
  if (!viewName.isEmpty()) printLine("Use of -first overrides View Name set using -view");
  const auto first = std::ranges::find_if(layouts, [&](const OdString& name) { return acceptLayout(name, dwfInput); });
  if (first != layouts.end()) layoutName = *first;
}

int Converter::Convert() {
  traceValue("Convert", spaceMode);
  TRANS_BASE2& writer = *pWriter;
  const RunSettings run = SaveRunSettings();
  bViewSizeSet = false;
  drawnEntities = 0;

  const bool dwfInput = inputFormat == OutputFormatCode::kDwf;
  const PassSelection passes = PassesOf(spaceMode, dwfInput);
  // The layouts as they stand before any pass renders one.
  const std::vector<OdString> layouts = LayoutNamesInOrder();
  if (spaceMode == 10) PickFirstLayout(layouts, dwfInput);

  // A writer that writes one file per view names its files after the output
  // name without its extension; the page list is made from the views
  // actually captured, once the passes are done.
  const bool pageList = !writer.IsSingleFile();
  if (pageList) writer.SetOutputBaseName(outputFile);

  int result = 0;
  if (passes.multi()) {
    layoutName.empty();
    viewName.empty();
    RunPasses(passes, run, layouts, result);
  } else {
    result = RunSinglePass(pageList);
  }
  if (writer.pCurrentView == nullptr) result = RenderFallbackView(run);

  writer.FinishCapture();
  if (pageList) FillPageList();
  traceValue(" Exit Convert", result);
  return result;
}

int Converter::RenderPassView(const OdString& name, int kind, bool printError) {
  pWriter->BeginView(name, kind);
  const int r = GenerateDrawing(name);
  if (r < 0) {
    if (printError) printValue("ERROR:  code", r);
    else traceValue("ERROR:  code", r);
  }
  return r;
}

void Converter::RunPasses(const PassSelection& passes, const RunSettings& run, const std::vector<OdString>& layouts,
                          int& result) {
  if (!RunSpacePasses(passes, run, result)) return;
  if (passes.named && !RunNamedViewPass(run, result)) return;
  if (passes.layouts) RunLayoutPass(run, layouts, result);
}

bool Converter::RunSpacePasses(const PassSelection& passes, const RunSettings& run, int& result) {
  // The output name is set (and traced) again before the passes that render
  // a whole space; the writer already holds its own file name.
  const OdString outputName = outputFile;
  if (passes.lastSaved) {
    bViewSizeSet = false;
    SetOutputName(outputName);
    SetLastSavedView();
    // Model space as saved is sized like the model-space pass.
    const bool tileMode = pDb->getTILEMODE();
    if (tileMode && run.modelSpaceDpi != 0) SetDpi(run.modelSpaceDpi);
    result = RenderPassView(OdString(L"Last Saved View"), kViewLastSaved, false);
    SetDpi(run.dpi);
    if (result < 0) return false;
  }
  if (passes.model) {
    RestoreSize(run);
    SetModelSpace();
    if (run.modelSpaceDpi != 0) SetDpi(run.modelSpaceDpi);
    ResetUnits(run);
    result = RenderPassView(OdString(L"ModelSpace"), kViewModelSpace, false);
    SetDpi(run.dpi);
    bZoomToHeader = run.zoomToHeader;
    if (result < 0) return false;
  }
  if (passes.paper) {
    SetOutputName(outputName);
    RestoreSize(run);
    SetPaperSpace();
    bZoomExtents = run.zoomExtents;
    ResetUnits(run);
    result = RenderPassView(OdString(L"PaperSpace"), kViewPaperSpace, false);
    bZoomExtents = false;
    if (result < 0) return false;
  }
  return true;
}

bool Converter::RunNamedViewPass(const RunSettings& run, int& result) {
  const bool dwfInput = inputFormat == OutputFormatCode::kDwf;
  SetModelSpace();
  if (run.modelSpaceDpi != 0) SetDpi(run.modelSpaceDpi);
  bool goOn = true;
  for (const OdString& name : NamedViewsInOrder()) {
    bViewSizeSet = false;
    viewName = name;
    RestoreSize(run);
    bZoomExtents = false;
    if (!acceptNamedView(name, dwfInput)) continue;
    ResetUnits(run);
    result = RenderPassView(name, kViewNamed, false);
    if (result < 0) {
      goOn = false;
      break;
    }
  }
  SetDpi(run.dpi);
  return goOn;
}

bool Converter::RunLayoutPass(const RunSettings& run, const std::vector<OdString>& layouts, int& result) {
  const bool dwfInput = inputFormat == OutputFormatCode::kDwf;
  for (const OdString& name : layouts) {
    bViewSizeSet = false;
    SetPaperSpace();
    SetLayoutName(name);
    RestoreSize(run);
    bZoomExtents = false;
    std::cout << "View Name: " << name.toUtf8() << std::endl;
    if (!acceptLayout(name, dwfInput)) continue;
    printValue("Layout Name", name);
    ResetUnits(run);
    result = RenderPassView(name, kViewLayout, true);
    if (result < 0) return false;
  }
  bZoomExtents = run.zoomExtents;
  return true;
}

int Converter::RunSinglePass(bool pageList) {
  TRANS_BASE2& writer = *pWriter;
  if (!pageList && writer.GetPageCount() == 0) writer.AddPage(OdString(L"Default View"), outputFile);
  OdString name;
  int kind = kViewLastSaved;
  if (!layoutName.isEmpty()) {
    SetPaperSpace();
    name = layoutName;
    kind = kViewPaperSpace;
  } else if (!viewName.isEmpty()) {
    SetModelSpace();
    name = viewName;
    kind = kViewModelSpace;
  } else if (spaceMode == 0) {
    SetLastSavedView();
    name = OdString(L"Last Saved View");
  } else if (spaceMode == 1) {
    SetModelSpace();
    name = OdString(L"ModelSpace");
    kind = kViewModelSpace;
  } else if (spaceMode == 2) {
    SetPaperSpace();
    name = OdString(L"PaperSpace");
    kind = kViewPaperSpace;
  } else {
    return 0;
  }
  writer.BeginView(name, kind);
  return GenerateDrawing(name);
}

int Converter::RenderFallbackView(const RunSettings& run) {
  // Nothing began a view: the drawing still gets one, of model space.
  layoutName.empty();
  viewName.empty();
  RestoreSize(run);
  SetModelSpace();
  pWriter->BeginView(OdString(L"ModelSpace"), kViewModelSpace);
  return GenerateDrawing(OdString(L"ModelSpace"));
}

std::vector<OdString> Converter::NamedViewsInOrder() const {
  std::vector<OdString> names;
  OdDbViewTablePtr table = pDb->getViewTableId().safeOpenObject();
  if (table.isNull()) return names;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(true, true); !it->done(); it->step()) {
    OdDbSymbolTableRecordPtr record = it->getRecord();
    if (record.isNull() || record->isErased()) continue;
    names.push_back(record->getName());
  }
  return names;
}

void Converter::FillPageList() {
  TRANS_BASE2& writer = *pWriter;
  std::vector<int> kinds;
  for (const ViewRecord& view : writer.views) kinds.push_back(view.kind);
  const OdString base = BareFileName(writer.GetOutputBaseName());
  const std::vector<OdString> files = ViewFileNames(kinds, base, writer.GetWriterFormat(), inputFormat);
  writer.ClearPages();
  for (std::size_t i = 0; i < files.size(); ++i) writer.AddPage(writer.views[i].name, files[i]);
}

std::string Converter::CreateDrawingContext(bool& plotStyleUsable) {
  traceLine("Create Context Object");
  pDwgContext = OdGiContextForDbDatabasePtr(new OdGiContextForDbDatabase());

  std::string plotStyle;
  plotStyleUsable = false;
  if (!ctbFileName.isEmpty() && svcs.accessFile(ctbFileName, Oda::kFileRead)) {
    try {
      OdStreamBufPtr file = svcs.createFile(ctbFileName, Oda::kFileRead, Oda::kShareDenyNo, Oda::kOpenExisting);
      if (!file.isNull()) {
        plotStyle = file->readAll();
        plotStyleUsable = true;
      }
    } catch (const OdError&) {
      plotStyleUsable = false;  // an unreadable table is passed over
    }
  }
  if (plotStyleUsable) {
    traceValue("CTB File", ctbFileName);
    pDb->setLWDISPLAY(true);
  }
  return plotStyle;
}

void Converter::AttachDrawing(bool plotStyleUsable, const std::string& plotStyle) {
  traceLine("Set Database");
  pDwgContext->setDatabase(pDb, true);
  if (plotStyleUsable) {
    traceLine("Load Plot Style Table");
    pDwgContext->loadPlotStyleTable(std::as_bytes(std::span(plotStyle.data(), plotStyle.size())));
  }
}

int Converter::GenerateDrawing(const OdString& /*name*/) {
  bool plotStyleUsable = false;
  const std::string plotStyle = CreateDrawingContext(plotStyleUsable);
  pDevice = CreateDevice();
  AttachDrawing(plotStyleUsable, plotStyle);

  traceLine("Set View");
  if (const int r = TrySetView("ERROR creating LayoutHelper"); r != ConverterResult::kOk) return r;

  traceLine("Set Background");
  const bool tileMode = pDb->getTILEMODE();
  bool dark = false;
  ODCOLORREF helperBackground = ODRGB(255, 255, 255);
  ODCOLORREF contextBackground = ODRGB(255, 255, 255);
  if (background == 0) {
    dark = true;
    helperBackground = contextBackground = ODRGB(0, 0, 0);
  } else if (background == 1 || (background == -1 && tileMode)) {
    // white on white
  } else {
    helperBackground = ODRGB(168, 168, 168);
  }
  const ODCOLORREF* palette = dark ? odcmAcadDarkPalette() : odcmAcadLightPalette();
  pLayoutHelper->setLogicalPalette(palette, 256);
  pLayoutHelper->setBackgroundColor(helperBackground);
  pDwgContext->setPaletteBackground(contextBackground);

  traceLine("Scale Drawing");
  // A size the view set-up did not compute is still kept usable.
  const std::int64_t largest = std::max<std::int64_t>(maxSize, kMinOutputSide);
  const std::int64_t w = std::clamp(width, kMinOutputSide, largest);
  const std::int64_t h = std::clamp(height, kMinOutputSide, largest);
  const OdGsDCRect rect{
      OdGsDCPoint{static_cast<long>(kOutputMargin), static_cast<long>(kOutputMargin)},
      OdGsDCPoint{static_cast<long>(double(w) - 2 * kOutputMargin), static_cast<long>(double(h) - 2 * kOutputMargin)}};
  pLayoutHelper->onSize(rect);

  traceLine("Generate Drawing");
  // The passes share the conversion's draw budget.
  auto* base = dynamic_cast<OdGsBaseVectorizeDevice*>(pDevice.get());
  if (base) base->setDrawBudget(drawBudget - std::min(drawnEntities, drawBudget));
  pLayoutHelper->update();
  if (base) drawnEntities += base->drawnCount();

  pLayoutHelper = nullptr;
  pDwgContext = nullptr;
  pDevice = nullptr;
  return ConverterResult::kOk;
}

int Converter::TrySetView(std::string_view errorLabel) {
  try {
    SetView();
  } catch (const OdError& e) {
    printValue(errorLabel, e.description());
    return ConverterResult::fromKitError(e);
  } catch (...) {
    printLine("ERROR: Problem creating LayoutHelper");
    return ConverterResult::kViewSetupFailed;
  }
  return ConverterResult::kOk;
}

void Converter::SetView() {
  bool paper = false;
  if (!layoutName.isEmpty()) {
    traceValue("Process PaperSpace", layoutName);
    ProcessPaperSpace(layoutName);
    paper = true;
  } else if (!viewName.isEmpty()) {
    traceValue("Process ModelSpace", viewName);
    ProcessModelSpace(viewName);
  } else if (spaceMode == 1 || (spaceMode == 0 && pDb->getTILEMODE())) {
    traceLine("Process ModelSpace");
    ProcessModelSpace(OdString());
  } else if (spaceMode == 0 || spaceMode == 2) {
    traceLine("Process PaperSpace");
    ProcessPaperSpace(OdString());
    paper = true;
  } else {
    paper = true;  // the active layout as it stands
  }
  if (paper) pLayoutHelper = OdDbGsManager::setupActiveLayoutViews(pDevice, pDwgContext);
  // Model space sets its helper up itself; without one there is no view.
  if (pLayoutHelper.isNull()) throw ViewSetupError();
}
