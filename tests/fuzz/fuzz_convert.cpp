// Fuzz target: the whole vector road. The bytes are saved as a drawing (DWG
// when they start with a DWG signature, DXF otherwise) in a temporary folder
// of this process, then converted the way the program does: read, vectorize
// through the capture device, write SVG next to it. The kit's own limits
// (block nesting, tessellation, hatch pattern lines) apply as in the program.
#include "Converter.h"
#include "DwgReader.h"
#include "OdError.h"
#include "ScratchDir.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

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
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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
      c.SetOutputName(OdString((folder / "out.svg").string().c_str()));
      c.SetOutputFormat(1016);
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
