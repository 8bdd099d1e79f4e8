// A DXF drawing keeps groups, draw-order tables, colour book colours,
// multileader styles, scales, dictionary variables, the image and wipeout
// display settings, the clip boundaries of block references, the ties of
// dimensions to the objects they measure (DIMASSOC), visual styles, the
// bookkeeping of dynamic blocks (block representation data, purge
// preventers, evaluation graphs) and the managers of persistent subentity
// names as proxy objects: their DXF name and groups. Written as DWG and
// read back, each comes back as the same proxy: same handle, owner,
// reactors, entry name in its owner dictionary and groups (less the groups
// the written version has no field for). Visual styles have three layouts of groups
// (before 2010, 2010, from 2013 on); one written in a version of another
// layout keeps its name, type and first 28 properties. One whose groups
// do not fit its kind is left out, named in the notes, never written
// half-formed.
#include "ProxyGroupText.h"
#include "DwgModel.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTableRecords.h"
#include "OdDbViewport.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "ReadFile.h"
#include "dwg_sample_pairs.h"
#include "dwg_write_back.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<std::string> kKinds = {"GROUP",
                                      "SORTENTSTABLE",
                                      "DBCOLOR",
                                      "MLEADERSTYLE",
                                      "SCALE",
                                      "DICTIONARYVAR",
                                      "RASTERVARIABLES",
                                      "WIPEOUTVARIABLES",
                                      "SPATIAL_FILTER",
                                      "VISUALSTYLE",
                                      "ACDB_TEXTOBJECTCONTEXTDATA_CLASS",
                                      "DIMASSOC",
                                      "ACDB_BLOCKREPRESENTATION_DATA",
                                      "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
                                      "ACDBPERSSUBENTMANAGER",
                                      "ACDBASSOCPERSSUBENTMANAGER",
                                      "ACAD_EVALUATION_GRAPH"};

using cvntest::groupValueText;
using cvntest::handleText;

// Groups a file of this version has no field for.
bool keptBy(const std::string& kind, int code, OdDb::DwgVersion v) {
  if (kind == "MLEADERSTYLE") {
    if (code == 179 || code == 271 || code == 272 || code == 273) return v >= OdDb::vAC24;
    if (code == 298) return v >= OdDb::vAC27;
  }
  // Colours of 2000 files are an index only.
  if (kind == "DBCOLOR" && (code == 420 || code == 430)) return v >= OdDb::vAC18;
  if (kind == "VISUALSTYLE" && code >= 420 && code <= 425) return v >= OdDb::vAC18;
  return true;
}

// The layout of visual style groups a version has: before 2010, 2010, 2013 on.
int styleLayout(OdDb::DwgVersion v) { return v <= OdDb::vAC21 ? 0 : v == OdDb::vAC24 ? 1 : 2; }

// A visual style's name, type, internal flag and first 28 properties,
// whatever the layout of its groups: the properties by their codes before
// 2013, one after another (flags passed over) from then on; a true colour
// follows its index. Face opacity and specular level without sign: files
// before 2010 sign them by the face modifiers.
std::string styleProperties(const std::vector<OdDbDxfGroup>& own, OdDb::DwgVersion v) {
  constexpr int kCodes[28] = {71, 72, 73, 90, 40, 41, 63, 74, 91,  64,  65,  75, 175, 42,
                              92, 66, 43, 76, 77, 78, 67, 79, 170, 171, 290, 93, 44,  173};
  auto find = [&](int code) {
    return std::find_if(own.begin(), own.end(), [&](const OdDbDxfGroup& g) { return g.code == code; });
  };
  std::vector<std::string> values;
  const bool typed = std::count_if(own.begin(), own.end(), [](const OdDbDxfGroup& g) { return g.code == 70; }) == 2;
  if (typed) {
    for (auto g = std::find_if(find(70) + 1, own.end(), [](const OdDbDxfGroup& x) { return x.code == 70; }) + 1;
         g < own.end(); ++g) {
      if (g->code == 420 && keptBy("VISUALSTYLE", 420, v)) values.back() += "/" + groupValueText(g->value);
      else if (g->code != 176 && g->code != 420) values.push_back(groupValueText(g->value));
    }
  } else {
    for (int code : kCodes) {
      auto g = find(code);
      if (g == own.end()) return "no group " + std::to_string(code);
      values.push_back(groupValueText(g->value));
      if (g + 1 < own.end() && g[1].code == code + 358 && keptBy("VISUALSTYLE", code + 358, v))
        values.back() += "/" + groupValueText(g[1].value);
    }
  }
  if (values.size() < 28) return "too few values";
  values.resize(28);
  for (std::size_t i : {4, 5})
    if (values[i].front() == '-') values[i].erase(0, 1);
  std::string t =
      find(2)->value + " type " + groupValueText(find(70)->value) + " internal " + groupValueText(find(291)->value);
  for (const std::string& x : values) t += " " + x;
  return t + "\n";
}

