// Reads each DWG sample and the DXF of the same drawing and compares, object
// by object (the two files keep the same handles), what the converter takes
// from them besides geometry: extended data and the hyperlinks kept in it,
// application records, groups, draw-order tables and the other small objects
// both readers keep as proxies (scales, multileader styles, ...), multi-line attributes
// and leaders, linetypes and normals.
#include "DwgDbBuilder.h"
#include "DwgModel.h"
#include "DwgReader.h"
#include "DxfReader.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHyperlink.h"
#include "OdDbLeaders.h"
#include "OdDbOtherEntities.h"
#include "OdDbTexts.h"
#include "OdDbSymbolTableRecords.h"
#include "OdDbViewport.h"
#include "OdError.h"
#include "OdMdEdges.h"
#include "OdMdSectionData.h"
#include "OdResBuf.h"

#include <gtest/gtest.h>

#include "ReadFile.h"
#include "EntityFacts.h"
#include "dwg_sample_pairs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::string trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \t\r"));
  s.erase(s.find_last_not_of(" \t\r") + 1);
  return s;
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// A real as compared: rounding noise about zero (a DXF file may keep fewer
// of its digits than the DWG) is zero.
double settled(double v) { return std::fabs(v) < 1e-9 ? 0.0 : v + 0.0; }

// One value of a result buffer as text, numbers rounded so that the two
// formats' ways of storing reals do not matter.
std::string valueText(const OdResBuf* rb) {
  char buf[96];
  switch (OdResBuf::kindOf(rb->restype())) {
    case OdResBuf::kDouble: std::snprintf(buf, sizeof buf, "%.9g", settled(rb->getDouble())); return buf;
    case OdResBuf::kPoint: {
      OdGePoint3d p = rb->getPoint3d();
      std::snprintf(buf, sizeof buf, "%.9g,%.9g,%.9g", settled(p.x), settled(p.y), settled(p.z));
      return buf;
    }
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
    case OdResBuf::kInt64:
    case OdResBuf::kBool: return std::to_string(rb->getInt64());
    // The two files were saved apart and some objects got new handles:
    // references are compared as present or not.
    case OdResBuf::kHandle: return rb->getHandle().isNull() ? "null" : "set";
    case OdResBuf::kBinary: {
      std::string hex;
      static constexpr char kDigits[] = "0123456789ABCDEF";
      for (unsigned char c : rb->getBinaryChunk()) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
      }
      return hex;
    }
    default: {
      // Identity of the file itself: its GUIDs and its name differ between
      // the two files by nature.
      std::string t = rb->getString().toUtf8();
      if (t.size() == 38 && t.front() == '{' && t.back() == '}') return "{guid}";
      if (t.size() > 4 && (t.ends_with(".dwg") || t.ends_with(".dxf"))) return "file name";
      return t;
    }
  }
}

std::string chainText(const OdResBuf* rb) {
  std::string s;
  for (; rb; rb = rb->nextRb()) s += std::to_string(rb->restype()) + "=" + valueText(rb) + "\n";
  return s;
}

// A DXF group value as the two readers may spell it: trimmed, numbers by value.
std::string groupText(const std::string& v) {
  std::string t = trim(v);
  double d = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", d);
    return buf;
  }
  return t;
}

class DwgDxfObjects : public ::testing::TestWithParam<cvntest::DwgDxfPair> {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(odReadDwg(*dwg, cvntest::readFile(cvntest::samplePath("dwg", GetParam().dwg)), nullptr));
    ASSERT_NO_THROW(odReadDxf(*dxf, cvntest::readFile(cvntest::samplePath("dxf", GetParam().dxf)), nullptr));
  }

  // Calls f(dxfObject, dwgObject or null) for every object of the DXF.
  template <class F> void eachObject(F&& f) {
    std::uint64_t last = std::max(dxf->handseed().value(), dwg->handseed().value());
    for (std::uint64_t h = 1; h < last; ++h) {
      OdDbObjectId xid = dxf->getOdDbObjectId(OdDbHandle(h), false);
      if (xid.isNull()) continue;
      OdDbObjectPtr x = xid.openObject();
      if (!x) continue;
      OdDbObjectId wid = dwg->getOdDbObjectId(OdDbHandle(h), false);
      OdDbObjectPtr w = wid.isNull() ? OdDbObjectPtr() : wid.openObject();
      f(*x, w.get());
    }
  }

  OdDbDatabasePtr dwg = odMakeObject<OdDbDatabase>();
  OdDbDatabasePtr dxf = odMakeObject<OdDbDatabase>();
};

