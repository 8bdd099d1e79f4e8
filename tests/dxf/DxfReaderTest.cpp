// What the DXF reader takes from real drawings and small fixtures: header
// values, tables, layouts, texts in code pages and Unicode, hyperlinks, and
// the entity fields that drawing needs.
#include "DxfReader.h"
#include "DxfTokenizer.h"
#include "OdDbAll.h"

#include <gtest/gtest.h>

#include "ReadFile.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>

namespace {
OdDbDatabasePtr load(const std::string& bytes) {
  auto db = odMakeObject<OdDbDatabase>();
  odReadDxf(*db, bytes, nullptr);
  return db;
}
OdDbDatabasePtr loadSample(const std::string& name) {
  return load(cvntest::readFile(std::string(CVN_SAMPLES_DIR) + "/dxf/" + name));
}
OdDbDatabasePtr loadFixture(const std::string& name) {
  return load(cvntest::readFile(std::string(CVN_FIXTURES_DIR) + "/dxf/" + name));
}

// The entities of model space of one class, in drawing order.
template <class T> std::vector<OdSmartPtr<T>> modelSpace(OdDbDatabase& db) {
  std::vector<OdSmartPtr<T>> result;
  auto ms = odOpen<OdDbBlockTableRecord>(db.getModelSpaceId());
  for (auto it = ms->newIterator(); !it->done(); it->step())
    if (auto e = odOpen<T>(it->objectId()); e && e->isA() == T::desc()) result.push_back(e);
  return result;
}

class SampleHeader : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleHeader, ValuesOfTheHeaderSection) {
  auto db = loadSample(GetParam());
  EXPECT_EQ(db->originalFileVersion(), OdDb::vAC32);
  EXPECT_EQ(db->getACADVER().toUtf8(), OdString(L"AC1032").toUtf8());
  EXPECT_EQ(db->getDWGCODEPAGE().toUtf8(), OdString(L"ANSI_1252").toUtf8());
  EXPECT_EQ(db->getINSUNITS(), OdDb::kUnitsInches);
  EXPECT_EQ(db->getMEASUREMENT(), OdDb::kEnglish);
  EXPECT_TRUE(db->getTILEMODE());
  EXPECT_EQ(db->getPDMODE(), 34);
  EXPECT_DOUBLE_EQ(db->getPDSIZE(), 0.1);
  EXPECT_DOUBLE_EQ(db->getLTSCALE(), 1.0);
  EXPECT_FALSE(db->getLWDISPLAY());
  EXPECT_DOUBLE_EQ(db->getEXTMIN().y, -566.1685822008871);
  EXPECT_DOUBLE_EQ(db->getEXTMAX().x, 1852.185633549592);
  EXPECT_EQ(db->getCLAYER(), db->getLayerZeroId());
  EXPECT_EQ(db->getTEXTSTYLE(), db->getTextStyleId(L"Standard"));
}
INSTANTIATE_TEST_SUITE_P(AsciiAndBinary, SampleHeader,
                         ::testing::Values("sample_AC1032_ascii.dxf", "sample_AC1032_binary.dxf"));

