// Model space through the layout helper: the *Active viewport record
// decides the view at every update, zoomExtents fits the drawing, the
// output rectangle keeps the drawing's aspect.
#include "DrawingBuilder.h"
#include "RecordingDevice.h"

#include "OdDbCurves.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-6;

OdDbObjectPtr activeRecord(OdDbDatabase* db) {
  return odOpen<OdDbViewportTable>(db->getViewportTableId())->getActiveViewportId().openObject(OdDb::kForWrite);
}

void addLine(DrawingBuilder& d, const OdGePoint3d& a, const OdGePoint3d& b) {
  OdSmartPtr<OdDbLine> l(new OdDbLine);
  l->setStartPoint(a);
  l->setEndPoint(b);
  d.add(l);
}

TEST(LayoutHelper, ZoomExtentsFitsTheDrawingKeepingItsAspect) {
  DrawingBuilder d;
  addLine(d, {0, 0, 0}, {10, 5, 0});
  ASSERT_TRUE(zoomExtents(activeRecord(d.db.get()).get()));
  Recording r = renderDrawing(d.db.get(), 1000, 1000);
  ASSERT_EQ(r.count("polyline"), 1u);
  const auto& p = r.primitives[0].points;
  EXPECT_NEAR(p[0].x, 0, kTol);
  EXPECT_NEAR(p[1].x, 1000, kTol);
  EXPECT_NEAR(p[0].y, 250, kTol);
  EXPECT_NEAR(p[1].y, 750, kTol);
}

TEST(LayoutHelper, ViewChangedAfterSetUpIsUsedByTheUpdate) {
  DrawingBuilder d;
  addLine(d, {50, 50, 0}, {60, 50, 0});
  OdSmartPtr<OdGiContextForDbDatabase> ctx(new OdGiContextForDbDatabase);
  ctx->setDatabase(d.db.get());
  OdSmartPtr<RecordingDevice> device(new RecordingDevice);
  OdGsLayoutHelperPtr helper = setupActiveLayoutViews(device.get(), ctx.get());
  d.setModelView({55, 50, 0}, 10, 10);  // after set-up: zoom in on the line
  helper->onSize(OdGsDCRect(0, 1000, 0, 1000));
  helper->update();
  const auto& p = device->recording.primitives.at(0).points;
  EXPECT_NEAR(p[0].x, 0, kTol);
  EXPECT_NEAR(p[1].x, 1000, kTol);
}

TEST(LayoutHelper, DeviceWithYDownFlipsTheDrawing) {
  DrawingBuilder d;
  addLine(d, {0, 0, 0}, {100, 100, 0});
  OdSmartPtr<OdGiContextForDbDatabase> ctx(new OdGiContextForDbDatabase);
  ctx->setDatabase(d.db.get());
  OdSmartPtr<RecordingDevice> device(new RecordingDevice);
  OdGsLayoutHelperPtr helper = setupActiveLayoutViews(device.get(), ctx.get());
  helper->onSize(OdGsDCRect(OdGsDCPoint(0, 1000), OdGsDCPoint(1000, 0)));  // raster: first row at the top
  helper->update();
  const auto& p = device->recording.primitives.at(0).points;
  EXPECT_NEAR(p[0].y, 1000, kTol);
  EXPECT_NEAR(p[1].y, 0, kTol);
}

TEST(LayoutHelper, ContextWithoutDrawingIsAnError) {
  OdSmartPtr<OdGiContextForDbDatabase> ctx(new OdGiContextForDbDatabase);
  OdSmartPtr<RecordingDevice> device(new RecordingDevice);
  EXPECT_THROW(setupActiveLayoutViews(device.get(), ctx.get()), OdError);
}

}  // namespace
