// The raster route: one view rendered by the kit's bitmap device, copied
// into an image bitmap, optionally trimmed and reduced, and saved as JPEG,
// PNG or GIF. The file is written under a temporary name beside the output
// and renamed over it only when it is complete.
#include "Converter.h"
#include "OdUsableCores.h"

#include <algorithm>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "CommonRoutines.h"
#include "DriverGlobals.h"
#include "MyServices.h"
#include "OutputFileCommit.h"
#include "OdGiRasterImage.h"
#include "OdGsBitmapDevice.h"
#include "OdGsPalette.h"
#include "OdUtf8Path.h"
#include "OdRxDictionary.h"
#include "OdRxModule.h"
#include "libgfl.h"

namespace {

// Blank pixels around the picture (the vector outputs keep the same).
constexpr long kRasterMargin = 18;

struct BitmapDeleter {
  void operator()(GFL_BITMAP* b) const { gflFreeBitmap(b); }
};
using BitmapPtr = std::unique_ptr<GFL_BITMAP, BitmapDeleter>;

// One row of the raster format table.
struct RasterFormat {
  const char* gflName;
  int compression;  // -1 keeps the default
  int bitsPerPixel;
};

bool rasterFormatOf(int code, RasterFormat& out) {
  switch (code) {
    case 9:
    case 2000: out = {"jpeg", -1, 24}; return true;
    case 10:
    case 2002: out = {"gif", -1, 8}; return true;
    case 11:
    case 2001: out = {"png", 9, 24}; return true;
    case 12:
    case 2003: out = {"tiff", 2, 24}; return true;
    case 13:
    case 2102: out = {"tiff", 9, 1}; return true;
    default: return false;
  }
}

// The background the view is rendered on, by the background option.
ODCOLORREF renderedBackground(int background, bool tileMode) {
  if (background == 0) return ODRGB(0, 0, 0);
  if (background == 1 || (background == -1 && tileMode)) return ODRGB(255, 255, 255);
  return ODRGB(168, 168, 168);
}

GFL_COLOR gflColor(ODCOLORREF c, GFL_UINT16 alpha = 255) {
  return GFL_COLOR{ODGETRED(c), ODGETGREEN(c), ODGETBLUE(c), alpha};
}

bool isLight(const OdUInt8* bgr) { return bgr[0] > 249 && bgr[1] > 249 && bgr[2] > 249; }

// Copies the rendered image into the bitmap, bottom row first: as black and
// white (1 bit), as the foreground on white (two colours) or in its colours.
// Rows are shared out among threads: each pixel is written on its own, so
// the bitmap is the same however many there are.
GFL_ERROR copyPixels(const OdGiRasterImage& image, GFL_BITMAP& bitmap, int bitsPerPixel, bool twoColors,
                     const GFL_COLOR& foreground) {
  const GFL_COLOR lightBinary{255, 255, 255, 0};
  const GFL_COLOR black{0, 0, 0, 0};
  const OdUInt32 imageWidth = image.pixelWidth();
  const OdUInt32 imageHeight = image.pixelHeight();
  const OdUInt32 bytesPerPixel = image.colorDepth() / 8;
  auto copyRows = [&](OdUInt32 first, OdUInt32 end) {
    std::vector<OdUInt8> row(image.scanLineSize());
    for (OdUInt32 r = first; r < end; ++r) {
      image.scanLines(row.data(), r, 1);
      const GFL_INT32 y = GFL_INT32(imageHeight - 1 - r);  // the first scan line is the bottom row
      for (OdUInt32 c = 0; c < imageWidth; ++c) {
        const OdUInt8* px = &row[std::size_t(c) * bytesPerPixel];  // blue, green, red
        GFL_ERROR status = GFL_NO_ERROR;
        if (bitsPerPixel == 1) {
          status = gflSetColorAt(&bitmap, GFL_INT32(c), y, isLight(px) ? &lightBinary : &black);
        } else if (twoColors) {
          if (isLight(px)) continue;
          status = gflSetColorAt(&bitmap, GFL_INT32(c), y, &foreground);
        } else {
          const GFL_COLOR color{px[2], px[1], px[0], 255};
          status = gflSetColorAt(&bitmap, GFL_INT32(c), y, &color);
        }
        if (status != GFL_NO_ERROR) return status;
      }
    }
    return GFL_NO_ERROR;
  };
  // Small pictures are not worth a thread; bands of at least 64 rows.
  const std::size_t pixels = std::size_t(imageWidth) * imageHeight;
  const unsigned bands = pixels < (1u << 18) ? 1u : std::clamp(std::min(odUsableCores(), imageHeight / 64u), 1u, 8u);
  if (bands <= 1) return copyRows(0, imageHeight);
  std::vector<std::future<GFL_ERROR>> results;
  for (unsigned b = 1; b < bands; ++b) {
    const auto first = OdUInt32(std::uint64_t(imageHeight) * b / bands);
    const auto end = OdUInt32(std::uint64_t(imageHeight) * (b + 1) / bands);
    try {
      results.push_back(std::async(std::launch::async, copyRows, first, end));
    } catch (const std::system_error&) {
      // No thread to be had: the band is copied here, when its result is asked for.
      results.push_back(std::async(std::launch::deferred, copyRows, first, end));
    }
  }
  // The first failing band in row order gives the error, as a single pass would.
  GFL_ERROR status = copyRows(0, OdUInt32(imageHeight / bands));
  for (auto& result : results) {
    const GFL_ERROR bandStatus = result.get();
    if (status == GFL_NO_ERROR) status = bandStatus;
  }
  return status;
}

// Crops the bitmap to what differs from the background; a crop that fails
// or leaves 10 pixels or fewer on a side keeps the whole bitmap.
void autoTrim(BitmapPtr& bitmap, const GFL_COLOR& cropColor) {
  traceLine("AutoTrim");
  BitmapPtr copy(gflCloneBitmap(bitmap.get()));
  const GFL_ERROR cropResult = copy ? gflAutoCrop(copy.get(), nullptr, &cropColor, 0) : GFL_ERROR_NO_MEMORY;
  if (cropResult == GFL_NO_ERROR && copy->Width > 10 && copy->Height > 10) {
    bitmap = std::move(copy);
  } else if (cropResult != GFL_NO_ERROR) {
    printLine("Error Trimming Bitmap: AutoTrim Ignored For This View");
    printValue("   Error ", gflGetErrorString(cropResult));
    printLine("   View is likely empty in DWG file");
  } else {
    traceLine("Error In Height or Width While Trimming Bitmap: AutoTrim Ignored For This View");
  }
}

// Loads the bitmap device module and makes a device; null when there is none.
OdGsDevicePtr LoadBitmapDevice(MyServices& /*services*/) {
  OdRxModulePtr module;
  try {
    module = odrxDynamicLinker()->loadModule(OdString(L"WinBitmap.txv"));
  } catch (const OdError&) { return OdGsDevicePtr(); }
  auto* bitmapModule = dynamic_cast<OdGsBitmapModule*>(module.get());
  return bitmapModule ? bitmapModule->createDevice() : OdGsDevicePtr();
}

#ifdef _WIN32
// A temporary file "qvx....tmp" in the system's temporary folder, removed
// unless it was moved over the output. error() is -2 when there is no
// temporary folder, -3 when no file name could be made there.
class TemporaryOutput {
 public:
  explicit TemporaryOutput(const std::filesystem::path&) {
    traceLine("Get temp path");
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n > MAX_PATH) {
      printLine("GetTempPath failed");
      m_error = -2;
      return;
    }
    traceLine("Generate temporary file name");
    wchar_t name[MAX_PATH + 1];
    if (GetTempFileNameW(folder, L"qvx", 0, name) == 0) {
      printLine("GetTempFileName failed");
      m_error = -3;
      return;
    }
    m_path = name;
    traceLine("Save Bitmap");
  }
  ~TemporaryOutput() {
    if (!m_path.empty()) DeleteFileW(m_path.c_str());
  }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  bool valid() const { return !m_path.empty(); }
  int error() const { return m_error; }
  const std::filesystem::path& path() const { return m_path; }
  // Replaces the target by the finished file (copied when the temporary
  // folder is on another drive); false when that failed, the target then
  // being left as it was.
  bool commit(const std::filesystem::path& target) {
    traceValue("Remove old file", utf8Name(target));
    traceValue("Copy file", utf8Name(m_path));
    if (!MoveFileExW(m_path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
      traceValue("Rename error code:", std::to_string(GetLastError()));
      return false;
    }
    m_path.clear();
    return true;
  }

 private:
  std::filesystem::path m_path;
  int m_error = 0;
};
#endif

// Saves the bitmap under a temporary name (beside the output file; in the
// system's temporary folder on Windows) and moves it over the output once
// complete; 0 or -2000 minus the image error code (-2/-3 without a
// temporary file on Windows).
int saveBitmap(const OdString& outputFile, GFL_BITMAP& bitmap, const GFL_SAVE_PARAMS& saveParams) {
#ifdef _WIN32
  // The image is saved in the system's temporary folder and moved over the
  // output when complete.
  const std::filesystem::path target(outputFile.wide());
  TemporaryOutput temp(target);
  if (!temp.valid()) return temp.error();
  const GFL_ERROR saved = gflSaveBitmap(utf8Name(temp.path()).c_str(), &bitmap, &saveParams);
  if (saved != GFL_NO_ERROR) {
    printValue("Error: ", gflGetErrorString(saved));
    return -2000 - saved;
  }
  if (!temp.commit(target)) {
    printValue("Error: Cannot write the output file ", outputFile);
    return -2000 - GFL_ERROR_FILE_WRITE;
  }
  return ConverterResult::kOk;
#else
  OutputFileCommit output(outputFile.toUtf8());
  if (!output.open()) {
    printLine("Output File Open Error");
    printLine(output.error());
    return -2000 - GFL_ERROR_FILE_CREATE;
  }
  errno = 0;
  const GFL_ERROR saved = gflSaveBitmap(output.temporaryName().c_str(), &bitmap, &saveParams);
  if (saved != GFL_NO_ERROR) {
    output.writeFailed(errno);
    printValue("Error: ", gflGetErrorString(saved));
    printLine(output.error());
    return -2000 - saved;
  }
  if (!output.commit()) {
    printLine(output.error());
    return -2000 - GFL_ERROR_FILE_WRITE;
  }
  return ConverterResult::kOk;
#endif
}

}  // namespace

