// A leader's hook line through DXF -> DWG -> read. DWG files keep neither the
// hook line's point nor a flag saying there is one: the reader draws it for
// a leader whose text names the leader among its reactors and whose last
// segment is slanted, so the writer ties each leader's text to it exactly
// when the leader has a hook line. A leader comes back with the hook line it
// had, and without one when it had none, whatever its text listed.
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "OdDbDatabase.h"
#include "OdDbLeaders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HookCase {
  const char* name;
  const char* vertices;  // DXF groups 10/20/30 of each vertex
  bool hookLine;         // DXF group 75
  bool textNamesLeader;  // the MTEXT lists the leader among its reactors
};

// The style's arrowhead is 0.18 long: the hook line's point sits that far
// before the last vertex.
const HookCase kCases[] = {
    {"SlantedWithoutHook", "10\n8\n20\n2\n30\n0\n10\n10\n20\n5\n30\n0\n10\n12\n20\n6\n30\n0\n", false, false},
    {"SlantedWithoutHookTextNamesLeader", "10\n8\n20\n2\n30\n0\n10\n10\n20\n5\n30\n0\n10\n12\n20\n6\n30\n0\n", false,
     true},
    {"HorizontalWithoutHook", "10\n8\n20\n2\n30\n0\n10\n10\n20\n6\n30\n0\n10\n12\n20\n6\n30\n0\n", false, true},
    {"SlantedWithHook", "10\n8\n20\n2\n30\n0\n10\n10\n20\n5\n30\n0\n10\n11.82\n20\n6\n30\n0\n10\n12\n20\n6\n30\n0\n",
     true, true},
    {"SlantedWithHookTextSilent",
     "10\n8\n20\n2\n30\n0\n10\n10\n20\n5\n30\n0\n10\n11.82\n20\n6\n30\n0\n10\n12\n20\n6\n30\n0\n", true, false},
};

std::string drawing(const HookCase& c) {
  std::string s =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n70\n1\n0\nDIMSTYLE\n2\nStandard\n70\n0\n41\n0.18\n"
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nMTEXT\n5\n8C\n";
  if (c.textNamesLeader) s += "102\n{ACAD_REACTORS\n330\n8D\n102\n}\n";
  s += "8\n0\n10\n12\n20\n6\n30\n0\n40\n0.5\n71\n1\n1\nNote\n";
  s += "0\nLEADER\n5\n8D\n8\n0\n3\nStandard\n73\n0\n";
  if (c.hookLine) s += "75\n1\n";
  s += c.vertices;
  s += "340\n8C\n0\nENDSEC\n0\nEOF\n";
  return s;
}

OdDbLeaderPtr leaderOf(OdDbDatabase& db) { return odOpen<OdDbLeader>(db.getOdDbObjectId(OdDbHandle(OdUInt64(0x8D)))); }

std::string pointsText(const OdDbLeader& l) {
  std::string s;
  for (const OdGePoint3d& p : l.vertices())
    s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
  return s;
}

class DwgLeaderHook : public ::testing::TestWithParam<HookCase> {};

TEST_P(DwgLeaderHook, ComesBackThroughEveryWrittenVersion) {
  auto src = odMakeObject<OdDbDatabase>();
  ASSERT_NO_THROW(odReadDxf(*src, drawing(GetParam()), nullptr));
  OdDbLeaderPtr want = leaderOf(*src);
  ASSERT_TRUE(want);
  ASSERT_EQ(want->hasHookLine(), GetParam().hookLine);
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32}) {
    SCOPED_TRACE(std::to_string(int(version)));
    DwgWriteOptions options;
    options.version = version;
    auto back = odMakeObject<OdDbDatabase>();
    ASSERT_NO_THROW(odReadDwg(*back, odWriteDwg(*src, options).bytes, nullptr));
    OdDbLeaderPtr got = leaderOf(*back);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->hasHookLine(), GetParam().hookLine);
    EXPECT_EQ(pointsText(*got), pointsText(*want));
    OdGeExtents3d a, b;
    ASSERT_EQ(want->getGeomExtents(a), eOk);
    ASSERT_EQ(got->getGeomExtents(b), eOk);
    EXPECT_TRUE(a.minPoint().isEqualTo(b.minPoint()) && a.maxPoint().isEqualTo(b.maxPoint()));
  }
}

INSTANTIATE_TEST_SUITE_P(Leaders, DwgLeaderHook, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
