// The DXF writer: every sample read, written (text and binary, its own
// version and others) and read again keeps its blocks and entity counts
// (every kind), handles, layers, layouts, header values and the key fields
// of the structured kinds (hatches, dimensions, splines, leaders, tables,
// images, viewports, solids...); ezdxf reads what is written without
// errors and finds the sample's entities in it; hostile texts keep the
// group structure and read back the same; numbers read back exactly.
#include "RunCommand.h"
#include "DxfReader.h"
#include "DxfTokenizer.h"
#include "DxfWriter.h"
#include "DwgReader.h"
#include "OdDbAll.h"
#include "OdMdRecords.h"
#include "OdMdSectionData.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include "ReadFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {
using Counts = std::map<std::pair<std::string, std::string>, int>;

// Entities per block and kind, every kind.
Counts countEntities(OdDbDatabase& db) {
  Counts counts;
  auto blocks = odOpen<OdDbBlockTable>(db.getBlockTableId());
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    for (auto e = block->newIterator(); !e->done(); e->step()) {
      OdDbEntityPtr ent = e->entity();
      std::string kind = ent->isA()->name().toUtf8();
      // A proxy kept without its groups (from a DWG file) is written as a proxy entity.
      if (auto proxy = OdDbProxyEntity::cast(ent.get()))
        kind = proxy->groups().empty() ? "ACAD_PROXY_ENTITY" : proxy->originalDxfName().toUtf8();
      ++counts[{block->getName().toUtf8(), kind}];
    }
  }
  return counts;
}

// Kinds of the entities the writer leaves out.
std::set<std::string> unwrittenKinds(OdDbDatabase& db) {
  std::set<std::string> kinds;
  auto blocks = odOpen<OdDbBlockTable>(db.getBlockTableId());
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    for (auto e = block->newIterator(); !e->done(); e->step())
      if (!odDxfWriterWrites(e->entity().get())) kinds.insert(e->entity()->isA()->name().toUtf8());
  }
  return kinds;
}

// The key fields of one entity: texts compared exactly, numbers within a
// rounding error (points kept in an object coordinate system go through
// a change of coordinates each way).
struct Fields {
  std::vector<std::string> texts;
  std::vector<double> numbers;
  Fields& operator<<(const std::string& t) {
    texts.push_back(t);
    return *this;
  }
  Fields& operator<<(const OdString& t) {
    texts.push_back(t.toUtf8());
    return *this;
  }
  Fields& operator<<(double v) {
    numbers.push_back(v);
    return *this;
  }
  Fields& operator<<(const OdGePoint3d& p) { return *this << p.x << p.y << p.z; }
  Fields& operator<<(const OdGeVector3d& v) { return *this << v.x << v.y << v.z; }
  Fields& operator<<(const OdGePoint2d& p) { return *this << p.x << p.y; }
  Fields& name(OdDbObjectId id) {
    auto rec = odOpen<OdDbSymbolTableRecord>(id);
    return *this << (rec ? rec->getName().toUtf8() : std::string("-"));
  }
};

bool operator==(const Fields& a, const Fields& b) {
  if (a.texts != b.texts || a.numbers.size() != b.numbers.size()) return false;
  for (std::size_t i = 0; i < a.numbers.size(); ++i)
    if (std::fabs(a.numbers[i] - b.numbers[i]) > 1e-9 * std::max(1.0, std::fabs(a.numbers[i]))) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, const Fields& f) {
  for (const std::string& t : f.texts) os << '"' << t << "\" ";
  for (double v : f.numbers) os << v << ' ';
  return os;
}

void hatchFields(Fields& f, const OdDbHatch* h) {
  f << h->patternName() << std::to_string(h->numLoops()) << std::to_string(h->isSolidFill())
    << std::to_string(h->patternType()) << h->patternAngle() << h->patternScale() << h->elevation() << h->normal()
    << double(h->patternLines().size());
  for (const OdDbHatchLoop& l : h->loops()) {
    f << std::to_string(l.type) << double(l.vertices.size()) << double(l.bulges.size()) << double(l.edges.size())
      << double(l.sourceIds.size());
    for (const OdGePoint2d& p : l.vertices) f << p;
    for (double b : l.bulges) f << b;
    for (const OdDbHatchEdge& e : l.edges) {
      f << std::to_string(int(e.kind)) << e.start << e.end << e.center << e.radius << e.ratio << e.startAngle
        << e.endAngle << double(e.knots.size()) << double(e.controlPoints.size()) << double(e.fitPoints.size());
      for (const OdGePoint2d& p : e.controlPoints) f << p;
    }
  }
  for (const OdDbHatchPatternLine& line : h->patternLines()) {
    f << line.angle << line.basePoint << line.offset.x << line.offset.y << double(line.dashes.size());
    for (double d : line.dashes) f << d;
  }
}

