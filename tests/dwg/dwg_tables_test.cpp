// Tables (ACAD_TABLE) and their styles (TABLESTYLE) in DWG files. Files
// before 2010 keep a table's grid and cells in the entity: the DWG samples
// of those versions read as their DXF twins (grid, every cell's kind,
// merge, text, alignment and text height, the style and the block), and a
// drawing written in those versions reads back with the same tables and
// style. Later files keep the grid in a form not written: their tables and
// styles are left out and named. Damaged grids reject the table only, and
// a table whose data do not fit is left out, never written half-formed.
#include "ProxyGroupText.h"
#include "DwgBitWriter.h"
#include "DwgFields.h"
#include "DwgModel.h"
#include "DwgObjectWriter.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbAll.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "DrawingCompare.h"
#include "EntityFacts.h"
#include "ReadFile.h"
#include "dwg_sample_pairs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using cvntest::groupValueText;
using cvntest::handleText;

// A table style as text: owner, reactors, then its own groups (its
// subclass marker first); the data
// type, unit and format of each row only when both versions keep them.
std::string styleText(OdDbObjectId id, bool withFormats) {
  OdDbObjectPtr o = id.isNull() ? OdDbObjectPtr() : id.openObject();
  auto* p = o ? OdDbProxyObject::cast(o.get()) : nullptr;
  if (!p || p->originalDxfName() != OdString("TABLESTYLE")) return "no table style";
  std::string t = "owner " + handleText(p->ownerId());
  for (const OdDbObjectId& r : p->reactorIds()) t += " reactor " + handleText(r);
  t += "\n";
  const auto& gs = p->groups();
  auto g = std::find_if(gs.begin(), gs.end(), [](const OdDbDxfGroup& x) { return x.code == 100; });
  for (auto at = g; at != gs.end(); ++at) {
    // A 2010 file's version group before the description is not a field.
    if (at == g + 1 && at->code == 280) continue;
    if (withFormats || (at->code != 90 && at->code != 91 && at->code != 1))
      t += std::to_string(at->code) + "=" + groupValueText(at->value) + "\n";
  }
  return t;
}

// Every table of the drawing by handle: its grid and cells with their
// texts, the handle of its style and the name of its block.
std::map<std::string, std::string> tables(OdDbDatabase& db) {
  std::map<std::string, std::string> out;
  cvntest::forEachEntity(db, [&](const std::string& block, const OdDbEntity& e) {
    auto* t = OdDbTable::cast(&e);
    if (!t) return;
    auto drawn = odOpen<OdDbBlockTableRecord>(t->blockTableRecord());
    out[handleText(t->objectId())] =
        block + " " + cvntest::tableFacts(*t, true) + " flags=" + std::to_string(t->tableFlags()) +
        " style=" + handleText(t->tableStyle()) + " block=" + (drawn ? drawn->getName().toUtf8() : "none") +
        cvntest::pointText(t->position());
  });
  return out;
}

// The first table of the drawing with the given handle text.
const OdDbTable* tableOf(OdDbDatabase& db, const char* handle, OdDbObjectPtr& keep) {
  keep = db.getOdDbObjectId(OdDbHandle(std::strtoull(handle, nullptr, 16)), false).openObject();
  return keep ? OdDbTable::cast(keep.get()) : nullptr;
}

OdDbDatabasePtr readSample(const char* kind, const char* name) {
  OdDbDatabasePtr db = odMakeObject<OdDbDatabase>();
  const std::string bytes = cvntest::readFile(cvntest::samplePath(kind, name));
  if (std::string(kind) == "dwg") odReadDwg(*db, bytes, nullptr);
  else odReadDxf(*db, bytes, nullptr);
  return db;
}

OdDbDatabasePtr writeAndRead(OdDbDatabase& db, OdDb::DwgVersion version, std::vector<std::string>& notes) {
  DwgWriteOptions options;
  options.version = version;
  DwgWriteResult written = odWriteDwg(db, options);
  notes = written.notes;
  DwgModel model = dwgReadModel(written.bytes, false);
  EXPECT_EQ(model.damaged, 0u);
  EXPECT_TRUE(model.problems.empty()) << (model.problems.empty() ? "" : model.problems.front());
  OdDbDatabasePtr back = odMakeObject<OdDbDatabase>();
  odReadDwg(*back, written.bytes, nullptr);
  return back;
}

