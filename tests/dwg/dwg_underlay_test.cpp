// Underlays (PDFUNDERLAY) and their definitions (PDFDEFINITION), which a
// DXF drawing keeps as a proxy entity and a proxy object: written as DWG
// and read back, each comes back with its handle, owner, layer, reactors,
// entry in the ACAD_PDFDEFINITIONS dictionary and own groups, the
// underlay naming its definition; the DWG samples read as their DXF twins.
// Settings other than the defaults (scale, rotation, normal, fade) survive
// both ways, the rotation kept in radians in the file. Underlays whose
// groups do not fit, that have a clip boundary or whose definition is not
// written are left out and named, and no reference names them then; a
// damaged clip count in a file leaves the underlay unread.
#include "ProxyGroupText.h"
#include "DwgFieldWriter.h"
#include "DwgFields.h"
#include "DwgModel.h"
#include "DwgObjectWriter.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbAll.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "DwgReferences.h"
#include "ReadFile.h"
#include "dwg_sample_pairs.h"
#include "dwg_write_back.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using cvntest::groupValueText;
using cvntest::handleText;

// The groups from the subclass marker `marker` on, one per line.
std::string ownGroups(const std::vector<OdDbDxfGroup>& gs, const char* marker) {
  auto own =
      std::find_if(gs.begin(), gs.end(), [&](const OdDbDxfGroup& g) { return g.code == 100 && g.value == marker; });
  std::string t;
  for (auto g = own; g != gs.end(); ++g) t += std::to_string(g->code) + "=" + groupValueText(g->value) + "\n";
  return t;
}

bool isUnderlay(const OdString& name) {
  return name == L"PDFUNDERLAY" || name == L"DWFUNDERLAY" || name == L"DGNUNDERLAY";
}
bool isDefinition(const OdString& name) {
  return name == L"PDFDEFINITION" || name == L"DWFDEFINITION" || name == L"DGNDEFINITION";
}

// Underlays and definitions by handle, each as text; `entries`: with the
// definition's name in its dictionary.
std::map<std::string, std::string> underlays(OdDbDatabase& db, bool entries = true) {
  std::map<std::string, std::string> out;
  for (std::uint64_t h = 1; h < db.handseed().value(); ++h) {
    OdDbObjectId id = db.getOdDbObjectId(OdDbHandle(h), false);
    OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
    if (!o) continue;
    std::string t;
    if (auto* e = OdDbProxyEntity::cast(o.get()); e && isUnderlay(e->originalDxfName())) {
      auto layer = odOpen<OdDbSymbolTableRecord>(e->layerId());
      t = e->originalDxfName().toUtf8() + " owner " + handleText(e->ownerId()) + " layer " +
          (layer ? layer->getName().toUtf8() : std::string("?")) + "\n" +
          ownGroups(e->groups(), "AcDbUnderlayReference");
    } else if (auto* p = OdDbProxyObject::cast(o.get()); p && isDefinition(p->originalDxfName())) {
      t = p->originalDxfName().toUtf8() + " owner " + handleText(p->ownerId());
      if (auto owner = odOpen<OdDbDictionary>(p->ownerId()); owner && entries)
        t += " entry '" + owner->nameAt(id).toUtf8() + "'";
      for (const OdDbObjectId& r : p->reactorIds()) t += " reactor " + handleText(r);
      t += "\n" + ownGroups(p->groups(), "AcDbUnderlayDefinition");
    } else {
      continue;
    }
    out[id.getHandle().ascii().toUtf8()] = t;
  }
  return out;
}

using cvntest::readDxf;

struct Written {
  OdDbDatabasePtr back;
  std::vector<std::string> notes;
  std::vector<std::string> dangling;
  std::string bytes;
};

Written writeAndRead(OdDbDatabase& db, OdDb::DwgVersion version) {
  DwgWriteOptions options;
  options.version = version;
  DwgWriteResult written = odWriteDwg(db, options);
  Written w;
  w.notes = written.notes;
  w.dangling = cvntest::danglingReferences(written.bytes);
  w.back = odMakeObject<OdDbDatabase>();
  odReadDwg(*w.back, written.bytes, nullptr);
  w.bytes = std::move(written.bytes);
  return w;
}

bool noted(const std::vector<std::string>& notes, const std::string& what) {
  return std::any_of(notes.begin(), notes.end(),
                     [&](const std::string& n) { return n.find(what) != std::string::npos; });
}

