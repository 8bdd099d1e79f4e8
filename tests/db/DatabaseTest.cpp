// The drawing database: default objects, handles and forward references,
// tables, dictionaries, layouts, extended data, hyperlinks and the host
// services' file search.
#include "OdDbAll.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
OdDbDatabasePtr newDrawing() {
  OdStaticRxObject<ExHostAppServices> services;
  return services.createDatabase(true);
}

TEST(Database, DefaultObjects) {
  auto db = newDrawing();
  EXPECT_FALSE(db->getLayerZeroId().isNull());
  EXPECT_EQ(db->getCLAYER(), db->getLayerZeroId());
  EXPECT_FALSE(db->getLinetypeContinuousId().isNull());
  EXPECT_FALSE(db->getTextStyleId(L"standard").isNull());
  auto vports = odOpen<OdDbViewportTable>(db->getViewportTableId());
  EXPECT_FALSE(vports->getActiveViewportId().isNull());
  std::vector<std::string> layouts;
  for (OdDbObjectId id : db->layoutIds()) layouts.push_back(odOpen<OdDbLayout>(id)->getLayoutName().toUtf8());
  EXPECT_EQ(layouts, (std::vector<std::string>{"Layout1", "Model"}));
  EXPECT_EQ(db->currentLayoutId(), db->findLayoutNamed(L"Model"));
  EXPECT_TRUE(odOpen<OdDbLayout>(db->findLayoutNamed(L"Model"))->modelType());
}

TEST(Database, HandlesAndForwardReferences) {
  OdDbDatabase db;
  // A reference to a handle not loaded yet opens nothing until the object comes.
  OdDbObjectId forward = db.getOdDbObjectId(OdDbHandle(0x40), true);
  EXPECT_FALSE(forward.isNull());
  EXPECT_FALSE(forward.isValid());
  EXPECT_THROW(forward.safeOpenObject(), OdError);
  auto line = odMakeObject<OdDbLine>();
  OdDbObjectId id = db.addOdDbObject(line.get(), OdDbObjectId(), OdDbHandle(0x40));
  EXPECT_EQ(id, forward);
  EXPECT_TRUE(forward.isValid());
  EXPECT_EQ(line->getDbHandle().ascii(), OdString(L"40"));
  EXPECT_GT(db.handseed().value(), 0x40u);
  // A second object with the same handle is refused.
  auto other = odMakeObject<OdDbLine>();
  EXPECT_THROW(db.addOdDbObject(other.get(), OdDbObjectId(), OdDbHandle(0x40)), OdError);
  // Erased objects: null on open unless asked for, and reported as erased.
  line->erase();
  EXPECT_TRUE(id.isErased());
  EXPECT_TRUE(id.openObject().isNull());
  EXPECT_FALSE(id.openObject(OdDb::kForRead, true).isNull());
  EXPECT_EQ(OdDbHandle::fromHex("1F").value(), 0x1Fu);
  EXPECT_TRUE(OdDbHandle::fromHex("zz").isNull());
}

TEST(Database, TablesLookUpWithoutCaseAndRefuseDuplicates) {
  auto db = newDrawing();
  auto layers = odOpen<OdDbLayerTable>(db->getLayerTableId());
  auto walls = odMakeObject<OdDbLayerTableRecord>();
  walls->setName(L"Walls");
  OdDbObjectId id = layers->add(walls.get());
  EXPECT_EQ(layers->getAt(L"WALLS"), id);
  auto again = odMakeObject<OdDbLayerTableRecord>();
  again->setName(L"walls");
  EXPECT_THROW(layers->add(again.get()), OdError);
  auto style = odMakeObject<OdDbTextStyleTableRecord>();
  style->setName(L"X");
  EXPECT_THROW(layers->add(style.get()), OdError);
  walls->setName(L"Doors");  // renaming keeps the index right
  EXPECT_EQ(layers->getAt(L"doors"), id);
  EXPECT_TRUE(layers->getAt(L"walls").isNull());
}

