// The DXF writer: every sample read, written (text and binary, its own
// version and others) and read again keeps its blocks and entity counts,
// handles, layers, layouts and header values; hostile texts keep the group
// structure and read back the same; numbers read back exactly.
#include "DxfReader.h"
#include "DxfWriter.h"
#include "OdDbAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using Counts = std::map<std::pair<std::string, std::string>, int>;

// Entities per block and kind, of the kinds the writer writes.
Counts countEntities(OdDbDatabase& db) {
  Counts counts;
  auto blocks = odOpen<OdDbBlockTable>(db.getBlockTableId());
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    for (auto e = block->newIterator(); !e->done(); e->step()) {
      OdDbEntityPtr ent = e->entity();
      if (!odDxfWriterWrites(ent.get())) continue;
      std::string kind = ent->isA()->name().toUtf8();
      if (auto proxy = OdDbProxyEntity::cast(ent.get())) kind = proxy->originalDxfName().toUtf8();
      ++counts[{block->getName().toUtf8(), kind}];
    }
  }
  return counts;
}

std::set<OdUInt64> entityHandles(OdDbDatabase& db) {
  std::set<OdUInt64> handles;
  auto blocks = odOpen<OdDbBlockTable>(db.getBlockTableId());
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    for (auto e = block->newIterator(); !e->done(); e->step())
      if (odDxfWriterWrites(e->entity().get())) handles.insert(OdUInt64(e->entity()->getDbHandle()));
  }
  return handles;
}

std::map<std::string, std::pair<OdInt16, bool>> layers(OdDbDatabase& db) {
  std::map<std::string, std::pair<OdInt16, bool>> out;
  auto table = odOpen<OdDbLayerTable>(db.getLayerTableId());
  for (auto it = table->newIterator(); !it->done(); it->step()) {
    auto rec = odOpen<OdDbLayerTableRecord>(it->getRecordId());
    out[rec->getName().toUtf8()] = {rec->colorIndex(), rec->isOff()};
  }
  return out;
}

std::vector<std::string> layoutNames(OdDbDatabase& db) {
  std::vector<std::string> names;
  for (const OdDbObjectId& id : db.layoutIds())
    if (auto l = odOpen<OdDbLayout>(id)) names.push_back(l->getLayoutName().toUtf8());
  return names;
}

OdDbDatabasePtr readDxf(std::string_view bytes) {
  auto db = odMakeObject<OdDbDatabase>();
  odReadDxf(*db, bytes);
  return db;
}

struct RoundTrip {
  std::string file;
  bool binary;
  OdDb::DwgVersion version;  // kDHL_Unknown: the file's own
};

std::string caseName(const ::testing::TestParamInfo<RoundTrip>& info) {
  std::string name = info.param.file.substr(0, info.param.file.find('.'));
  name += info.param.binary ? "_to_binary" : "_to_text";
  if (info.param.version != OdDb::kDHL_Unknown) name += std::string("_as_") + odDwgVersionName(info.param.version);
  return name;
}

std::vector<RoundTrip> roundTrips() {
  std::vector<RoundTrip> cases;
  const std::filesystem::path dir = std::filesystem::path(CVN_SAMPLES_DIR) / "dxf";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".dxf") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    cases.push_back({f, false, OdDb::kDHL_Unknown});
    cases.push_back({f, true, OdDb::kDHL_Unknown});
    // Down to the oldest written version and up to the newest: texts change encoding.
    cases.push_back({f, false, OdDb::vAC15});
    cases.push_back({f, false, OdDb::vAC32});
  }
  return cases;
}

class DxfRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DxfRoundTrip, KeepsTheDrawing) {
  const RoundTrip& c = GetParam();
  const std::string bytes = readFile(std::filesystem::path(CVN_SAMPLES_DIR) / "dxf" / c.file);
  ASSERT_FALSE(bytes.empty());
  OdDbDatabasePtr first = readDxf(bytes);
  const std::string written = odWriteDxf(*first, DxfWriteOptions{c.version, c.binary});
  ASSERT_EQ(odIsBinaryDxf(written), c.binary);
  OdDbDatabasePtr second;
  ASSERT_NO_THROW(second = readDxf(written));

