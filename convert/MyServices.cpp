#include "MyServices.h"

#include "CommonRoutines.h"

#include <string>

OdStaticRxObject<MyServices> svcs;

OdString MyServices::FindSearchFile(const OdString& name, OdDbDatabase* db, int hint) {
  OdString found = findFile(name, db, static_cast<OdDb::FindFileHint>(hint));
  if (!found.isEmpty()) return found;

  OdString bare = BareFileName(name);
  traceValue("*** Valid Path", bare);
  const bool hasExtension = bare.getLength() >= 4 && bare[bare.getLength() - 4] == L'.';
  if (!hasExtension && (hint == 2 || hint == 3)) {
    bare += hint == 3 ? L".ttf" : L".shx";
    traceValue("Font", bare);
  } else {
    traceValue("Non-font", bare);
  }
  traceValue("File Not Found", name);

  OdString lower = name;
  lower.makeLower();
  if (lower.find(OdString(L".dwg")) >= 0 || lower.find(OdString(L".dxf")) >= 0) {
    for (const OdString& folder : xrefPaths.Paths()) {
      const OdString candidate = JoinPath(folder, BareFileName(name));
      traceValue("Checking", candidate);
      found = findFile(candidate, db, static_cast<OdDb::FindFileHint>(hint));
      traceValue("pRes", found);
      if (!found.isEmpty()) return found;
    }
    return OdString();
  }

  traceValue("Font Path Count", fontPaths.Count());
  int number = 0;
  for (const OdString& folder : fontPaths.Paths()) {
    traceValue("Check Font Path Item #", ++number);
    traceValue("   Path", folder);
    const OdString candidate = JoinPath(folder, BareFileName(name));
    traceValue("Checking", candidate);
    found = findFile(candidate, db, static_cast<OdDb::FindFileHint>(hint));
    traceValue("pRes", found);
    if (!found.isEmpty()) return found;
    OdString bareLower = BareFileName(name);
    bareLower.makeLower();
    if (bareLower.find(OdString(L".shx")) < 0 && bareLower.find(OdString(L".ttf")) < 0) {
      for (const OdChar* ext : {L".shx", L".ttf"}) {
        found = findFile(candidate + ext, db, static_cast<OdDb::FindFileHint>(hint));
        if (!found.isEmpty()) return found;
      }
    }
  }
  return OdString();
}
