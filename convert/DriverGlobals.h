// Process-wide objects of the conversion driver: the drawing and the
// rendering objects of the view being rendered. One conversion at a time.
#pragma once
#include "OdDbDatabase.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"

// The input drawing, from ReadInputFile until Release.
extern OdDbDatabasePtr pDb;
// Layout helper, device and drawing context of the view being rendered.
extern OdGsLayoutHelperPtr pLayoutHelper;
extern OdGsDevicePtr pDevice;
extern OdGiContextForDbDatabasePtr pDwgContext;