TEST_P(DwgDxfObjects, EntitiesHaveTheExtendedDataAndHyperlinksOfTheDxf) {
  int withData = 0, compared = 0;
  eachObject([&](const OdDbObject& x, const OdDbObject* w) {
    if (!OdDbEntity::cast(&x) || !w || w->isA() != x.isA()) return;
    ++compared;
    std::string name = x.objectId().getHandle().ascii().toUtf8();
    // The data of every application but ACAD, whose data DXF files keep in
    // part (render materials and true colours of old releases are left out).
    for (OdResBufPtr rb = x.xData(); rb; rb = rb->next()) {
      if (rb->restype() != 1001 || rb->getString() == OdString(L"ACAD")) continue;
      ++withData;
      OdResBufPtr xd = x.xData(rb->getString()), wd = w->xData(rb->getString());
      EXPECT_EQ(chainText(wd.get()), chainText(xd.get())) << "entity " << name;
    }
    auto* pe = OdDbEntityHyperlinkPE::cast(&x);
    ASSERT_NE(pe, nullptr);
    OdDbHyperlinkCollectionPtr a = pe->getHyperlinkCollection(w), b = pe->getHyperlinkCollection(&x);
    ASSERT_EQ(a->count(), b->count()) << "entity " << name;
    for (int i = 0; i < a->count(); ++i) {
      EXPECT_EQ(a->item(i)->name(), b->item(i)->name()) << "entity " << name;
      EXPECT_EQ(a->item(i)->description(), b->item(i)->description()) << "entity " << name;
      EXPECT_EQ(a->item(i)->subLocation(), b->item(i)->subLocation()) << "entity " << name;
    }
  });
  EXPECT_GT(compared, 100);
  EXPECT_GT(withData, 0);
}

// Linetypes named by an entity's flags (ByBlock, Continuous) and normals
// cleaned by the reader: each entity as its DXF reading has it.
TEST_P(DwgDxfObjects, EntitiesHaveTheLinetypesAndNormalsOfTheDxf) {
  int compared = 0, byBlock = 0;
  eachObject([&](const OdDbObject& x, const OdDbObject* w) {
    auto* xe = OdDbEntity::cast(&x);
    auto* we = w ? OdDbEntity::cast(w) : nullptr;
    if (!xe || !we || w->isA() != x.isA()) return;
    ++compared;
    const std::string name = x.objectId().getHandle().ascii().toUtf8();
    EXPECT_EQ(cvntest::upperText(we->linetype()), cvntest::upperText(xe->linetype())) << "entity " << name;
    EXPECT_EQ(cvntest::normalText(*we), cvntest::normalText(*xe)) << "entity " << name;
    byBlock += cvntest::upperText(xe->linetype()) == "BYBLOCK";
  });
  EXPECT_GT(compared, 100);
  EXPECT_GT(byBlock, 0);
}

// Viewports, viewport records and views of 2007 and later files show
// their view in a visual style.
TEST_P(DwgDxfObjects, ViewportsAndViewsHaveTheVisualStylesOfTheDxf) {
  int viewports = 0, records = 0, styled = 0;
  eachObject([&](const OdDbObject& x, const OdDbObject* w) {
    const std::string name = x.objectId().getHandle().ascii().toUtf8();
    OdDbObjectId want, got;
    if (auto* xv = OdDbViewport::cast(&x)) {
      auto* wv = w ? OdDbViewport::cast(w) : nullptr;
      ASSERT_NE(wv, nullptr) << "viewport " << name;
      ++viewports;
      want = xv->visualStyleId();
      got = wv->visualStyleId();
    } else if (auto* xr = OdDbAbstractViewTableRecord::cast(&x)) {
      auto* wr = w ? OdDbAbstractViewTableRecord::cast(w) : nullptr;
      if (!wr) return;  // a record the DXF file numbered anew
      ++records;
      want = xr->visualStyleId();
      got = wr->visualStyleId();
    } else {
      return;
    }
    styled += !want.isNull();
    EXPECT_EQ(got.getHandle().value(), want.getHandle().value()) << name;
  });
  EXPECT_EQ(viewports, 6);
  EXPECT_GT(records, 0);
  // The active viewport record and a named view have one too.
  EXPECT_EQ(styled, std::string(GetParam().dwg) >= "sample_AC1021" ? 8 : 0);
}

