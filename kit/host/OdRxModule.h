// Kit modules: named units of optional functionality (importers, devices)
// that the program links in and registers in a static module map, so that
// the kit finds them by name without loading files.
#pragma once
#include "OdString.h"
#include "RxObject.h"

#include <map>

class OdRxModule : public OdRxObject {
 public:
  explicit OdRxModule(OdString name) : m_name(std::move(name)) {}
  const OdString& moduleName() const { return m_name; }
  // Called once when the module is first loaded and when it is unloaded.
  virtual void initApp() {}
  virtual void uninitApp() {}

 private:
  OdString m_name;
};
using OdRxModulePtr = OdSmartPtr<OdRxModule>;

// Entry function of a statically linked module: makes its module object, or
// answers nullptr when the module is not available in this build.
using OdRxModuleEntryFn = OdRxModule* (*)(const OdString& name);

struct OdRxStaticModuleEntry {
  const char* name;
  OdRxModuleEntryFn entry;
};

// Finds and keeps the loaded modules.
class OdRxDynamicLinker {
 public:
  // The module of that name (loaded on first use), or a null pointer when no
  // module of that name is linked in or its entry gives none.
  OdRxModulePtr loadModule(const OdString& name, bool silent = true);
  // Unloads a loaded module; false when it was not loaded.
  bool unloadModule(const OdString& name);
  void unloadAll();
  bool isRegistered(const OdString& name) const;

  // Installs the program's module table (ended by an entry whose name is null).
  void setStaticModules(const OdRxStaticModuleEntry* map);

 private:
  std::map<std::wstring, OdRxModuleEntryFn> m_entries;
  std::map<std::wstring, OdRxModulePtr> m_loaded;
};

// The process-wide linker.
OdRxDynamicLinker* odrxDynamicLinker();

// Hands the program's static module map to the kit.
void odrxInitStaticModuleMap(const OdRxStaticModuleEntry* map);

// Entry function of plain modules whose services register themselves
// elsewhere. (The DWF importer's entry is in kit/dwf, the bitmap device's in
// kit/raster.)
OdRxModule* odPlainModuleEntry(const OdString& name);