// The first proxy entity of an underlay kind.
OdDbProxyEntity* firstUnderlay(OdDbDatabase& db, OdDbObjectPtr& keep) {
  for (std::uint64_t h = 1; h < db.handseed().value(); ++h) {
    OdDbObjectId id = db.getOdDbObjectId(OdDbHandle(h), false);
    keep = id.isNull() ? OdDbObjectPtr() : id.openObject();
    auto* e = keep ? OdDbProxyEntity::cast(keep.get()) : nullptr;
    if (e && isUnderlay(e->originalDxfName())) return e;
  }
  return nullptr;
}

// Sets (or adds, after the subclass marker's own groups) a group.
void setGroup(std::vector<OdDbDxfGroup>& gs, int code, const char* value) {
  for (OdDbDxfGroup& g : gs)
    if (g.code == code) {
      g.value = value;
      return;
    }
  gs.push_back({OdInt16(code), value});
}

struct WriteCase {
  const char* dxf;
  OdDb::DwgVersion version;
};

class DwgUnderlays : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DwgUnderlays, ComeBackWithTheirDefinition) {
  OdDbDatabasePtr src;
  ASSERT_NO_THROW(src = readDxf(GetParam().dxf));
  Written w;
  ASSERT_NO_THROW(w = writeAndRead(*src, GetParam().version));
  EXPECT_FALSE(noted(w.notes, "UNDERLAY")) << "underlay left out";
  EXPECT_FALSE(noted(w.notes, "DEFINITION")) << "definition left out";
  const auto want = underlays(*src), got = underlays(*w.back);
  ASSERT_EQ(want.size(), 2u) << "one underlay and its definition in every sample";
  EXPECT_EQ(got, want);
  // The definition stays in the dictionary of PDF definitions, and the
  // underlay names it.
  auto named = odOpen<OdDbDictionary>(w.back->getNamedObjectsDictionaryId());
  ASSERT_TRUE(named);
  auto definitions = odOpen<OdDbDictionary>(named->getAt(L"ACAD_PDFDEFINITIONS"));
  ASSERT_TRUE(definitions);
  ASSERT_EQ(definitions->entries().size(), 1u);
  OdDbObjectId definition = definitions->entries().begin()->second;
  OdDbObjectPtr keep;
  OdDbProxyEntity* underlay = firstUnderlay(*w.back, keep);
  ASSERT_NE(underlay, nullptr);
  EXPECT_NE(ownGroups(underlay->groups(), "AcDbUnderlayReference").find("340=" + handleText(definition) + "\n"),
            std::string::npos);
  EXPECT_TRUE(w.dangling.empty()) << w.dangling.front();
}

constexpr WriteCase kWriteCases[] = {
    {"sample_AC1015_ascii.dxf", OdDb::vAC15}, {"sample_AC1018_ascii.dxf", OdDb::vAC18},
    {"sample_AC1024_ascii.dxf", OdDb::vAC24}, {"sample_AC1027_ascii.dxf", OdDb::vAC27},
    {"sample_AC1032_ascii.dxf", OdDb::vAC32}, {"sample_AC1032_ascii.dxf", OdDb::vAC15},
    {"sample_AC1015_ascii.dxf", OdDb::vAC32}, {"sample_AC1021_ascii.dxf", OdDb::vAC24},
};

INSTANTIATE_TEST_SUITE_P(Samples, DwgUnderlays, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                           std::string n = std::string(info.param.dxf).substr(7, 6) + "_as_" +
                                           std::string(odDwgVersionName(info.param.version));
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

class DwgSampleUnderlays : public ::testing::TestWithParam<cvntest::DwgDxfPair> {};

// Read from the DWG sample, the underlay and its definition are those of
// the DXF of the same drawing, group for group.
TEST_P(DwgSampleUnderlays, ReadAsTheDxfOfTheSameDrawing) {
  OdDbDatabasePtr dwg = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDwg(*dwg, cvntest::readFile(cvntest::samplePath("dwg", GetParam().dwg)), nullptr));
  OdDbDatabasePtr dxf;
  ASSERT_NO_THROW(dxf = readDxf(GetParam().dxf));
  const auto want = underlays(*dxf);
  ASSERT_EQ(want.size(), 2u);
  EXPECT_EQ(underlays(*dwg), want);
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgSampleUnderlays, ::testing::ValuesIn(cvntest::kDwgDxfPairs),
                         cvntest::dwgDxfPairName);

// The R14 sample has no DXF of its own: it holds the drawing of the 2000
// one (its dictionary names are upper case, without spaces).
TEST(DwgSampleUnderlays, R14ReadsAsTheDrawingOf2000) {
  OdDbDatabasePtr dwg = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDwg(*dwg, cvntest::readFile(cvntest::samplePath("dwg", "sample_AC1014.dwg")), nullptr));
  OdDbDatabasePtr dxf;
  ASSERT_NO_THROW(dxf = readDxf("sample_AC1015_ascii.dxf"));
  EXPECT_EQ(underlays(*dwg, false), underlays(*dxf, false));
}