// The material and plot style an entity refers to, by handle: from 2007 on
// the entity's material flags come before its plot style flags, and a
// ByBlock material is the material dictionary's entry of that name.
TEST_P(DwgDxfObjects, EntitiesHaveTheMaterialsAndPlotStylesOfTheDxf) {
  const auto handle = [](OdDbObjectId id) {
    return id.isNull() ? std::string("none") : id.getHandle().ascii().toUtf8();
  };
  int compared = 0, withMaterial = 0;
  eachObject([&](const OdDbObject& x, const OdDbObject* w) {
    auto* xe = OdDbEntity::cast(&x);
    auto* we = w ? OdDbEntity::cast(w) : nullptr;
    if (!xe || !we || w->isA() != x.isA()) return;
    ++compared;
    withMaterial += !xe->materialId().isNull();
    const std::string name = x.objectId().getHandle().ascii().toUtf8();
    EXPECT_EQ(handle(we->materialId()), handle(xe->materialId())) << "entity " << name;
    EXPECT_EQ(handle(we->plotStyleNameId()), handle(xe->plotStyleNameId())) << "entity " << name;
  });
  EXPECT_GT(compared, 100);
  // The drawing gives materials from its 2007 version on.
  if (std::string(GetParam().dwg) >= "sample_AC1021") { EXPECT_EQ(withMaterial, 5); }
}

// Objects both readers keep as proxies with their DXF groups.
constexpr const char* kProxyKinds[] = {"GROUP",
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
                                       "PDFDEFINITION",
                                       "DIMASSOC",
                                       "ACDB_BLOCKREPRESENTATION_DATA",
                                       "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
                                       "ACDBPERSSUBENTMANAGER",
                                       "ACDBASSOCPERSSUBENTMANAGER",
                                       "ACAD_EVALUATION_GRAPH",
                                       "CELLSTYLEMAP"};

// How many objects of each kind the database holds: XRECORD and the proxies.
std::map<std::string, int> recordCounts(OdDbDatabase& db) {
  std::map<std::string, int> n;
  for (std::uint64_t h = 1; h < db.handseed().value(); ++h) {
    OdDbObjectId id = db.getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
    if (OdDbXrecord::cast(o.get())) ++n["XRECORD"];
    if (auto* p = OdDbProxyObject::cast(o.get())) ++n[p->originalDxfName().toUtf8()];
  }
  n.erase("ACDBPLACEHOLDER");
  return n;
}

// One modeler edge as text, numbers rounded so that the text and binary
// forms of the same body (which store reals differently) compare equal.
std::string edgeText(const OdMdEdge& e) {
  std::string out = std::to_string(int(e.kind));
  char buf[96];
  auto add = [&](const OdGePoint3d& p) {
    std::snprintf(buf, sizeof buf, " %.6g,%.6g,%.6g", settled(p.x), settled(p.y), settled(p.z));
    out += buf;
  };
  if (e.kind == OdMdEdge::kLine) {
    add(e.start);
    add(e.end);
  } else if (e.kind == OdMdEdge::kEllipse) {
    add(e.center);
    std::snprintf(buf, sizeof buf, " %.6g %.6g", settled(e.startAngle), settled(e.sweep));
    out += buf;
  } else {
    for (const OdGePoint3d& p : e.controlPoints) add(p);
  }
  return out;
}

std::vector<std::string> edgesText(std::string_view data) {
  std::vector<std::string> out;
  for (const OdMdEdge& e : OdMd::edgesOf(data)) out.push_back(edgeText(e));
  return out;
}