void dimensionFields(Fields& f, const OdDbDimension* d) {
  f.name(d->dimBlockId()).name(d->dimensionStyle());
  f << std::to_string(d->dimTypeFlags()) << d->dimensionText() << d->textPosition() << d->dimBlockPosition()
    << d->measurement() << d->normal();
  if (auto* e = OdDbRotatedDimension::cast(d))
    f << e->xLine1Point() << e->xLine2Point() << e->dimLinePoint() << e->rotation();
  else if (auto* e = OdDbAlignedDimension::cast(d)) f << e->xLine1Point() << e->xLine2Point() << e->dimLinePoint();
  else if (auto* e = OdDb2LineAngularDimension::cast(d))
    f << e->xLine1Start() << e->xLine1End() << e->xLine2Start() << e->xLine2End() << e->arcPoint();
  else if (auto* e = OdDb3PointAngularDimension::cast(d))
    f << e->centerPoint() << e->xLine1Point() << e->xLine2Point() << e->arcPoint();
  else if (auto* e = OdDbDiametricDimension::cast(d)) f << e->chordPoint() << e->farChordPoint() << e->leaderLength();
  else if (auto* e = OdDbRadialDimension::cast(d)) f << e->center() << e->chordPoint() << e->leaderLength();
  else if (auto* e = OdDbOrdinateDimension::cast(d)) f << e->origin() << e->definingPoint() << e->leaderEndPoint();
  else if (auto* e = OdDbArcDimension::cast(d))
    f << e->centerPoint() << e->xLine1Point() << e->xLine2Point() << e->arcPoint() << e->arcStartParam()
      << e->arcEndParam();
}

// Key fields of the kinds with structures of their own; nothing for the others.
Fields keyFields(const OdDbEntity* ent, const OdMdSectionIndex* section, bool binaryKept) {
  Fields f;
  if (auto* h = OdDbHatch::cast(ent)) hatchFields(f, h);
  else if (auto* d = OdDbDimension::cast(ent)) dimensionFields(f, d);
  else if (auto* s = OdDbSpline::cast(ent)) {
    f << std::to_string(s->degree()) << std::to_string(s->flags()) << double(s->knots().size())
      << double(s->weights().size());
    for (const OdGePoint3d& p : s->controlPoints()) f << p;
    for (const OdGePoint3d& p : s->fitPoints()) f << p;
    for (double k : s->knots()) f << k;
  } else if (auto* l = OdDbLeader::cast(ent)) {
    f.name(l->dimensionStyle()) << std::to_string(l->annoType()) << std::to_string(l->hasArrowHead());
    for (const OdGePoint3d& p : l->vertices()) f << p;
  } else if (auto* m = OdDbMLeader::cast(ent)) {
    const OdDbMLeaderContext& c = m->context();
    f << c.text << std::to_string(m->contentType()) << c.textLocation << c.contentBasePoint << double(c.roots.size());
    for (const OdDbMLeaderRoot& r : c.roots) {
      f << r.connectionPoint << double(r.lines.size());
      for (const OdDbMLeaderLine& line : r.lines)
        for (const OdGePoint3d& p : line.points) f << p;
    }
  } else if (auto* v = OdDbViewport::cast(ent)) {
    f << v->centerPoint() << v->width() << v->height() << v->viewCenter() << v->viewHeight() << v->viewTarget()
      << std::to_string(v->number()) << std::to_string(v->isOn());
  } else if (auto* i = OdDbRasterImage::cast(ent)) {
    f << i->origin() << i->uVector() << i->vVector() << i->imageSize().x << i->imageSize().y
      << double(i->clipBoundary().size());
    auto def = odOpen<OdDbRasterImageDef>(i->imageDefId());
    f << (def ? def->sourceFileName() : OdString(L"-"));
  } else if (auto* ml = OdDbMline::cast(ent)) {
    auto style = odOpen<OdDbMlineStyle>(ml->style());
    f << (style ? style->name() : OdString(L"-")) << ml->startPoint() << ml->scale() << double(ml->numVertices());
    for (const OdDbMlineVertex& vx : ml->vertices()) f << vx.position << double(vx.elementParams.size());
  } else if (auto* sh = OdDbShape::cast(ent)) {
    f << sh->name() << sh->position() << sh->size();
  } else if (auto* t = OdDbFcf::cast(ent)) {
    f << t->text() << t->location();
  } else if (auto* tb = OdDbTable::cast(ent)) {
    f.name(tb->blockTableRecord()) << tb->position() << double(tb->numRows()) << double(tb->numColumns());
    for (unsigned r = 0; r < tb->numRows(); ++r)
      for (unsigned c = 0; c < tb->numColumns(); ++c) f << tb->textString(r, c);
  } else if (auto* me = OdDbSubDMesh::cast(ent)) {
    f << double(me->vertices().size()) << double(me->faceList().size()) << double(me->edgeList().size());
  } else if (auto* mg = OdDbModelerGeometry::cast(ent)) {
    // Files from 2013 on keep the data in their ACDSDATA section, text as
    // plain text; older ones keep text in the entity, in the DXF cipher. The
    // binary form (which DWG files from 2004 on may hold) has no DXF text
    // form: files before 2013 leave it out, so it is expected back empty.
    std::string data = mg->acisData();
    if (data.empty() && section) data = section->dataOf(OdUInt64(ent->getDbHandle()));
    if (OdMd::isBinary(data)) f << (binaryKept ? data : std::string());
    else f << (OdMd::isCiphered(data) ? OdMd::decipher(data) : data);
  }
  return f;
}

