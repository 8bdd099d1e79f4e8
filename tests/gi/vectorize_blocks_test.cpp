// Block references: placement, MINSERT cells, by-block traits and layer 0,
// attributes after the contents, and blocks that contain themselves.
#include "DrawingBuilder.h"
#include "RecordingDevice.h"

#include "OdDbCurves.h"
#include "OdDbTexts.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-6;

OdSmartPtr<OdDbLine> line(const OdGePoint3d& a, const OdGePoint3d& b) {
  OdSmartPtr<OdDbLine> l(new OdDbLine);
  l->setStartPoint(a);
  l->setEndPoint(b);
  return l;
}

TEST(BlockReference, PlacesContentsByPositionScaleRotationAndBasePoint) {
  DrawingBuilder d;
  auto blk = d.block("B");
  blk->setOrigin({1, 0, 0});
  d.add(line({1, 0, 0}, {11, 0, 0}), blk.get());
  auto ref = d.insert(blk.get(), {50, 50, 0});
  ref->setScaleFactors(OdGeScale3d(2, 2, 1));
  ref->setRotation(OdaPI2);
  Recording r = renderDrawing(d.db.get());
  ASSERT_EQ(r.count("polyline"), 1u);
  const auto& p = r.primitives[0].points;
  EXPECT_NEAR(p[0].x, 500, kTol);
  EXPECT_NEAR(p[0].y, 500, kTol);
  EXPECT_NEAR(p[1].x, 500, kTol);
  EXPECT_NEAR(p[1].y, 700, kTol);
}

TEST(BlockReference, NonUniformScaleTurnsCirclesIntoEllipses) {
  DrawingBuilder d;
  auto blk = d.block("B");
  OdSmartPtr<OdDbCircle> c(new OdDbCircle);
  c->setRadius(1);
  d.add(c, blk.get());
  auto ref = d.insert(blk.get(), {50, 50, 0});
  ref->setScaleFactors(OdGeScale3d(2, 1, 1));
  Recording r = renderDrawing(d.db.get());
  ASSERT_EQ(r.count("ellipse"), 1u);
  const auto& e = r.primitives[0].points;  // centre, centre + major, centre + minor
  EXPECT_NEAR(e[0].distanceTo(e[1]) + e[0].distanceTo(e[2]), 30, kTol);
}

TEST(BlockReference, MirroredArcKeepsItsPath) {
  DrawingBuilder d;
  auto blk = d.block("B");
  OdSmartPtr<OdDbArc> a(new OdDbArc);
  a->setRadius(1);
  a->setStartAngle(0);
  a->setEndAngle(OdaPI2);  // first quadrant
  d.add(a, blk.get());
  auto ref = d.insert(blk.get(), {50, 50, 0});
  ref->setScaleFactors(OdGeScale3d(-1, 1, 1));  // mirrored: second quadrant
  Recording r = renderDrawing(d.db.get());
  ASSERT_EQ(r.count("arc"), 1u);
  const auto& arc = r.primitives[0];
  // Midpoint of the drawn arc must lie up and to the left of the centre.
  OdGeVector3d mid = arc.startVector;
  mid.rotateBy(arc.sweep / 2, arc.normal);
  EXPECT_LT(mid.x, 0);
  EXPECT_GT(mid.y, 0);
}

TEST(BlockReference, MInsertDrawsEveryCell) {
  DrawingBuilder d;
  auto blk = d.block("B");
  d.add(line({0, 0, 0}, {1, 0, 0}), blk.get());
  OdSmartPtr<OdDbMInsertBlock> m(new OdDbMInsertBlock);
  m->setBlockTableRecord(blk->objectId());
  m->setPosition({10, 10, 0});
  m->setRows(2);
  m->setColumns(3);
  m->setRowSpacing(5);
  m->setColumnSpacing(4);
  d.add(m);
  Recording r = renderDrawing(d.db.get());
  ASSERT_EQ(r.count("polyline"), 6u);
  EXPECT_NEAR(r.primitives.back().points[0].x, 10 * (10 + 2 * 4), kTol);
  EXPECT_NEAR(r.primitives.back().points[0].y, 10 * (10 + 5), kTol);
}