// Regions, solids and bodies read from the DWG give the modeler the edges
// it draws from the DXF reading. The two files may hold different forms of
// the same body (text in one, binary in the other) and a different header
// line, so the edges are compared, not the bytes. From the 2013 format on
// the data is kept apart from the entities: the DWG reader gives it to the
// entity from the file's data storage section; the DXF reading keeps the
// file's ACDSDATA section, where the modeler finds it by handle.
TEST_P(DwgDxfObjects, ModelerDataGivesTheEdgesOfTheDxf) {
  int compared = 0;
  const OdMdSectionIndex section(dxf->acdsData());
  eachObject([&](const OdDbObject& x, const OdDbObject* w) {
    auto* xm = OdDbModelerGeometry::cast(&x);
    if (!xm) return;
    std::string name = x.objectId().getHandle().ascii().toUtf8();
    ASSERT_NE(w, nullptr) << "entity " << name;
    ASSERT_EQ(w->isA(), x.isA()) << "entity " << name;
    auto* wm = OdDbModelerGeometry::cast(w);
    ++compared;
    const std::string dxfData =
        xm->acisData().empty() ? section.dataOf(x.objectId().getHandle().value()) : xm->acisData();
    std::vector<std::string> want = edgesText(dxfData);
    EXPECT_FALSE(want.empty()) << "entity " << name;
    EXPECT_EQ(edgesText(wm->acisData()), want) << "entity " << name;
  });
  EXPECT_EQ(compared, 3) << "two solids and a region";
}

TEST_P(DwgDxfObjects, RecordsGroupsAndDrawOrderEqualTheDxf) {
  auto counts = recordCounts(*dwg);
  auto dxfCounts = recordCounts(*dxf);
  // Every DWG sample holds the evaluation graphs of two solids' histories
  // beside the dynamic block's; the DXF files of 2000 and 2004 leave them out.
  const bool historyGraphs = std::string(GetParam().dxf) >= "sample_AC1021";
  // DWG files from 2010 on keep the cell styles with the table style and
  // hold no cell style map; their DXF files still give one. AutoCAD makes
  // the map anew when it saves, under a handle of each file's own: its
  // groups are compared apart.
  const bool cellStyleMap = std::string(GetParam().dxf) < "sample_AC1024";
  for (const char* kind : kProxyKinds) {
    const std::string_view k(kind);
    if (k != "ACAD_EVALUATION_GRAPH" && (k != "CELLSTYLEMAP" || cellStyleMap)) {
      EXPECT_EQ(counts[kind], dxfCounts[kind]) << kind;
    }
  }
  EXPECT_EQ(counts["CELLSTYLEMAP"], cellStyleMap ? 1 : 0);
  EXPECT_EQ(dxfCounts["CELLSTYLEMAP"], 1);
  EXPECT_EQ(counts["ACAD_EVALUATION_GRAPH"], 3);
  EXPECT_EQ(dxfCounts["ACAD_EVALUATION_GRAPH"], historyGraphs ? 3 : 1);
  // DXF files leave out a few records of their own (AutoCAD's settings).
  EXPECT_GE(counts["XRECORD"], dxfCounts["XRECORD"]);
  EXPECT_GT(dxfCounts["XRECORD"], 0);
  int records = 0, proxies = 0;
  std::map<std::string, int> byKind;
  eachObject([&](const OdDbObject& x, const OdDbObject* w) {
    std::string name = x.objectId().getHandle().ascii().toUtf8();
    if (auto* xr = OdDbXrecord::cast(&x)) {
      auto* wr = w ? OdDbXrecord::cast(w) : nullptr;
      if (!wr) return;  // an object the DXF file numbered anew
      std::string a = chainText(wr->rbChain().get()), b = chainText(xr->rbChain().get());
      // The DXF reader ends an object's groups at the first code of 1000 or
      // more, so it keeps nothing of a record whose data start with one.
      if (b.empty() && a.rfind("10", 0) == 0 && a.size() > 4 && a[4] == '=') return;
      ++records;
      EXPECT_EQ(a, b) << "XRECORD " << name;
    } else if (auto* xp = OdDbProxyObject::cast(&x)) {
      std::string kind = xp->originalDxfName().toUtf8();
      if (std::find(std::begin(kProxyKinds), std::end(kProxyKinds), kind) == std::end(kProxyKinds)) return;
      // The 2000 DXF keeps its colour book colour without the colour.
      if (kind == "DBCOLOR" && std::string(GetParam().dxf) < "sample_AC1018") return;
      auto* wp = w ? OdDbProxyObject::cast(w) : nullptr;
      if (!wp) return;
      ++proxies;
      ++byKind[kind];
      EXPECT_EQ(wp->originalDxfName(), xp->originalDxfName());
      // A colour book colour keeps no colour index in the DWG file; the DXF
      // gives the nearest one.
      auto kept = [&](int code) { return kind != "DBCOLOR" || code != 62; };
      // AutoCAD's DWG files before 2010 keep 2 for the face lighting
      // quality of its Realistic style, where their DXF says 3.
      auto value = [&](const OdDbDxfGroup& g) {
        const bool old = std::string(GetParam().dxf) < "sample_AC1024";
        if (kind == "VISUALSTYLE" && old && g.code == 72 && groupText(g.value) == "3") return std::string("2");
        return groupText(g.value);
      };
      // The DXF numbers the extension dictionaries of visual styles anew:
      // their own groups are compared.
      auto text = [&](const std::vector<OdDbDxfGroup>& gs) {
        auto g = kind == "VISUALSTYLE" ? std::find_if(gs.begin(), gs.end(), [](auto& x) { return x.code == 100; })
                                       : gs.begin();
        std::string t;
        for (; g != gs.end(); ++g)
          if (kept(g->code)) t += std::to_string(g->code) + "=" + value(*g) + "\n";
        return t;
      };
      const std::string a = text(wp->groups()), b = text(xp->groups());
      EXPECT_EQ(a, b) << kind << " " << name;
    }
  });
  EXPECT_GT(records, 0);
  EXPECT_GT(proxies, 0);
  EXPECT_EQ(byKind["MLEADERSTYLE"], 2);
  EXPECT_EQ(byKind["SCALE"], 33);
  EXPECT_GT(byKind["DICTIONARYVAR"], 10);
  EXPECT_EQ(byKind["DIMASSOC"], 3);
  EXPECT_EQ(byKind["PDFDEFINITION"], 1);
  EXPECT_EQ(byKind["VISUALSTYLE"], 24);
  EXPECT_EQ(byKind["ACDB_TEXTOBJECTCONTEXTDATA_CLASS"], std::string(GetParam().dwg) >= "sample_AC1024" ? 2 : 0);
  EXPECT_EQ(byKind["ACDB_BLOCKREPRESENTATION_DATA"], 2);
  EXPECT_EQ(byKind["ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"], 1);
  EXPECT_EQ(byKind["ACDBPERSSUBENTMANAGER"], 1);
  EXPECT_EQ(byKind["ACDBASSOCPERSSUBENTMANAGER"], 1);
  EXPECT_EQ(byKind["ACAD_EVALUATION_GRAPH"], historyGraphs ? 3 : 1);
}