// Finishing a load puts an entity whose layer reference is not a layer of
// the layer table (a linetype, a layer record the table does not list, a
// handle of nothing) on layer "0", with one report for the drawing.
TEST(Database, FinishingALoadSettlesLayersThatAreNotLayers) {
  auto db = newDrawing();
  auto unlisted = odMakeObject<OdDbLayerTableRecord>();
  unlisted->setName(L"Defpoints");
  const OdDbObjectId unlistedId = db->addOdDbObject(unlisted.get(), db->getLayerTableId());
  auto walls = odMakeObject<OdDbLayerTableRecord>();
  walls->setName(L"Walls");
  const OdDbObjectId wallsId = odOpen<OdDbLayerTable>(db->getLayerTableId())->add(walls.get());
  auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  const OdDbObjectId nothing = db->getOdDbObjectId(OdDbHandle(0x7FFF), true);
  std::vector<OdDbObjectId> lines;
  for (OdDbObjectId layer : {db->getLinetypeByLayerId(), unlistedId, nothing, wallsId}) {
    auto line = odMakeObject<OdDbLine>();
    line->setLayer(layer);
    lines.push_back(ms->appendOdDbEntity(line.get()));
  }
  OdDbAuditInfo audit;
  db->finishLoading(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(odOpen<OdDbEntity>(lines[i])->layerId(), db->getLayerZeroId()) << i;
  EXPECT_EQ(odOpen<OdDbEntity>(lines[3])->layerId(), wallsId);
}

// The current layer, text style and dimension style a damaged file names
// may be any object: a record no table lists, a record of another table,
// an object that is not there. Each falls back to its default record.
TEST(Database, FinishingALoadSettlesCurrentRecordsThatAreNotRecordsOfTheirTables) {
  auto db = newDrawing();
  auto unlisted = odMakeObject<OdDbLayerTableRecord>();
  unlisted->setName(L"Hidden");
  const OdDbObjectId unlistedId = db->addOdDbObject(unlisted.get(), db->getLayerTableId());
  const OdDbObjectId nothing = db->getOdDbObjectId(OdDbHandle(0x7FFF), true);
  const OdDbObjectId standardStyle = odOpen<OdDbTextStyleTable>(db->getTextStyleTableId())->getAt(L"Standard");
  const OdDbObjectId standardDim = odOpen<OdDbDimStyleTable>(db->getDimStyleTableId())->getAt(L"Standard");
  struct Case {
    OdDbObjectId layer, style, dim;
  };
  for (const Case& c : {Case{unlistedId, db->getLayerZeroId(), nothing}, Case{standardStyle, unlistedId, standardStyle},
                        Case{nothing, standardDim, unlistedId}}) {
    db->setCLAYER(c.layer);
    db->setTEXTSTYLE(c.style);
    db->setDIMSTYLE(c.dim);
    db->finishLoading(nullptr);
    EXPECT_EQ(db->getCLAYER(), db->getLayerZeroId());
    EXPECT_EQ(db->getTEXTSTYLE(), standardStyle);
    EXPECT_EQ(db->getDIMSTYLE(), standardDim);
  }
  auto walls = odMakeObject<OdDbLayerTableRecord>();
  walls->setName(L"Walls");
  const OdDbObjectId wallsId = odOpen<OdDbLayerTable>(db->getLayerTableId())->add(walls.get());
  db->setCLAYER(wallsId);
  db->finishLoading(nullptr);
  EXPECT_EQ(db->getCLAYER(), wallsId);
}

// An anonymous block is named by its kind letter and a number. One flagged
// anonymous that gives the letter alone gets a number that no other block
// has; names that are whole already, or blocks that are not anonymous, stay.
TEST(Database, FinishingALoadNumbersAnonymousBlocksNamedByTheirLetterAlone) {
  auto db = newDrawing();
  auto table = odOpen<OdDbBlockTable>(db->getBlockTableId());
  struct Block {
    const wchar_t* name;
    bool anonymous;
  };
  std::vector<OdDbObjectId> ids;
  for (const Block& b : {Block{L"*U0", true}, Block{L"*t", true}, Block{L"*M", false}, Block{L"*D12", true},
                         Block{L"*8", true}, Block{L"*U", true}}) {
    auto block = odMakeObject<OdDbBlockTableRecord>();
    block->setName(b.name);
    if (b.anonymous) block->setBlockFlags(OdDbBlockTableRecord::kAnonymous);
    ids.push_back(table->add(block.get()));
  }
  db->finishLoading(nullptr);
  std::vector<std::string> names;
  for (OdDbObjectId id : ids) names.push_back(odOpen<OdDbBlockTableRecord>(id)->getName().toUtf8());
  // "*t" is the second block: number 1; "*U" the sixth, number 5.
  EXPECT_EQ(names, (std::vector<std::string>{"*U0", "*t1", "*M", "*D12", "*8", "*U5"}));
  for (const std::string& name : names) EXPECT_FALSE(table->getAt(OdString::fromUtf8(name.c_str())).isNull()) << name;

  // A number another block has is passed over.
  auto taken = odMakeObject<OdDbBlockTableRecord>();
  taken->setName(L"*X");
  taken->setBlockFlags(OdDbBlockTableRecord::kAnonymous);
  const OdDbObjectId takenId = table->add(taken.get());
  auto holder = odMakeObject<OdDbBlockTableRecord>();
  holder->setName(L"*X6");
  table->add(holder.get());
  db->finishLoading(nullptr);
  EXPECT_EQ(odOpen<OdDbBlockTableRecord>(takenId)->getName(), OdString(L"*X7"));
}

TEST(Database, DictionaryWalksInSortedOrder) {
  auto db = newDrawing();
  auto nod = odOpen<OdDbDictionary>(db->getNamedObjectsDictionaryId());
  auto dict = odMakeObject<OdDbDictionary>();
  nod->setAt(L"TEST", dict.get());
  for (const OdChar* n : {L"b", L"C", L"a"}) dict->setAt(n, odMakeObject<OdDbXrecord>().get());
  std::string order;
  for (auto it = dict->newIterator(); !it->done(); it->next()) order += it->name().toUtf8();
  EXPECT_EQ(order, "abC");
  EXPECT_FALSE(dict->getAt(L"A").isNull());
  dict->getAt(L"b", OdDb::kForWrite)->erase();
  EXPECT_EQ(dict->numEntries(), 2u);
}

// Block contents and symbol tables are walked by the same cursor: both ways,
// over erased objects unless they are asked for, to any id in the list.
TEST(Database, IteratorsWalkBothWaysOverErasedObjects) {
  auto db = newDrawing();
  auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  std::vector<OdDbObjectId> ids;
  for (int i = 0; i < 5; ++i) {
    auto line = odMakeObject<OdDbLine>();
    ids.push_back(ms->appendOdDbEntity(line.get()));
  }
  // Erased: the first, the middle and the last.
  for (int i : {0, 2, 4}) ids[i].openObject(OdDb::kForWrite)->erase();
  auto walk = [](auto& it, bool forward, auto id) {
    std::vector<OdDbObjectId> seen;
    for (it.start(forward); !it.done(); it.step(forward)) seen.push_back(id(it));
    return seen;
  };
  auto objectId = [](const OdDbObjectIterator& it) { return it.objectId(); };
  OdDbObjectIterator live(ids);
  EXPECT_EQ(walk(live, true, objectId), (std::vector<OdDbObjectId>{ids[1], ids[3]}));
  EXPECT_EQ(walk(live, false, objectId), (std::vector<OdDbObjectId>{ids[3], ids[1]}));
  OdDbObjectIterator all(ids, false);
  EXPECT_EQ(walk(all, false, objectId), (std::vector<OdDbObjectId>{ids[4], ids[3], ids[2], ids[1], ids[0]}));
  EXPECT_TRUE(all.seek(ids[2]));
  EXPECT_EQ(all.objectId(), ids[2]);
  EXPECT_FALSE(all.seek(db->getLayerZeroId()));
  EXPECT_EQ(all.objectId(), ids[2]);
  OdDbObjectIterator none(std::vector<OdDbObjectId>{ids[0], ids[4]});
  EXPECT_TRUE(none.done());
  EXPECT_TRUE(none.objectId().isNull());

  OdDbSymbolTableIterator records(ids, true);
  auto recordId = [](const OdDbSymbolTableIterator& it) { return it.getRecordId(); };
  EXPECT_EQ(walk(records, false, recordId), (std::vector<OdDbObjectId>{ids[3], ids[1]}));
  records.start(true, false);
  EXPECT_EQ(records.getRecordId(), ids[0]);
  records.step(true, true);
  EXPECT_EQ(records.getRecordId(), ids[1]);
}

TEST(Database, ExtendedDataPerApplication) {
  auto db = newDrawing();
  auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  auto line = odMakeObject<OdDbLine>();
  ms->appendOdDbEntity(line.get());
  EXPECT_EQ(line->layerId(), db->getLayerZeroId());
  auto a = OdResBuf::newRb(1001, OdString(L"APP_A"));
  a->setNext(OdResBuf::newRb(1000, OdString(L"one")));
  line->setXData(a.get());
  auto b = OdResBuf::newRb(1001, OdString(L"APP_B"));
  b->setNext(OdResBuf::newRb(1070, OdInt32(7)));
  line->setXData(b.get());
  auto got = line->xData(L"app_a");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->nextRb()->getString(), OdString(L"one"));
  EXPECT_EQ(got->nextRb()->nextRb(), nullptr);
  EXPECT_EQ(line->xData(L"APP_B")->nextRb()->getInt16(), 7);
  // An application without values removes its data.
  auto clear = OdResBuf::newRb(1001, OdString(L"APP_A"));
  line->setXData(clear.get());
  EXPECT_FALSE(line->xData(L"APP_A"));
  EXPECT_TRUE(line->xData(L"APP_B"));
}