// Key fields per entity handle; binaryKept: whether the file keeps binary modeler data.
std::map<OdUInt64, Fields> entityFields(OdDbDatabase& db, bool binaryKept) {
  const OdMdSectionIndex section(db.acdsData());
  std::map<OdUInt64, Fields> out;
  auto blocks = odOpen<OdDbBlockTable>(db.getBlockTableId());
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    for (auto e = block->newIterator(); !e->done(); e->step()) {
      OdDbEntityPtr ent = e->entity();
      Fields f = keyFields(ent.get(), &section, binaryKept);
      if (!f.texts.empty() || !f.numbers.empty()) out[OdUInt64(ent->getDbHandle())] = std::move(f);
    }
  }
  return out;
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

// Groups kept as text, numbers as numbers (text files pad them, binary ones do not).
std::vector<std::pair<int, std::string>> groupValues(const OdDbDatabase::KeptGroups& groups) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& [code, value] : groups) {
    double d = 0;
    const DxfValueKind kind = dxfValueKind(code);
    const bool number =
        code != 0 && kind != DxfValueKind::kString && kind != DxfValueKind::kBinary && kind != DxfValueKind::kHandle;
    if (number && dxfParseDouble(value, d)) {
      char buf[40];
      out.emplace_back(code, std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr));
    } else {
      out.emplace_back(code, value);
    }
  }
  return out;
}

struct RoundTrip {
  std::string file;  // below the samples folder: dxf/... or dwg/...
  bool binary;
  OdDb::DwgVersion version;  // kDHL_Unknown: the file's own
};

std::string caseName(const ::testing::TestParamInfo<RoundTrip>& info) {
  const std::filesystem::path file(info.param.file);
  std::string name = file.stem().string() + (file.extension() == ".dwg" ? "_dwg" : "");
  name += info.param.binary ? "_to_binary" : "_to_text";
  if (info.param.version != OdDb::kDHL_Unknown) name += std::string("_as_") + odDwgVersionName(info.param.version);
  return name;
}

// The samples: every DXF and DWG file.
std::vector<std::string> sampleFiles() {
  std::vector<std::string> files;
  for (const char* kind : {"dxf", "dwg"}) {
    const std::filesystem::path dir = std::filesystem::path(CVN_SAMPLES_DIR) / kind;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == "." + std::string(kind)) files.push_back(std::string(kind) + "/" + name);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<RoundTrip> roundTrips() {
  std::vector<RoundTrip> cases;
  for (const std::string& f : sampleFiles()) {
    cases.push_back({f, false, OdDb::kDHL_Unknown});
    cases.push_back({f, true, OdDb::kDHL_Unknown});
    // Down to the oldest written version and up to the newest: texts change encoding.
    cases.push_back({f, false, OdDb::vAC15});
    cases.push_back({f, false, OdDb::vAC32});
  }
  return cases;
}

OdDbDatabasePtr readSample(const std::string& file) {
  const std::string bytes = cvntest::readFile(std::filesystem::path(CVN_SAMPLES_DIR) / file);
  if (std::filesystem::path(file).extension() == ".dxf") return readDxf(bytes);
  auto db = odMakeObject<OdDbDatabase>();
  odReadDwg(*db, bytes, nullptr);
  return db;
}

class DxfRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DxfRoundTrip, KeepsTheDrawing) {
  const RoundTrip& c = GetParam();
  OdDbDatabasePtr first = readSample(c.file);
  const std::string written = odWriteDxf(*first, DxfWriteOptions{c.version, c.binary});
  ASSERT_EQ(odIsBinaryDxf(written), c.binary);
  OdDbDatabasePtr second;
  ASSERT_NO_THROW(second = readDxf(written));