// Scale, rotation, normal, flags, contrast and fade other than the
// defaults: the same groups come back in every version, and the file keeps
// the rotation in radians.
TEST(DwgUnderlays, SettingsOtherThanTheDefaultsComeBack) {
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) {
    SCOPED_TRACE(odDwgVersionName(version));
    OdDbDatabasePtr src;
    ASSERT_NO_THROW(src = readDxf("sample_AC1027_ascii.dxf"));
    OdDbObjectPtr keep;
    OdDbProxyEntity* underlay = firstUnderlay(*src, keep);
    ASSERT_NE(underlay, nullptr);
    auto& gs = underlay->groups();
    for (auto [code, value] : {std::pair{41, "2"},
                               {42, "3"},
                               {43, "0.5"},
                               {50, "30"},
                               {210, "0"},
                               {220, "0.6"},
                               {230, "-0.8"},
                               {280, "14"},
                               {281, "60"},
                               {282, "25"}})
      setGroup(gs, code, value);
    const std::string want = ownGroups(gs, "AcDbUnderlayReference");
    Written w;
    ASSERT_NO_THROW(w = writeAndRead(*src, version));
    OdDbProxyEntity* back = firstUnderlay(*w.back, keep);
    ASSERT_NE(back, nullptr);
    // The groups in the order DXF files give them.
    std::map<int, std::string> wantByCode, gotByCode;
    for (const OdDbDxfGroup& g : gs) wantByCode[g.code] = groupValueText(g.value);
    for (const OdDbDxfGroup& g : back->groups()) gotByCode[g.code] = groupValueText(g.value);
    for (int code : {340, 10, 20, 30, 41, 42, 43, 50, 210, 220, 230, 280, 281, 282})
      EXPECT_EQ(gotByCode[code], wantByCode[code]) << "group " << code;
    DwgModel model = dwgReadModel(w.bytes, false);
    const auto it = std::find_if(model.objects.begin(), model.objects.end(),
                                 [](const auto& o) { return o.second.dxfName == "PDFUNDERLAY"; });
    ASSERT_NE(it, model.objects.end());
    const auto* d = std::get_if<DwgUnderlayData>(&it->second.fields);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->rotation, std::acos(-1.0) / 6, 1e-12);
    EXPECT_EQ(d->fade, 25);
  }
}

// An underlay (or definition) whose groups do not fit, or that the file
// has no place for, is left out and named; its definition (or underlay)
// follows it out when it cannot stand alone, and no reference names what
// was left out.
struct Damage {
  const char* what;
  const char* kind;  // the proxy damaged
  int code;
  const char* value;  // null: the group is removed
  bool underlayLeft, definitionLeft;
};

constexpr Damage kDamages[] = {
    {"no definition", "PDFUNDERLAY", 340, nullptr, true, false},
    {"a definition the drawing does not hold", "PDFUNDERLAY", 340, "7FFFFFF0", true, false},
    {"an insertion point that is not a number", "PDFUNDERLAY", 10, "abc", true, false},
    {"a contrast beyond a byte", "PDFUNDERLAY", 281, "300", true, false},
    {"a clip boundary", "PDFUNDERLAY", 11, "1.5", true, false},
    {"a definition without its file", "PDFDEFINITION", 1, nullptr, true, true},
};