TEST(Database, HyperlinksWrittenAndReadBack) {
  auto db = newDrawing();
  auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  auto circle = odMakeObject<OdDbCircle>();
  ms->appendOdDbEntity(circle.get());
  OdDbEntityHyperlinkPE* pe = OdDbEntityHyperlinkPE::cast(circle.get());
  ASSERT_NE(pe, nullptr);
  EXPECT_EQ(pe->getHyperlinkCount(circle.get()), 0u);
  OdDbHyperlinkCollection links;
  links.addTail(L"https://a.example/x", L"Room 12");
  ASSERT_EQ(pe->setHyperlinkCollection(circle.get(), &links), eOk);
  auto got = pe->getHyperlinkCollection(circle.get());
  ASSERT_EQ(got->count(), 1);
  EXPECT_EQ(got->item(0)->name(), OdString(L"https://a.example/x"));
  EXPECT_EQ(got->item(0)->description(), OdString(L"Room 12"));
  EXPECT_EQ(OdDbEntityHyperlinkPE::cast(nullptr), nullptr);
}

// Plot style, material and proxy graphics, which few entities have: unset
// by default, kept when set, copied with the other properties, and cleared
// again (a copy from an entity without them clears them too).
TEST(Database, RareEntityPropertiesSetCopiedAndCleared) {
  auto db = newDrawing();
  const OdDbObjectId style = db->getTextStyleId(L"standard");
  const OdDbObjectId layer = db->getLayerZeroId();
  auto plain = odMakeObject<OdDbLine>();
  EXPECT_TRUE(plain->plotStyleNameId().isNull());
  EXPECT_TRUE(plain->materialId().isNull());
  EXPECT_TRUE(plain->proxyGraphics().empty());
  auto rich = odMakeObject<OdDbCircle>();
  rich->setPlotStyleName(style);
  rich->setMaterial(layer);
  rich->setProxyGraphics(std::string("\x01\x00\x02", 3));
  EXPECT_EQ(rich->plotStyleNameId(), style);
  EXPECT_EQ(rich->materialId(), layer);
  EXPECT_EQ(rich->proxyGraphics(), std::string("\x01\x00\x02", 3));
  auto copy = odMakeObject<OdDbArc>();
  copy->setPropertiesFrom(rich.get());
  EXPECT_EQ(copy->plotStyleNameId(), style);
  EXPECT_EQ(copy->materialId(), layer);
  EXPECT_TRUE(copy->proxyGraphics().empty());
  copy->setPropertiesFrom(plain.get());
  EXPECT_TRUE(copy->plotStyleNameId().isNull());
  EXPECT_TRUE(copy->materialId().isNull());
  rich->setProxyGraphics(std::string());
  rich->setMaterial(OdDbObjectId());
  EXPECT_TRUE(rich->proxyGraphics().empty());
  EXPECT_TRUE(rich->materialId().isNull());
  EXPECT_EQ(rich->plotStyleNameId(), style);
}

