// cvn2017: converts one CAD drawing per run. Reads the command line into
// PARAMS, copies the parameters into the Converter, runs the conversion and
// reports the elapsed time and the exit code.
#include "CommonRoutines.h"
#include "Converter.h"
#include "HugePageHeap.h"
#include "OdError.h"
#include "Params.h"

#include <chrono>
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "WindowsConsole.h"
#endif

namespace {

// Exit codes of the program.
constexpr int kExitSuccess = 0;
constexpr int kExitUsageOrException = 1;
constexpr int kExitConversionFailed = 2;
constexpr int kExitInputMissing = -666;

void printBanner() {
  std::cout << "            Corvane 2017  " << VersionString << std::endl;
  std::cout << std::string(60, '=') << std::endl;
  std::cout << std::endl;
}

// Copies the parameters into the converter in the order the conversion
// expects them; the drawing is read on the way. Returns the result of
// ReadInputFile.
int copyParameters(const PARAMS& params, Converter& converter) {
  if (!params.IsLogFileNameEmpty()) converter.SetLogFileName(params.GetLogFileName());
  if (!params.IsCTBFileNameEmpty()) converter.SetCTBFileName(params.GetCTBFileName());
  const int readResult = converter.ReadInputFile(params.GetInputPath());
  converter.SetOutputName(params.GetOutputPath());
  converter.SetOutputFormat(params.GetFormatCode());
  converter.SetWidth(params.GetRasterWidth());
  converter.SetHeight(params.GetRasterHeight());
  converter.SetBackground(params.GetBackground());
  if (params.GetColorMode() == 1) converter.SetMono(true);
  else if (params.GetColorMode() == 2) converter.SetGrey(true);
  if (!params.IsLayoutNameEmpty()) converter.SetLayoutName(params.GetLayoutName());
  if (!params.IsViewNameEmpty()) converter.SetViewName(params.GetViewName());
  converter.SetSpaceMode(params.GetSpaceMode());
  converter.SetUnits(params.GetUnits());
  converter.SetAutoTrim(params.GetAutoTrim());
  converter.SetTextScale(params.GetTextScale());
  if (params.GetVersion() > 0) converter.SetVersion(params.GetVersion());
  converter.SetPrecision(params.GetPrecision());
  if (params.GetZoomExtents()) converter.SetZoomExtents();
  if (!params.IsXrefPathEmpty()) converter.SetXrefPath(params.GetXrefPath());
  if (!params.IsFontPathEmpty()) converter.SetFontPath(params.GetFontPath());
  converter.SetDpi(params.GetDpi());
  if (!params.GetBlocks()) converter.DisableBlocks();
  // PDF protection, kept for the PDF writer.
  if (!params.IsUserPasswordEmpty()) converter.SetPdfUserPassword(OdString(params.GetUserPassword()));
  if (!params.IsMasterPasswordEmpty()) converter.SetPdfMasterPassword(OdString(params.GetMasterPassword()));
  converter.SetPdfPermissions(params.GetPdfPermissions());
  return readResult;
}

int run(int argc, const char* const argv[], std::chrono::steady_clock::time_point start) {
  bool failed = false;
  {
    Converter converter;
    PARAMS params;
    params.SetDefaults();
    params.ParseCommandLine(argc, argv);
    if (!params.GetQuiet()) printBanner();

    const OdString input = params.GetInputPath();
    if (!fileExists(input.toUtf8())) {
      printValue("Input File Does Not Exist", input);
      return kExitInputMissing;
    }

    const int readResult = copyParameters(params, converter);
    converter.SetReady(true);
    const int conversionResult = converter.StartConversion();
    converter.Release();
    failed = readResult < 0 || conversionResult < 0;

    // Wall time: the conversion runs part of its work on several threads,
    // whose processor time std::clock would add up.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << std::endl << "Elapsed Time: " << seconds << " seconds" << std::endl;
    traceLine("\nDone.\n");
  }
  if (failed) return kExitConversionFailed;
  printLine("\nCorvane 2017 Finished Successfully\n");
  return kExitSuccess;
}

int runProgram(int argc, const char* const argv[]) {
  const auto start = std::chrono::steady_clock::now();
  // Only character classification follows the environment; numbers are
  // always read and written with '.'.
  std::setlocale(LC_CTYPE, "");

  if (argc <= 1) {
    printLine("usage: cvn2017 <input file> <output file> <format> <parameters>\n");
    return kExitUsageOrException;
  }
  try {
    return run(argc, argv, start);
  } catch (const OdError& e) {
    std::cout << "Exception Caught: " << e.description().toUtf8() << std::endl;
  } catch (...) { printLine("\nUnknown Exception Caught\n"); }
  return kExitUsageOrException;
}

}  // namespace

#ifdef _WIN32
// The Windows console hands the arguments over as UTF-16; they go on as UTF-8.
int wmain(int argc, wchar_t* argv[]) {
  // Lines go out as wide characters on a console, in the code page when redirected.
  const WindowsConsoleOutput console;
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(OdString::encodeUtf8(argv[i] ? argv[i] : L""));
  std::vector<const char*> pointers;
  for (const auto& a : args) pointers.push_back(a.c_str());
  return runProgram(argc, pointers.data());
}
#else
int main(int argc, char* argv[]) {
  restartWithHugePageHeap(argv);
  return runProgram(argc, argv);
}
#endif