TEST_P(DwgDxfObjects, AttributesAndLeadersEqualTheDxf) {
  int attributes = 0, leaders = 0;
  eachObject([&](const OdDbObject& x, const OdDbObject* w) {
    std::string name = x.objectId().getHandle().ascii().toUtf8();
    const OdDbAttributeData* xa = nullptr;
    const OdDbAttributeData* wa = nullptr;
    if (auto* a = OdDbAttribute::cast(&x)) {
      xa = a;
      wa = w ? OdDbAttribute::cast(w) : nullptr;
    } else if (auto* d = OdDbAttributeDefinition::cast(&x)) {
      xa = d;
      wa = w ? OdDbAttributeDefinition::cast(w) : nullptr;
    }
    if (xa) {
      ++attributes;
      ASSERT_NE(wa, nullptr) << "attribute " << name;
      EXPECT_EQ(wa->tag(), xa->tag()) << "attribute " << name;
      EXPECT_EQ(wa->isMTextAttribute(), xa->isMTextAttribute()) << "attribute " << name;
      if (xa->isMTextAttribute() && wa->isMTextAttribute()) {
        auto xm = xa->getMTextAttribute(), wm = wa->getMTextAttribute();
        EXPECT_EQ(wm->contents(), xm->contents()) << "attribute " << name;
        EXPECT_TRUE(near(wm->textHeight(), xm->textHeight())) << "attribute " << name;
        EXPECT_TRUE(wm->location().isEqualTo(xm->location(), OdGeTol(1e-9))) << "attribute " << name;
        EXPECT_EQ(wm->attachment(), xm->attachment()) << "attribute " << name;
      }
    }
    if (auto* xl = OdDbLeader::cast(&x)) {
      ++leaders;
      auto* wl = w ? OdDbLeader::cast(w) : nullptr;
      ASSERT_NE(wl, nullptr) << "leader " << name;
      EXPECT_TRUE(near(wl->annoHeight(), xl->annoHeight())) << "leader " << name;
      EXPECT_TRUE(near(wl->annoWidth(), xl->annoWidth())) << "leader " << name;
      EXPECT_EQ(wl->hasArrowHead(), xl->hasArrowHead()) << "leader " << name;
      EXPECT_EQ(wl->hasHookLine(), xl->hasHookLine()) << "leader " << name;
      ASSERT_EQ(wl->vertices().length(), xl->vertices().length()) << "leader " << name;
      for (unsigned i = 0; i < xl->vertices().length(); ++i)
        EXPECT_TRUE(wl->vertices()[i].isEqualTo(xl->vertices()[i], OdGeTol(1e-6))) << "leader " << name << " " << i;
      EXPECT_EQ(wl->annoType(), xl->annoType()) << "leader " << name;
      EXPECT_EQ(wl->annotationObjId(), wl->database()->getOdDbObjectId(xl->annotationObjId().getHandle(), false))
          << "leader " << name;
    }
  });
  EXPECT_GT(attributes, 0);
  EXPECT_GT(leaders, 0);
}

