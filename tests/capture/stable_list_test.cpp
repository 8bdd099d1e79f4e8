// The list the capture records use for layers and groups: the capture base
// keeps pointers to elements while more arrive, and writers copy records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CaptureRecords.h"

namespace {

TEST(StableListTest, ElementsStayWhereTheyWereMadeAndCopiesAreDeep) {
  StableList<ColorGroup> groups;
  EXPECT_TRUE(groups.empty());
  ColorGroup& first = groups.emplace_back();
  first.colorIndex = 1;
  first.paths.emplace_back().points = {{1, 2}, {3, 4}};
  std::vector<const ColorGroup*> seen{&first};
  for (int i = 2; i <= 1000; ++i) {
    ColorGroup g;
    g.colorIndex = i;
    groups.push_back(std::move(g));
    seen.push_back(&groups.back());
  }
  // Every element where it was made, in order, through indexes and iterators.
  ASSERT_EQ(groups.size(), 1000u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(&groups[i], seen[i]);
    EXPECT_EQ(&groups.at(i), seen[i]);
  }
  EXPECT_THROW(groups.at(1000), std::out_of_range);
  int expected = 1;
  for (const ColorGroup& g : groups) EXPECT_EQ(g.colorIndex, expected++);
  EXPECT_EQ(std::count_if(groups.begin(), groups.end(), [](const ColorGroup& g) { return g.colorIndex % 2 == 0; }),
            500);
  EXPECT_EQ(groups.end() - groups.begin(), 1000);

  // A copy holds elements of its own; a move takes them over where they are.
  StableList<ColorGroup> copy = groups;
  copy.front().colorIndex = -1;
  copy.front().paths.front().points.clear();
  EXPECT_EQ(groups.front().colorIndex, 1);
  EXPECT_EQ(groups.front().paths.front().points.size(), 2u);
  StableList<ColorGroup> moved = std::move(groups);
  EXPECT_EQ(&moved.front(), seen.front());
  moved.clear();
  EXPECT_TRUE(moved.empty());
}

}  // namespace