TEST(BlockReference, ByBlockAndLayerZeroTakeTheReferencesTraits) {
  DrawingBuilder d;
  auto blk = d.block("B");
  auto byBlock = d.add(line({0, 0, 0}, {1, 0, 0}), blk.get());
  byBlock->setColor(OdCmEntityColor(OdCmEntityColor::kByBlock));
  auto onZero = d.add(line({0, 1, 0}, {1, 1, 0}), blk.get());  // layer 0, by layer
  onZero->setColor(OdCmEntityColor(OdCmEntityColor::kByLayer));
  auto own = d.add(line({0, 2, 0}, {1, 2, 0}), blk.get());
  own->setLayer(d.layer("GREEN", 3));
  own->setColor(OdCmEntityColor(OdCmEntityColor::kByLayer));
  auto ref = d.insert(blk.get(), {10, 10, 0});
  ref->setLayer(d.layer("BLUE", 5));
  ref->setColorIndex(6);
  Recording r = renderDrawing(d.db.get());
  ASSERT_EQ(r.count("polyline"), 3u);
  EXPECT_EQ(r.primitives[0].color.colorIndex(), 6);  // the reference's colour
  EXPECT_EQ(r.primitives[1].color.colorIndex(), 5);  // the reference's layer
  EXPECT_EQ(r.primitives[2].color.colorIndex(), 3);  // its own layer
}

TEST(BlockReference, FrozenReferenceLayerHidesLayerZeroContents) {
  DrawingBuilder d;
  auto blk = d.block("B");
  d.add(line({0, 0, 0}, {1, 0, 0}), blk.get());
  auto ref = d.insert(blk.get(), {10, 10, 0});
  ref->setLayer(d.layer("HIDDEN", 1, true));
  EXPECT_TRUE(renderDrawing(d.db.get()).primitives.empty());
}

TEST(BlockReference, SelfReferenceIsDrawnOnceAndEnds) {
  DrawingBuilder d;
  auto a = d.block("A");
  auto b = d.block("B");
  d.add(line({0, 0, 0}, {1, 0, 0}), a.get());
  d.insert(b.get(), {0, 1, 0}, a.get());  // A -> B -> A
  d.add(line({0, 0, 0}, {0, 1, 0}), b.get());
  d.insert(a.get(), {0, 1, 0}, b.get());
  d.insert(a.get(), {10, 10, 0});
  Recording r = renderDrawing(d.db.get());
  EXPECT_EQ(r.count("polyline"), 2u);  // A's line and B's line, each once
}

TEST(BlockReference, NestedDrawablesComeBackThroughTheViewsDraw) {
  DrawingBuilder d;
  auto blk = d.block("B");
  d.add(line({0, 0, 0}, {1, 0, 0}), blk.get());
  d.insert(blk.get(), {10, 10, 0});
  Recording r = renderDrawing(d.db.get());
  std::vector<std::string> expected{"OdDbBlockTableRecord", "OdDbBlockReference", "OdDbBlockTableRecord", "OdDbLine"};
  EXPECT_EQ(r.drawnClasses, expected);
}

TEST(BlockReference, AttributesAreDrawnAfterTheContents) {
  DrawingBuilder d;
  auto blk = d.block("B");
  d.add(line({0, 0, 0}, {1, 0, 0}), blk.get());
  auto ref = d.insert(blk.get(), {10, 10, 0});
  OdSmartPtr<OdDbAttribute> att(new OdDbAttribute);
  att->setLayer(d.db->getLayerZeroId());
  ref->appendAttribute(att);
  Recording r = renderDrawing(d.db.get());
  ASSERT_FALSE(r.drawnClasses.empty());
  EXPECT_EQ(r.drawnClasses.back(), "OdDbAttribute");
}

}  // namespace