  const OdDb::DwgVersion expectedVersion =
      c.version != OdDb::kDHL_Unknown ? c.version : std::max(first->originalFileVersion(), OdDb::vAC15);
  EXPECT_EQ(second->originalFileVersion(), expectedVersion);
  EXPECT_EQ(countEntities(*second), countEntities(*first));
  EXPECT_EQ(entityHandles(*second), entityHandles(*first));
  EXPECT_EQ(layers(*second), layers(*first));
  EXPECT_EQ(layoutNames(*second), layoutNames(*first));

  EXPECT_EQ(second->getEXTMIN(), first->getEXTMIN());
  EXPECT_EQ(second->getEXTMAX(), first->getEXTMAX());
  EXPECT_EQ(second->getLIMMAX(), first->getLIMMAX());
  EXPECT_EQ(second->getINSUNITS(), first->getINSUNITS());
  EXPECT_EQ(second->getMEASUREMENT(), first->getMEASUREMENT());
  EXPECT_EQ(second->getTILEMODE(), first->getTILEMODE());
  EXPECT_EQ(second->getLTSCALE(), first->getLTSCALE());
  EXPECT_EQ(second->getTEXTSIZE(), first->getTEXTSIZE());
  EXPECT_EQ(second->getLUNITS(), first->getLUNITS());
  EXPECT_EQ(second->getLUPREC(), first->getLUPREC());
  EXPECT_EQ(second->getCLAYER().getHandle(), first->getCLAYER().getHandle());
  EXPECT_EQ(second->getDWGCODEPAGE(), first->getDWGCODEPAGE());
  EXPECT_GE(second->handseed(), first->handseed());

}

INSTANTIATE_TEST_SUITE_P(Samples, DxfRoundTrip, ::testing::ValuesIn(roundTrips()), caseName);

// ---- texts and numbers in a drawing made here ----

OdDbDatabasePtr newDrawing() {
  auto db = odMakeObject<OdDbDatabase>();
  db->createDefaultObjects();
  return db;
}

OdDbBlockTableRecordPtr modelSpace(OdDbDatabase& db) { return odOpen<OdDbBlockTableRecord>(db.getModelSpaceId()); }

struct HostileText {
  const char* name;
  std::wstring text;
};

const HostileText kHostile[] = {
    {"quotes_and_markup", L"say \"hi\" & <b>'x'</b> \\P {\\fArial;}"},
    {"line_ends", L"first\nsecond\r\nthird\rfourth\ttab"},
    {"lone_zero", L"0"},
    {"section_words", L"\nEOF\n  0\nENDSEC"},
    {"non_ascii", L"\u00FCber \u00E9t\u00E9 \u03A9 \u4E2D\u6587"},
    {"emoji", L"smile \U0001F600 end"},
    {"blanks", L"  leading and trailing  "},
};

class HostileTexts : public ::testing::TestWithParam<std::tuple<HostileText, OdDb::DwgVersion, bool>> {};