int Converter::ConvertToRaster(int code) {
  (void)code;
  bool plotStyleUsable = false;
  const std::string plotStyle = CreateDrawingContext(plotStyleUsable);
  pDevice = LoadBitmapDevice(svcs);
  if (pDevice.isNull()) {
    printLine("ERROR: Output Device is NULL");
    return ConverterResult::kFailed;
  }
  AttachDrawing(plotStyleUsable, plotStyle);

  if (const int r = TrySetView("ERROR creating LayoutHelper: "); r != ConverterResult::kOk) return r;
  if (pLayoutHelper.isNull()) {
    printLine("ERROR: Problem creating LayoutHelper");
    return ConverterResult::kViewSetupFailed;
  }

  const bool tileMode = pDb->getTILEMODE();
  const ODCOLORREF helperBackground = renderedBackground(background, tileMode);
  const bool dark = background == 0;
  pLayoutHelper->setLogicalPalette(dark ? odcmAcadDarkPalette() : odcmAcadLightPalette(), 256);
  pLayoutHelper->setBackgroundColor(helperBackground);
  pDwgContext->setPaletteBackground(dark ? ODRGB(0, 0, 0) : ODRGB(255, 255, 255));

  // The picture keeps the same blank margin on every side, as the vector
  // outputs do: lines on the drawing's extents stay inside the image.
  const long margin = std::min<long>(kRasterMargin, long(std::min(width, height)) / 8);
  pLayoutHelper->onSize(
      OdGsDCRect(OdGsDCPoint(margin, long(height) - margin), OdGsDCPoint(long(width) - margin, margin)));
  pDevice->properties()->putAt(L"BitPerPixel", odVariant(OdUInt32(32)));
  pLayoutHelper->update();

  int result = ConverterResult::kOk;
  OdRxObjectPtr imageObject = pDevice->properties()->getAt(L"RasterImage");
  // Only the picture is needed from here on: the drawing, its views and the
  // device are released before the picture is copied and saved.
  pLayoutHelper = nullptr;
  pDevice = nullptr;
  pDwgContext = nullptr;
  if (!pDb.isNull()) {
    traceLine("Release Database Pointer");
    pDb = nullptr;
  }
  auto* image = dynamic_cast<OdGiRasterImage*>(imageObject.get());
  if (!image) {
    printLine("ERROR: Problem Exporting the Raster Image");
    result = ConverterResult::kFailed;
  } else {
    result = ConvertRasterUsingGfl(*image, helperBackground);
  }
  return result;
}