TEST(DwgUnderlays, DamagedOnesAreLeftOut) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    OdDbDatabasePtr src;
    ASSERT_NO_THROW(src = readDxf("sample_AC1024_ascii.dxf"));
    bool damaged = false;
    for (std::uint64_t h = 1; h < src->handseed().value() && !damaged; ++h) {
      OdDbObjectId id = src->getOdDbObjectId(OdDbHandle(h), false);
      OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
      std::vector<OdDbDxfGroup>* gs = nullptr;
      if (auto* e = o ? OdDbProxyEntity::cast(o.get()) : nullptr; e && e->originalDxfName() == OdString(d.kind))
        gs = &e->groups();
      if (auto* p = o ? OdDbProxyObject::cast(o.get()) : nullptr; p && p->originalDxfName() == OdString(d.kind))
        gs = &p->groups();
      if (!gs) continue;
      if (d.value) setGroup(*gs, d.code, d.value);
      else
        gs->erase(std::remove_if(gs->begin(), gs->end(), [&](const OdDbDxfGroup& g) { return g.code == d.code; }),
                  gs->end());
      damaged = true;
    }
    ASSERT_TRUE(damaged);
    for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC32}) {
      SCOPED_TRACE(odDwgVersionName(version));
      Written w;
      ASSERT_NO_THROW(w = writeAndRead(*src, version));
      EXPECT_EQ(noted(w.notes, "1 PDFUNDERLAY (proxy)"), d.underlayLeft);
      EXPECT_EQ(noted(w.notes, "1 PDFDEFINITION (proxy)"), d.definitionLeft);
      const auto got = underlays(*w.back);
      EXPECT_EQ(got.size(), std::size_t(!d.underlayLeft) + std::size_t(!d.definitionLeft));
      EXPECT_TRUE(w.dangling.empty()) << w.dangling.front();
      // The drawing reads back whole around the gap.
      auto named = odOpen<OdDbDictionary>(w.back->getNamedObjectsDictionaryId());
      ASSERT_TRUE(named);
      auto definitions = odOpen<OdDbDictionary>(named->getAt(L"ACAD_PDFDEFINITIONS"));
      ASSERT_TRUE(definitions);
      EXPECT_EQ(definitions->entries().size(), d.definitionLeft ? 0u : 1u);
    }
  }
}

// A file's underlay with a clip boundary: the points are taken when the
// data ends with them; a count that leaves data over, or asks for more
// points than the object holds, leaves the underlay unread.
struct ClipRead {
  bool ok = false;
  std::size_t points = 0;
  std::uint64_t definition = 0;
  std::size_t countBit = 0;  // where the clip count is, in bits from the start of `bytes`
};

ClipRead readUnderlay(const std::string& bytes, DwgVersion version) {
  ClipRead r;
  DwgObjectStreams st(bytes, 0, version, 30);
  DwgObject o;
  o.type = st.type;
  o.handle = st.handle;
  o.dxfName = "PDFUNDERLAY";
  o.isEntity = true;
  st.dat.B();  // no graphics
  dwgReadEntityFromMode(st, o);
  // The streams read the object's bytes after its size (and, from 2010
  // on, the size of its handle stream).
  DwgBitReader head(bytes, version);
  head.MS();
  if (version >= DwgVersion::R2010) head.UMC();
  DwgBitReader probe(bytes, version);
  probe.seekBit(head.bytePos() * 8 + st.dat.bitPos());
  probe.BD3();  // normal, insertion, rotation, scale, the three settings
  probe.BD3();
  probe.BD();
  probe.BD3();
  for (int i = 0; i < 3; ++i) probe.RC();
  r.countBit = probe.bitPos();
  try {
    DwgFieldReader s(st);
    dwgObjectFields(s, o);
    const auto& d = std::get<DwgUnderlayData>(o.fields);
    r.ok = true;
    r.points = d.clip.size();
    r.definition = d.definition;
  } catch (const OdError&) {}
  return r;
}

// `bytes` with the clip count at `bit` (a count below 256: the code 01 and
// one byte) set to `n`.
std::string withCount(std::string bytes, std::size_t bit, int n) {
  for (int i = 0; i < 8; ++i) {
    const std::size_t at = bit + 2 + std::size_t(i);
    const int mask = 0x80 >> (at % 8);
    char& c = bytes[at / 8];
    c = char(((n >> (7 - i)) & 1) ? (c | mask) : (c & ~mask));
  }
  return bytes;
}

TEST(DwgUnderlays, ClipCountMustFitTheData) {
  for (DwgVersion version : {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2018}) {
    SCOPED_TRACE(int(version));
    DwgObject o;
    o.type = 500;
    o.dxfName = "PDFUNDERLAY";
    o.isEntity = true;
    o.handle = 0x40;
    o.owner = 0x1F;
    o.ent.layer = 0x10;
    o.fieldsRead = true;
    DwgUnderlayData& u = o.fields.emplace<DwgUnderlayData>();
    u.insertion = {1, 2, 0};
    u.clip = {{0, 0}, {3, 0}, {3, 4}};
    u.definition = 0x41;
    const std::string bytes = dwgEncodeObject(o, version, 30);
    const ClipRead whole = readUnderlay(bytes, version);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.points, 3u);
    EXPECT_EQ(whole.definition, 0x41u);
    EXPECT_TRUE(readUnderlay(withCount(bytes, whole.countBit, 3), version).ok) << "the count is where it is looked for";
    EXPECT_FALSE(readUnderlay(withCount(bytes, whole.countBit, 2), version).ok) << "a point left over";
    EXPECT_FALSE(readUnderlay(withCount(bytes, whole.countBit, 255), version).ok) << "more points than the data holds";
  }
}

}  // namespace
