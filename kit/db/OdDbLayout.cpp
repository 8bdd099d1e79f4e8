#include "OdDbLayout.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbViewport.h"

ODRX_DEFINE_MEMBERS(OdDbPlotSettings, OdDbObject, "PLOTSETTINGS")
ODRX_DEFINE_MEMBERS(OdDbLayout, OdDbPlotSettings, "LAYOUT")

bool OdDbLayout::modelType() const {
  auto block = odOpen<OdDbBlockTableRecord>(getBlockTableRecordId());
  return block ? block->getName().iCompare(L"*Model_Space") == 0 : m_name.iCompare(L"Model") == 0;
}

OdDbObjectIdArray OdDbLayout::getViewports() const {
  OdDbObjectIdArray result;
  auto block = odOpen<OdDbBlockTableRecord>(getBlockTableRecordId());
  if (!block) return result;
  for (OdDbObjectId id : block->entityIds()) {
    auto vp = odOpen<OdDbViewport>(id);
    if (!vp) continue;
    if (vp->number() == 1) result.insertAt(0, id);
    else result.append(id);
  }
  return result;
}

OdDbObjectId OdDbLayout::overallVportId() const {
  OdDbObjectIdArray vps = getViewports();
  return vps.isEmpty() ? OdDbObjectId() : vps[0];
}