TEST(Database, ExactClassTests) {
  auto solid = odMakeObject<OdDbSolid>();
  EXPECT_EQ(solid->isA(), OdDbSolid::desc());
  EXPECT_TRUE(solid->isKindOf(OdDbEntity::desc()));
  EXPECT_EQ(OdDbCircle::cast(solid.get()), nullptr);
  auto minsert = odMakeObject<OdDbMInsertBlock>();
  EXPECT_TRUE(minsert->isKindOf(OdDbBlockReference::desc()));
  EXPECT_NE(minsert->isA(), OdDbBlockReference::desc());
  EXPECT_EQ(OdDbLine::desc()->dxfName(), OdString(L"LINE"));
}

TEST(Database, BlockExtentsFollowNestedReferences) {
  auto db = newDrawing();
  auto blocks = odOpen<OdDbBlockTable>(db->getBlockTableId());
  auto inner = odMakeObject<OdDbBlockTableRecord>();
  inner->setName(L"INNER");
  blocks->add(inner.get());
  auto line = odMakeObject<OdDbLine>();
  line->setEndPoint(OdGePoint3d(1, 1, 0));
  inner->appendOdDbEntity(line.get());
  auto ref = odMakeObject<OdDbBlockReference>();
  ref->setBlockTableRecord(inner->objectId());
  ref->setPosition(OdGePoint3d(10, 0, 0));
  ref->setScaleFactors(OdGeScale3d(2));
  odOpen<OdDbBlockTableRecord>(db->getModelSpaceId())->appendOdDbEntity(ref.get());
  // A block that holds a reference to itself must not loop.
  inner->appendOdDbEntity(odMakeObject<OdDbBlockReference>().get());
  auto self = odMakeObject<OdDbBlockReference>();
  self->setBlockTableRecord(inner->objectId());
  inner->appendOdDbEntity(self.get());
  OdGeExtents3d ext;
  ASSERT_EQ(odOpen<OdDbBlockTableRecord>(db->getModelSpaceId())->getGeomExtents(ext), eOk);
  EXPECT_DOUBLE_EQ(ext.minPoint().x, 10);
  EXPECT_DOUBLE_EQ(ext.maxPoint().x, 12);
  EXPECT_DOUBLE_EQ(ext.maxPoint().y, 2);
}

