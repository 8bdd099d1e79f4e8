// A drawing reads alike from DWG and from DXF: the pairs of drawings that
// another writer made (tests/data/samples/dwg-foreign), and small drawings
// built here entity by entity, compared on what places and draws each
// entity (kind, linetype, normal, points in world coordinates).
#include "DwgDbBuilder.h"
#include "DwgModel.h"
#include "DwgReader.h"
#include "DxfReader.h"
#include "OdDbAll.h"
#include "OdDbAuditInfo.h"

#include <gtest/gtest.h>

#include "ReadFile.h"
#include "EntityFacts.h"
#include "dwg_sample_pairs.h"

#include <string>
#include <vector>

namespace {

using cvntest::drawingFacts;

struct ForeignPair {
  const char* name;
  // Lines the facts of the drawing must hold, as the DXF shows the drawing.
  std::vector<std::string> expected;
};

void PrintTo(const ForeignPair& c, std::ostream* os) { *os << c.name; }

class DwgForeignPair : public ::testing::TestWithParam<ForeignPair> {};

TEST_P(DwgForeignPair, ReadsAsTheDxf) {
  const ForeignPair& c = GetParam();
  auto dwg = odMakeObject<OdDbDatabase>();
  auto dxf = odMakeObject<OdDbDatabase>();
  OdDbAuditInfo audit;
  const std::string dwgBytes =
      cvntest::readFile(cvntest::samplePath("dwg-foreign", (std::string(c.name) + ".dwg").c_str()));
  const std::string dxfBytes =
      cvntest::readFile(cvntest::samplePath("dwg-foreign", (std::string(c.name) + ".dxf").c_str()));
  ASSERT_FALSE(dwgBytes.empty());
  ASSERT_FALSE(dxfBytes.empty());
  ASSERT_NO_THROW(odReadDwg(*dwg, dwgBytes, &audit));
  ASSERT_NO_THROW(odReadDxf(*dxf, dxfBytes, nullptr));
  const std::string fromDwg = drawingFacts(*dwg), fromDxf = drawingFacts(*dxf);
  EXPECT_EQ(fromDwg, fromDxf);
  for (const std::string& line : c.expected)
    EXPECT_NE(fromDwg.find(line), std::string::npos) << line << "\nin\n" << fromDwg;
}

const ForeignPair kPairs[] = {
    // Extrusion (0,0,-1): the stored points are mirrored object coordinates.
    {"ocs",
     {"*MODEL_SPACE: OdDbCircle lt=BYLAYER n=(0,0,-1) at=(10,10,0)\n",
      "*MODEL_SPACE: OdDbText lt=BYLAYER n=(0,0,-1) at=(30,8,0)(30,8,0)\n",
      "*MODEL_SPACE: OdDbBlockReference lt=BYLAYER n=(0,0,-1) at=(50,8,0)\n"}},
    // A zero normal is the default one.
    {"ellipse0", {"*MODEL_SPACE: OdDbEllipse lt=BYLAYER n=(0,0,1)"}},
    {"ltflags",
     {"B: OdDbLine lt=BYBLOCK ", "*MODEL_SPACE: OdDbLine lt=CONTINUOUS ",
      "*MODEL_SPACE: OdDbBlockReference lt=DASHED "}},
    // The second text has the first one's handle: both are kept.
    {"dup",
     {"*MODEL_SPACE: OdDbText lt=BYLAYER n=(0,0,1) at=(0,0,0)",
      "*MODEL_SPACE: OdDbText lt=BYLAYER n=(0,0,1) at=(0,5,0)"}},
};

INSTANTIATE_TEST_SUITE_P(Pairs, DwgForeignPair, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- small drawings built as a DWG model and as DXF text ----

// A DWG model of R2000 with the tables the entities need: model space,
// the linetypes ByBlock and Continuous, a layer.
struct SmallModel {
  DwgModel m;
  void put(DwgObject o) {
    m.order.push_back(o.handle);
    m.objects[o.handle] = std::move(o);
  }
  template <class Fields> DwgObject record(std::uint16_t type, std::uint64_t handle, std::uint64_t owner, Fields f) {
    DwgObject o;
    o.type = type;
    o.handle = handle;
    o.owner = owner;
    dwgFieldsEmplace<Fields>(o.fields) = std::move(f);
    o.fieldsRead = true;
    return o;
  }
  SmallModel() {
    m.version = DwgVersion::R2000;
    put(record(DwgType::BlockControl, 1, 0, DwgControlData{{0x1F}, 0x1F, 0}));
    m.blockControl = 1;
    DwgBlockHeaderData ms;
    ms.entry.name = L"*Model_Space";
    put(record(DwgType::BlockHeader, 0x1F, 1, ms));
    m.modelSpace = 0x1F;
    put(record(DwgType::LtypeControl, 5, 0, DwgControlData{{0x14, 0x15}, 0, 0}));
    DwgLtypeData byBlock, continuous;
    byBlock.entry.name = L"ByBlock";
    continuous.entry.name = L"Continuous";
    put(record(DwgType::Ltype, 0x14, 5, byBlock));
    put(record(DwgType::Ltype, 0x15, 5, continuous));
    put(record(DwgType::LayerControl, 2, 0, DwgControlData{{0x10}, 0, 0}));
    DwgLayerData zero;
    zero.entry.name = L"0";
    put(record(DwgType::Layer, 0x10, 2, zero));
  }
  // An entity of model space.
  template <class Fields> DwgObject entity(std::uint16_t type, const char* dxfName, std::uint64_t handle, Fields f) {
    DwgObject o = record(type, handle, 0, std::move(f));
    o.dxfName = dxfName;
    o.isEntity = true;
    o.ent.entMode = 2;
    o.ent.layer = 0x10;
    return o;
  }
};

std::string modelSpaceFacts(OdDbDatabase& db) {
  std::string s;
  auto ms = odOpen<OdDbBlockTableRecord>(db.getModelSpaceId());
  if (!ms) return s;
  for (OdDbObjectId eid : ms->entityIds())
    if (auto e = odOpen<OdDbEntity>(eid)) s += cvntest::entityFacts(*e) + "\n";
  return s;
}

struct EntityCase {
  const char* name;
  DwgObject (*dwg)(SmallModel&);  // the entity, handle 0x40
  const char* dxf;                // the same entity's groups after its 0 group
};

// Normal (0,0,-1): object coordinate x runs along world -x.
constexpr DwgPoint3 kDown{0, 0, -1};

const EntityCase kEntities[] = {
    {"Circle",
     [](SmallModel& s) {
       return s.entity(DwgType::Circle, "CIRCLE", 0x40, DwgCircle{{-10, 4, 2}, 1, 0, kDown});
     },
     "CIRCLE\n5\n40\n8\n0\n10\n-10\n20\n4\n30\n2\n40\n1\n210\n0\n220\n0\n230\n-1\n"},
    {"Arc",
     [](SmallModel& s) {
       return s.entity(DwgType::Arc, "ARC", 0x40, DwgCircle{{-10, 4, 0}, 2, 0, kDown, 0, 1});
     },
     "ARC\n5\n40\n8\n0\n10\n-10\n20\n4\n30\n0\n40\n2\n50\n0\n51\n57.29577951308232\n210\n0\n220\n0\n230\n-1\n"},
    {"Text",
     [](SmallModel& s) {
       DwgTextData t;
       t.insertion = {-30, 8};
       t.alignment = {-31, 8};
       t.elevation = 1;
       t.normal = kDown;
       t.height = 2;
       t.hAlign = 2;
       t.text = L"T";
       return s.entity(DwgType::Text, "TEXT", 0x40, t);
     },
     "TEXT\n5\n40\n8\n0\n10\n-30\n20\n8\n30\n1\n11\n-31\n21\n8\n31\n1\n40\n2\n1\nT\n72\n2\n210\n0\n220\n0\n230\n-1\n"},
    {"Insert",
     [](SmallModel& s) {
       DwgInsertData d;
       d.position = {-50, 8, 0};
       d.normal = kDown;
       return s.entity(DwgType::Insert, "INSERT", 0x40, d);
     },
     "INSERT\n5\n40\n8\n0\n2\nB\n10\n-50\n20\n8\n30\n0\n210\n0\n220\n0\n230\n-1\n"},
    {"Solid",
     [](SmallModel& s) {
       return s.entity(DwgType::Solid, "SOLID", 0x40,
                       DwgFace{{{-1, 1, 3}, {-2, 1, 3}, {-1, 2, 3}, {-2, 2, 3}}, 0, 0, kDown});
     },
     "SOLID\n5\n40\n8\n0\n10\n-1\n20\n1\n30\n3\n11\n-2\n21\n1\n31\n3\n12\n-1\n22\n2\n32\n3\n13\n-2\n23\n2\n33\n3\n"
     "210\n0\n220\n0\n230\n-1\n"},
    {"Trace",
     [](SmallModel& s) {
       return s.entity(DwgType::Trace, "TRACE", 0x40,
                       DwgFace{{{-1, 1, 0}, {-2, 1, 0}, {-1, 2, 0}, {-2, 2, 0}}, 0, 0, kDown});
     },
     "TRACE\n5\n40\n8\n0\n10\n-1\n20\n1\n30\n0\n11\n-2\n21\n1\n31\n0\n12\n-1\n22\n2\n32\n0\n13\n-2\n23\n2\n33\n0\n"
     "210\n0\n220\n0\n230\n-1\n"},
    {"Shape",
     [](SmallModel& s) {
       DwgShapeData d;
       d.insertion = {-7, 3, 0};
       d.normal = kDown;
       return s.entity(DwgType::Shape, "SHAPE", 0x40, d);
     },
     "SHAPE\n5\n40\n8\n0\n10\n-7\n20\n3\n30\n0\n40\n1\n2\nX\n210\n0\n220\n0\n230\n-1\n"},
    {"AlignedDimension",
     [](SmallModel& s) {
       DwgDimensionData d;
       d.normal = kDown;
       d.textMid = {-5, 2};
       d.clonePt = {-1, 1};
       d.elevation = 0;
       return s.entity(DwgType::DimAligned, "DIMENSION", 0x40, d);
     },
     "DIMENSION\n5\n40\n8\n0\n11\n-5\n21\n2\n31\n0\n12\n-1\n22\n1\n32\n0\n70\n1\n210\n0\n220\n0\n230\n-1\n"},
    // A zero normal is the z axis; a long one is made unit length.
    {"EllipseWithZeroNormal",
     [](SmallModel& s) {
       return s.entity(DwgType::Ellipse, "ELLIPSE", 0x40,
                       DwgEllipse{{1, 2, 0}, {3, 0, 0}, {0, 0, 0}, 0.5, 0, 6.283185307179586});
     },
     "ELLIPSE\n5\n40\n8\n0\n10\n1\n20\n2\n30\n0\n11\n3\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n6."
     "283185307179586\n210\n0\n220\n0\n230\n0\n"},
    {"LineWithLongNormal",
     [](SmallModel& s) {
       return s.entity(DwgType::Line, "LINE", 0x40, DwgLine{{0, 0, 0}, {1, 1, 0}, 0, {0, 0, 5}});
     },
     "LINE\n5\n40\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n210\n0\n220\n0\n230\n5\n"},
    // Without a usable direction a multi-line text runs along its plane's x axis.
    {"MTextWithoutDirection",
     [](SmallModel& s) {
       DwgMTextData t;
       t.insertion = {4, 5, 0};
       t.normal = kDown;
       t.xDir = {0, 0, 0};
       t.height = 1;
       t.text = L"M";
       return s.entity(DwgType::MText, "MTEXT", 0x40, t);
     },
     "MTEXT\n5\n40\n8\n0\n10\n4\n20\n5\n30\n0\n40\n1\n1\nM\n210\n0\n220\n0\n230\n-1\n"},
    // Linetypes named by the entity's flags rather than by a reference.
    {"ByBlockLinetype",
     [](SmallModel& s) {
       DwgObject o = s.entity(DwgType::Line, "LINE", 0x40, DwgLine{{0, 0, 0}, {1, 0, 0}});
       o.ent.ltFlags = 1;
       return o;
     },
     "LINE\n5\n40\n8\n0\n6\nByBlock\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"},
    {"ContinuousLinetype",
     [](SmallModel& s) {
       DwgObject o = s.entity(DwgType::Line, "LINE", 0x40, DwgLine{{0, 0, 0}, {1, 0, 0}});
       o.ent.ltFlags = 2;
       return o;
     },
     "LINE\n5\n40\n8\n0\n6\nContinuous\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"},
};

void PrintTo(const EntityCase& c, std::ostream* os) { *os << c.name; }

class DwgEntityAsDxf : public ::testing::TestWithParam<EntityCase> {};

TEST_P(DwgEntityAsDxf, ReadsAsTheDxf) {
  SmallModel s;
  s.put(GetParam().dwg(s));
  auto dwg = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(dwgBuildDatabase(s.m, *dwg, nullptr));
  const std::string text = std::string("0\nSECTION\n2\nENTITIES\n0\n") + GetParam().dxf + "0\nENDSEC\n0\nEOF\n";
  auto dxf = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDxf(*dxf, text, nullptr));
  const std::string want = modelSpaceFacts(*dxf);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(modelSpaceFacts(*dwg), want);
}

INSTANTIATE_TEST_SUITE_P(Entities, DwgEntityAsDxf, ::testing::ValuesIn(kEntities),
                         [](const auto& info) { return std::string(info.param.name); });

// Keeps the reports whose name is "Handle": repeated handles.
struct HandleReports : OdDbAuditInfo {
  std::vector<std::string> values;
  void printError(const OdString& name, const OdString& value, const OdString&, const OdString&) override {
    if (name == OdString(L"Handle")) values.push_back(value.toUtf8());
  }
};

// Objects that repeat an earlier object's handle: the earlier keeps it, the
// later one is kept under a new handle and reported, as the DXF reader does.
TEST(DwgRepeatedHandle, TheLaterObjectGetsANewHandleAndIsReported) {
  SmallModel s;
  s.put(s.entity(DwgType::Text, "TEXT", 0x40, DwgTextData{}));
  DwgTextData second;
  second.insertion = {0, 5};
  second.text = L"second";
  s.m.duplicates.push_back({s.m.order.size(), s.entity(DwgType::Text, "TEXT", 0x40, second)});
  // A line that repeats the layer's handle must not take the layer's place.
  s.m.duplicates.push_back({s.m.order.size(), s.entity(DwgType::Line, "LINE", 0x10, DwgLine{{0, 0, 0}, {1, 0, 0}})});
  auto db = odMakeObject<OdDbDatabase>();
  HandleReports audit;
  ASSERT_NO_THROW(dwgBuildDatabase(s.m, *db, &audit));
  EXPECT_EQ(audit.values, (std::vector<std::string>{"40", "10"}));
  EXPECT_TRUE(OdDbLayerTableRecord::cast(db->getOdDbObjectId(OdDbHandle(0x10), false).openObject().get()));
  auto ms = odOpen<OdDbBlockTableRecord>(db->getModelSpaceId());
  ASSERT_TRUE(ms);
  std::vector<std::string> kinds;
  std::vector<std::uint64_t> handles;
  for (OdDbObjectId eid : ms->entityIds()) {
    kinds.push_back(eid.openObject()->isA()->name().toUtf8());
    handles.push_back(eid.getHandle().value());
  }
  ASSERT_EQ(kinds, (std::vector<std::string>{"OdDbText", "OdDbText", "OdDbLine"}));
  EXPECT_EQ(handles[0], 0x40u);
  EXPECT_NE(handles[1], 0x40u);
  EXPECT_NE(handles[2], 0x10u);
  EXPECT_NE(handles[1], handles[2]);
  // New handles come after every handle of the file.
  EXPECT_GT(handles[1], 0x40u);
  EXPECT_EQ(OdDbText::cast(ms->entityIds()[1].openObject().get())->textString(), OdString(L"second"));
}

// The foreign sample keeps both texts of one handle in its object map.
TEST(DwgRepeatedHandle, FileWithARepeatedHandleKeepsBothObjects) {
  DwgModel m = dwgReadModel(cvntest::readFile(cvntest::samplePath("dwg-foreign", "dup.dwg")), true);
  int texts = 0;
  for (const DwgDuplicate& d : m.duplicates) texts += d.object.type == DwgType::Text;
  EXPECT_EQ(texts, 1);
  for (const DwgDuplicate& d : m.duplicates) {
    EXPECT_TRUE(m.objects.contains(d.object.handle));
    EXPECT_LE(d.before, m.order.size());
  }
}

}  // namespace

namespace {

// Colours a layer cannot have (ByBlock 0, ByLayer 256, None 257) read as
// white from either format.
class DwgLayerColor : public ::testing::TestWithParam<int> {};

TEST_P(DwgLayerColor, ReadsAsTheDxf) {
  SmallModel s;
  std::get<DwgLayerData>(s.m.objects.at(0x10).fields).color.index = std::int16_t(GetParam());
  auto dwg = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(dwgBuildDatabase(s.m, *dwg, nullptr));
  const std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n70\n0\n62\n" +
                           std::to_string(GetParam()) + "\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
  auto dxf = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDxf(*dxf, text, nullptr));
  auto a = odOpen<OdDbLayerTableRecord>(dwg->getOdDbObjectId(OdDbHandle(0x10), false));
  auto b = odOpen<OdDbLayerTableRecord>(odOpen<OdDbSymbolTable>(dxf->getLayerTableId())->getAt(L"0"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->color().colorIndex(), 7);
  EXPECT_EQ(b->color().colorIndex(), 7);
}

INSTANTIATE_TEST_SUITE_P(Colors, DwgLayerColor, ::testing::Values(0, 256, 257));

}  // namespace