bool noted(const std::vector<std::string>& notes, const std::string& line) {
  return std::find(notes.begin(), notes.end(), line) != notes.end();
}

// The DWG samples before 2010 read the tables and style of their DXF twins.
class DwgTablePairs : public ::testing::TestWithParam<cvntest::DwgDxfPair> {};

// Files from 2010 on keep the flags of a table and of its style in a form
// of their own, which their DXF twins do not show: those are left out of
// the comparison there.
std::string withoutFlags(std::string t, const char* key) {
  for (std::size_t at = t.find(key); at != std::string::npos; at = t.find(key, at)) {
    const std::size_t end = t.find_first_of(" \n", at + std::strlen(key));
    t.erase(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return t;
}

TEST_P(DwgTablePairs, ReadAsTheirDxfTwin) {
  OdDbDatabasePtr dwg, dxf;
  ASSERT_NO_THROW(dwg = readSample("dwg", GetParam().dwg));
  ASSERT_NO_THROW(dxf = readSample("dxf", GetParam().dxf));
  auto want = tables(*dxf), got = tables(*dwg);
  ASSERT_EQ(want.size(), 2u);
  const bool ownFlags = dwg->originalFileVersion() >= OdDb::vAC24;
  if (ownFlags) {
    for (auto* m : {&want, &got})
      for (auto& [handle, text] : *m) text = withoutFlags(text, "flags=");
  }
  EXPECT_EQ(got, want);
  // What both readings must agree on is there: the title merged over the
  // three columns, the text heights the cells override, block cells.
  OdDbObjectPtr keep;
  const OdDbTable* first = tableOf(*dwg, "528", keep);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->cells().size(), 21u);
  EXPECT_EQ(first->textString(0, 0), OdString(L"Table sample"));
  EXPECT_EQ(first->cells()[0].mergedWidth, 3u);
  EXPECT_TRUE(first->cells()[1].merged);
  EXPECT_EQ(first->cells()[0].textHeight, 4.0);
  EXPECT_EQ(first->cells()[12].alignment, 5);
  const OdDbTable* second = tableOf(*dwg, "A35", keep);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->cells().size(), 20u);
  EXPECT_EQ(second->cells()[8].type, 2);
  EXPECT_NE(second->cells()[8].block, nullptr);
  EXPECT_EQ(second->textString(2, 0), OdString(L"0.500000"));
  std::string style = styleText(first->tableStyle(), true),
              twin = styleText(dxf->getOdDbObjectId(OdDbHandle(0x87), false), true);
  if (ownFlags) {
    style = withoutFlags(style, "\n71=");
    twin = withoutFlags(twin, "\n71=");
  }
  EXPECT_EQ(style, twin);
}

INSTANTIATE_TEST_SUITE_P(Samples, DwgTablePairs, ::testing::ValuesIn(cvntest::kDwgDxfPairs), cvntest::dwgDxfPairName);

struct WriteCase {
  const char* kind;
  const char* file;
};

class DwgTableWrite : public ::testing::TestWithParam<WriteCase> {};

// Written in every version the tables and their style come back whole.
TEST_P(DwgTableWrite, TablesComeBack) {
  OdDbDatabasePtr src;
  ASSERT_NO_THROW(src = readSample(GetParam().kind, GetParam().file));
  const auto want = tables(*src);
  ASSERT_EQ(want.size(), 2u);
  OdDbObjectPtr keep;
  const OdDbTable* srcTable = tableOf(*src, "528", keep);
  ASSERT_NE(srcTable, nullptr);
  const bool srcFormats = src->originalFileVersion() >= OdDb::vAC21;
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) {
    SCOPED_TRACE(odDwgVersionName(version));
    std::vector<std::string> notes;
    OdDbDatabasePtr back;
    ASSERT_NO_THROW(back = writeAndRead(*src, version, notes));
    for (const std::string& n : notes) EXPECT_EQ(n.find("TABLE"), std::string::npos) << n;
    EXPECT_EQ(tables(*back), want);
    EXPECT_EQ(styleText(srcTable->tableStyle(), false),
              styleText(back->getOdDbObjectId(OdDbHandle(0x87), false), false));
    if (srcFormats || version >= OdDb::vAC21) continue;
    EXPECT_EQ(styleText(srcTable->tableStyle(), true), styleText(back->getOdDbObjectId(OdDbHandle(0x87), false), true));
  }
}

