#include "DwgReader.h"

#include "DwgDbBuilder.h"
#include "DwgModel.h"
#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"

bool odIsDwgSignature(std::string_view bytes) { return bytes.size() >= 6 && bytes.substr(0, 4) == "AC10"; }

namespace {

// Without an audit object the damage is an error, unless only a few objects
// are affected, which every reader of real drawings has to accept.
bool tooDamaged(const DwgModel& model, std::size_t noted) {
  const std::size_t read = model.objects.size() + noted;
  return read == 0 || model.damaged * 10 > read + model.damaged;
}

[[noreturn]] void throwDamaged(const DwgModel& model) {
  throw OdError(eCorruptedFile,
                OdString(model.problems.empty() ? std::string("DWG file has no objects") : model.problems.front()));
}

}  // namespace

void odReadDwg(OdDbDatabase& db, std::string_view bytes, OdDbAuditInfo* audit) {
  // Objects are read one by one; a damaged object is skipped and reported.
  if (audit) {
    DwgModel model = dwgReadModel(bytes, true);
    // A checksum or sentinel that does not match is reported, but the data
    // are kept when they parse: some writers leave checksums wrong, and the
    // objects carry their own structure that the reading checks.
    for (const std::string& p : model.integrity) {
      audit->reportError(OdString("DWG file"), OdString(p), OdString("checksum mismatch"), OdString("data kept"));
      audit->errorsFixed(1);
    }
    for (const std::string& p : model.problems)
      audit->reportError(OdString("DWG object"), OdString(p), OdString("damaged"), OdString("skipped"));
    dwgBuildDatabase(model, db, audit);
    return;
  }
  // Nothing is reported: entities are read whole only as they are added,
  // so that no more than one of them is held at a time.
  DwgLeanEntities lean;
  DwgModel model = dwgReadModel(bytes, true, &lean);
  if (tooDamaged(model, lean.refs.size())) {
    // The error names the first problem of a full reading, which includes
    // the fields of entities.
    throwDamaged(dwgReadModel(bytes, true));
  }
  // From 2004 on the objects were unpacked from the file, whose pages are
  // not read again.
  const bool apart = lean.objects.data() < bytes.data() || lean.objects.data() >= bytes.data() + bytes.size();
  if (OdDbHostAppServices* services = db.appServices(); services && apart)
    services->readerProgress(bytes.data(), bytes.size());
  dwgBuildDatabase(model, lean, db, nullptr);
}
