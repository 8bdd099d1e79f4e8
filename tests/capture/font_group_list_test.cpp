// Finding the font group of a text: the first group of the font whose size
// matches within the tolerance, in the order the groups were made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "CaptureRecords.h"

namespace {

TEST(FontGroupListTest, FindsTheFirstMatchingGroupAndAddsNewOnesAtTheEnd) {
  FontGroupList groups;
  FontGroup& a = groups.groupFor("arial", 2.5);
  groups.groupFor("arial", 3.0);
  groups.groupFor("simplex", 2.5);
  EXPECT_EQ(groups.size(), 3u);
  // Sizes that differ in the last bits share a group; a font name never.
  EXPECT_EQ(&groups.groupFor("arial", 2.5 * (1 + 1e-12)), &a);
  EXPECT_EQ(&groups.groupFor("arial", std::nextafter(2.5, 0.0)), &a);
  EXPECT_NE(&groups.groupFor("arial", 2.5 * (1 + 1e-6)), &a);
  EXPECT_EQ(groups.groupFor("simplex", 2.5).fontName, "simplex");
  EXPECT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[3].size, 2.5 * (1 + 1e-6));

  // Many sizes: each found again at its own place.
  for (int i = 0; i < 2000; ++i) groups.groupFor("romans", 0.1 + i * 0.01);
  for (int i = 0; i < 2000; i += 37) EXPECT_EQ(groups.groupFor("romans", 0.1 + i * 0.01).size, groups[4 + i].size);
  EXPECT_EQ(groups.size(), 2004u);
}

TEST(FontGroupListTest, SizesOfZeroInfinityAndNaN) {
  FontGroupList groups;
  FontGroup& zero = groups.groupFor("arial", 0.0);
  EXPECT_EQ(&groups.groupFor("arial", -0.0), &zero);
  EXPECT_NE(&groups.groupFor("arial", 1e-300), &zero);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  FontGroup& first = groups.groupFor("arial", nan);
  EXPECT_NE(&groups.groupFor("arial", nan), &first);  // NaN matches nothing
  const std::size_t before = groups.size();
  FontGroup& infinite = groups.groupFor("arial", inf);
  EXPECT_EQ(groups.size(), before + 1);
  // Infinity lies within any relative tolerance of every later finite size.
  EXPECT_EQ(&groups.groupFor("arial", 7.0), &infinite);
  EXPECT_EQ(&groups.groupFor("arial", 0.0), &zero);
}

TEST(FontGroupListTest, GroupsClearedOrAddedElsewhereAreIndexedAnew) {
  FontGroupList groups;
  groups.groupFor("arial", 1.0);
  groups.clear();
  FontGroup& fresh = groups.groupFor("arial", 1.0);
  EXPECT_EQ(groups.size(), 1u);
  FontGroup pushed;
  pushed.fontName = "simplex";
  pushed.size = 2.0;
  groups.push_back(pushed);
  EXPECT_EQ(&groups.groupFor("simplex", 2.0), &groups[1]);
  EXPECT_EQ(&groups.groupFor("arial", 1.0), &fresh);
  EXPECT_EQ(groups.size(), 2u);
}

TEST(FontGroupListTest, SearchedAndIndexedListsFindTheSameGroups) {
  // A few groups are searched in full, more are indexed: the same lookups
  // find the same groups either way, undefined sizes included.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Every finite size of a font matches a group of infinite size made before.
  const std::vector<std::pair<std::string, double>> lookups = {
      {"arial", 2.5},    {"arial", inf},    {"arial", 7.0},   {"arial", nan},          {"arial", 2.5 + 1e-12},
      {"simplex", inf},  {"simplex", inf},  {"arial", -0.0},  {"simplex", 3.0},        {"arial", 2.5002},
      {"simplex", nan},  {"simplex", 3.1},  {"romans", 1.0},  {"romans", 1.0 + 1e-12}, {"arial", 2.5},
      {"simplex", -inf}, {"romans", 2.0},   {"romans", 3.0},  {"romans", 2.0},         {"romans", 1.0},
      {"arial", 2.5},    {"simplex", -inf}, {"simplex", nan}, {"arial", nan}};
  auto answers = [&](int fillers) {
    FontGroupList groups;
    for (int i = 0; i < fillers; ++i) groups.groupFor("filler", 1.0 + i);
    std::vector<std::size_t> found;
    for (const auto& [font, size] : lookups) {
      const FontGroup* group = &groups.groupFor(font, size);
      std::size_t at = 0;
      while (&groups[at] != group) ++at;
      found.push_back(at - std::size_t(fillers));
    }
    return found;
  };
  const std::vector<std::size_t> searched = answers(0);
  EXPECT_EQ(searched, answers(20));
  EXPECT_EQ(searched,
            (std::vector<std::size_t>{0, 1, 1, 2, 0, 3, 4, 1, 3, 1, 5, 3, 6, 6, 0, 3, 7, 8, 7, 6, 0, 3, 9, 10}));
}

TEST(FontGroupListTest, IndexedListsFindWhatAFullSearchFinds) {
  // Sizes close together around powers of two (where the spacing of the
  // numbers changes), signs, zeros, tiny numbers and several fonts: each
  // lookup finds the first group made that a search of every group finds.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> sizes;
  for (double base : {1.0, 2.0, 1024.0, 0.75, 3e-300, 1e300, 4.9e-320}) {
    for (double step : {0.0, 1e-12, 3e-10, 9.9e-10, 1.01e-9, 2.5e-9, 1e-8}) {
      sizes.push_back(base * (1 + step));
      sizes.push_back(base * (1 - step));
      sizes.push_back(-base * (1 + step));
    }
  }
  sizes.insert(sizes.end(), {0.0, -0.0, nan, 7.5, 7.5 * (1 + 5e-10)});
  const std::vector<std::string> fonts = {"arial", "simplex", "romans"};
  FontGroupList groups;
  std::vector<std::pair<std::string, double>> made;
  auto expected = [&](const std::string& font, double size) {
    for (std::size_t at = 0; at < made.size(); ++at) {
      const double other = made[at].second;
      if (made[at].first == font && (std::isfinite(size) || !std::isfinite(other)) &&
          std::abs(other - size) <= 1e-9 * std::max(std::abs(other), std::abs(size)))
        return at;
    }
    made.emplace_back(font, size);
    return made.size() - 1;
  };
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const std::string& font = fonts[(i + std::size_t(round)) % fonts.size()];
      const std::size_t want = expected(font, sizes[i]);
      const FontGroup* got = &groups.groupFor(font, sizes[i]);
      ASSERT_EQ(groups.size(), made.size()) << font << " " << sizes[i];
      EXPECT_EQ(got, &groups[want]) << font << " " << sizes[i];
    }
  }
}

}  // namespace
