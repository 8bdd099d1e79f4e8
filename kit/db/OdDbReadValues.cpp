#include "OdDbReadValues.h"

#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"

OdDbObjectId odDbAddReadObject(OdDbDatabase& db, OdDbObject* obj, OdDbObjectId owner, OdDbHandle handle,
                               OdDbAuditInfo* audit) {
  if (!handle.isNull()) {
    OdDbObjectId existing = db.getOdDbObjectId(handle, false);
    if (!existing.isNull() && existing.isValid()) {
      if (audit)
        audit->reportError(OdString(L"Handle"), handle.ascii(), OdString(L"invalid"),
                           OdString(L"used twice; the object got a new handle"));
      handle = OdDbHandle();
    }
  }
  return db.addOdDbObject(obj, owner, handle);
}
