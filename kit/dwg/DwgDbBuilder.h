// Turns the objects of a DWG file (DwgModel) into a drawing database.
#pragma once
#include "DwgModel.h"

class OdDbDatabase;
class OdDbAuditInfo;

// Fills `db` (empty) from `model`; objects of kinds the kit does not know
// become proxies, damage found on the way goes to `audit` when given.
void dwgBuildDatabase(const DwgModel& model, OdDbDatabase& db, OdDbAuditInfo* audit);
// The same from a lean reading: each entity it noted is read whole as it is
// added, and let go.
void dwgBuildDatabase(const DwgModel& model, const DwgLeanEntities& lean, OdDbDatabase& db, OdDbAuditInfo* audit);