// Blocks named prefix0, prefix1, ...: each inserts the next one twice, at x 0
// and at x 1, and the innermost holds a unit line; 2^(count-1) references
// reach that line from the outermost block, which spans count by 1.
std::vector<OdSmartPtr<OdDbBlockTableRecord>> addDoublingBlocks(OdDbDatabase& db, const wchar_t* prefix, int count) {
  auto table = odOpen<OdDbBlockTable>(db.getBlockTableId());
  std::vector<OdSmartPtr<OdDbBlockTableRecord>> blocks;
  for (int i = 0; i < count; ++i) {
    blocks.push_back(odMakeObject<OdDbBlockTableRecord>());
    blocks.back()->setName(OdString(prefix) + OdString(std::to_wstring(i)));
    table->add(blocks.back().get());
  }
  auto line = odMakeObject<OdDbLine>();
  line->setEndPoint(OdGePoint3d(1, 1, 0));
  blocks.back()->appendOdDbEntity(line.get());
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
    for (double x : {0.0, 1.0}) {
      auto ref = odMakeObject<OdDbBlockReference>();
      ref->setBlockTableRecord(blocks[i + 1]->objectId());
      ref->setPosition(OdGePoint3d(x, 0, 0));
      blocks[i]->appendOdDbEntity(ref.get());
    }
  return blocks;
}

TEST(Database, BlockExtentsOfABlockReachedManyTimesAreMeasuredOnce) {
  // 40 blocks: 2^39 references if each were measured again.
  auto db = newDrawing();
  const auto blocks = addDoublingBlocks(*db, L"B", 40);
  auto ref = odMakeObject<OdDbBlockReference>();
  ref->setBlockTableRecord(blocks.front()->objectId());
  ref->setPosition(OdGePoint3d(0, 5, 0));
  odOpen<OdDbBlockTableRecord>(db->getModelSpaceId())->appendOdDbEntity(ref.get());
  // Measured twice: the second measurement starts afresh and agrees.
  for (int pass = 0; pass < 2; ++pass) {
    OdGeExtents3d ext;
    ASSERT_EQ(odOpen<OdDbBlockTableRecord>(db->getModelSpaceId())->getGeomExtents(ext), eOk);
    EXPECT_DOUBLE_EQ(ext.minPoint().x, 0);
    EXPECT_DOUBLE_EQ(ext.maxPoint().x, 40);  // 39 steps of 1, then the line's 1
    EXPECT_DOUBLE_EQ(ext.minPoint().y, 5);
    EXPECT_DOUBLE_EQ(ext.maxPoint().y, 6);
  }
}

TEST(Database, ExtentsOfALargeBlockAreThoseMeasuredEntityByEntity) {
  // Model space with more entities than one thread measures: the extremes
  // lie in different parts of the list, each part inserts a block nested 30
  // deep that is reached 2^30 times unless measured once, and one that
  // inserts itself. Zero z comes as +0 first and as -0 after: measured in
  // order, the box keeps the first.
  auto db = newDrawing();
  const auto blocks = addDoublingBlocks(*db, L"N", 30);
  auto table = odOpen<OdDbBlockTable>(db->getBlockTableId());
  auto ring = odMakeObject<OdDbBlockTableRecord>();
  ring->setName(L"RING");
  table->add(ring.get());
  auto selfRef = odMakeObject<OdDbBlockReference>();
  selfRef->setBlockTableRecord(ring->objectId());
  ring->appendOdDbEntity(selfRef.get());

  auto space = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  const int count = 40000;
  for (int i = 0; i < count; ++i) {
    OdSmartPtr<OdDbEntity> entity;
    if (i % 10000 == 7 || i % 10000 == 8) {
      auto ref = odMakeObject<OdDbBlockReference>();
      ref->setBlockTableRecord((i % 10000 == 7 ? blocks.front() : ring)->objectId());
      ref->setPosition(OdGePoint3d(0, 100 + i / 10000, 0));  // nested: y up to 103 + 1
      entity = ref;
    } else {
      auto line = odMakeObject<OdDbLine>();
      const double z = i == 0 ? 0.0 : -0.0;
      line->setStartPoint(OdGePoint3d(i == 5 ? -50 : 0, i == count - 1 ? -70 : 0, z));
      line->setEndPoint(OdGePoint3d(i == 17000 ? 60 : 1, 1, z));
      entity = line;
    }
    space->appendOdDbEntity(entity.get());
  }
  for (int pass = 0; pass < 2; ++pass) {
    OdGeExtents3d ext;
    ASSERT_EQ(space->getGeomExtents(ext), eOk);
    EXPECT_DOUBLE_EQ(ext.minPoint().x, -50);
    EXPECT_DOUBLE_EQ(ext.maxPoint().x, 60);
    EXPECT_DOUBLE_EQ(ext.minPoint().y, -70);
    EXPECT_DOUBLE_EQ(ext.maxPoint().y, 104);
    EXPECT_FALSE(std::signbit(ext.minPoint().z));
    EXPECT_FALSE(std::signbit(ext.maxPoint().z));
  }
}

