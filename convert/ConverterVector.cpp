// The vector route: writer creation, the view passes of the space modes, the
// rendering of one view and the choice of the view the kit sets up.
#include "Converter.h"

#include "CommonRoutines.h"
#include "DriverGlobals.h"
#include "MyServices.h"
#include "PageNames.h"
#include "RenderState.h"
#include "TRANS_BASE2.h"
#include "DRAWPDF.h"
#include "DRAWSNAP.h"
#include "DRAWSVG.h"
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

// Which passes a space mode runs, in their fixed order.
struct PassSelection {
  bool lastSaved = false, model = false, paper = false, named = false, layouts = false;
  bool multi() const { return lastSaved || model || paper || named || layouts; }
};

// Setting up the layout's views gave no layout helper.
struct ViewSetupError : std::runtime_error {
  ViewSetupError() : std::runtime_error("the layout's views could not be set up") {}
};


PassSelection passesOf(int mode, bool dwfInput) {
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

}  // namespace

int ConverterResult::fromKitError(const OdError& e) {
  const int code = std::abs(static_cast<int>(e.code()));
  return code == 0 ? kViewSetupFailed : -code;
}

std::unique_ptr<TRANS_BASE2> Converter::CreateWriter(int code) {
  switch (code) {
    case FormatCode::kSvg: return std::make_unique<DRAWSVG>();
    case FormatCode::kScript: return std::make_unique<DRAWSNAP>();
    case FormatCode::kPdf: {
      auto pdf = std::make_unique<DRAWPDF>();
      if (!pdfUserPassword.isEmpty()) pdf->SetPdfUserPassword(pdfUserPassword);
      if (!pdfMasterPassword.isEmpty()) pdf->SetPdfMasterPassword(pdfMasterPassword);
      pdf->SetPdfPermissions(pdfPermissions);
      return pdf;
    }
    default: return nullptr;
  }
}

OdGsDevicePtr Converter::CreateDevice() { return CreateSimpleDevice(1); }

std::vector<OdString> Converter::LayoutNamesInOrder() const {
  std::vector<OdString> names;
  OdDbDictionaryPtr layouts = pDb->getLayoutDictionaryId(true).safeOpenObject(OdDb::kForWrite);
  if (layouts.isNull()) return names;
  for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next())
    names.push_back(it->name());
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
  if (bMono)
    writer.SetColorMode(1);
  else if (bGrey)
    writer.SetColorMode(2);

  int result = Convert();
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

