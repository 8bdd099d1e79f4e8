#include "OdGiDrawTable.h"

#include "OdDbBlockReference.h"
#include "OdDbCurves.h"
#include "OdDbDimension.h"
#include "OdDbFaces.h"
#include "OdDbHatch.h"
#include "OdDbLeaders.h"
#include "OdDbMline.h"
#include "OdDbOtherEntities.h"
#include "OdDbPolylines.h"
#include "OdDbRasterImage.h"
#include "OdDbTexts.h"
#include "OdDbViewport.h"
#include "OdGiDrawFunctions.h"

OdGiDrawFunction OdGiDrawTable::find(const OdRxClass* cls) const {
  for (const OdRxClass* c = cls; c; c = c->myParent())
    for (const Row& r : m_rows)
      if (r.cls == c) return r.draw;
  return nullptr;
}

const OdGiDrawTable& odGiDrawTable() {
  static const OdGiDrawTable table({
      {OdDbLine::desc(), odGiDrawLine},
      {OdDbRay::desc(), odGiDrawRay},
      {OdDbXline::desc(), odGiDrawXline},
      {OdDbCircle::desc(), odGiDrawCircle},
      {OdDbArc::desc(), odGiDrawArc},
      {OdDbEllipse::desc(), odGiDrawEllipse},
      {OdDbSpline::desc(), odGiDrawSpline},
      {OdDbPoint::desc(), odGiDrawPoint},
      {OdDbPolyline::desc(), odGiDrawLwPolyline},
      {OdDb2dPolyline::desc(), odGiDraw2dPolyline},
      {OdDb3dPolyline::desc(), odGiDraw3dPolyline},
      {OdDbPolygonMesh::desc(), odGiDrawPolygonMesh},
      {OdDbPolyFaceMesh::desc(), odGiDrawPolyFaceMesh},
      {OdDbSolid::desc(), odGiDrawSolid},
      {OdDbTrace::desc(), odGiDrawTrace},
      {OdDbFace::desc(), odGiDrawFace},
      {OdDbBlockReference::desc(), odGiDrawBlockReference},
      {OdDbMInsertBlock::desc(), odGiDrawMInsertBlock},
      {OdDbViewport::desc(), odGiDrawViewport},
      // Complex entities.
      {OdDbText::desc(), odGiDrawText},
      {OdDbAttribute::desc(), odGiDrawAttribute},
      {OdDbAttributeDefinition::desc(), odGiDrawAttributeDefinition},
      {OdDbMText::desc(), odGiDrawMText},
      {OdDbHatch::desc(), odGiDrawHatch},
      {OdDbDimension::desc(), odGiDrawDimension},
      {OdDbLeader::desc(), odGiDrawLeader},
      {OdDbMLeader::desc(), odGiDrawMLeader},
      {OdDbTable::desc(), odGiDrawTable},
      {OdDbFcf::desc(), odGiDrawFcf},
      {OdDbMline::desc(), odGiDrawMline},
      {OdDbShape::desc(), odGiDrawShape},
      {OdDbWipeout::desc(), odGiDrawWipeout},
      {OdDbRasterImage::desc(), odGiDrawRasterImage},
      {OdDbSubDMesh::desc(), odGiDrawSubDMesh},
      {OdDbModelerGeometry::desc(), odGiDrawModelerGeometry},
  });
  return table;
}
