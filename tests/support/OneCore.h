// Runs a test's work with the process limited to one core, for tests that
// expect the same result from work split over the cores as from one.
#pragma once

#if defined(__linux__)
#include "OdParallelBlocks.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace cvntest {

// Runs `work` with the process limited to its first usable core.
template <class Work> void onOneCore(Work work) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(odParallelThreads(), 1u);
  work();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace cvntest
#endif