TEST_P(DwgDxfObjects, MultileadersAndTablesEqualTheDxf) {
  int mleaders = 0, tables = 0, grids = 0;
  auto samePoint = [](const OdGePoint3d& a, const OdGePoint3d& b) { return a.isEqualTo(b, OdGeTol(1e-6)); };
  eachObject([&](const OdDbObject& x, const OdDbObject* w) {
    std::string name = x.objectId().getHandle().ascii().toUtf8();
    if (auto* xm = OdDbMLeader::cast(&x)) {
      ++mleaders;
      auto* wm = w ? OdDbMLeader::cast(w) : nullptr;
      ASSERT_NE(wm, nullptr) << "multileader " << name;
      const OdDbMLeaderContext& xc = xm->context();
      const OdDbMLeaderContext& wc = wm->context();
      EXPECT_EQ(wm->contentType(), xm->contentType()) << "multileader " << name;
      EXPECT_EQ(wm->leaderLineType(), xm->leaderLineType()) << "multileader " << name;
      EXPECT_EQ(wm->enableLanding(), xm->enableLanding()) << "multileader " << name;
      EXPECT_EQ(wm->enableDogleg(), xm->enableDogleg()) << "multileader " << name;
      EXPECT_EQ(wm->arrowSymbolId().isNull(), xm->arrowSymbolId().isNull()) << "multileader " << name;
      EXPECT_EQ(wm->leaderStyle().isNull(), xm->leaderStyle().isNull()) << "multileader " << name;
      EXPECT_TRUE(near(wc.scale, xc.scale)) << "multileader " << name;
      EXPECT_TRUE(near(wc.arrowSize, xc.arrowSize)) << "multileader " << name;
      EXPECT_TRUE(near(wc.landingGap, xc.landingGap)) << "multileader " << name;
      EXPECT_TRUE(near(wc.textHeight, xc.textHeight)) << "multileader " << name;
      EXPECT_EQ(wc.hasMText, xc.hasMText) << "multileader " << name;
      EXPECT_EQ(wc.text, xc.text) << "multileader " << name;
      EXPECT_TRUE(samePoint(wc.textLocation, xc.textLocation)) << "multileader " << name;
      EXPECT_EQ(wc.textAttachment, xc.textAttachment) << "multileader " << name;
      EXPECT_TRUE(near(wc.textWidth, xc.textWidth)) << "multileader " << name;
      EXPECT_EQ(wc.textColor.color(), xc.textColor.color()) << "multileader " << name;
      EXPECT_EQ(wm->leaderLineColor().color(), xm->leaderLineColor().color()) << "multileader " << name;
      EXPECT_EQ(wc.hasBlock, xc.hasBlock) << "multileader " << name;
      EXPECT_TRUE(samePoint(wc.blockPosition, xc.blockPosition)) << "multileader " << name;
      EXPECT_TRUE(samePoint(wc.planeOrigin, xc.planeOrigin)) << "multileader " << name;
      ASSERT_EQ(wc.roots.length(), xc.roots.length()) << "multileader " << name;
      for (unsigned r = 0; r < xc.roots.length(); ++r) {
        const OdDbMLeaderRoot& xr = xc.roots[r];
        const OdDbMLeaderRoot& wr = wc.roots[r];
        EXPECT_TRUE(samePoint(wr.connectionPoint, xr.connectionPoint)) << "multileader " << name << " root " << r;
        EXPECT_TRUE(wr.direction.isEqualTo(xr.direction, OdGeTol(1e-6))) << "multileader " << name << " root " << r;
        EXPECT_TRUE(near(wr.doglegLength, xr.doglegLength)) << "multileader " << name << " root " << r;
        EXPECT_EQ(wr.hasDogleg, xr.hasDogleg) << "multileader " << name << " root " << r;
        ASSERT_EQ(wr.lines.length(), xr.lines.length()) << "multileader " << name << " root " << r;
        for (unsigned l = 0; l < xr.lines.length(); ++l) {
          ASSERT_EQ(wr.lines[l].points.length(), xr.lines[l].points.length()) << "multileader " << name;
          for (unsigned i = 0; i < xr.lines[l].points.length(); ++i)
            EXPECT_TRUE(samePoint(wr.lines[l].points[i], xr.lines[l].points[i]))
                << "multileader " << name << " root " << r << " line " << l << " point " << i;
        }
      }
    }
    if (auto* xt = OdDbTable::cast(&x)) {
      ++tables;
      auto* wt = w ? OdDbTable::cast(w) : nullptr;
      ASSERT_NE(wt, nullptr) << "table " << name;
      EXPECT_TRUE(samePoint(wt->position(), xt->position())) << "table " << name;
      // The table draws from its anonymous block: the same block as the DXF's.
      ASSERT_FALSE(wt->blockTableRecord().isNull()) << "table " << name;
      OdDbObjectPtr wb = wt->blockTableRecord().openObject(), xb = xt->blockTableRecord().openObject();
      ASSERT_TRUE(wb && xb) << "table " << name;
      EXPECT_EQ(OdDbBlockTableRecord::cast(wb.get())->getName(), OdDbBlockTableRecord::cast(xb.get())->getName())
          << "table " << name;
      EXPECT_TRUE(wt->direction().isEqualTo(xt->direction(), OdGeTol(1e-9))) << "table " << name;
      // The grid is read before 2010 only.
      if (wt->numRows() == 0 && wt->numColumns() == 0) return;
      ++grids;
      EXPECT_EQ(wt->tableStyle().getHandle().ascii(), xt->tableStyle().getHandle().ascii()) << "table " << name;
      ASSERT_EQ(wt->numRows(), xt->numRows()) << "table " << name;
      ASSERT_EQ(wt->numColumns(), xt->numColumns()) << "table " << name;
      for (unsigned i = 0; i < xt->numRows(); ++i)
        EXPECT_TRUE(near(wt->rowHeights()[i], xt->rowHeights()[i])) << "table " << name;
      for (unsigned i = 0; i < xt->numColumns(); ++i)
        EXPECT_TRUE(near(wt->columnWidths()[i], xt->columnWidths()[i])) << "table " << name;
    }
  });
  EXPECT_GT(mleaders, 0);
  EXPECT_GT(tables, 0);
  if (std::string(GetParam().dwg) < "sample_AC1024") { EXPECT_GT(grids, 0); }
}