int Converter::Convert() {
  traceValue("Convert", spaceMode);
  TRANS_BASE2& writer = *pWriter;

  // The run's own settings, put back before every view.
  const bool savedZoomExtents = bZoomExtents;
  const bool savedZoomToHeader = bZoomToHeader;
  const bool unitsWereNone = unitCode == 0;
  const std::int64_t savedHeight = height;
  const std::int64_t savedWidth = width;
  const int savedDpi = dpi;
  const int savedModelSpaceDpi = modelSpaceDpi;
  bViewSizeSet = false;
  drawnEntities = 0;

  const bool dwfInput = inputFormat == FormatCode::kDwf;
  const PassSelection passes = passesOf(spaceMode, dwfInput);
  const bool singlePass = !passes.multi();

  const std::vector<OdString> layoutNamesSorted = LayoutNamesInOrder();
  std::vector<OdString> acceptedLayouts;
  for (const OdString& name : layoutNamesSorted)
    if (acceptLayout(name, dwfInput)) acceptedLayouts.push_back(name);

  if (spaceMode == 10) {
    if (!layoutName.isEmpty()) printLine("Use of -first overrides Layout Name set using -layout");
    if (!viewName.isEmpty()) printLine("Use of -first overrides View Name set using -view");
    if (!acceptedLayouts.empty()) layoutName = acceptedLayouts.front();
  }

  // A writer that writes one file per view names its files after the output
  // name without its extension; the page list is made from the views
  // actually captured, once the passes are done.
  const bool pageList = !writer.IsSingleFile();
  if (pageList) writer.SetOutputBaseName(outputFile);

  if (!singlePass) {
    layoutName.empty();
    viewName.empty();
  }

  auto restoreSize = [&] {
    height = savedHeight;
    width = savedWidth;
    bViewSizeSet = false;
  };
  auto resetUnits = [&] {
    if (unitsWereNone) SetUnits(0);
  };

  int result = 0;
  if (!singlePass) {
    // Renders one view of a pass; a failed view ends the passes.
    auto render = [&](const OdString& name, int kind, bool printError) {
      writer.BeginView(name, kind);
      const int r = GenerateDrawing(name);
      if (r < 0) {
        if (printError)
          printValue("ERROR:  code", r);
        else
          traceValue("ERROR:  code", r);
      }
      return r;
    };

    // The passes in their fixed order; a failed view ends them, and the
    // page list below is still made from the views that were captured.
    auto runPasses = [&]() {
      // The output name is set (and traced) again before the passes that
      // render a whole space; the writer already holds its own file name.
      const OdString outputName = outputFile;
      if (passes.lastSaved) {
        bViewSizeSet = false;
        SetOutputName(outputName);
        SetLastSavedView();
        // Model space as saved is sized like the model-space pass.
        const bool tileMode = pDb->getTILEMODE();
        if (tileMode && savedModelSpaceDpi != 0) SetDpi(savedModelSpaceDpi);
        result = render(OdString(L"Last Saved View"), kViewLastSaved, false);
        SetDpi(savedDpi);
        if (result < 0) return;
      }
      if (passes.model) {
        restoreSize();
        SetModelSpace();
        if (savedModelSpaceDpi != 0) SetDpi(savedModelSpaceDpi);
        resetUnits();
        result = render(OdString(L"ModelSpace"), kViewModelSpace, false);
        SetDpi(savedDpi);
        bZoomToHeader = savedZoomToHeader;
        if (result < 0) return;
      }
      if (passes.paper) {
        SetOutputName(outputName);
        restoreSize();
        SetPaperSpace();
        bZoomExtents = savedZoomExtents;
        resetUnits();
        result = render(OdString(L"PaperSpace"), kViewPaperSpace, false);
        bZoomExtents = false;
        if (result < 0) return;
      }
      if (passes.named) {
        SetModelSpace();
        if (savedModelSpaceDpi != 0) SetDpi(savedModelSpaceDpi);
        for (const OdString& name : NamedViewsInOrder()) {
          bViewSizeSet = false;
          viewName = name;
          restoreSize();
          bZoomExtents = false;
          if (!acceptNamedView(name, dwfInput)) continue;
          resetUnits();
          result = render(name, kViewNamed, false);
          if (result < 0) {
            SetDpi(savedDpi);
            return;
          }
        }
        SetDpi(savedDpi);
      }
      if (passes.layouts) {
        for (const OdString& name : layoutNamesSorted) {
          bViewSizeSet = false;
          SetPaperSpace();
          SetLayoutName(name);
          restoreSize();
          bZoomExtents = false;
          std::cout << "View Name: " << name.toUtf8() << std::endl;
          if (!acceptLayout(name, dwfInput)) continue;
          printValue("Layout Name", name);
          resetUnits();
          result = render(name, kViewLayout, true);
          if (result < 0) return;
        }
        bZoomExtents = savedZoomExtents;
      }
    };
    runPasses();
  } else {
    if (!pageList && writer.GetPageCount() == 0) writer.AddPage(OdString(L"Default View"), outputFile);
    if (!layoutName.isEmpty()) {
      SetPaperSpace();
      writer.BeginView(layoutName, kViewPaperSpace);
      result = GenerateDrawing(layoutName);
    } else if (!viewName.isEmpty()) {
      SetModelSpace();
      writer.BeginView(viewName, kViewModelSpace);
      result = GenerateDrawing(viewName);
    } else if (spaceMode == 0) {
      SetLastSavedView();
      writer.BeginView(OdString(L"Last Saved View"), kViewLastSaved);
      result = GenerateDrawing(OdString(L"Last Saved View"));
    } else if (spaceMode == 1) {
      SetModelSpace();
      writer.BeginView(OdString(L"ModelSpace"), kViewModelSpace);
      result = GenerateDrawing(OdString(L"ModelSpace"));
    } else if (spaceMode == 2) {
      SetPaperSpace();
      writer.BeginView(OdString(L"PaperSpace"), kViewPaperSpace);
      result = GenerateDrawing(OdString(L"PaperSpace"));
    }
  }

  // Nothing began a view: the drawing still gets one, of model space.
  if (writer.pCurrentView == nullptr) {
    layoutName.empty();
    viewName.empty();
    restoreSize();
    SetModelSpace();
    writer.BeginView(OdString(L"ModelSpace"), kViewModelSpace);
    result = GenerateDrawing(OdString(L"ModelSpace"));
  }

  writer.FinishCapture();
  if (pageList) FillPageList();
  traceValue(" Exit Convert", result);
  return result;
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
  std::vector<ViewFileEntry> views;
  for (const ViewRecord& view : writer.views) views.push_back({view.name, view.kind});
  writer.ClearPages();
  const OdString base = BareFileName(writer.GetOutputBaseName());
  for (const PageFile& page : ViewPageFiles(views, base, writer.GetWriterFormat(), inputFormat))
    writer.AddPage(page.pageName, page.fileName);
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
  try {
    SetView();
  } catch (const OdError& e) {
    printValue("ERROR creating LayoutHelper", e.description());
    return ConverterResult::fromKitError(e);
  } catch (...) {
    printLine("ERROR: Problem creating LayoutHelper");
    return ConverterResult::kViewSetupFailed;
  }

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
  const OdGsDCRect rect{OdGsDCPoint{static_cast<long>(kOutputMargin), static_cast<long>(kOutputMargin)},
                        OdGsDCPoint{static_cast<long>(double(w) - 2 * kOutputMargin),
                                    static_cast<long>(double(h) - 2 * kOutputMargin)}};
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