constexpr WriteCase kWriteCases[] = {
    {"dxf", "sample_AC1015_ascii.dxf"}, {"dxf", "sample_AC1018_ascii.dxf"}, {"dxf", "sample_AC1021_ascii.dxf"},
    {"dxf", "sample_AC1032_ascii.dxf"}, {"dwg", "sample_AC1015.dwg"},       {"dwg", "sample_AC1018.dwg"},
    {"dwg", "sample_AC1021.dwg"},       {"dwg", "sample_AC1014.dwg"},
};

INSTANTIATE_TEST_SUITE_P(Samples, DwgTableWrite, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                           std::string n = std::string(info.param.kind) + "_" + info.param.file;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// ---------------------------------------------------------------------------
// Damaged and hostile tables.

// One R2000 object whose data `data` writes, then the references of a
// table: its block, its style and the fields of a few text cells.
template <class Data> std::string objectWith(Data data) {
  DwgBitWriter w(DwgVersion::R2000);
  w.OT(500);
  const std::size_t sizeAt = w.bitPos();
  w.RL(0);  // where the handles start, set below
  w.H(0, 0x40);
  w.BS(0);  // no extended data
  data(w);
  w.patchRL(sizeAt, std::uint32_t(w.bitPos()));
  w.H(5, 0x20);                           // the block
  w.H(5, 0x21);                           // the table style
  for (int i = 0; i < 4; ++i) w.H(5, 0);  // the cells' fields
  w.padByte();
  DwgBitWriter framed(DwgVersion::R2000);
  framed.MS(std::uint32_t(w.data().size()));
  framed.bytes(w.data());
  return framed.take();
}

// A table's own fields after a plain block reference part: `grid` writes
// the rest, from the table's flags on.
template <class Grid> std::string tableObject(Grid grid) {
  return objectWith([&](DwgBitWriter& w) {
    w.BD3({0, 0, 0});
    w.BB(3);  // unit scale
    w.BD(0);
    w.BD3({0, 0, 1});
    w.B(false);  // no attributes
    grid(w);
  });
}

DwgTableData readTable(const std::string& object) {
  DwgObjectStreams s(object, 0, DwgVersion::R2000, 30);
  DwgFieldReader r(s);
  DwgTableData d;
  dwgFields(r, d);
  return d;
}

TEST(DwgTableDamage, ReadsAWellFormedGrid) {
  // Two columns, one row, two text cells: the frame the damaged cases bend.
  const std::string object = tableObject([](DwgBitWriter& w) {
    w.BS(0x16);
    w.BD3({1, 0, 0});
    w.BL(2);
    w.BL(1);
    w.BD(3);
    w.BD(4);
    w.BD(5);
    for (const wchar_t* text : {L"left", L"right"}) {
      w.BS(1);
      w.RC(0);
      w.B(false);
      w.B(false);
      w.BL(1);
      w.BL(1);
      w.BD(0);
      w.TV(text);
      w.B(false);
    }
    for (int i = 0; i < 4; ++i) w.B(false);  // no overrides of the table or its borders
  });
  DwgTableData d;
  ASSERT_NO_THROW(d = readTable(object));
  ASSERT_EQ(d.cells.size(), 2u);
  EXPECT_EQ(d.cells[1].text, L"right");
  EXPECT_EQ(d.rowHeights, std::vector<double>{5});
  EXPECT_EQ(d.style, 0x21u);
}

TEST(DwgTableDamage, CountsBeyondTheObjectAreRejectedBeforeUse) {
  struct Case {
    const char* what;
    std::int32_t columns, rows;
    std::size_t sizes;  // column widths and row heights present
  };
  // Sizes of zero take two bits each: 60000 columns and rows fit in the
  // object, their 3.6e9 cells of at least 18 bits each do not.
  const Case cases[] = {
      {"negative columns", -1, 1, 0},
      {"more columns than bits", std::numeric_limits<std::int32_t>::max(), 1, 0},
      {"a grid of more cells than the object holds", 60000, 60000, 120000},
      {"cells cut short", 3, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string object = tableObject([&](DwgBitWriter& w) {
      w.BS(0x16);
      w.BD3({1, 0, 0});
      w.BL(c.columns);
      w.BL(c.rows);
      for (std::size_t i = 0; i < c.sizes; ++i) w.BD(0);
      for (int i = 0; i < 4; ++i) w.BS(1);  // the start of a cell, then nothing
    });
    EXPECT_THROW(readTable(object), OdError);
  }
}

TEST(DwgTableDamage, ValueSizesBeyondTheObjectAreRejected) {
  for (std::int32_t size : {0x7FFFFFF0, -2}) {
    SCOPED_TRACE(size);
    const std::string object = objectWith([&](DwgBitWriter& w) {
      w.BL(0);  // a value follows
      w.BL(4);  // of text
      w.BL(size);
      w.bytes("ab");
    });
    DwgObjectStreams s(object, 0, DwgVersion::R2000, 30);
    DwgFieldReader r(s);
    DwgTableValue v;
    EXPECT_THROW(dwgFieldsTableValue(r, v), OdError);
  }
}

// The embedded table content of 2010 on: counts of columns, rows, cells
// and contents beyond what the object holds, and rows without a cell per
// column, are rejected before anything is sized by them; a well-formed
// content reads. Texts here are inline (the list does not depend on the
// version but for its texts).
TEST(DwgTableDamage, TableContentCountsAreBoundedByTheObject) {
  constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* what;
    std::int32_t columns, rows, cells, contents;
    bool reads;
  };
  const Case cases[] = {
      {"well formed", 2, 1, 2, 0, true},
      {"more columns than bits", kHuge, 1, 1, 0, false},
      {"more rows than bits", 1, kHuge, 1, 0, false},
      {"a row short of a cell", 2, 1, 1, 0, false},
      {"a row of more cells than its columns", 1, 1, 60000, 0, false},
      {"more contents than bits", 1, 1, 1, kHuge, false},
      {"negative contents", 1, 1, 1, -1, false},
  };
  auto cellStyle = [](DwgBitWriter& w, std::int32_t type) {
    w.BL(type);
    w.BS(0);  // no data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string object = objectWith([&](DwgBitWriter& w) {
      w.TV(L"");
      w.TV(L"");
      w.BL(c.columns);
      for (std::int32_t i = 0; i < std::min(c.columns, 2); ++i) {
        w.TV(L"");
        w.BL(0);  // custom data
        w.BL(0);  // no items
        cellStyle(w, 3);
        w.BL(0);
        w.BD(2.5);
      }
      w.BL(c.rows);
      for (std::int32_t i = 0; i < std::min(c.rows, 1); ++i) {
        w.BL(c.cells);
        for (std::int32_t j = 0; j < std::min(c.cells, 2); ++j) {
          w.BL(0);
          w.TV(L"");
          w.BL(0);
          w.BL(0);
          w.BL(0);  // no link
          w.BL(j == 0 ? c.contents : 0);
          cellStyle(w, 1);
          w.BL(0);
          w.BL(0);  // no geometry
        }
        w.BL(0);
        w.BL(0);
        cellStyle(w, 2);
        w.BL(0);
        w.BD(1.5);
      }
      w.BL(0);  // no fields
      cellStyle(w, 4);
      w.BL(0);  // no merged ranges
    });
    DwgObjectStreams st(object, 0, DwgVersion::R2000, 30);
    DwgFieldReader r(st);
    DwgTableContentData d;
    if (!c.reads) {
      EXPECT_THROW(dwgFieldsTableContent(r, d), OdError);
      continue;
    }
    ASSERT_NO_THROW(dwgFieldsTableContent(r, d));
    ASSERT_EQ(d.columns.size(), 2u);
    ASSERT_EQ(d.rows.size(), 1u);
    EXPECT_EQ(d.rows[0].cells.size(), 2u);
    EXPECT_EQ(d.rows[0].height, 1.5);
    EXPECT_EQ(d.style, 0x20u);  // the first reference
  }
}