// Everything a drawing shows counts in its extents: the drawn block of a
// dimension and of a table, every cell of a block array with its attributes,
// and the vertices of old-style polylines.
TEST(Database, ExtentsIncludeEverythingDrawn) {
  auto db = newDrawing();
  auto blocks = odOpen<OdDbBlockTable>(db->getBlockTableId());
  auto unit = odMakeObject<OdDbBlockTableRecord>();
  unit->setName(L"UNIT");
  blocks->add(unit.get());
  auto line = odMakeObject<OdDbLine>();
  line->setEndPoint(OdGePoint3d(1, 1, 0));
  unit->appendOdDbEntity(line.get());
  auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  auto extentsOf = [](const OdDbEntity& e) {
    OdGeExtents3d ext;
    EXPECT_EQ(e.getGeomExtents(ext), eOk) << e.isA()->name().toUtf8();
    return std::vector<double>{ext.minPoint().x, ext.minPoint().y, ext.maxPoint().x, ext.maxPoint().y};
  };

  auto dim = odMakeObject<OdDbRotatedDimension>();
  dim->setDimBlockId(unit->objectId());
  dim->setDimBlockPosition(OdGePoint3d(5, 0, 0));
  ms->appendOdDbEntity(dim.get());
  EXPECT_EQ(extentsOf(*dim), (std::vector<double>{5, 0, 6, 1}));

  auto table = odMakeObject<OdDbTable>();
  table->setBlockTableRecord(unit->objectId());
  table->setPosition(OdGePoint3d(0, 10, 0));
  ms->appendOdDbEntity(table.get());
  EXPECT_EQ(extentsOf(*table), (std::vector<double>{0, 10, 1, 11}));

  // Three columns 10 apart, two rows 20 apart; the attribute stands below the first cell.
  auto grid = odMakeObject<OdDbMInsertBlock>();
  grid->setBlockTableRecord(unit->objectId());
  grid->setColumns(3);
  grid->setRows(2);
  grid->setColumnSpacing(10);
  grid->setRowSpacing(20);
  ms->appendOdDbEntity(grid.get());
  auto attr = odMakeObject<OdDbAttribute>();
  attr->setPosition(OdGePoint3d(0, -5, 0));
  attr->setHeight(1);
  attr->setTextString(L"A");
  grid->appendAttribute(attr);
  const std::vector<double> box = extentsOf(*grid);
  EXPECT_LE(box[1], -5);  // the text's descent may reach lower
  EXPECT_GT(box[1], -6);
  EXPECT_DOUBLE_EQ(box[2], 21);
  EXPECT_DOUBLE_EQ(box[3], 21);

  auto poly = odMakeObject<OdDb3dPolyline>();
  ms->appendOdDbEntity(poly.get());
  for (const OdGePoint3d& p : {OdGePoint3d(-3, 2, 0), OdGePoint3d(4, -1, 0)}) {
    auto v = odMakeObject<OdDb3dPolylineVertex>();
    v->setPosition(p);
    db->addOdDbObject(v.get(), poly->objectId());
    poly->vertexList().append(v->objectId());
  }
  EXPECT_EQ(extentsOf(*poly), (std::vector<double>{-3, -1, 4, 2}));
}

