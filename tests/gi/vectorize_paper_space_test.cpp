// Paper space: the layout's paper is one view, each viewport a view of
// model space clipped to the viewport's rectangle or clip outline, with
// its own scale and frozen layers.
#include "DrawingBuilder.h"
#include "RecordingDevice.h"

#include "OdDbCurves.h"
#include "OdDbPolylines.h"
#include "OdDbViewport.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-6;

OdSmartPtr<OdDbLine> line(const OdGePoint3d& a, const OdGePoint3d& b) {
  OdSmartPtr<OdDbLine> l(new OdDbLine);
  l->setStartPoint(a);
  l->setEndPoint(b);
  return l;
}

// Paper 100 x 100 shown whole on a 1000 x 1000 device (paper (x, y) lands
// at device (10x, 10y)); one viewport centred at paper (25, 25), 20 x 20,
// showing model space around the origin at twice its size.
struct PaperDrawing {
  DrawingBuilder d;
  OdSmartPtr<OdDbViewport> vp;

  PaperDrawing() {
    d.db->setTILEMODE(false);
    OdSmartPtr<OdDbViewport> overall(new OdDbViewport);
    overall->setNumber(1);
    overall->setCenterPoint({50, 50, 0});
    overall->setWidth(100);
    overall->setHeight(100);
    overall->setViewCenter({50, 50});
    overall->setViewHeight(100);
    d.add(overall, d.paperSpace().get());
    vp = new OdDbViewport;
    vp->setNumber(2);
    vp->setCenterPoint({25, 25, 0});
    vp->setWidth(20);
    vp->setHeight(20);
    vp->setViewTarget({0, 0, 0});
    vp->setViewCenter({0, 0});
    vp->setViewHeight(10);
    d.add(vp, d.paperSpace().get());
  }
};

TEST(PaperSpace, ViewportShowsModelSpaceScaledAndClipped) {
  PaperDrawing p;
  p.d.add(line({-20, 0, 0}, {20, 0, 0}));
  Recording r = renderDrawing(p.d.db.get());
  // The border of the viewport (drawn in the paper view) and the clipped line.
  ASSERT_EQ(r.count("polyline"), 2u);
  const auto& border = r.primitives[0].points;
  ASSERT_EQ(border.size(), 5u);
  EXPECT_NEAR(border[0].x, 150, kTol);
  EXPECT_NEAR(border[2].y, 350, kTol);
  const auto& l = r.primitives[1].points;
  ASSERT_EQ(l.size(), 2u);
  EXPECT_NEAR(l[0].x, 150, kTol);
  EXPECT_NEAR(l[1].x, 350, kTol);
  EXPECT_NEAR(l[0].y, 250, kTol);
}

TEST(PaperSpace, ChangesToTheViewportAfterSetUpAreSeen) {
  PaperDrawing p;
  p.d.add(line({-2, 0, 0}, {2, 0, 0}));
  OdSmartPtr<OdGiContextForDbDatabase> ctx(new OdGiContextForDbDatabase);
  ctx->setDatabase(p.d.db.get());
  OdSmartPtr<RecordingDevice> device(new RecordingDevice);
  OdGsLayoutHelperPtr helper = setupActiveLayoutViews(device.get(), ctx.get());
  p.vp->setViewHeight(20);  // zoom out: half the size on paper
  helper->onSize(OdGsDCRect(0, 1000, 0, 1000));
  helper->update();
  const Recording& r = device->recording;
  ASSERT_EQ(r.count("polyline"), 2u);
  EXPECT_NEAR(r.primitives[1].points[0].x, 250 - 20, kTol);
}

TEST(PaperSpace, NonRectangularClipOutlineCutsTheGeometry) {
  PaperDrawing p;
  OdSmartPtr<OdDbPolyline> tri(new OdDbPolyline);
  tri->addVertexAt(0, OdGePoint2d(15, 15));
  tri->addVertexAt(1, OdGePoint2d(35, 15));
  tri->addVertexAt(2, OdGePoint2d(25, 35));
  tri->setClosed(true);
  p.d.add(tri, p.d.paperSpace().get());
  p.vp->setNonRectClipEntityId(tri->objectId());
  p.vp->setStatusFlags(p.vp->statusFlags() | OdDbViewport::kNonRectClip);
  p.d.add(line({-5, 2.5, 0}, {5, 2.5, 0}));  // paper y = 30: the triangle is 5 wide there
  Recording r = renderDrawing(p.d.db.get());
  const RecordedPrimitive* clipped = nullptr;
  for (const auto& prim : r.primitives)
    if (prim.kind == "polyline" && prim.points.size() == 2 && std::fabs(prim.points[0].y - 300) < kTol) clipped = &prim;
  ASSERT_NE(clipped, nullptr);
  EXPECT_NEAR(std::fabs(clipped->points[1].x - clipped->points[0].x), 50, 1e-3);
}

TEST(PaperSpace, LayerFrozenInTheViewportIsNotDrawnThere) {
  PaperDrawing p;
  OdDbObjectId layer = p.d.layer("VPFROZEN", 1);
  p.d.add(line({-1, 0, 0}, {1, 0, 0}))->setLayer(layer);
  p.vp->frozenLayers().append(layer);
  Recording r = renderDrawing(p.d.db.get());
  EXPECT_EQ(r.count("polyline"), 1u);  // the border only
}

}  // namespace
