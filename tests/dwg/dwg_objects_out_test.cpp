// The objects a DWG file is made of, held by the writer in file order: each
// found by its handle whether the handle is within the table the writer
// sized or far beyond it, each staying where it is while more are added, and
// a removed one leaving its place empty (and its handle no longer the
// largest held).
#include "DwgModelFromDb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(DwgObjectsOut, FindsObjectsByHandleWithinAndBeyondTheTableAndKeepsThemInPlace) {
  DwgObjectsOut objects;
  objects.reserve(10, 100);
  // Handles below the table's end, at its end and far beyond, out of order.
  const std::vector<std::uint64_t> handles = {5, 99, 100, 1'000'000, std::uint64_t(1) << 40, 1};
  std::vector<DwgObject*> first;
  for (std::uint64_t h : handles) {
    DwgObject& o = objects.append(h);
    o.type = std::uint16_t(h % 500);
    first.push_back(&o);
  }
  // Enough more to need places beyond those made ahead; the first ones do
  // not move.
  for (std::uint64_t h = 200; h < 9200; ++h) objects.append(h);
  EXPECT_EQ(objects.largestHandle(), std::uint64_t(1) << 40);
  ASSERT_EQ(objects.places(), handles.size() + 9000);
  EXPECT_EQ(objects.size(), handles.size() + 9000);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    EXPECT_EQ(objects.find(handles[i]), first[i]) << handles[i];
    EXPECT_EQ(&objects.at(i), first[i]) << handles[i];
    EXPECT_EQ(first[i]->handle, handles[i]);
    EXPECT_EQ(first[i]->type, handles[i] % 500);
  }
  EXPECT_EQ(objects.find(9199)->handle, 9199u);
  for (std::uint64_t absent :
       {std::uint64_t(0), std::uint64_t(6), std::uint64_t(101), std::uint64_t(9200), (std::uint64_t(1) << 40) + 1}) {
    EXPECT_FALSE(objects.contains(absent)) << absent;
    EXPECT_EQ(objects.find(absent), nullptr) << absent;
  }

  // Removed within the table and beyond it: the places stay, empty.
  objects.remove(99);
  objects.remove(std::uint64_t(1) << 40);
  objects.remove(12345);  // not held: nothing happens
  EXPECT_EQ(objects.places(), handles.size() + 9000);
  EXPECT_EQ(objects.size(), handles.size() + 9000 - 2);
  EXPECT_FALSE(objects.contains(99));
  EXPECT_FALSE(objects.contains(std::uint64_t(1) << 40));
  EXPECT_EQ(objects.at(1).handle, 0u);
  EXPECT_EQ(objects.at(4).handle, 0u);
  for (std::uint64_t kept : {std::uint64_t(5), std::uint64_t(100), std::uint64_t(1'000'000), std::uint64_t(1)})
    EXPECT_NE(objects.find(kept), nullptr) << kept;
  // The largest handle is the largest of those still held.
  EXPECT_EQ(objects.largestHandle(), 1'000'000u);
  objects.remove(1'000'000);
  EXPECT_EQ(objects.largestHandle(), 9199u);
  EXPECT_EQ(DwgObjectsOut().largestHandle(), 0u);
}

}  // namespace