  const OdDb::DwgVersion expectedVersion =
      c.version != OdDb::kDHL_Unknown ? c.version : std::max(first->originalFileVersion(), OdDb::vAC15);
  EXPECT_EQ(second->originalFileVersion(), expectedVersion);
  EXPECT_EQ(unwrittenKinds(*first), std::set<std::string>());
  EXPECT_EQ(countEntities(*second), countEntities(*first));
  EXPECT_EQ(entityHandles(*second), entityHandles(*first));
  const bool binaryKept = expectedVersion >= OdDb::vAC27;
  const auto fieldsBefore = entityFields(*first, binaryKept), fieldsAfter = entityFields(*second, binaryKept);
  EXPECT_FALSE(fieldsBefore.empty());
  for (const auto& [handle, fields] : fieldsBefore) {
    auto found = fieldsAfter.find(handle);
    ASSERT_NE(found, fieldsAfter.end()) << std::hex << handle;
    EXPECT_EQ(found->second, fields) << "entity " << std::hex << handle;
  }
  EXPECT_EQ(layers(*second), layers(*first));
  EXPECT_EQ(layoutNames(*second), layoutNames(*first));

  // The solids' data section of DXF files from 2013 on comes back as read;
  // one is made for the binary data of DWG files (the key fields above
  // compare the data by handle).
  if (expectedVersion >= OdDb::vAC27 && first->originalFileVersion() >= OdDb::vAC27 &&
      std::filesystem::path(c.file).extension() == ".dxf") {
    EXPECT_FALSE(first->acdsData().empty());
    EXPECT_EQ(groupValues(second->acdsData()), groupValues(first->acdsData()));
  }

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

// ---- an independent reader ----

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

using cvntest::haveEzdxf;
using cvntest::kPython;
using cvntest::runCommand;

class DxfReadByEzdxf : public ::testing::TestWithParam<RoundTrip> {};

// ezdxf reads the written file without errors, finds every entity the sample
// lists per block, the same counts as in the sample, and the same hatches,
// dimensions and splines.
TEST_P(DxfReadByEzdxf, FindsTheSamplesEntities) {
  if (!haveEzdxf()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const RoundTrip& c = GetParam();
  const std::filesystem::path source = std::filesystem::path(CVN_SAMPLES_DIR) / c.file;
  OdDbDatabasePtr db = readDxf(cvntest::readFile(source));
  cvntest::ScratchDir dir("dxf_ezdxf");
  const std::filesystem::path written = dir / "written.dxf";
  {
    std::ofstream out(written, std::ios::binary);
    out << odWriteDxf(*db, DxfWriteOptions{c.version, c.binary});
  }
  const std::filesystem::path script = std::filesystem::path(CVN_FIXTURES_DIR) / ".." / "e2e" / "dxf_compare.py";
  const auto [output, status] =
      runCommand(std::string(kPython) + " " + quoted(script) + " " + quoted(written) + " --source " + quoted(source) +
                 " --expected " + quoted(std::filesystem::path(CVN_SAMPLES_DIR) / "expected-entities.csv") +
                 " --name " + source.filename().string());
  EXPECT_EQ(status, 0) << output;
}

std::vector<RoundTrip> ezdxfCases() {
  std::vector<RoundTrip> cases;
  // The DXF samples, which ezdxf reads too (the DWG ones go through the program end to end),
  // in their own version and written down and up to the oldest and newest.
  for (const RoundTrip& r : roundTrips())
    if (std::filesystem::path(r.file).extension() == ".dxf") cases.push_back(r);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Samples, DxfReadByEzdxf, ::testing::ValuesIn(ezdxfCases()), caseName);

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
                                  odDwgVersionName(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) ? "_binary" : "_text");
                         });