// The proxies of the kinds by handle, each as text: kind, owner, entry name
// in the owner dictionary, reactors, then its own groups.
// With `styleLayouts`, visual styles by their properties alone.
std::map<std::string, std::string> proxies(OdDbDatabase& db, OdDb::DwgVersion version, bool styleLayouts = false) {
  std::map<std::string, std::string> out;
  for (std::uint64_t h = 1; h < db.handseed().value(); ++h) {
    OdDbObjectId id = db.getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
    auto* p = o ? OdDbProxyObject::cast(o.get()) : nullptr;
    if (!p) continue;
    const std::string kind = p->originalDxfName().toUtf8();
    if (!kKinds.count(kind)) continue;
    std::string t = kind + " owner " + handleText(p->ownerId());
    if (auto owner = odOpen<OdDbDictionary>(p->ownerId())) t += " entry '" + owner->nameAt(id).toUtf8() + "'";
    for (const OdDbObjectId& r : p->reactorIds()) t += " reactor " + handleText(r);
    t += "\n";
    const auto& gs = p->groups();
    auto own = std::find_if(gs.begin(), gs.end(), [](const OdDbDxfGroup& g) { return g.code == 100; });
    if (kind == "VISUALSTYLE" && styleLayouts)
      t += styleProperties(std::vector<OdDbDxfGroup>(own + 1, gs.end()), version);
    else
      for (auto g = own; g != gs.end(); ++g)
        if (keptBy(kind, g->code, version)) t += std::to_string(g->code) + "=" + groupValueText(g->value) + "\n";
    // A colour book colour without its colour (2000 DXF files give none)
    // is by layer, as a colour object is before it is set.
    if (kind == "DBCOLOR" && std::none_of(own, gs.end(), [](const OdDbDxfGroup& g) { return g.code == 62; }))
      t += "62=256\n";
    out[id.getHandle().ascii().toUtf8()] = t;
  }
  return out;
}

std::map<std::string, int> kindCounts(const std::map<std::string, std::string>& p) {
  std::map<std::string, int> n;
  for (const auto& [h, t] : p) ++n[t.substr(0, t.find(' '))];
  return n;
}

using cvntest::readDxf;
using cvntest::writeAndRead;

using WriteCase = cvntest::DxfWriteCase;

