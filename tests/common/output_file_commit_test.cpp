#include "OutputFileCommit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ReadFile.h"
#include "ScratchDir.h"

namespace fs = std::filesystem;
using cvntest::readFile;

namespace {

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Names in the folder, sorted, so that a left-over temporary file shows.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes text through a commit of the name; the commit's error on failure.
std::string writeThrough(const fs::path& name, const std::string& text) {
  OutputFileCommit out(name.string());
  if (!out.open()) return out.error();
  writeText(out.temporaryName(), text);
  if (!out.commit()) return out.error();
  return "";
}

class OutputFileCommitTest : public ::testing::Test {
 protected:
  cvntest::ScratchDir scratch{"cvn_outcommit"};
  fs::path dir = scratch.path();
};

TEST_F(OutputFileCommitTest, NewAndExistingFilesAreReplacedWhole) {
  EXPECT_EQ(writeThrough(dir / "a.svg", "new"), "");
  EXPECT_EQ(readFile(dir / "a.svg"), "new");
  writeText(dir / "b.svg", "older and longer");
  EXPECT_EQ(writeThrough(dir / "b.svg", "x"), "");
  EXPECT_EQ(readFile(dir / "b.svg"), "x");
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"a.svg", "b.svg"}));
}

// POSIX permission bits, symbolic links, FIFOs and devices: the Windows
// program's outputs have none of them.
#ifndef _WIN32
TEST_F(OutputFileCommitTest, ReplacedFileKeepsItsPermissionBits) {
  const fs::path target = dir / "plan.pdf";
  writeText(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  EXPECT_EQ(writeThrough(target, "new"), "");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(OutputFileCommitTest, SymbolicLinkWritesTheFileItPointsTo) {
  fs::create_directory(dir / "real");
  writeText(dir / "real" / "plan.svg", "old");
  fs::create_symlink("real/plan.svg", dir / "link.svg");
  fs::create_symlink("real/new.svg", dir / "dangling.svg");
  EXPECT_EQ(writeThrough(dir / "link.svg", "through link"), "");
  EXPECT_EQ(writeThrough(dir / "dangling.svg", "made"), "");
  EXPECT_TRUE(fs::is_symlink(dir / "link.svg"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.svg"));
  EXPECT_EQ(readFile(dir / "real" / "plan.svg"), "through link");
  EXPECT_EQ(readFile(dir / "real" / "new.svg"), "made");
  EXPECT_EQ(listing(dir / "real"), (std::vector<std::string>{"new.svg", "plan.svg"}));
}

// Outputs that are not regular files are never replaced, and a name that
// cannot be created says why; the message names the output.
TEST_F(OutputFileCommitTest, RefusesWhatItMustNotReplace) {
  fs::create_directory(dir / "folder.svg");
  ASSERT_EQ(::mkfifo((dir / "pipe.svg").c_str(), 0644), 0);
  fs::create_symlink("folder.svg", dir / "link-to-folder.svg");
  fs::create_symlink("loop.svg", dir / "loop.svg");
  struct Case {
    std::string name;
    std::string expected;
  };
  const std::vector<Case> cases{
      {(dir / "folder.svg").string(), "it is a folder"},
      {(dir / "pipe.svg").string(), "it is a FIFO, not a regular file"},
      {"/dev/full", "it is a device, not a regular file"},
      {(dir / "link-to-folder.svg").string(), "it is a folder"},
      {(dir / "loop.svg").string(), "cannot resolve"},
      {(dir / "missing" / "a.svg").string(), "No such file or directory"},
  };
  for (const Case& c : cases) {
    OutputFileCommit out(c.name);
    EXPECT_FALSE(out.open()) << c.name;
    EXPECT_NE(out.error().find(c.name), std::string::npos) << out.error();
    EXPECT_NE(out.error().find(c.expected), std::string::npos) << out.error();
    EXPECT_FALSE(out.commit()) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder.svg"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.svg"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"folder.svg", "link-to-folder.svg", "loop.svg", "pipe.svg"}));
}

#endif

TEST_F(OutputFileCommitTest, UncommittedOrFailedWriteLeavesTheTargetAsItWas) {
  writeText(dir / "plan.png", "old");
  {
    OutputFileCommit out((dir / "plan.png").string());
    ASSERT_TRUE(out.open());
    writeText(out.temporaryName(), "half");
  }
  OutputFileCommit failed((dir / "plan.png").string());
  ASSERT_TRUE(failed.open());
  EXPECT_FALSE(failed.writeFailed(ENOSPC));
  EXPECT_EQ(failed.error(), "cannot write " + (dir / "plan.png").string() + ": No space left on device");
  EXPECT_FALSE(failed.commit());
  EXPECT_EQ(readFile(dir / "plan.png"), "old");
  EXPECT_EQ(listing(dir), std::vector<std::string>{"plan.png"});
}

// A run of several files replaces all of them or none.
TEST_F(OutputFileCommitTest, FileSetCommitsAllOrNothing) {
  for (const char* name : {"a.js", "b.js", "c.js"}) writeText(dir / name, std::string("old ") + name);
  {
    // The third file cannot be opened: nothing of the run reaches a target.
    OutputFileSet set;
    for (const char* name : {"a.js", "b.js"}) writeText(set.add((dir / name).string())->temporaryName(), "new");
    EXPECT_EQ(set.add((dir / "missing" / "c.js").string()), nullptr);
    EXPECT_NE(set.error().find((dir / "missing" / "c.js").string() + ": No such file or directory"), std::string::npos)
        << set.error();
  }
  EXPECT_EQ(readFile(dir / "a.js"), "old a.js");
  {
    // The third target turns into a folder before the renames: the files
    // already replaced get their former content back.
    OutputFileSet set;
    for (const char* name : {"a.js", "b.js", "c.js", "d.js"})
      writeText(set.add((dir / name).string())->temporaryName(), "new");
    fs::remove(dir / "c.js");
    fs::create_directory(dir / "c.js");
    EXPECT_FALSE(set.commitAll());
    EXPECT_NE(set.error().find("c.js: it is a folder"), std::string::npos) << set.error();
  }
  EXPECT_EQ(readFile(dir / "a.js"), "old a.js");
  EXPECT_EQ(readFile(dir / "b.js"), "old b.js");
  EXPECT_FALSE(fs::exists(dir / "d.js"));
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"a.js", "b.js", "c.js"}));
  fs::remove(dir / "c.js");
  OutputFileSet set;
  for (const char* name : {"a.js", "c.js"}) writeText(set.add((dir / name).string())->temporaryName(), name);
  EXPECT_TRUE(set.commitAll());
  EXPECT_EQ(readFile(dir / "a.js"), "a.js");
  EXPECT_EQ(readFile(dir / "c.js"), "c.js");
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"a.js", "b.js", "c.js"}));
}

TEST_F(OutputFileCommitTest, WriteOutputFileWritesBytesOrSaysWhy) {
  std::string error;
  EXPECT_TRUE(writeOutputFile((dir / "out.dxf").string(), std::string("0\nEOF\n"), error)) << error;
  EXPECT_EQ(readFile(dir / "out.dxf"), "0\nEOF\n");
#ifdef _WIN32
  // Windows has no device files to name; a folder is refused the same way.
  fs::create_directory(dir / "folder.dxf");
  EXPECT_FALSE(writeOutputFile((dir / "folder.dxf").string(), "x", error));
  EXPECT_EQ(error, "will not replace " + (dir / "folder.dxf").string() + ": it is a folder");
#else
  EXPECT_FALSE(writeOutputFile("/dev/full", "x", error));
  EXPECT_EQ(error, "will not replace /dev/full: it is a device, not a regular file");
#endif
  EXPECT_FALSE(writeOutputFile((dir / "no" / "out.dxf").string(), "x", error));
  EXPECT_EQ(error, "cannot create " + (dir / "no" / "out.dxf").string() + ": No such file or directory");
}

}  // namespace
