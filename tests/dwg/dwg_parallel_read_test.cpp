// The DWG reader reads the objects of a file apart from each other on the
// cores the process may use: the model it gives (objects, their order, the
// entities a lean reading notes, and the problems of damaged objects in
// order) and the first failure of a reading that is not tolerant do not
// depend on how many cores there are.
#include "DwgModel.h"
#include "OdParallelBlocks.h"
#include "DwgWriter.h"
#include "OdDbAll.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include "ManyEntities.h"
#include "OneCore.h"

#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>

namespace {

using cvntest::onOneCore;

// More objects than the reader takes in one run, as an R2000 file, whose
// objects lie in the file uncompressed.
std::string largeFile() {
  OdDbDatabasePtr db = cvntest::manyLinesAndTexts(36000, 4);
  DwgWriteOptions options;
  options.version = OdDb::vAC15;
  return odWriteDwg(*db, options).bytes;
}

// What a reading gave, in a form to compare.
struct Reading {
  std::vector<std::uint64_t> order, noted, kept, duplicates;
  std::vector<std::string> problems, integrity;
  std::size_t damaged = 0;
  std::string failure;
  bool operator==(const Reading&) const = default;
};

Reading read(const std::string& bytes, bool tolerant, bool lean) {
  Reading r;
  try {
    DwgLeanEntities entities;
    const DwgModel m = dwgReadModel(bytes, tolerant, lean ? &entities : nullptr);
    r.order = m.order;
    for (const DwgEntityRef& e : entities.refs) {
      r.noted.push_back(e.handle);
      r.noted.push_back(e.offset);
    }
    for (const auto& [h, o] : m.objects) {
      r.kept.push_back(h);
      r.kept.push_back(o.fieldsRead);
    }
    for (const DwgDuplicate& d : m.duplicates) r.duplicates.push_back(d.before);
    r.problems = m.problems;
    r.integrity = m.integrity;
    r.damaged = m.damaged;
  } catch (const OdError& e) { r.failure = e.what(); }
  return r;
}

TEST(DwgParallelRead, ModelIsTheSameOnOneCoreAsOnAll) {
  const std::string intact = largeFile();
  // Bytes overwritten across the middle of the file, where the objects lie,
  // damage some objects' starts and others' fields.
  std::string damaged = intact;
  for (std::size_t at = damaged.size() / 4; at < damaged.size() * 3 / 4; at += 4099) damaged[at] = char(0xA5);
  struct Case {
    const std::string* bytes;
    bool tolerant, lean;
  };
  for (const Case c : {Case{&intact, true, true}, Case{&damaged, true, true}, Case{&damaged, true, false},
                       Case{&damaged, false, true}, Case{&damaged, false, false}}) {
    const Reading all = read(*c.bytes, c.tolerant, c.lean);
    Reading one;
    onOneCore([&]() { one = read(*c.bytes, c.tolerant, c.lean); });
    EXPECT_TRUE(all == one) << "damaged " << (c.bytes == &damaged) << ", tolerant " << c.tolerant << ", lean " << c.lean
                            << ": " << all.problems.size() << " and " << one.problems.size() << " problems, failures '"
                            << all.failure << "' and '" << one.failure << "'";
    if (c.bytes == &intact) {
      EXPECT_TRUE(all.problems.empty());
      EXPECT_EQ(all.noted.size() / 2, 36000u);
    } else if (c.tolerant) {
      // The damage reached objects, and the rest was read.
      EXPECT_FALSE(all.problems.empty());
      EXPECT_GT(all.order.size(), 30000u);
    } else {
      EXPECT_FALSE(all.failure.empty());
    }
  }
}

}  // namespace
#endif