class DwgProxyObjects : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DwgProxyObjects, ComeBackWithTheirGroups) {
  OdDbDatabasePtr src;
  ASSERT_NO_THROW(src = readDxf(GetParam().dxf));
  OdDbDatabasePtr back;
  std::vector<std::string> notes;
  ASSERT_NO_THROW(back = writeAndRead(*src, GetParam().version, &notes));
  // Groups that either version has no field for are not compared.
  const OdDb::DwgVersion both = std::min(src->originalFileVersion(), GetParam().version);
  const bool otherLayout = styleLayout(src->originalFileVersion()) != styleLayout(GetParam().version);
  auto want = proxies(*src, both, otherLayout);
  auto got = proxies(*back, both, otherLayout);
  // Objects whose groups do not fit the written version are left out and
  // named: the associative subentity manager of another class version.
  std::set<std::string> leftOut;
  for (const std::string& n : notes)
    for (const std::string& k : kKinds)
      if (n.find(" " + k + " (proxy)") != std::string::npos) leftOut.insert(k);
  int compared = 0;
  for (const auto& [h, text] : want) {
    const std::string kind = text.substr(0, text.find(' '));
    auto it = got.find(h);
    if (leftOut.count(kind) && it == got.end()) continue;
    ASSERT_NE(it, got.end()) << "left out without a note: " << text;
    EXPECT_EQ(it->second, text) << "handle " << h;
    ++compared;
  }
  EXPECT_EQ(got.size(), std::size_t(compared)) << "no object of these kinds appears from nowhere";
  // Every kind is in every sample from 2000 on, most several times.
  auto counts = kindCounts(got);
  // The associative subentity manager is of version 1 before 2013 and 2
  // from then on; one of the other version is left out.
  const bool assocManager = (src->originalFileVersion() >= OdDb::vAC27) == (GetParam().version >= OdDb::vAC27);
  // Texts have context data at annotation scales from the 2010 drawing on,
  // and files keep them from 2010 on.
  const bool contextData = src->originalFileVersion() >= OdDb::vAC24 && GetParam().version >= OdDb::vAC24;
  for (const std::string& k : kKinds) {
    if (k == "ACDBASSOCPERSSUBENTMANAGER" && !assocManager) continue;
    // The graphs' expressions (block parameters, solid histories) are not
    // kept, and a graph is not written without them.
    if (k == "ACAD_EVALUATION_GRAPH") continue;
    if (k == "ACDB_TEXTOBJECTCONTEXTDATA_CLASS" && !contextData) continue;
    EXPECT_GT(counts[k], 0) << k;
  }
  EXPECT_EQ(counts["SCALE"], 33);
  EXPECT_EQ(counts["GROUP"], 2);
  EXPECT_EQ(counts["SORTENTSTABLE"], 3);
  EXPECT_EQ(counts["DIMASSOC"], 3);
  EXPECT_EQ(counts["VISUALSTYLE"], 24);
  EXPECT_EQ(counts["ACDB_TEXTOBJECTCONTEXTDATA_CLASS"], contextData ? 2 : 0);
  EXPECT_EQ(counts["ACDB_BLOCKREPRESENTATION_DATA"], 2);
  EXPECT_EQ(counts["ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"], 1);
  EXPECT_EQ(counts["ACDBPERSSUBENTMANAGER"], 1);
  EXPECT_EQ(counts["ACDBASSOCPERSSUBENTMANAGER"], assocManager ? 1 : 0);
  EXPECT_EQ(counts["ACAD_EVALUATION_GRAPH"], 0);
  if (!assocManager) { EXPECT_TRUE(leftOut.count("ACDBASSOCPERSSUBENTMANAGER")); }
  EXPECT_TRUE(leftOut.count("ACAD_EVALUATION_GRAPH"));
}