// The samples carry no hyperlink: a line with one, built as a DWG file keeps
// it (extended data of application PE_URL) and as a DXF file writes it.
struct HyperlinkCase {
  const char* name;
  const char* url;
  const char* description;
  const char* subLocation;  // empty: none
};

// Extended data items as R2000 files store them.
void eedText(std::string& d, const std::string& s) {
  d += char(0);
  d += char(s.size());
  d += char(30);  // code page
  d += char(0);
  d += s;
}
void eedBrace(std::string& d, bool close) {
  d += char(2);
  d += char(close ? 1 : 0);
}
void eedLong(std::string& d, std::int32_t v) {
  d += char(71);
  for (int i = 0; i < 4; ++i) d += char(std::uint32_t(v) >> (8 * i));
}

OdDbHyperlinkCollectionPtr linksOfOnlyLine(OdDbDatabase& db) {
  auto ms = odOpen<OdDbBlockTableRecord>(db.getModelSpaceId());
  if (!ms || ms->entityIds().empty()) return OdDbHyperlinkCollectionPtr();
  OdDbObjectPtr line = ms->entityIds().front().openObject();
  return OdDbEntityHyperlinkPE::cast(line.get())->getHyperlinkCollection(line.get());
}

class DwgHyperlink : public ::testing::TestWithParam<HyperlinkCase> {};