namespace {

// Each of 40 blocks inserts the next one twice: 2^40 lines if followed.
void insertMultiplyingBlocks(DrawingBuilder& d) {
  std::vector<OdSmartPtr<OdDbBlockTableRecord>> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(d.block(OdString(L"B") + OdString(std::to_wstring(i))));
  d.add(line({0, 0, 0}, {1, 0, 0}), blocks.back().get());
  for (int i = 0; i + 1 < 40; ++i) {
    d.insert(blocks[std::size_t(i) + 1].get(), {0, 0, 0}, blocks[std::size_t(i)].get());
    d.insert(blocks[std::size_t(i) + 1].get(), {0, 1, 0}, blocks[std::size_t(i)].get());
  }
  d.insert(blocks[0].get(), {10, 10, 0});
}

TEST(DamagedDrawing, BlocksThatMultiplyEndWithinTheDrawingBudget) {
  DrawingBuilder d;
  insertMultiplyingBlocks(d);
  OdSmartPtr<OdGiContextForDbDatabase> ctx(new OdGiContextForDbDatabase);
  ctx->setDatabase(d.db.get());
  // A device that keeps no record: only the ending matters here.
  OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdGsBaseVectorizeDevice);
  OdGsLayoutHelperPtr helper = setupActiveLayoutViews(device.get(), ctx.get());
  auto view = dynamic_cast<OdGsBaseVectorizeViewDef*>(device->viewAt(0));
  ASSERT_NE(view, nullptr);
  view->setDrawBudget(5000);
  helper->onSize(OdGsDCRect(0, 1000, 0, 1000));
  helper->update();
  EXPECT_EQ(view->drawnCount(), 5000u);
}

TEST(DamagedDrawing, UpdatesOfOneDeviceShareItsDrawingBudget) {
  DrawingBuilder d;
  insertMultiplyingBlocks(d);
  OdSmartPtr<OdGiContextForDbDatabase> ctx(new OdGiContextForDbDatabase);
  ctx->setDatabase(d.db.get());
  OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdGsBaseVectorizeDevice);
  device->setDrawBudget(3000);
  OdGsLayoutHelperPtr helper = setupActiveLayoutViews(device.get(), ctx.get());
  auto view = dynamic_cast<OdGsBaseVectorizeViewDef*>(device->viewAt(0));
  ASSERT_NE(view, nullptr);
  helper->onSize(OdGsDCRect(0, 1000, 0, 1000));
  // The views of a paper layout are updated one after the other, each with
  // a budget of its own; the device's budget bounds them all together.
  helper->update();
  EXPECT_EQ(view->drawnCount(), 3000u);
  helper->update();
  EXPECT_EQ(view->drawnCount(), 0u);
  EXPECT_EQ(device->drawnCount(), 3000u);
}

TEST(DamagedDrawing, MInsertWithHugeCountsIsCapped) {
  DrawingBuilder d;
  auto blk = d.block("B");
  d.add(line({0, 0, 0}, {1, 0, 0}), blk.get());
  OdSmartPtr<OdDbMInsertBlock> m(new OdDbMInsertBlock);
  m->setBlockTableRecord(blk->objectId());
  m->setRows(65535);
  m->setColumns(65535);
  m->setRowSpacing(1e-9);
  m->setColumnSpacing(1e-9);
  d.add(m);
  Recording r = renderDrawing(d.db.get());
  EXPECT_GT(r.count("polyline"), 0u);
  EXPECT_LE(r.count("polyline"), 100000u);
}

TEST(DamagedDrawing, NonFiniteGeometryDrawsNothingAndDoesNotCrash) {
  DrawingBuilder d;
  d.add(line({NAN, 0, 0}, {1, 0, 0}));
  OdSmartPtr<OdDbCircle> c(new OdDbCircle);
  c->setCenter({50, 50, 0});
  c->setRadius(INFINITY);
  d.add(c);
  OdSmartPtr<OdDbArc> a(new OdDbArc);
  a->setRadius(5);
  a->setEndAngle(NAN);
  d.add(a);
  auto ref = d.insert(d.block("EMPTY").get(), {1e308, 1e308, 0});
  ref->setScaleFactors(OdGeScale3d(1e308, 1e308, 1));
  Recording r = renderDrawing(d.db.get());
  for (const auto& p : r.primitives)
    for (const auto& pt : p.points) {
      EXPECT_TRUE(std::isfinite(pt.x));
      EXPECT_TRUE(std::isfinite(pt.y));
    }
}

}  // namespace
