#include "DriverGlobals.h"

OdDbDatabasePtr pDb;
OdGsLayoutHelperPtr pLayoutHelper;
OdGsDevicePtr pDevice;
OdGiContextForDbDatabasePtr pDwgContext;