int Converter::ConvertRasterUsingGfl(const OdGiRasterImage& image, ODCOLORREF renderedBg) {
  traceLine("ConvertRasterUsingGfl");
  const OdUInt32 imageWidth = image.pixelWidth();
  const OdUInt32 imageHeight = image.pixelHeight();

  GFL_LOAD_PARAMS loadParams;
  GFL_SAVE_PARAMS saveParams;
  gflGetDefaultLoadParams(&loadParams);
  gflGetDefaultSaveParams(&saveParams);

  traceValue("Set Output Format: ", outputFormat);
  RasterFormat format{};
  if (!rasterFormatOf(outputFormat, format)) return ConverterResult::kFailed;
  int bitsPerPixel = format.bitsPerPixel;
  saveParams.FormatIndex = gflGetFormatIndexByName(format.gflName);
  if (format.compression >= 0) saveParams.Compression = GFL_UINT16(format.compression);
  if (saveParams.FormatIndex < 0) {
    printValue("ERROR: Unsupported raster format: ", format.gflName);
    return -2000 - GFL_ERROR_UNKNOWN_FORMAT;
  }

  const GFL_COLOR white{255, 255, 255, 255};
  GFL_BITMAP_TYPE type = GFL_RGB;
  if (bitsPerPixel == 1) {
    type = GFL_GREY;
  } else if (bGrey) {
    type = GFL_GREY;
    bitsPerPixel = 8;
  }
  BitmapPtr bitmap(gflAllockBitmap(type, GFL_INT32(imageWidth), GFL_INT32(imageHeight), 4, &white));
  if (!bitmap) {
    printValue("ERROR: Cannot allocate the raster image of size ",
               intToString(int(imageWidth)) + "x" + intToString(int(imageHeight)));
    return -2000 - GFL_ERROR_NO_MEMORY;
  }

  traceValue("Set Raster Background ", background);
  // Trimming crops against the background the view was actually rendered on.
  const GFL_COLOR cropColor = gflColor(renderedBg);
  const GFL_COLOR foreground = background == 0 ? GFL_COLOR{255, 255, 255, 255} : GFL_COLOR{0, 0, 0, 0};

  traceValue("Loop Through Image: ", bitsPerPixel);
  // Rows are read by the image's own pixel size and scan-line size.
  const OdUInt32 bytesPerPixel = image.colorDepth() / 8;
  if (bytesPerPixel < 3 || image.scanLineSize() < imageWidth * bytesPerPixel) {
    printLine("ERROR: Problem Exporting the Raster Image");
    return ConverterResult::kFailed;
  }
  const GFL_ERROR status = copyPixels(image, *bitmap, bitsPerPixel, bTwoColorRaster, foreground);
  if (status != GFL_NO_ERROR) {
    printValue("Error Creating Raster Image: ", gflGetErrorString(status));
    return -2000 - status;
  }

  if (bAutoTrim) autoTrim(bitmap, cropColor);

  traceLine("Change Color Depth");
  GFL_ERROR depthResult = GFL_NO_ERROR;
  if (bitsPerPixel == 1)
    depthResult = gflChangeColorDepth(bitmap.get(), nullptr, GFL_MODE_TO_BINARY, GFL_MODE_NO_DITHER);
  else if (bGrey || bitsPerPixel == 8)
    depthResult = gflChangeColorDepth(bitmap.get(), nullptr, GFL_MODE_TO_256COLORS, GFL_MODE_ADAPTIVE);
  if (depthResult != GFL_NO_ERROR) {
    printValue("Error Changing Color Depth: ", gflGetErrorString(depthResult));
    return -2000 - depthResult;
  }

  bitmap->Xdpi = 300;
  bitmap->Ydpi = 300;
  printValue("Output File Name", outputFile);

  const int result = saveBitmap(outputFile, *bitmap, saveParams);
  if (result == ConverterResult::kOk) traceLine("Free bitmap");
  return result;
}
