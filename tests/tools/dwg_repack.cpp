// Writes a DWG file anew through the container writer, keeping its header
// variables, classes and objects: the input for checks of the written
// container by other DWG readers.
//
// usage: dwg_repack <in.dwg> <out.dwg>
// Exits 2 when the input's version is not one the writer produces, 1 on
// any other failure.
#include "DwgRepack.h"
#include "OdError.h"
#include "ReadFile.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dwg_repack <in.dwg> <out.dwg>\n");
    return 1;
  }
  try {
    std::string in = cvntest::readFile(argv[1]);
    if (in.empty()) throw OdError(eCantOpenFile, OdString("cannot read the input"));
    DwgWriteSections w = cvntest::repackageInput(in);
    if (!cvntest::dwgWritable(w.version)) {
      std::fprintf(stderr, "%s: version not written\n", argv[1]);
      return 2;
    }
    std::string out = dwgWriteContainer(w);
    std::ofstream f(argv[2], std::ios::binary | std::ios::trunc);
    f.write(out.data(), std::streamsize(out.size()));
    f.close();
    if (!f) throw OdError(eFileAccessErr, OdString("cannot write the output"));
  } catch (const OdError& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