// Viewports, viewport records and views keep the visual style they show
// their view in, in files from 2007 on; older files have no place for it.
TEST_P(DwgProxyObjects, ViewsKeepTheirVisualStyles) {
  OdDbDatabasePtr src, back;
  ASSERT_NO_THROW(src = readDxf(GetParam().dxf));
  ASSERT_NO_THROW(back = writeAndRead(*src, GetParam().version));
  const bool kept = GetParam().version >= OdDb::vAC21;
  auto styleOf = [](const OdDbObject* o) {
    if (auto* v = OdDbViewport::cast(o)) return v->visualStyleId();
    if (auto* r = OdDbAbstractViewTableRecord::cast(o)) return r->visualStyleId();
    return OdDbObjectId();
  };
  int viewports = 0, styled = 0;
  for (std::uint64_t h = 1; h < src->handseed().value(); ++h) {
    OdDbObjectId id = src->getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
    if (!o || (!OdDbViewport::cast(o.get()) && !OdDbAbstractViewTableRecord::cast(o.get()))) continue;
    viewports += OdDbViewport::cast(o.get()) != nullptr;
    OdDbObjectId backId = back->getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr b = backId.isNull() ? OdDbObjectPtr() : backId.openObject();
    ASSERT_TRUE(b && b->isA() == o->isA()) << "view " << h;
    const OdDbObjectId want = styleOf(o.get()), got = styleOf(b.get());
    styled += !got.isNull();
    EXPECT_EQ(got.isNull() ? 0 : got.getHandle().value(), kept && !want.isNull() ? want.getHandle().value() : 0)
        << "view " << h;
    // The style named is a visual style of the file.
    if (auto p = odOpen<OdDbProxyObject>(got)) { EXPECT_EQ(p->originalDxfName(), OdString("VISUALSTYLE")); }
  }
  EXPECT_EQ(viewports, 6);
  // Six viewports, the active viewport record and a named view.
  const bool sourceStyled = src->originalFileVersion() >= OdDb::vAC21;
  EXPECT_EQ(styled, kept && sourceStyled ? 8 : 0);
}

constexpr WriteCase kWriteCases[] = {
    {"sample_AC1015_ascii.dxf", OdDb::vAC15},
    {"sample_AC1018_ascii.dxf", OdDb::vAC18},
    {"sample_AC1024_binary.dxf", OdDb::vAC24},
    {"sample_AC1027_ascii.dxf", OdDb::vAC27},
    {"sample_AC1032_ascii.dxf", OdDb::vAC32},
    // A newer drawing in the oldest version, and an older one in the newest.
    {"sample_AC1032_ascii.dxf", OdDb::vAC15},
    {"sample_AC1018_binary.dxf", OdDb::vAC32},
    // Visual styles between the layouts of 2010 and the others.
    {"sample_AC1021_ascii.dxf", OdDb::vAC24},
    {"sample_AC1024_ascii.dxf", OdDb::vAC18},
};

INSTANTIATE_TEST_SUITE_P(Samples, DwgProxyObjects, ::testing::ValuesIn(kWriteCases), cvntest::dxfWriteCaseName);

// A proxy whose groups are damaged is left out and named; the other objects
// of its kind are written.
struct Damage {
  const char* kind;
  int code;
  const char* value;  // null: the group is removed
};

