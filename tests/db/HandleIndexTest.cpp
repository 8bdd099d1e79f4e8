// The database's index from handles to stubs: every added handle finds its
// stub and no other handle finds one, whatever the handles' pattern (runs of
// consecutive numbers, as files have them, and handles spaced by powers of
// two, which all fall on the same low bits), across growth and reservation.
#include "OdDbHandleIndex.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct Pattern {
  std::string name;
  OdUInt64 first;
  OdUInt64 step;
  std::size_t count;
  std::size_t reserved;  // handles reserved for before adding (0: none)
};

TEST(HandleIndex, FindsEveryAddedHandleAndNoOther) {
  const std::vector<Pattern> patterns = {
      {"consecutive, growing", 1, 1, 100000, 0},
      {"consecutive, reserved", 0x20, 1, 100000, 100000},
      {"reserved too few", 1, 1, 50000, 1000},
      {"spaced by the table size", 1 << 20, 1 << 20, 20000, 0},
      {"spaced by 2^40", OdUInt64(1) << 40, OdUInt64(1) << 40, 20000, 0},
      {"largest handles", ~OdUInt64(0) - 30000, 1, 30000, 0},
      {"odd stride", 7, 4099, 30000, 0},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    std::deque<OdDbStub> stubs;
    OdDbHandleIndex index;
    if (p.reserved) index.reserve(p.reserved);
    for (std::size_t i = 0; i < p.count; ++i) {
      OdDbStub& s = stubs.emplace_back();
      s.handle = OdDbHandle(p.first + i * p.step);
      index.insert(&s);
    }
    EXPECT_EQ(index.size(), p.count);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < p.count; ++i)
      if (index.find(p.first + i * p.step) != &stubs[i]) ++wrong;
    EXPECT_EQ(wrong, 0u);
    // Handles between and around the added ones are not there.
    if (p.step > 1) { EXPECT_EQ(index.find(p.first + 1), nullptr); }
    EXPECT_EQ(index.find(p.first - 1), nullptr);
    if (p.first + p.count * p.step > p.first) { EXPECT_EQ(index.find(p.first + p.count * p.step), nullptr); }
  }
}

TEST(HandleIndex, EmptyIndexFindsNothing) {
  OdDbHandleIndex index;
  EXPECT_EQ(index.find(0), nullptr);
  EXPECT_EQ(index.find(1), nullptr);
  EXPECT_EQ(index.size(), 0u);
  index.reserve(10);
  EXPECT_EQ(index.find(1), nullptr);
}

}  // namespace