TEST(DxfHeader, UnsetExtentsReadAsEmptyBox) {
  auto db = load("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(db->getEXTMIN().x, 1e20);
  EXPECT_EQ(db->getEXTMAX().x, -1e20);
  EXPECT_EQ(db->originalFileVersion(), OdDb::vAC09);
}

TEST(DxfTables, LayerStatesColoursAndWeights) {
  auto db = loadSample("sample_AC1032_ascii.dxf");
  auto layer = [&](const OdChar* name) { return odOpen<OdDbLayerTableRecord>(db->getLayerId(name)); };
  ASSERT_TRUE(layer(L"Layer_Off"));
  EXPECT_TRUE(layer(L"Layer_Off")->isOff());
  EXPECT_EQ(layer(L"Layer_Off")->colorIndex(), 7);
  EXPECT_TRUE(layer(L"Layer_Freeze")->isFrozen());
  EXPECT_TRUE(layer(L"Layer_Lock")->isLocked());
  EXPECT_FALSE(layer(L"Layer_NoPlot")->isPlottable());
  EXPECT_EQ(layer(L"Layer_color_80")->colorIndex(), 80);
  EXPECT_EQ(layer(L"Layer_lw_035")->lineWeight(), OdDb::kLnWt035);
  EXPECT_EQ(layer(L"layer_lt_DASH")->linetypeObjectId(), db->getLinetypeId(L"ACAD_ISO02W100"));
  EXPECT_FALSE(layer(L"Layer1")->isOff());
  EXPECT_EQ(layer(L"Layer_transp_70")->transparency().alpha(), 76);  // 30% of 255
}

TEST(DxfTables, IteratorsSkipErasedRecords) {
  auto db = loadSample("sample_AC1032_ascii.dxf");
  auto table = odOpen<OdDbLayerTable>(db->getLayerTableId());
  auto count = [&] {
    int n = 0;
    for (auto it = table->newIterator(); !it->done(); it->step()) ++n;
    return n;
  };
  int before = count();
  odOpen<OdDbLayerTableRecord>(db->getLayerId(L"Layer1"))->erase();
  EXPECT_EQ(count(), before - 1);
  EXPECT_TRUE(db->getLayerId(L"Layer1").isNull());
}

TEST(DxfTables, BlocksOfSample) {
  auto db = loadSample("sample_AC1032_binary.dxf");
  auto block = odOpen<OdDbBlockTableRecord>(db->getBlockId(L"MY_BLOCK"));
  ASSERT_TRUE(block);
  EXPECT_FALSE(block->isFromExternalReference());
  EXPECT_FALSE(block->isAnonymous());
  EXPECT_GT(block->numEntities(), 0u);
  EXPECT_TRUE(odOpen<OdDbBlockTableRecord>(db->getModelSpaceId())->isLayout());
}

TEST(DxfLayouts, WalkedInSortedOrderWithTabsAndBlocks) {
  for (const char* file : {"sample_AC1032_ascii.dxf", "sample_AC1015_binary.dxf"}) {
    auto db = loadSample(file);
    std::vector<std::string> names;
    std::vector<int> tabs;
    for (OdDbObjectId id : db->layoutIds()) {
      auto layout = odOpen<OdDbLayout>(id);
      names.push_back(layout->getLayoutName().toUtf8());
      tabs.push_back(layout->getTabOrder());
      auto block = odOpen<OdDbBlockTableRecord>(layout->getBlockTableRecordId());
      ASSERT_TRUE(block) << file;
      EXPECT_EQ(block->getLayoutId(), id);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Layout1", "Layout2", "Model", "MyLayout"})) << file;
    EXPECT_EQ(tabs, (std::vector<int>{1, 2, 0, 3})) << file;
    EXPECT_EQ(db->currentLayoutId(), db->findLayoutNamed(L"MODEL"));
    auto layout1 = odOpen<OdDbLayout>(db->findLayoutNamed(L"Layout1"));
    EXPECT_FALSE(layout1->overallVportId().isNull());
  }
}

TEST(DxfLayouts, MakingAPaperLayoutCurrentRenamesItsBlock) {
  auto db = loadSample("sample_AC1032_ascii.dxf");
  ASSERT_EQ(db->setCurrentLayout(L"Layout2"), eOk);
  EXPECT_FALSE(db->getTILEMODE());
  auto block = odOpen<OdDbBlockTableRecord>(db->getPaperSpaceId());
  EXPECT_EQ(block->getName().toUtf8(), OdString(L"*Paper_Space").toUtf8());
  EXPECT_EQ(odOpen<OdDbLayout>(block->getLayoutId())->getLayoutName().toUtf8(), OdString(L"Layout2").toUtf8());
  EXPECT_EQ(db->currentLayoutId(), db->findLayoutNamed(L"Layout2"));
  EXPECT_EQ(db->setCurrentLayout(L"NoSuchLayout"), eKeyNotFound);
}

TEST(DxfTexts, CodePageAndEscapes) {
  auto db = loadFixture("codepage_1251.dxf");
  auto texts = modelSpace<OdDbText>(*db);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->textString().toUtf8(), OdString(L"\u041f\u0440\u0438\u0432\u0435\u0442 \u00b0 \u554a").toUtf8());
  EXPECT_EQ(texts[0]->layer().toUtf8(), OdString(L"\u0421\u043b\u043e\u0439").toUtf8());
  EXPECT_EQ(texts[0]->getDbHandle(), OdDbHandle(0x2A));
}

TEST(DxfTexts, Utf8FromAC1021AndChunkedMText) {
  auto db = loadFixture("utf8_2007.dxf");
  auto mt = modelSpace<OdDbMText>(*db);
  ASSERT_EQ(mt.size(), 1u);
  EXPECT_EQ(mt[0]->contents().toUtf8(), OdString(L"\u00dcberschrift \\Pzweite Zeile \u2713").toUtf8());
  EXPECT_EQ(mt[0]->layer().toUtf8(), OdString(L"Pl\u00e4ne").toUtf8());
}

TEST(DxfTexts, UnicodeEscapesOfSampleDimensionTexts) {
  auto db = loadSample("sample_AC1015_ascii.dxf");
  bool found = false;
  auto blocks = odOpen<OdDbBlockTable>(db->getBlockTableId());
  for (auto b = blocks->newIterator(); !b->done(); b->step())
    for (auto it = odOpen<OdDbBlockTableRecord>(b->getRecordId())->newIterator(); !it->done(); it->step())
      if (auto mt = odOpen<OdDbMText>(it->objectId()); mt && mt->contents().find(L"94\u00b0") >= 0) found = true;
  EXPECT_TRUE(found);
}

TEST(DxfHyperlinks, ReadThroughTheProtocolExtension) {
  auto db = loadFixture("hyperlink.dxf");
  auto lines = modelSpace<OdDbLine>(*db);
  ASSERT_EQ(lines.size(), 2u);
  OdDbEntityHyperlinkPE* pe = OdDbEntityHyperlinkPE::cast(lines[0].get());
  ASSERT_NE(pe, nullptr);
  OdDbHyperlinkCollectionPtr links;
  pe->getHyperlinkCollection(lines[0].get(), links);
  ASSERT_EQ(links->count(), 1);
  EXPECT_EQ(links->item(0)->name().toUtf8(), OdString(L"http://example.com/plan").toUtf8());
  EXPECT_EQ(links->item(0)->description().toUtf8(), OdString(L"Site plan").toUtf8());
  EXPECT_EQ(links->item(0)->subLocation().toUtf8(), OdString(L"sheet2").toUtf8());
  EXPECT_FALSE(pe->hasHyperlink(lines[1].get()));
  EXPECT_EQ(lines[0]->layer().toUtf8(), OdString(L"LINKS").toUtf8());  // a layer the file never listed
}

TEST(DxfEntities, FieldsTheDrawingNeeds) {
  auto db = loadSample("sample_AC1032_ascii.dxf");
  auto polylines = modelSpace<OdDbPolyline>(*db);
  ASSERT_FALSE(polylines.empty());
  bool anyBulge = false;
  for (auto& p : polylines) anyBulge |= p->hasBulges();
  EXPECT_TRUE(anyBulge);

  auto splines = modelSpace<OdDbSpline>(*db);
  ASSERT_FALSE(splines.empty());
  for (auto& s : splines) {
    if (s->numControlPoints() == 0) continue;
    EXPECT_EQ(s->numKnots(), s->numControlPoints() + s->degree() + 1);
  }

  auto hatches = modelSpace<OdDbHatch>(*db);
  ASSERT_FALSE(hatches.empty());
  for (auto& h : hatches) {
    ASSERT_GT(h->numLoops(), 0);
    const OdDbHatchLoop& loop = h->loopAt(0);
    EXPECT_TRUE(loop.isPolyline() ? loop.vertices.size() >= 2 : !loop.edges.isEmpty());
  }

  auto inserts = modelSpace<OdDbBlockReference>(*db);
  int attributes = 0;
  for (auto& ins : inserts) {
    EXPECT_FALSE(ins->blockTableRecord().isNull());
    for (auto it = ins->attributeIterator(); !it->done(); it->step()) {
      auto a = odOpen<OdDbAttribute>(it->objectId());
      ASSERT_TRUE(a);
      EXPECT_FALSE(a->tag().isEmpty());
      ++attributes;
    }
  }
  EXPECT_GT(attributes, 0);

  auto mtexts = modelSpace<OdDbMText>(*db);
  ASSERT_FALSE(mtexts.empty());
  EXPECT_FALSE(mtexts[0]->contents().isEmpty());
  auto dims = modelSpace<OdDbRotatedDimension>(*db);
  for (auto& d : dims) EXPECT_FALSE(d->dimBlockId().isNull());
}

TEST(DxfEntities, ObjectCoordinatesTurnedToWorld) {
  // A circle on a plane whose normal is -Z: OCS x runs along -X.
  auto db = load(
      "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n5\n20\n1\n30\n2\n40\n3\n210\n0\n220\n0\n230\n-"
      "1\n0\nENDSEC\n0\nEOF\n");
  auto circles = modelSpace<OdDbCircle>(*db);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_DOUBLE_EQ(circles[0]->center().x, -5);
  EXPECT_DOUBLE_EQ(circles[0]->center().y, 1);
  EXPECT_DOUBLE_EQ(circles[0]->center().z, -2);
}

TEST(DxfEntities, LightweightPolylineVerticesAndWidth) {
  auto db = load(
      "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n100\nAcDbEntity\n8\n0\n48\n2.0\n100\nAcDbPolyline\n90\n3\n70\n1\n43\n0."
      "5\n"
      "10\n0\n20\n0\n42\n1.0\n10\n10\n20\n0\n10\n10\n20\n5\n0\nENDSEC\n0\nEOF\n");
  auto p = modelSpace<OdDbPolyline>(*db);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]->numVerts(), 3u);
  EXPECT_TRUE(p[0]->isClosed());
  EXPECT_DOUBLE_EQ(p[0]->getBulgeAt(0), 1.0);
  EXPECT_DOUBLE_EQ(p[0]->getConstantWidth(), 0.5);
  double s, e;
  p[0]->getWidthsAt(2, s, e);
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_DOUBLE_EQ(p[0]->linetypeScale(), 2.0);
  EXPECT_THROW(p[0]->getBulgeAt(3), OdError);
}
}  // namespace

