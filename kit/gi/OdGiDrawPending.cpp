// Draw functions of the complex entity kinds whose drawing is still to be
// written. Each moves to its own file when it is; until then these kinds
// reach the view's draw (so the program sees them) but emit no primitives.
#include "OdGiDrawFunctions.h"

void odGiDrawMline(const OdDbEntity&, OdGiWorldDraw&) {}
void odGiDrawShape(const OdDbEntity&, OdGiWorldDraw&) {}
void odGiDrawWipeout(const OdDbEntity&, OdGiWorldDraw&) {}
void odGiDrawRasterImage(const OdDbEntity&, OdGiWorldDraw&) {}