constexpr Damage kDamages[] = {
    {"SCALE", 140, "abc"},                                     // not a number
    {"SCALE", 300, nullptr},                                   // no name
    {"WIPEOUTVARIABLES", 70, "70000"},                         // beyond its field
    {"RASTERVARIABLES", 71, "1e5"},                            // a real where an integer belongs
    {"DICTIONARYVAR", 1, nullptr},                             // no value
    {"MLEADERSTYLE", 342, "FFFFFF"},                           // a text style the drawing does not hold
    {"MLEADERSTYLE", 45, "1e999"},                             // a real beyond range
    {"GROUP", 340, "zz"},                                      // not a handle
    {"SORTENTSTABLE", 330, nullptr},                           // no block
    {"SORTENTSTABLE", 5, nullptr},                             // an entity without its sort handle
    {"DBCOLOR", 62, "300"},                                    // not a colour index
    {"DIMASSOC", 331, "7FFFFFF0"},                             // tied to an object the drawing does not hold
    {"DIMASSOC", 90, "16"},                                    // a point beyond the four of a dimension
    {"DIMASSOC", 90, "3"},                                     // two points tied, one reference
    {"DIMASSOC", 75, "1"},                                     // a last point reference, which is not written
    {"DIMASSOC", 330, nullptr},                                // no dimension
    {"DIMASSOC", 1, "AcDbPointRef"},                           // a reference of a class without a known form
    {"VISUALSTYLE", 177, nullptr},                             // no layout: taken for the oldest, whose groups it lacks
    {"VISUALSTYLE", 90, "5000000000"},                         // beyond an integer
    {"VISUALSTYLE", 290, "2"},                                 // neither yes nor no
    {"VISUALSTYLE", 62, "300"},                                // not a colour index
    {"VISUALSTYLE", 176, nullptr},                             // a property without its flag
    {"VISUALSTYLE", 1, nullptr},                               // a text property missing
    {"ACDB_BLOCKREPRESENTATION_DATA", 340, "7FFFFFF0"},        // a block the drawing does not hold
    {"ACDB_BLOCKREPRESENTATION_DATA", 70, nullptr},            // no version
    {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", 70, "70000"},  // beyond its field
    {"ACDBPERSSUBENTMANAGER", 90, "3"},                        // a class version not written
    {"ACDBPERSSUBENTMANAGER", 90, "x"},                        // not a number
    {"ACDBASSOCPERSSUBENTMANAGER", 290, nullptr},              // no closing flag
    {"ACDBASSOCPERSSUBENTMANAGER", 290, "5"},                  // neither yes nor no
};

TEST(DwgProxyObjects, DamagedGroupsLeaveTheObjectOut) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(std::string(d.kind) + " " + std::to_string(d.code));
    OdDbDatabasePtr src;
    ASSERT_NO_THROW(src = readDxf("sample_AC1027_ascii.dxf"));
    // The first object of the kind that has the group is damaged.
    std::string damaged;
    for (std::uint64_t h = 1; h < src->handseed().value() && damaged.empty(); ++h) {
      OdDbObjectId id = src->getOdDbObjectId(OdDbHandle(h), false);
      OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
      auto* p = o ? OdDbProxyObject::cast(o.get()) : nullptr;
      if (!p || p->originalDxfName() != OdString(d.kind)) continue;
      auto& gs = p->groups();
      auto own = std::find_if(gs.begin(), gs.end(), [](const OdDbDxfGroup& g) { return g.code == 100; });
      auto g = std::find_if(own, gs.end(), [&](const OdDbDxfGroup& x) { return x.code == d.code; });
      if (g == gs.end()) continue;
      if (d.value) g->value = d.value;
      else gs.erase(g);
      damaged = id.getHandle().ascii().toUtf8();
    }
    ASSERT_FALSE(damaged.empty());
    const auto before = kindCounts(proxies(*src, OdDb::vAC27));
    OdDbDatabasePtr back;
    std::vector<std::string> notes;
    ASSERT_NO_THROW(back = writeAndRead(*src, OdDb::vAC27, &notes));
    const auto got = proxies(*back, OdDb::vAC27);
    EXPECT_EQ(got.count(damaged), 0u);
    EXPECT_EQ(kindCounts(got)[d.kind], before.at(d.kind) - 1);
    bool named = false;
    for (const std::string& n : notes) named |= n.find(std::string("1 ") + d.kind + " (proxy)") != std::string::npos;
    EXPECT_TRUE(named) << "notes name the object left out";
  }
}

