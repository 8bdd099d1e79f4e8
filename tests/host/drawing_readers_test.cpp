// Kit start-up gives the host services the DWG and DXF readers: files are
// read by their bytes, whatever their names say.
#include "OdDbAll.h"
#include "OdKitInit.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

class DrawingReadersTest : public ::testing::Test {
 protected:
  void SetUp() override { odInitialize(&services); }
  void TearDown() override { odUninitialize(); }
  static fs::path sample(const std::string& name) { return fs::path(CVN_SAMPLES_DIR) / name; }
  OdStaticRxObject<ExHostAppServices> services;
};

TEST_F(DrawingReadersTest, FormatIsChosenByTheBytes) {
  struct Case {
    std::string sample;
    OdDb::DwgVersion version;
  };
  const Case cases[] = {
      {"dxf/sample_AC1009_ascii.dxf", OdDb::vAC09},
      {"dwg/sample_AC1015.dwg", OdDb::vAC15},
      {"dwg/sample_AC1032.dwg", OdDb::vAC32},
  };
  const cvntest::ScratchDir scratch("kithost_readers");
  for (const Case& c : cases) {
    // Under a name that says the other format: the bytes decide.
    const fs::path misnamed =
        scratch.path() / (fs::path(c.sample).extension() == ".dwg" ? "drawing.dxf" : "drawing.dwg");
    fs::copy_file(sample(c.sample), misnamed, fs::copy_options::overwrite_existing);
    for (const fs::path& path : {sample(c.sample), misnamed}) {
      auto db = services.readFile(OdString(path.string()));
      ASSERT_TRUE(db) << path;
      EXPECT_EQ(db->originalFileVersion(), c.version) << path;
      EXPECT_EQ(db->appServices(), &services);
    }
  }
}

TEST_F(DrawingReadersTest, DamagedOrForeignFilesThrow) {
  const cvntest::ScratchDir scratch("kithost_damaged");
  const fs::path junk = scratch.path() / "junk.dwg";
  std::ofstream(junk, std::ios::binary) << "AC1015 this is no drawing";
  EXPECT_THROW(services.readFile(OdString(junk.string())), OdError);
  EXPECT_THROW(services.readFile(L"/nonexistent/drawing.dxf"), OdError);
  // The DXF reader takes what is not DWG, and says it is no DXF either.
  const fs::path text = scratch.path() / "notes.dxf";
  std::ofstream(text) << "just some notes\n";
  EXPECT_THROW(services.readFile(OdString(text.string())), OdError);
}
// A file large enough that the pages the reader has gone past are let go
// while it reads reads the same as its bytes held in memory.
TEST_F(DrawingReadersTest, LargeFileReadByNameEqualsItsBytesInMemory) {
  const cvntest::ScratchDir scratch("kithost_large");
  const fs::path path = scratch.path() / "large.dxf";
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  constexpr int kLines = 120000;  // about 12 MB
  for (int i = 0; i < kLines; ++i) {
    const std::string n = std::to_string(i);
    text += "0\nLINE\n8\nL" + std::to_string(i % 7) + "\n10\n" + n + ".25\n20\n-" + n + ".5\n30\n0.0\n11\n" + n +
            "\n21\n" + std::to_string(2 * i) + "\n31\n0.0\n";
  }
  text += "0\nENDSEC\n0\nEOF\n";
  std::ofstream(path, std::ios::binary) << text;

  auto lines = [](OdDbDatabase& db) {
    std::vector<std::array<double, 4>> result;
    auto ms = odOpen<OdDbBlockTableRecord>(db.getModelSpaceId());
    for (auto it = ms->newIterator(); !it->done(); it->step()) {
      auto line = odOpen<OdDbLine>(it->objectId());
      if (!line) continue;
      result.push_back({line->startPoint().x, line->startPoint().y, line->endPoint().x, line->endPoint().y});
    }
    return result;
  };
  OdMemoryStream inMemory(text, OdString(path.string()));
  const auto expected = lines(*services.readFile(&inMemory));
  ASSERT_EQ(expected.size(), std::size_t(kLines));
  EXPECT_EQ(expected.back(),
            (std::array<double, 4>{kLines - 1 + 0.25, -(kLines - 1 + 0.5), kLines - 1.0, 2.0 * (kLines - 1)}));
  // Twice by name: the second read starts with all its pages again.
  for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(lines(*services.readFile(OdString(path.string()))), expected);
}
}  // namespace
