// Texts and shapes drawn as geometry by the simplifier. Drawing characters
// needs the font outlines, which the text support provides; until a font
// is resolved for the style, nothing is drawn.
#include "OdGiGeometrySimplifier.h"

void OdGiGeometrySimplifier::textProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*,
                                      OdInt32, bool, const OdGiTextStyle*, const OdGeVector3d*) {}

void OdGiGeometrySimplifier::shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int,
                                       const OdGiTextStyle*, const OdGeVector3d*) {}