// Header variables and groups of unknown kinds read from a binary file
// are kept as text; they come back with every digit.
TEST(DxfWriter, BinaryNumbersKeptAsTextReadBackExactly) {
  auto lines = [](std::initializer_list<const char*> items) {
    std::string out;
    for (const char* item : items) out += std::string(item) + "\n";
    return out;
  };
  const std::string text = lines({"0",   "SECTION",  "2",   "HEADER",       "9",   "$ACADVER",
                                  "1",   "AC1015",   "9",   "$USERR1",      "40",  "0.30000000000000004",
                                  "9",   "$USERR2",  "40",  "1e-7",         "9",   "$UCSORG",
                                  "10",  "1e-9",     "20",  "2.000000001",  "30",  "-3.5",
                                  "0",   "ENDSEC",   "0",   "SECTION",      "2",   "ENTITIES",
                                  "0",   "MYENTITY", "5",   "1F0",          "100", "AcDbEntity",
                                  "8",   "0",        "100", "AcDbMyEntity", "40",  "123456789.123456789",
                                  "41",  "5e-324",   "90",  "2147483647",   "160", "9007199254740993",
                                  "310", "00FF10",   "0",   "ENDSEC",       "0",   "EOF"});
  OdDbDatabasePtr first = readDxf(text);
  // Through a binary file and back to text, twice read.
  OdDbDatabasePtr viaBinary = readDxf(odWriteDxf(*first, DxfWriteOptions{OdDb::vAC15, true}));
  OdDbDatabasePtr back = readDxf(odWriteDxf(*viaBinary, DxfWriteOptions{OdDb::vAC15, false}));
  for (OdDbDatabase* db : {viaBinary.get(), back.get()}) {
    const auto& vars = db->otherHeaderVars();
    auto number = [](const std::string& s) {
      double d = 0;
      EXPECT_TRUE(dxfParseDouble(s, d)) << s;
      return d;
    };
    ASSERT_TRUE(vars.count("USERR1") && vars.count("USERR2") && vars.count("UCSORG"));
    EXPECT_EQ(number(vars.at("USERR1")), 0.30000000000000004);
    EXPECT_EQ(number(vars.at("USERR2")), 1e-7);
    EXPECT_EQ(number(vars.at("UCSORG")), 1e-9);
    const auto& rest = db->otherHeaderVarRest("UCSORG");
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].first, 20);
    EXPECT_EQ(number(rest[0].second), 2.000000001);
    EXPECT_EQ(number(rest[1].second), -3.5);

    auto proxy = odOpen<OdDbProxyEntity>(db->getOdDbObjectId(OdDbHandle(0x1F0)));
    ASSERT_TRUE(proxy);
    std::map<int, std::string> groups;
    for (const OdDbDxfGroup& g : proxy->groups()) groups[g.code] = g.value;
    EXPECT_EQ(number(groups[40]), 123456789.123456789);
    EXPECT_EQ(number(groups[41]), 5e-324);
    EXPECT_EQ(groups[90], "2147483647");
    EXPECT_EQ(groups[160], "9007199254740993");
    EXPECT_EQ(groups[310], "00FF10");
  }
}

TEST(DxfWriter, WritesTheVersionAsked) {
  OdDbDatabasePtr db = newDrawing();
  for (OdDb::DwgVersion v : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC21, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) {
    OdDbDatabasePtr back = readDxf(odWriteDxf(*db, DxfWriteOptions{v, false}));
    EXPECT_EQ(back->getACADVER(), OdString(odDwgVersionName(v)));
  }
}

// A view's aspect ratio is written as its width over its height; a height
// tiny beside the width gives a ratio beyond what the reader takes, which is
// written at the limit, so that the file reads back.
TEST(DxfWriter, ViewportAspectRatioStaysWithinWhatTheReaderTakes) {
  for (double height : {-1.0e-305, 1.0e-310, 2.0}) {
    OdDbDatabasePtr db = newDrawing();
    auto table = odOpen<OdDbViewportTable>(db->getViewportTableId());
    auto active = odOpen<OdDbViewportTableRecord>(table->getActiveViewportId());
    ASSERT_TRUE(active);
    active->setHeight(height);
    active->setWidth(13.4);
    OdDbDatabasePtr back;
    ASSERT_NO_THROW(back = readDxf(odWriteDxf(*db, DxfWriteOptions{OdDb::vAC15, false}))) << height;
    auto backActive =
        odOpen<OdDbViewportTableRecord>(odOpen<OdDbViewportTable>(back->getViewportTableId())->getActiveViewportId());
    ASSERT_TRUE(backActive);
    EXPECT_EQ(backActive->height(), height);
    if (height == 2.0) { EXPECT_DOUBLE_EQ(backActive->width(), 13.4); }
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
      ASSERT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) {
        return ch == ' ' || ch == '-' || std::isdigit(static_cast<unsigned char>(ch));
      })) << line;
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