TEST(HostServices, FindFileRelativeToTheDrawing) {
  namespace fs = std::filesystem;
  const cvntest::ScratchDir scratch("kitdb_findfile");
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "xrefs");
  std::ofstream(dir / "xrefs" / "part.dwg") << "x";
  std::ofstream(dir / "plan.dxf") << "x";
  OdStaticRxObject<ExHostAppServices> services;
  OdDbDatabase db;
  db.setFilename(OdString((dir / "plan.dxf").string()));
  // A Windows path with backslashes, relative to the drawing's folder.
  OdString found = services.findFile(L"xrefs\\part.dwg", &db);
  EXPECT_EQ(fs::path(found.toUtf8()), dir / "xrefs" / "part.dwg");
  // Only the bare name left: found beside the drawing.
  EXPECT_EQ(fs::path(services.findFile(L"C:\\old\\place\\plan.dxf", &db).toUtf8()), dir / "plan.dxf");
  EXPECT_TRUE(services.findFile(L"missing.dwg", &db).isEmpty());
}

// Stand-in readers: the host services read through whichever readers they
// were given, first come first asked, and never call a format reader
// themselves.
int g_readsByA = 0, g_readsByB = 0;
bool startsWithA(std::string_view bytes) { return bytes.starts_with("A"); }
bool anyBytes(std::string_view) { return true; }
void readAsA(OdDbDatabase&, std::string_view, OdDbAuditInfo*) { ++g_readsByA; }
void readAsB(OdDbDatabase&, std::string_view, OdDbAuditInfo*) { ++g_readsByB; }

TEST(HostServices, ReadFileGoesToTheFirstReaderThatTakesTheBytes) {
  namespace fs = std::filesystem;
  const cvntest::ScratchDir scratch("kitdb_readers");
  const fs::path a = scratch.path() / "a.dxf", b = scratch.path() / "b.dxf";
  std::ofstream(a) << "A drawing";
  std::ofstream(b) << "B drawing";
  OdStaticRxObject<ExHostAppServices> services;
  // No reader yet: a clear error, not a crash or an empty drawing.
  try {
    services.readFile(OdString(a.string()));
    ADD_FAILURE() << "read without readers";
  } catch (const OdError& e) { EXPECT_EQ(e.code(), eUnsupported); }
  g_readsByA = g_readsByB = 0;
  services.addDrawingReader({startsWithA, readAsA});
  services.addDrawingReader({anyBytes, readAsB});
  services.addDrawingReader({startsWithA, readAsA});  // already there: not asked twice
  auto db = services.readFile(OdString(a.string()));
  ASSERT_TRUE(db);
  EXPECT_EQ(db->appServices(), &services);
  EXPECT_EQ(fs::path(db->getFilename().toUtf8()), a);
  services.readFile(OdString(b.string()));
  EXPECT_EQ(g_readsByA, 1);
  EXPECT_EQ(g_readsByB, 1);
  EXPECT_THROW(services.readFile(L"/nonexistent/drawing.dxf"), OdError);
  EXPECT_THROW(services.addDrawingReader({nullptr, readAsA}), OdError);
}
}  // namespace

namespace {
// Damaged drawings: the database is finished into a usable state.
TEST(DatabaseRepair, LayoutEntryThatIsNotADictionaryIsReplaced) {
  // As a reader leaves it: a named-objects dictionary whose layout entry
  // is an object of another kind.
  OdDbDatabase db;
  auto nod = odMakeObject<OdDbDictionary>();
  db.setNamedObjectsDictionaryId(db.addOdDbObject(nod.get()));
  nod->setAt(L"ACAD_LAYOUT", odMakeObject<OdDbXrecord>().get());
  db.finishLoading(nullptr);
  EXPECT_TRUE(odOpen<OdDbDictionary>(db.getLayoutDictionaryId(false)));
  EXPECT_FALSE(db.layoutIds().isEmpty());
}

TEST(DatabaseRepair, MissingActiveViewportShowsTheDrawing) {
  OdDbDatabase db;
  db.setEXTMIN(OdGePoint3d(100, 200, 0));
  db.setEXTMAX(OdGePoint3d(300, 260, 0));
  db.finishLoading(nullptr);
  auto vports = odOpen<OdDbViewportTable>(db.getViewportTableId());
  auto active = odOpen<OdDbViewportTableRecord>(vports->getActiveViewportId());
  ASSERT_TRUE(active);
  EXPECT_DOUBLE_EQ(active->centerPoint().x, 200);
  EXPECT_DOUBLE_EQ(active->centerPoint().y, 230);
  EXPECT_DOUBLE_EQ(active->height(), 60);
}
}  // namespace

