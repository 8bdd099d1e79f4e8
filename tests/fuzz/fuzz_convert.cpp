// Fuzz target: the whole vector road. The first byte chooses the run: its low
// four bits the space mode (0 last saved view, 1 model space, 2 paper space,
// 3 to 9 the multi-view modes, 10 the first layout; 11 to 15 wrap round) and
// its high four bits the writer (SVG, JS viewer script, PDF, in turn). The
// other bytes are saved as a drawing (DWG when they start with a DWG
// signature, DXF otherwise) in a temporary folder of this process, then
// converted the way the program does: read, vectorize through the capture
// device, write the output next to it. The kit's own limits (block nesting,
// tessellation, hatch pattern lines) apply as in the program.
#include "Converter.h"
#include "DwgReader.h"
#include "OdError.h"
#include "ScratchDir.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

struct Output {
  int format;
  const char* name;
};

constexpr std::array kOutputs{Output{FormatCode::kSvg, "out.svg"}, Output{FormatCode::kScript, "out.js"},
                              Output{FormatCode::kPdf, "out.pdf"}};
constexpr int kSpaceModes = 11;

// Folder of this process's input and output, emptied before each run and
// removed when the process ends.
const std::filesystem::path& workFolder() {
  static const cvntest::ScratchDir folder("cvn_fuzz_convert");
  return folder.path();
}

void emptyFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int spaceMode = (data[0] & 0x0f) % kSpaceModes;
  const Output& output = kOutputs[(data[0] >> 4) % kOutputs.size()];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::filesystem::path& folder = workFolder();
  emptyFolder(folder);
  const std::filesystem::path input = folder / (odIsDwgSignature(bytes) ? "in.dwg" : "in.dxf");
  {
    std::ofstream out(input, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The program's entry catches OdError around the conversion (a file that
  // is not a drawing ends there), so the target does the same.
  try {
    Converter c;
    if (c.ReadInputFile(OdString(input.string().c_str())) == 0) {
      c.SetOutputName(OdString((folder / output.name).string().c_str()));
      c.SetOutputFormat(output.format);
      c.SetSpaceMode(spaceMode);
      c.SetWidth(800);
      c.SetHeight(600);
      c.SetReady();
      (void)c.StartConversion();
    }
    c.Release();
  } catch (const OdError&) {
  }
  return 0;
}
