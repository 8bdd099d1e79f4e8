#include "OdKitInit.h"

#include "OdRxModule.h"

namespace {

struct KitState {
  OdAssertFunc assertFunc = nullptr;
  OdDbHostAppServices* services = nullptr;
};

KitState& kitState() {
  static KitState state;
  return state;
}

}  // namespace

OdAssertFunc odSetAssertFunc(OdAssertFunc handler) {
  OdAssertFunc previous = kitState().assertFunc;
  kitState().assertFunc = handler;
  return previous;
}

void odAssertFailed(const char* expression, const char* fileName, int line) {
  if (OdAssertFunc handler = kitState().assertFunc) handler(expression, fileName, line);
}

void odInitialize(OdDbHostAppServices* services) { kitState().services = services; }

OdDbHostAppServices* odHostAppServices() { return kitState().services; }

void odUninitialize() {
  odrxDynamicLinker()->unloadAll();
  kitState().services = nullptr;
}

void odgsInitialize() {}

void odgsUninitialize() {}