TEST_P(DwgHyperlink, EqualsTheDxfReading) {
  const HyperlinkCase& c = GetParam();
  const bool sub = *c.subLocation != 0;
  // DWG: a model-space block, the application and a line with its data.
  DwgModel m;
  m.version = DwgVersion::R2000;
  auto put = [&](DwgObject o) {
    m.order.push_back(o.handle);
    m.objects[o.handle] = std::move(o);
  };
  DwgObject control;
  control.type = DwgType::BlockControl;
  control.handle = 1;
  control.fields = DwgControlData{{0x1F}, 0x1F, 0};
  put(control);
  m.blockControl = 1;
  DwgObject block;
  block.type = DwgType::BlockHeader;
  block.handle = 0x1F;
  block.owner = 1;
  dwgFieldsEmplace<DwgBlockHeaderData>(block.fields).entry.name = L"*Model_Space";
  block.fieldsRead = true;
  put(block);
  m.modelSpace = 0x1F;
  DwgObject app;
  app.type = DwgType::AppId;
  app.handle = 0x30;
  app.fields = DwgAppIdData{};
  std::get<DwgAppIdData>(app.fields).entry.name = L"PE_URL";
  put(app);
  DwgObject line;
  line.type = DwgType::Line;
  line.dxfName = "LINE";
  line.isEntity = true;
  line.handle = 0x40;
  line.ent.entMode = 2;
  line.fields = DwgLine{{0, 0, 0}, {1, 1, 0}};
  DwgEed eed;
  eed.appHandle = 0x30;
  eedText(eed.data, c.url);
  eedBrace(eed.data, false);
  eedText(eed.data, c.description);
  if (sub) {
    eedBrace(eed.data, false);
    eedLong(eed.data, 1);
    eedBrace(eed.data, true);
    eedText(eed.data, c.subLocation);
  }
  eedBrace(eed.data, true);
  line.eed.push_back(eed);
  put(line);
  auto dwg = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(dwgBuildDatabase(m, *dwg, nullptr));

  // DXF: the same line.
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n40\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n1001\nPE_URL\n1000\n" +
                    std::string(c.url) + "\n1002\n{\n1000\n" + c.description + "\n";
  if (sub) dxf += std::string("1002\n{\n1071\n1\n1002\n}\n1000\n") + c.subLocation + "\n";
  dxf += "1002\n}\n0\nENDSEC\n0\nEOF\n";
  auto fromDxf = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDxf(*fromDxf, dxf, nullptr));

  OdDbHyperlinkCollectionPtr a = linksOfOnlyLine(*dwg), b = linksOfOnlyLine(*fromDxf);
  ASSERT_TRUE(a) << "no line read from the DWG model";
  ASSERT_TRUE(b) << "no line read from the DXF";
  ASSERT_EQ(a->count(), 1);
  ASSERT_EQ(b->count(), 1);
  EXPECT_EQ(a->item(0)->name(), b->item(0)->name());
  EXPECT_EQ(a->item(0)->description(), b->item(0)->description());
  EXPECT_EQ(a->item(0)->subLocation(), b->item(0)->subLocation());
  EXPECT_EQ(a->item(0)->name(), OdString(c.url));
}

const HyperlinkCase kHyperlinks[] = {
    {"UrlAndDescription", "https://example.org/a", "A place", ""},
    {"WithSubLocation", "file.dwg", "Drawing", "View1"},
    {"EmptyDescription", "https://example.org/", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, DwgHyperlink, ::testing::ValuesIn(kHyperlinks),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Samples, DwgDxfObjects, ::testing::ValuesIn(cvntest::kDwgDxfPairs), cvntest::dwgDxfPairName);

}  // namespace