// Members of a group and entries of a draw-order table that the file does
// not hold (kinds not written) are left out of them; the rest is written.
TEST(DwgProxyObjects, MembersTheFileDoesNotHoldAreLeftOut) {
  OdDbDatabasePtr src;
  ASSERT_NO_THROW(src = readDxf("sample_AC1027_ascii.dxf"));
  std::string group;
  std::size_t members = 0;
  for (std::uint64_t h = 1; h < src->handseed().value() && group.empty(); ++h) {
    OdDbObjectId id = src->getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
    auto* p = o ? OdDbProxyObject::cast(o.get()) : nullptr;
    if (!p || p->originalDxfName() != OdString("GROUP")) continue;
    for (const auto& g : p->groups()) members += g.code == 340;
    p->groups().push_back({340, "7FFFFFF0"});  // no object has this handle
    group = id.getHandle().ascii().toUtf8();
  }
  ASSERT_FALSE(group.empty());
  OdDbDatabasePtr back;
  ASSERT_NO_THROW(back = writeAndRead(*src, OdDb::vAC27));
  const auto got = proxies(*back, OdDb::vAC27);
  ASSERT_EQ(got.count(group), 1u);
  const std::string& text = got.at(group);
  std::size_t n = 0;
  for (std::size_t at = text.find("\n340="); at != std::string::npos; at = text.find("\n340=", at + 1)) ++n;
  EXPECT_EQ(n, members);
  EXPECT_EQ(text.find("7FFFFFF0"), std::string::npos);
}

// The nodes of an evaluation graph name the expressions they evaluate; the
// samples' expressions (block parameters, solid histories) are not kept,
// so their graphs are left out with a note. A graph whose expressions the
// file holds comes back with every group, in the layouts before and from
// 2013. The purge preventer keeps, in the file, the block whose extension
// dictionary holds it, though DXF does not name it.
TEST(DwgProxyObjects, EvaluationGraphAndPurgePreventerKeepTheirObjects) {
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC27}) {
    SCOPED_TRACE(odDwgVersionName(version));
    OdDbDatabasePtr src;
    ASSERT_NO_THROW(src = readDxf("sample_AC1027_ascii.dxf"));
    std::string graph, block;
    for (std::uint64_t h = 1; h < src->handseed().value(); ++h) {
      OdDbObjectId id = src->getOdDbObjectId(OdDbHandle(h), false);
      auto p = odOpen<OdDbProxyObject>(id);
      if (!p) continue;
      if (p->originalDxfName() == OdString("ACAD_EVALUATION_GRAPH") && graph.empty()) {
        // Each node evaluates the dictionary that holds the graph.
        for (auto& g : p->groups())
          if (g.code == 360) g.value = handleText(p->ownerId());
        graph = id.getHandle().ascii().toUtf8();
      }
      if (p->originalDxfName() == OdString("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION")) {
        auto dictionary = odOpen<OdDbDictionary>(p->ownerId());
        ASSERT_TRUE(dictionary);
        block = handleText(dictionary->ownerId());
      }
    }
    ASSERT_FALSE(graph.empty());
    ASSERT_FALSE(block.empty());
    const auto want = proxies(*src, version);
    DwgWriteOptions options;
    options.version = version;
    DwgWriteResult written = odWriteDwg(*src, options);
    for (const std::string& n : written.notes) EXPECT_EQ(n.find("1 ACAD_EVALUATION_GRAPH"), std::string::npos) << n;
    OdDbDatabasePtr back = odMakeObject<OdDbDatabase>();
    ASSERT_NO_THROW(odReadDwg(*back, written.bytes, nullptr));
    const auto got = proxies(*back, version);
    ASSERT_EQ(got.count(graph), 1u);
    EXPECT_EQ(got.at(graph), want.at(graph));
    EXPECT_NE(want.at(graph).find("\n94=5\n"), std::string::npos) << "the sample's graph has its edges";
    // The preventer's block, as the file holds it.
    DwgModel model = dwgReadModel(written.bytes, false);
    int preventers = 0;
    for (const auto& [h, o] : model.objects) {
      if (o.dxfName != "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION") continue;
      ++preventers;
      const auto* tie = std::get_if<DwgBlockTieData>(&o.fields);
      ASSERT_NE(tie, nullptr);
      EXPECT_EQ(OdDbHandle(tie->block).ascii().toUtf8(), block);
      EXPECT_EQ(tie->version, 1);
    }
    EXPECT_EQ(preventers, 1);
  }
}

}  // namespace