TEST_P(HostileTexts, SurviveTheRoundTrip) {
  const auto& [hostile, version, binary] = GetParam();
  OdDbDatabasePtr db = newDrawing();
  const OdString value(hostile.text.c_str());
  auto text = odMakeObject<OdDbText>();
  text->setTextString(value);
  text->setHeight(2.5);
  auto mtext = odMakeObject<OdDbMText>();
  mtext->setContents(value + OdString(std::wstring(300, L'x').c_str()));  // more than one chunk
  auto layer = odMakeObject<OdDbLayerTableRecord>();
  layer->setName(OdString(L"Lay\u00E9r \U0001F600"));
  odOpen<OdDbLayerTable>(db->getLayerTableId())->add(layer.get());
  text->setLayer(layer->objectId());
  auto line = odMakeObject<OdDbLine>();
  line->setStartPoint(OdGePoint3d(0.1 + 0.2, 1e-300, -123456789.123456789));
  line->setEndPoint(OdGePoint3d(1.0 / 3.0, 2.5e12 + 0.1, 5e-324));
  auto ms = modelSpace(*db);
  const OdDbHandle textHandle = ms->appendOdDbEntity(text.get()).getHandle();
  const OdDbHandle mtextHandle = ms->appendOdDbEntity(mtext.get()).getHandle();
  const OdDbHandle lineHandle = ms->appendOdDbEntity(line.get()).getHandle();

  const std::string written = odWriteDxf(*db, DxfWriteOptions{version, binary});
  OdDbDatabasePtr back;
  ASSERT_NO_THROW(back = readDxf(written));
  auto t = odOpen<OdDbText>(back->getOdDbObjectId(textHandle));
  auto m = odOpen<OdDbMText>(back->getOdDbObjectId(mtextHandle));
  auto l = odOpen<OdDbLine>(back->getOdDbObjectId(lineHandle));
  ASSERT_TRUE(t && m && l);
  EXPECT_EQ(t->textString(), value);
  EXPECT_EQ(m->contents(), mtext->contents());
  EXPECT_EQ(t->layer(), layer->getName());
  EXPECT_EQ(l->startPoint(), line->startPoint());
  EXPECT_EQ(l->endPoint(), line->endPoint());
  EXPECT_EQ(modelSpace(*back)->numEntities(), 3u);
  if (!binary && version < OdDb::vAC21) {
    // Files before 2007 hold ASCII only.
    for (char ch : written) ASSERT_LT(static_cast<unsigned char>(ch), 0x80);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTexts,
                         ::testing::Combine(::testing::ValuesIn(kHostile),
                                            ::testing::Values(OdDb::vAC15, OdDb::vAC18, OdDb::vAC21, OdDb::vAC32),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  odDwgVersionName(std::get<1>(info.param)) + (std::get<2>(info.param) ? "_binary" : "_text");
                         });

TEST(DxfWriter, WritesTheVersionAsked) {
  OdDbDatabasePtr db = newDrawing();
  for (OdDb::DwgVersion v : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC21, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) {
    OdDbDatabasePtr back = readDxf(odWriteDxf(*db, DxfWriteOptions{v, false}));
    EXPECT_EQ(back->getACADVER(), OdString(odDwgVersionName(v)));
  }
}

TEST(DxfWriter, RefusesVersionsItCannotWrite) {
  OdDbDatabasePtr db = newDrawing();
  EXPECT_THROW(odWriteDxf(*db, DxfWriteOptions{OdDb::DwgVersion(33), false}), OdError);
  EXPECT_THROW(odWriteDxf(*db, DxfWriteOptions{OdDb::DwgVersion(16), false}), OdError);
}

TEST(DxfWriter, GroupCodesAndValuesAlternate) {
  // Every value line follows a line that is a group code, also around a hostile text.
  OdDbDatabasePtr db = newDrawing();
  auto text = odMakeObject<OdDbText>();
  text->setTextString(OdString(L"0\nSECTION\n2\nENTITIES"));
  modelSpace(*db)->appendOdDbEntity(text.get());
  const std::string written = odWriteDxf(*db, DxfWriteOptions{OdDb::vAC32, false});
  std::size_t lines = 0, sections = 0;
  std::size_t pos = 0;
  while (pos < written.size()) {
    std::size_t end = written.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = written.substr(pos, end - pos);
    if (lines % 2 == 0) {
      ASSERT_FALSE(line.empty());
      ASSERT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) { return ch == ' ' || ch == '-' || std::isdigit(static_cast<unsigned char>(ch)); })) << line;
    } else if (line == "SECTION") {
      ++sections;
    }
    ++lines;
    pos = end + 2;
  }
  EXPECT_EQ(lines % 2, 0u);
  EXPECT_EQ(sections, 6u);
}
}  // namespace