// A table the file cannot hold as the database keeps it is left out with
// its note; one with fewer cells than its grid gets empty ones.
TEST(DwgTableWriteHostile, TablesThatDoNotFitAreLeftOut) {
  struct Case {
    const char* what;
    void (*bend)(OdDbTable&);
    bool written;
  };
  const Case cases[] = {
      {"as read", [](OdDbTable&) {}, true},
      {"more cells than its grid", [](OdDbTable& t) { t.cells().append(OdDbTableCell()); }, false},
      {"no rows", [](OdDbTable& t) { t.rowHeights().clear(); }, false},
      {"a row height beyond range", [](OdDbTable& t) { t.rowHeights()[0] = std::nan(""); }, false},
      {"a merge beyond any grid", [](OdDbTable& t) { t.cells()[0].mergedWidth = 1u << 30; }, false},
      {"a text height beyond range", [](OdDbTable& t) { t.cells()[0].textHeight = 1e308; }, false},
      {"fewer cells than its grid", [](OdDbTable& t) { t.cells().resize(4); }, true},
      {"a style of another kind", [](OdDbTable& t) { t.setTableStyle(t.database()->getLayerTableId()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OdDbDatabasePtr src;
    ASSERT_NO_THROW(src = readSample("dxf", "sample_AC1018_ascii.dxf"));
    OdDbObjectPtr keep;
    auto* t = const_cast<OdDbTable*>(tableOf(*src, "528", keep));
    ASSERT_NE(t, nullptr);
    c.bend(*t);
    for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18}) {
      std::vector<std::string> notes;
      OdDbDatabasePtr back;
      ASSERT_NO_THROW(back = writeAndRead(*src, version, notes));
      const auto got = tables(*back);
      EXPECT_EQ(got.count("528"), c.written ? 1u : 0u);
      EXPECT_EQ(got.count("A35"), 1u);
      EXPECT_EQ(noted(notes, "1 ACAD_TABLE not written to DWG"), !c.written);
      if (!c.written || !got.count("528")) continue;
      OdDbObjectPtr keepBack;
      const OdDbTable* b = tableOf(*back, "528", keepBack);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->cells().size(), std::size_t(b->numRows()) * b->numColumns());
      EXPECT_EQ(b->textString(0, 0), t->textString(0, 0));
    }
  }
}

