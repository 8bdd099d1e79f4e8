// The DWG writer spreads independent work over the cores the process may
// use: every piece is done once, a failing piece is reported as the first in
// order, and the file written does not depend on how many cores there are.
#include "DwgParallel.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "OdDbAll.h"

#include <gtest/gtest.h>

#include "ManyEntities.h"
#include "OneCore.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// Runs the steps of the tests below with odParallelBlocks, or with one set
// of kept helper threads for all steps of a test.
struct Runner {
  const char* name;
  DwgWorkers* workers;
  template <class Work> void blocks(std::size_t count, std::size_t block, Work&& work) const {
    if (workers) workers->blocks(count, block, work);
    else odParallelBlocks(count, block, work);
  }
};

TEST(DwgParallelBlocks, DoesEveryItemOnceInBlocksOfTheGivenSize) {
  struct Case {
    std::size_t count, block;
  };
  DwgWorkers workers;
  for (const Runner& runner : {Runner{"threads for each step", nullptr}, Runner{"threads kept", &workers}}) {
    SCOPED_TRACE(runner.name);
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{4, 4}, Case{5, 4}, Case{1000, 7}, Case{64, 1}, Case{3, 0}}) {
      std::vector<std::atomic<int>> done(c.count);
      std::atomic<int> calls{0};
      runner.blocks(c.count, c.block, [&](std::size_t begin, std::size_t end) {
        ++calls;
        EXPECT_LT(begin, end);
        EXPECT_LE(end - begin, std::max<std::size_t>(c.block, 1));
        for (std::size_t i = begin; i < end; ++i) ++done[i];
      });
      for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(done[i], 1) << c.count << " items, item " << i;
      const std::size_t block = std::max<std::size_t>(c.block, 1);
      EXPECT_EQ(std::size_t(calls), (c.count + block - 1) / block) << c.count << " items";
    }
  }
}

TEST(DwgParallelBlocks, ThrowsTheFirstFailureInOrderAfterAllBlocksRan) {
  DwgWorkers workers;
  for (const Runner& runner : {Runner{"threads for each step", nullptr}, Runner{"threads kept", &workers}}) {
    SCOPED_TRACE(runner.name);
    // Twice: kept threads go on with the next step after a failing one.
    for (int step = 0; step < 2; ++step) {
      std::vector<std::atomic<int>> done(100);
      try {
        runner.blocks(100, 10, [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) ++done[i];
          if (begin == 70) throw std::runtime_error("block 7");
          if (begin == 30) throw std::runtime_error("block 3");
        });
        FAIL() << "no failure came through";
      } catch (const std::runtime_error& e) { EXPECT_STREQ(e.what(), "block 3"); }
      for (const std::atomic<int>& d : done) EXPECT_EQ(d, 1);
    }
  }
}

#if defined(__linux__)
using cvntest::onOneCore;

// Enough entities for several blocks of objects and many pages, with texts
// so that an object's string stream is used.
OdDbDatabasePtr largeDrawing() { return cvntest::manyLinesAndTexts(12000, 3); }

TEST(DwgParallelWrite, FileIsTheSameOnOneCoreAsOnAll) {
  OdDbDatabasePtr db = largeDrawing();
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC32}) {
    DwgWriteOptions options;
    options.version = version;
    const std::string all = odWriteDwg(*db, options).bytes;
    std::string one;
    onOneCore([&]() { one = odWriteDwg(*db, options).bytes; });
    EXPECT_TRUE(all == one) << "version " << int(version) << ": " << all.size() << " and " << one.size() << " bytes";
    auto back = odMakeObject<OdDbDatabase>();
    ASSERT_NO_THROW(odReadDwg(*back, all, nullptr));
    EXPECT_EQ(odOpen<OdDbBlockTableRecord>(back->getModelSpaceId())->entityIds().size(), 12000u);
  }
}
#endif

}  // namespace