namespace {
// Texts count in the extents a view is framed on, estimated without fonts.
TEST(TextExtents, BoxesFollowAlignmentAndAttachment) {
  OdSmartPtr<OdDbText> left(new OdDbText);
  left->setPosition(OdGePoint3d(110, 0, 0));
  left->setHeight(8);
  left->setTextString(L"abc");
  OdGeExtents3d ext;
  ASSERT_EQ(left->getGeomExtents(ext), eOk);
  EXPECT_DOUBLE_EQ(ext.minPoint().x, 110);
  EXPECT_GT(ext.maxPoint().x, 125);
  EXPECT_DOUBLE_EQ(ext.maxPoint().y, 8);

  OdSmartPtr<OdDbText> right(new OdDbText);
  right->setHorizontalMode(OdDb::kTextRight);
  right->setAlignmentPoint(OdGePoint3d(0, 0, 0));
  right->setHeight(2);
  right->setTextString(L"abcd");
  ASSERT_EQ(right->getGeomExtents(ext), eOk);
  EXPECT_LT(ext.minPoint().x, -5);
  EXPECT_DOUBLE_EQ(ext.maxPoint().x, 0);

  OdSmartPtr<OdDbMText> mtext(new OdDbMText);
  mtext->setLocation(OdGePoint3d(10, 10, 0));
  mtext->setTextHeight(1);
  mtext->setWidth(20);
  mtext->setContents(L"one\\Ptwo");
  mtext->setAttachment(OdDbMText::kBottomRight);
  ASSERT_EQ(mtext->getGeomExtents(ext), eOk);
  EXPECT_DOUBLE_EQ(ext.minPoint().x, -10);
  EXPECT_DOUBLE_EQ(ext.minPoint().y, 10);
  EXPECT_GT(ext.maxPoint().y, 12);

  OdSmartPtr<OdDbText> empty(new OdDbText);
  EXPECT_NE(empty->getGeomExtents(ext), eOk);
}
}  // namespace

namespace {
// The box of the 65 points the curve itself gives at equal steps.
OdGeExtents3d boxOf(const std::vector<OdGePoint3d>& points) {
  OdGeExtents3d box;
  for (const OdGePoint3d& p : points) box.addPoint(p);
  return box;
}

void expectSameBox(const OdGeExtents3d& got, const OdGeExtents3d& expected, double scale) {
  EXPECT_NEAR(got.minPoint().distanceTo(expected.minPoint()), 0.0, 1e-13 * scale);
  EXPECT_NEAR(got.maxPoint().distanceTo(expected.maxPoint()), 0.0, 1e-13 * scale);
}
}  // namespace

// Arcs and ellipses are measured by 65 points along them: those are the
// curve's points, to rounding, whatever the sweep, the size or the plane.
TEST(Database, ArcAndEllipseExtentsFollowTheirPoints) {
  struct Case {
    double start, end, radius;
    OdGeVector3d normal;
  };
  const Case cases[] = {{0.1, 6.0, 5.0, OdGeVector3d::kZAxis},
                        {5.0, 0.5, 1e6, OdGeVector3d(0, 0, -1)},
                        {1.0, 1.0 + 1e-6, 0.25, OdGeVector3d(1, 2, 3)},
                        {-3.0, 3.0, 2e-4, OdGeVector3d(0, 1, 0)}};
  const OdGePoint3d center(-7e4, 3e5, 2);
  for (const Case& c : cases) {
    OdDbArc arc;
    arc.setCenter(center);
    arc.setRadius(c.radius);
    arc.setStartAngle(c.start);
    arc.setEndAngle(c.end);
    arc.setNormal(c.normal.normal());
    OdGeExtents3d ext;
    ASSERT_EQ(arc.getGeomExtents(ext), eOk);
    const OdGeCircArc3d curve(center, c.normal.normal(), c.radius, c.start, c.end);
    expectSameBox(ext, boxOf(curve.samplePoints(64)), center.asVector().length() + c.radius);

    OdDbEllipse ellipse;
    ellipse.setCenter(center);
    ellipse.setNormal(c.normal.normal());
    const OdGeVector3d major = OdGeMatrix3d::arbitraryXAxis(c.normal.normal()) * c.radius;
    ellipse.setMajorAxis(major);
    ellipse.setRadiusRatio(0.3);
    ellipse.setStartParam(c.start);
    ellipse.setEndParam(c.end);
    ASSERT_EQ(ellipse.getGeomExtents(ext), eOk);
    const OdGeEllipArc3d ellipseCurve(center, major, ellipse.minorAxis(), c.start, c.end);
    expectSameBox(ext, boxOf(ellipseCurve.samplePoints(64)), center.asVector().length() + c.radius);
  }
}