// A table style whose groups do not fit is left out and named, and so are
// the tables that refer to it: neither is written half-formed.
TEST(DwgTableWriteHostile, AStyleThatDoesNotFitLeavesItsTablesOut) {
  struct Damage {
    const char* what;
    int code;
    const char* value;  // null: every group of the code is removed
  };
  const Damage damages[] = {
      {"a text height that is not a number", 140, "abc"},
      {"no row styles", 7, nullptr},
      {"a colour beyond the indexes", 62, "999"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    OdDbDatabasePtr src;
    ASSERT_NO_THROW(src = readSample("dxf", "sample_AC1018_ascii.dxf"));
    OdDbObjectPtr style = src->getOdDbObjectId(OdDbHandle(0x87), false).openObject();
    auto* p = style ? OdDbProxyObject::cast(style.get()) : nullptr;
    ASSERT_NE(p, nullptr);
    auto& gs = p->groups();
    if (d.value) {
      auto g = std::find_if(gs.begin(), gs.end(), [&](const OdDbDxfGroup& x) { return x.code == d.code; });
      ASSERT_NE(g, gs.end());
      g->value = d.value;
    } else {
      gs.erase(std::remove_if(gs.begin(), gs.end(), [&](const OdDbDxfGroup& x) { return x.code == d.code; }), gs.end());
    }
    std::vector<std::string> notes;
    OdDbDatabasePtr back;
    ASSERT_NO_THROW(back = writeAndRead(*src, OdDb::vAC18, notes));
    EXPECT_TRUE(noted(notes, "1 TABLESTYLE (proxy) not written to DWG"));
    EXPECT_TRUE(noted(notes, "2 ACAD_TABLE not written to DWG"));
    EXPECT_TRUE(tables(*back).empty());
    EXPECT_EQ(styleText(back->getOdDbObjectId(OdDbHandle(0x87), false), true), "no table style");
  }
}

}  // namespace
