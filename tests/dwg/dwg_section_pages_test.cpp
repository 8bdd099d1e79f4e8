// A 2004-family section of many pages is unpacked by several threads, each
// page into its own place: the bytes must be those written, and damage in
// any one page must still refuse the file.
#include "DwgContainer.h"
#include "DwgContainerWriter.h"
#include "DwgObjectStream.h"
#include "OdError.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Objects of random bytes (stored as literals, so each can be found in the
// file) between runs of repeated bytes (stored as back references), enough
// for some fifty pages.
DwgWriteSections manyPages(DwgVersion v) {
  DwgWriteSections w;
  w.version = v;
  // The container does not look inside these.
  w.header = std::string(40, '\x55');
  w.classes = std::string(12, '\x33');
  std::mt19937 random(5);
  for (std::uint64_t handle = 1; handle <= 4000; ++handle) {
    std::string bytes(200 + random() % 400, '\0');
    if (handle % 2) {
      for (char& c : bytes) c = char(random());
    } else {
      std::fill(bytes.begin(), bytes.end(), char('a' + handle % 26));
    }
    w.objects.push_back({handle, bytes});
  }
  return w;
}

TEST(DwgSectionPages, ManyPagesLandInPlace) {
  for (DwgVersion v : {DwgVersion::R2004, DwgVersion::R2018}) {
    SCOPED_TRACE(dwgVersionSignature(v));
    const DwgWriteSections w = manyPages(v);
    const DwgSections back = dwgReadSections(dwgWriteContainer(w));
    EXPECT_GT(back.objects.size(), 40u * 0x7400);
    std::map<std::uint64_t, std::uint64_t> offsets;
    for (const DwgMapEntry& e : dwgReadObjectMap(back)) offsets[e.handle] = e.offset;
    ASSERT_EQ(offsets.size(), w.objects.size());
    for (const DwgObjectRecord& o : w.objects)
      ASSERT_EQ(back.objects.substr(std::size_t(offsets.at(o.handle)), o.bytes.size()), o.bytes) << o.handle;
  }
}

// A changed byte in the first, a middle or the last pages fails that page's
// checksum, whichever thread unpacks it.
TEST(DwgSectionPages, DamagedPageRefusesTheFile) {
  const DwgWriteSections w = manyPages(DwgVersion::R2018);
  const std::string file = dwgWriteContainer(w);
  for (std::size_t index : {std::size_t(1), w.objects.size() / 2 + 1, w.objects.size() - 1}) {
    const std::string& bytes = w.objects[index - 1].bytes;
    ASSERT_EQ(index % 2, 1u);  // one of random bytes, stored as they are
    // A piece of it that lies within one page.
    std::size_t at = std::string::npos;
    for (std::size_t from = 0; at == std::string::npos && from + 32 <= bytes.size(); from += 32)
      at = file.find(bytes.substr(from, 32));
    ASSERT_NE(at, std::string::npos) << index;
    std::string damaged = file;
    damaged[at + 10] = char(~damaged[at + 10]);
    try {
      dwgReadSections(damaged);
      ADD_FAILURE() << "object " << index << ": damage not found";
    } catch (const OdError& e) { EXPECT_EQ(e.code(), eDwgCRCError) << index << " " << e.what(); }
  }
}

}  // namespace
