// Prints what a read drawing holds on the heap: the bytes in use after
// reading beside those before, per object of the database, so that the cost
// of an entity can be followed from one change to the next.
// Usage: bench_read_memory FILE.dxf|FILE.dwg
// Make a drawing with: /usr/bin/python3 bench/make-big-dxf.py 200000 big.dxf
#include "OdKitInit.h"
#include "OdError.h"

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// Bytes the heap has handed out and not taken back (glibc only; 0 elsewhere).
double heapInUse() {
#if defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
#else
  return 0;
#endif
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.dxf|FILE.dwg\n", argv[0]);
    return 2;
  }
  OdStaticRxObject<ExHostAppServices> services;
  odInitialize(&services);
  const double before = heapInUse();
  OdDbDatabasePtr db;
  try {
    db = services.readFile(OdString(argv[1]));
  } catch (const OdError& e) {
    std::fprintf(stderr, "read failed: %s\n", e.what());
    return 1;
  }
  const double held = heapInUse() - before;
  const std::size_t objects = db->numObjects();
  std::printf("objects        %zu\n", objects);
  std::printf("heap held      %.1f MB\n", held / 1e6);
  std::printf("per object     %.0f bytes\n", objects ? held / double(objects) : 0.0);
  return 0;
}