namespace {
// Texts without a style group (7) are in Standard, the default of the file
// format; a style group names another.
struct TextStyleCase {
  const char* entity;  // the entity's groups after "0"
  const char* style;   // the style the entity is read with
};

class DxfTextStyle : public ::testing::TestWithParam<TextStyleCase> {};

// The style the entity's text is drawn in: a multi-line attribute's is that
// of its own multi-line text.
OdDbObjectId textStyleOf(const OdDbEntityPtr& e) {
  if (auto a = OdDbAttributeDefinition::cast(e.get()); a && a->isMTextAttribute())
    return a->getMTextAttribute()->textStyle();
  if (auto t = OdDbText::cast(e.get())) return t->textStyle();
  if (auto m = OdDbMText::cast(e.get())) return m->textStyle();
  return OdDbObjectId();
}

TEST_P(DxfTextStyle, DefaultIsStandard) {
  auto db = load(std::string("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n70\n2\n"
                             "0\nSTYLE\n2\nStandard\n70\n0\n40\n0\n41\n1\n3\narial.ttf\n"
                             "0\nSTYLE\n2\nNarrow\n70\n0\n40\n0\n41\n0.5\n3\ntxt\n0\nENDTAB\n0\nENDSEC\n"
                             "0\nSECTION\n2\nENTITIES\n0\n") +
                 GetParam().entity + "0\nENDSEC\n0\nEOF\n");
  auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  auto it = ms->newIterator();
  ASSERT_FALSE(it->done());
  auto e = odOpen<OdDbEntity>(it->objectId());
  auto style = odOpen<OdDbTextStyleTableRecord>(textStyleOf(e));
  ASSERT_TRUE(style);
  EXPECT_EQ(style->getName().toUtf8(), OdString(GetParam().style).toUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DxfTextStyle,
    ::testing::Values(TextStyleCase{"TEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\nno style\n", "Standard"},
                      TextStyleCase{"TEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\nnarrow\n7\nNarrow\n", "Narrow"},
                      TextStyleCase{"MTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\nno style\n", "Standard"},
                      TextStyleCase{"MTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\nnarrow\n7\nNarrow\n", "Narrow"},
                      TextStyleCase{"ATTDEF\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\nv\n3\nprompt\n2\nTAG\n70\n0\n",
                                    "Standard"},
                      // A multi-line attribute: its text takes the attribute's style.
                      TextStyleCase{"ATTDEF\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\n\n7\nNarrow\n3\nprompt\n2\nTAG\n70\n0\n"
                                    "101\nEmbedded Object\n10\n0\n20\n0\n40\n2.5\n1\nline one\\Pline two\n",
                                    "Narrow"},
                      TextStyleCase{"ATTDEF\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\n\n3\nprompt\n2\nTAG\n70\n0\n"
                                    "101\nEmbedded Object\n10\n0\n20\n0\n40\n2.5\n1\nline one\\Pline two\n",
                                    "Standard"}));
}  // namespace

namespace {
TEST(DxfTexts, MTextEmbeddedObjectKeepsTheTextsOwnValues) {
  // As 2018 files write an MTEXT: after the text's own groups, an embedded
  // object whose 10 is a direction, 11 the location and 40 a column height.
  auto db = load(
      "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n183.5\n20\n5.2\n30\n0\n"
      "40\n1.0\n41\n15.7\n46\n0\n71\n1\n72\n5\n1\ntwo\\Plines\n73\n1\n44\n1.0\n101\nEmbedded Object\n70\n1\n"
      "10\n1.0\n20\n0\n30\n0\n11\n183.5\n21\n5.2\n31\n0\n40\n15.7\n41\n0\n42\n13.5\n43\n2.9\n71\n2\n72\n1\n"
      "44\n15.7\n45\n110.2\n73\n0\n74\n0\n46\n0\n0\nENDSEC\n0\nEOF\n");
  auto mt = modelSpace<OdDbMText>(*db);
  ASSERT_EQ(mt.size(), 1u);
  EXPECT_DOUBLE_EQ(mt[0]->location().x, 183.5);
  EXPECT_DOUBLE_EQ(mt[0]->location().y, 5.2);
  EXPECT_DOUBLE_EQ(mt[0]->textHeight(), 1.0);
  EXPECT_DOUBLE_EQ(mt[0]->width(), 15.7);
  EXPECT_EQ(mt[0]->attachment(), OdDbMText::kTopLeft);
  EXPECT_EQ(mt[0]->contents().toUtf8(), OdString(L"two\\Plines").toUtf8());
}
}  // namespace

namespace {
// An xrecord's data: any group codes, those of 1000 and over too, up to the
// application data (1001) that follows it.
struct XrecordCase {
  const char* data;      // groups after the record's cloning flag
  const char* expected;  // "code=value" of each item read, space separated
};

class DxfXrecord : public ::testing::TestWithParam<XrecordCase> {};

std::string describe(OdResBufPtr rb) {
  std::string out;
  for (; rb; rb = rb->next()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(rb->restype()) + '=';
    switch (OdResBuf::kindOf(rb->restype())) {
      case OdResBuf::kInt16:
      case OdResBuf::kInt32:
      case OdResBuf::kInt64:
      case OdResBuf::kBool: out += std::to_string(rb->getInt64()); break;
      case OdResBuf::kDouble: out += std::to_string(int(rb->getDouble())); break;
      case OdResBuf::kPoint: {
        OdGePoint3d p = rb->getPoint3d();
        out += std::to_string(int(p.x)) + ',' + std::to_string(int(p.y)) + ',' + std::to_string(int(p.z));
        break;
      }
      default: out += rb->getString().toUtf8(); break;
    }
  }
  return out;
}

TEST_P(DxfXrecord, DataOfAnyCode) {
  auto db =
      load(std::string("0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nMY_DATA\n350\n1A\n"
                       "0\nXRECORD\n5\n1A\n330\nC\n100\nAcDbXrecord\n280\n1\n") +
           GetParam().data + "0\nENDSEC\n0\nEOF\n");
  auto nod = odOpen<OdDbDictionary>(db->getNamedObjectsDictionaryId());
  ASSERT_TRUE(nod);
  auto x = odOpen<OdDbXrecord>(nod->getAt(OdString(L"MY_DATA")));
  ASSERT_TRUE(x);
  EXPECT_EQ(describe(x->rbChain()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Objects, DxfXrecord,
                         ::testing::Values(XrecordCase{"1\nname\n70\n3\n", "1=name 70=3"},
                                           XrecordCase{"1070\n2\n1071\n70000\n1000\nnote\n",
                                                       "1070=2 1071=70000 1000=note"},
                                           XrecordCase{"1010\n1\n1020\n2\n1030\n3\n1040\n4.5\n", "1010=1,2,3 1040=4"},
                                           XrecordCase{"90\n5\n1071\n7\n1001\nACAD\n1000\nxdata\n", "90=5 1071=7"}));
}  // namespace

namespace {
// Files other programs write: comments anywhere, sections left out, entities
// without handles, no EOF or bytes after it. Each reads with its two lines.
struct ForeignForm {
  const char* name;
  std::string bytes;
};
void PrintTo(const ForeignForm& f, std::ostream* os) { *os << f.name; }

const std::string kTwoLines =
    "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nLINE\n5\n2A\n8\n0\n10\n1\n20\n0\n11\n2\n21\n1\n";
const std::string kEntities = "0\nSECTION\n2\nENTITIES\n" + kTwoLines + "0\nENDSEC\n";
const std::string kHeader = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";

class DxfForeignForms : public ::testing::TestWithParam<ForeignForm> {};

TEST_P(DxfForeignForms, ReadWithAllTheirEntities) {
  OdDbDatabasePtr db;
  ASSERT_NO_THROW(db = load(GetParam().bytes));
  EXPECT_EQ(modelSpace<OdDbLine>(*db).size(), 2u);
  for (const auto& line : modelSpace<OdDbLine>(*db)) EXPECT_FALSE(line->objectId().getHandle().isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, DxfForeignForms,
    ::testing::Values(
        ForeignForm{"CommentFirstLine", "999\nmade by a script\n" + kEntities + "0\nEOF\n"},
        ForeignForm{"CommentsBetweenGroups", "0\nSECTION\n999\nnote\n2\nENTITIES\n0\nLINE\n999\nin an entity\n" +
                                                 kTwoLines.substr(7) + "0\nENDSEC\n999\nlast\n0\nEOF\n"},
        ForeignForm{"EntitiesOnly", kEntities + "0\nEOF\n"},
        ForeignForm{"HeaderAndEntitiesOnly", kHeader + kEntities + "0\nEOF\n"},
        ForeignForm{"NoEof", kHeader + kEntities},
        ForeignForm{"BytesAfterEof", kEntities + "0\nEOF\n\x1a\0garbage after the end"},
        ForeignForm{"CodesWithLeadingZeros", "0000\nSECTION\n002\nENTITIES\n" + kTwoLines + "\t0\nENDSEC\n-0\nEOF\n"},
        ForeignForm{"CodesWithTrailingBlanks",
                    "0 \nSECTION\n2\t\r\nENTITIES\n" + kTwoLines + "0  \r\nENDSEC\n00000\nEOF"},
        ForeignForm{"CrLfAndBlanks", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" +
                                         [] {
                                           std::string s;
                                           for (char c : kTwoLines)
                                             s += c == '\n' ? std::string("\r\n") : std::string(1, c);
                                           return s;
                                         }() +
                                         "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace

namespace {
// An MTEXT without a direction runs along the world x axis, also in a
// mirrored plane (extrusion 0,0,-1); its position is a world point.
TEST(DxfTexts, MTextWithoutDirectionRunsAlongWorldX) {
  auto db = load(
      "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n10\n10\n20\n5\n40\n4\n1\nx\n210\n0\n220\n0\n230\n-1\n"
      "0\nMTEXT\n10\n10\n20\n5\n40\n4\n1\ny\n0\nENDSEC\n0\nEOF\n");
  auto texts = modelSpace<OdDbMText>(*db);
  ASSERT_EQ(texts.size(), 2u);
  for (const auto& t : texts) {
    EXPECT_TRUE(t->direction().isEqualTo(OdGeVector3d::kXAxis)) << t->direction().x;
    EXPECT_TRUE(t->location().isEqualTo(OdGePoint3d(10, 5, 0)));
  }
}
}  // namespace

namespace {
// An ELLIPSE whose ratio is over 1 is read with its axes swapped: the same
// curve, the major axis the longest, the ratio below 1.
TEST(DxfEntities, EllipseWithRatioOverOneSwapsItsAxes) {
  auto db = load(
      "0\nSECTION\n2\nENTITIES\n0\nELLIPSE\n10\n0\n20\n0\n11\n20\n21\n0\n40\n1.25\n41\n0.5\n42\n4\n"
      "0\nENDSEC\n0\nEOF\n");
  auto ellipses = modelSpace<OdDbEllipse>(*db);
  ASSERT_EQ(ellipses.size(), 1u);
  const auto& e = *ellipses[0];
  EXPECT_NEAR(e.radiusRatio(), 0.8, 1e-12);
  EXPECT_NEAR(e.majorAxis().length(), 25, 1e-9);
  // The point at a parameter of the file is the point a quarter turn earlier now.
  for (double t : {0.5, 2.0, 4.0}) {
    const OdGePoint3d before(20 * std::cos(t), 25 * std::sin(t), 0);
    const double u = t - OdaPI2;
    const OdGePoint3d after = e.center() + e.majorAxis() * std::cos(u) + e.minorAxis() * std::sin(u);
    EXPECT_TRUE(after.isEqualTo(before, OdGeTol(1e-9))) << t;
  }
  EXPECT_NEAR(e.startParam(), 0.5 - OdaPI2, 1e-12);
}
}  // namespace

namespace {
// A wipeout's clip boundary: a rectangle is two corners (points past the
// second are left out, a single one is none), any other kind a polygon, and
// a boundary without points the rectangle an image starts with.
TEST(DxfEntities, WipeoutClipBoundaryKinds) {
  struct Case {
    const char* kind;  // group 71, or none
    int points;
    OdDbRasterImage::ClipBoundaryType type;
    unsigned kept;
  };
  const Case cases[] = {
      {"", 1, OdDbRasterImage::kRect, 0},  {"1", 0, OdDbRasterImage::kRect, 0}, {"1", 1, OdDbRasterImage::kRect, 0},
      {"1", 2, OdDbRasterImage::kRect, 2}, {"1", 5, OdDbRasterImage::kRect, 2}, {"2", 0, OdDbRasterImage::kRect, 0},
      {"2", 1, OdDbRasterImage::kPoly, 1}, {"2", 4, OdDbRasterImage::kPoly, 4}, {"7", 3, OdDbRasterImage::kPoly, 3},
  };
  for (const Case& c : cases) {
    std::string groups = *c.kind ? std::string("71\n") + c.kind + "\n" : std::string();
    for (int i = 0; i < c.points; ++i) groups += "14\n" + std::to_string(i) + "\n24\n" + std::to_string(i + 1) + "\n";
    auto db = load("0\nSECTION\n2\nENTITIES\n0\nWIPEOUT\n13\n10\n23\n10\n" + groups + "0\nENDSEC\n0\nEOF\n");
    auto wipeouts = modelSpace<OdDbWipeout>(*db);
    ASSERT_EQ(wipeouts.size(), 1u);
    EXPECT_EQ(wipeouts[0]->clipBoundaryType(), c.type) << c.kind << " " << c.points;
    ASSERT_EQ(wipeouts[0]->clipBoundary().size(), c.kept) << c.kind << " " << c.points;
    for (unsigned i = 0; i < c.kept; ++i)
      EXPECT_EQ(wipeouts[0]->clipBoundary()[i], OdGePoint2d(i, i + 1.0)) << c.kind << " " << c.points;
  }
}
}  // namespace

namespace {
// A solid's and a trace's corners share the first corner's elevation in
// their object coordinates; a 3D face keeps each corner's z.
TEST(DxfEntities, SolidCornersShareTheFirstElevation) {
  const std::string corners = "10\n0\n20\n0\n30\n2\n11\n4\n21\n0\n31\n5\n12\n0\n22\n3\n32\n-7\n";
  auto db = load("0\nSECTION\n2\nENTITIES\n0\nSOLID\n" + corners + "13\n4\n23\n3\n33\n9\n0\nTRACE\n" + corners +
                 "13\n4\n23\n3\n33\n9\n210\n0\n220\n0\n230\n-1\n0\nSOLID\n" + corners + "0\n3DFACE\n" + corners +
                 "13\n4\n23\n3\n33\n9\n0\nENDSEC\n0\nEOF\n");
  auto solids = modelSpace<OdDbSolid>(*db);
  auto traces = modelSpace<OdDbTrace>(*db);
  auto faces = modelSpace<OdDbFace>(*db);
  ASSERT_EQ(solids.size(), 2u);
  ASSERT_EQ(traces.size(), 1u);
  ASSERT_EQ(faces.size(), 1u);
  const OdGePoint3d xy[4] = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {4, 3, 0}};
  for (int i = 0; i < 4; ++i) {
    OdGePoint3d p;
    solids[0]->getPointAt(i, p);
    EXPECT_TRUE(p.isEqualTo(xy[i] + OdGeVector3d(0, 0, 2))) << i;
    // Without a fourth corner it is the third.
    solids[1]->getPointAt(i, p);
    EXPECT_TRUE(p.isEqualTo(xy[i == 3 ? 2 : i] + OdGeVector3d(0, 0, 2))) << i;
    // Object coordinates of the normal 0,0,-1 run x the other way.
    traces[0]->getPointAt(i, p);
    EXPECT_TRUE(p.isEqualTo(OdGePoint3d(-xy[i].x, xy[i].y, -2))) << i;
  }
  const double faceZ[4] = {2, 5, -7, 9};
  for (int i = 0; i < 4; ++i) {
    OdGePoint3d p;
    faces[0]->getPointAt(i, p);
    EXPECT_TRUE(p.isEqualTo(xy[i] + OdGeVector3d(0, 0, faceZ[i]))) << i;
  }
}
}  // namespace

namespace {
// A text's, an attribute definition's and an attribute's alignment point
// take the position's elevation in their object coordinates.
TEST(DxfEntities, TextAlignmentPointTakesThePositionsElevation) {
  const std::string points = "10\n1\n20\n2\n30\n3\n11\n7\n21\n2\n31\n-4\n40\n1\n72\n2\n";
  auto db = load("0\nSECTION\n2\nENTITIES\n0\nTEXT\n" + points + "1\nT\n0\nTEXT\n" + points +
                 "1\nM\n210\n0\n220\n0\n230\n-1\n0\nATTDEF\n" + points + "1\nD\n2\nTAG\n3\nP\n0\nENDSEC\n0\nEOF\n");
  auto texts = modelSpace<OdDbText>(*db);
  auto definitions = modelSpace<OdDbAttributeDefinition>(*db);
  ASSERT_EQ(texts.size(), 2u);
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_TRUE(texts[0]->alignmentPoint().isEqualTo(OdGePoint3d(7, 2, 3)));
  // Object coordinates of the normal 0,0,-1 run x the other way.
  EXPECT_TRUE(texts[1]->alignmentPoint().isEqualTo(OdGePoint3d(-7, 2, -3)));
  EXPECT_TRUE(texts[1]->position().isEqualTo(OdGePoint3d(-1, 2, -3)));
  EXPECT_TRUE(definitions[0]->alignmentPoint().isEqualTo(OdGePoint3d(7, 2, 3)));
}
}  // namespace

namespace {
// Each multiline vertex has the parameters of as many lines as the entity
// has (group 73), whatever the vertex groups hold: extra lines are left
// out, missing ones are empty.
TEST(DxfEntities, MlineVerticesHaveTheParametersOfItsLines) {
  // A vertex whose lines have the offsets `offsets` (one parameter each).
  const auto vertex = [](double x, const std::vector<double>& offsets) {
    std::string s = "11\n" + std::to_string(x) + "\n21\n0\n12\n1\n22\n0\n13\n0\n23\n1\n";
    for (double o : offsets) s += "74\n1\n41\n" + std::to_string(o) + "\n75\n0\n";
    return s;
  };
  struct Case {
    const char* name;
    std::string groups;
    int lines;
    std::vector<std::size_t> kept;  // parameter lists per vertex
  };
  const Case cases[] = {
      {"as_stated", "73\n2\n" + vertex(0, {0, -1}) + vertex(5, {0, -1}), 2, {2, 2}},
      {"count_changes_after_a_vertex", "73\n2\n" + vertex(0, {0, -1}) + "73\n0\n" + vertex(5, {}), 0, {0, 0}},
      {"count_rises_after_a_vertex", "73\n1\n" + vertex(0, {0}) + "73\n2\n" + vertex(5, {0, -1}), 2, {2, 2}},
      {"more_lines_than_a_style_has", "73\n20\n" + vertex(0, std::vector<double>(20, 0.5)), 16, {16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto db = load("0\nSECTION\n2\nENTITIES\n0\nMLINE\n" + c.groups + "0\nENDSEC\n0\nEOF\n");
    auto mlines = modelSpace<OdDbMline>(*db);
    ASSERT_EQ(mlines.size(), 1u);
    EXPECT_EQ(mlines[0]->numElements(), c.lines);
    ASSERT_EQ(mlines[0]->vertices().size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(mlines[0]->vertices()[unsigned(i)].elementParams.size(), c.kept[i]) << i;
      EXPECT_EQ(mlines[0]->vertices()[unsigned(i)].fillParams.size(), c.kept[i]) << i;
    }
  }
}
}  // namespace

namespace {
// A record name longer than the 2049 characters a name holds is cut there,
// whether it names the record or refers to it: the references still find
// the record, and no other record is made for them. A character of two
// UTF-16 units at the cut stays whole.
TEST(DxfTables, NamesLongerThanANameHoldsAreCut) {
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600 in UTF-8
  const std::string layer = std::string(2048, 'L') + smile + std::string(900, 'x');
  const std::string block = std::string(3000, 'B');
  auto db = load(
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n" +
      layer +
      "\n70\n0\n62\n3\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n" +
      block +
      "\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" +
      layer +
      "\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nINSERT\n8\n" +
      layer + "\n2\n" + block + "\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n");
  const OdString layerName = OdString::fromUtf8(std::string(2048, 'L') + smile);
  const OdString blockName = OdString::fromUtf8(std::string(2049, 'B'));
  const OdDbObjectId layerId = odOpen<OdDbLayerTable>(db->getLayerTableId())->getAt(layerName);
  const OdDbObjectId blockId = odOpen<OdDbBlockTable>(db->getBlockTableId())->getAt(blockName);
  ASSERT_FALSE(layerId.isNull());
  ASSERT_FALSE(blockId.isNull());
  EXPECT_EQ(odOpen<OdDbLayerTableRecord>(layerId)->color().colorIndex(), 3);
  auto lines = modelSpace<OdDbLine>(*db);
  auto inserts = modelSpace<OdDbBlockReference>(*db);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_EQ(lines[0]->layerId(), layerId);
  EXPECT_EQ(inserts[0]->layerId(), layerId);
  EXPECT_EQ(inserts[0]->blockTableRecord(), blockId);
  int layers = 0;
  auto table = odOpen<OdDbSymbolTable>(db->getLayerTableId());
  for (auto it = table->newIterator(); !it->done(); it->step()) ++layers;
  EXPECT_EQ(layers, 2);  // "0" and the long one
}
}  // namespace

namespace {
// A multileader's text and block fields count only with their content's
// flag (groups 290 and 296): without it they are the defaults.
TEST(DxfEntities, MLeaderContentFieldsOnlyWithTheirFlag) {
  struct Case {
    const char* hasText;
    const char* hasBlock;
  };
  for (const Case& c : {Case{"0", "0"}, Case{"1", "0"}, Case{"0", "1"}}) {
    auto db = load(std::string("0\nSECTION\n2\nENTITIES\n0\nMULTILEADER\n300\nCONTEXT_DATA{\n290\n") + c.hasText +
                   "\n304\nhello\n12\n5\n22\n6\n32\n0\n42\n0.5\n296\n" + c.hasBlock +
                   "\n15\n1\n25\n2\n35\n0\n46\n0.25\n301\n}\n0\nENDSEC\n0\nEOF\n");
    auto leaders = modelSpace<OdDbMLeader>(*db);
    ASSERT_EQ(leaders.size(), 1u);
    const OdDbMLeaderContext& cx = leaders[0]->context();
    const bool text = *c.hasText == '1', block = *c.hasBlock == '1';
    EXPECT_EQ(cx.hasMText, text);
    EXPECT_EQ(cx.text, text ? OdString(L"hello") : OdString());
    EXPECT_EQ(cx.textLocation, text ? OdGePoint3d(5, 6, 0) : OdGePoint3d());
    EXPECT_EQ(cx.textRotation, text ? 0.5 : 0.0);
    EXPECT_EQ(cx.hasBlock, block);
    EXPECT_EQ(cx.blockPosition, block ? OdGePoint3d(1, 2, 0) : OdGePoint3d());
    EXPECT_EQ(cx.blockRotation, block ? 0.25 : 0.0);
  }
}
}  // namespace

namespace {
// An arc's angle beyond a full turn either way is brought within it; one
// within a turn is kept as the file has it.
TEST(DxfEntities, ArcAnglesBeyondATurnAreBroughtWithinIt) {
  struct Case {
    const char* degrees;
    double radians;
  };
  const Case cases[] = {{"90", OdaPI2},
                        {"-90", -OdaPI2},
                        {"360", Oda2PI},
                        {"450", std::fmod(OdaToRadian(450), Oda2PI)},
                        {"-1e3", std::fmod(OdaToRadian(-1e3), Oda2PI)},
                        {"1.5e156", std::fmod(OdaToRadian(1.5e156), Oda2PI)}};
  for (const Case& c : cases) {
    auto db = load(std::string("0\nSECTION\n2\nENTITIES\n0\nARC\n10\n0\n20\n0\n40\n2\n50\n") + c.degrees + "\n51\n" +
                   c.degrees + "\n0\nENDSEC\n0\nEOF\n");
    auto arcs = modelSpace<OdDbArc>(*db);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0]->startAngle(), c.radians) << c.degrees;
    EXPECT_EQ(arcs[0]->endAngle(), c.radians) << c.degrees;
    EXPECT_LE(std::fabs(arcs[0]->startAngle()), Oda2PI) << c.degrees;
  }
}
}  // namespace

namespace {
// The second alignment point of a text counts only when the text is not
// left-aligned on the base line; otherwise the position stands for it.
struct TextAlignmentCase {
  const char* name;
  const char* groups;  // the groups of the text after its position
  OdGePoint3d alignment;
};

std::string pointTextOf(const OdGePoint3d& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

class DxfTextAlignment : public ::testing::TestWithParam<TextAlignmentCase> {};

TEST_P(DxfTextAlignment, SecondPointOnlyWhenAligned) {
  const TextAlignmentCase& c = GetParam();
  auto db = load(std::string("0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n1\n20\n2\n40\n1\n1\nt\n") + c.groups +
                 "0\nATTDEF\n10\n1\n20\n2\n40\n1\n1\nt\n" + c.groups + "2\nTAG\n0\nENDSEC\n0\nEOF\n");
  auto texts = modelSpace<OdDbText>(*db);
  auto defs = modelSpace<OdDbAttributeDefinition>(*db);
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_TRUE(texts[0]->alignmentPoint().isEqualTo(c.alignment)) << pointTextOf(texts[0]->alignmentPoint());
  EXPECT_TRUE(defs[0]->alignmentPoint().isEqualTo(c.alignment)) << pointTextOf(defs[0]->alignmentPoint());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DxfTextAlignment,
    ::testing::Values(TextAlignmentCase{"LeftWithSecondPoint", "11\n5\n21\n6\n", OdGePoint3d(1, 2, 0)},
                      TextAlignmentCase{"LeftWithoutSecondPoint", "", OdGePoint3d(1, 2, 0)},
                      TextAlignmentCase{"Centred", "72\n1\n11\n5\n21\n6\n", OdGePoint3d(5, 6, 0)},
                      TextAlignmentCase{"CentredWithoutSecondPoint", "72\n1\n", OdGePoint3d(1, 2, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// A zero byte ends a value of a text file, as it ends every string of a
// binary one: the names read are those before it, whether the zero comes
// early in a short line or late in a long one.
TEST(DxfTexts, ZeroByteEndsAValue) {
  for (const std::string name : {"WALLS", "WALLS_OF_THE_NORTH_WING_ON_THE_GROUND_FLOOR"}) {
    SCOPED_TRACE(name);
    const std::string bytes = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n" + name + '\0' +
                              "junk\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" + name + '\0' +
                              "other\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
    auto db = load(bytes);
    auto layers = odOpen<OdDbSymbolTable>(db->getLayerTableId());
    const OdString wanted = OdString(name.c_str());
    EXPECT_TRUE(layers->has(wanted));
    auto lines = modelSpace<OdDbLine>(*db);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->layerId(), layers->getAt(wanted));
    for (auto it = layers->newIterator(); !it->done(); it->step())
      EXPECT_EQ(it->getRecord()->getName().toUtf8().find('\0'), std::string::npos);
  }
}
}  // namespace

// Numbers read from text give exactly the double of the general parser,
// whatever form they take: short decimals, long mantissas, exponents, edge
// values near 2^53 and the power-of-ten limit, and forms it refuses.
TEST(DxfNumbers, SameDoubleAsTheGeneralParser) {
  auto reference = [](std::string_view s, double& d) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    return ec == std::errc() && p == s.data() + s.size();
  };
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "-0.0",
                                    "0.0",
                                    "1",
                                    "+1",
                                    " 12 ",
                                    "8366.175387",
                                    "-14.647838",
                                    "0.30000000000000004",
                                    "0.1",
                                    "0.2",
                                    "0.3",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "-9007199254740993",
                                    "900719925474099.3",
                                    "0.0000000000000000000001",
                                    "1.0000000000000000000000",
                                    "9999999999999999999",
                                    "99999999999999999999",
                                    "1e22",
                                    "1E-7",
                                    "2.000000001",
                                    "5.",
                                    ".5",
                                    "-.5",
                                    "-",
                                    ".",
                                    "",
                                    " ",
                                    "1.2.3",
                                    "--1",
                                    "1-",
                                    "inf",
                                    "nan",
                                    "0x10",
                                    "1 2",
                                    "12\r",
                                    "123456789.123456789",
                                    "0.000001",
                                    "1.7976931348623157",
                                    "4.9406564584124654"};
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int digits = int(random() % 19) + 1;
    const int point = int(random() % (digits + 1));
    std::string t = (random() & 1) ? "-" : "";
    for (int k = 0; k < digits; ++k) {
      if (k == point && k != 0) t += '.';
      t += char('0' + random() % 10);
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    double expected = 0, got = 0;
    const bool ok = reference(t, expected);
    ASSERT_EQ(dxfParseDouble(t, got), ok) << t;
    if (ok) { EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << t; }
  }
}
