// The data storage section of 2004+ files (AcDb:AcDsPrototype_1b), where
// files from the 2013 format on keep the modeler data of their regions,
// solids and bodies, and thumbnails of their blocks.
//
// The section is a file of its own: a header (signature "jard") naming the
// segment index and, by number, the data index segment; segments, each a
// 48-byte header (signature 0xD5AC, a six-letter name, its number and size)
// and its data. The segment index gives each segment number its offset and
// size; the data index lists the records, each by segment number and the
// offset of its entry there; a data segment ("_data_") starts with those
// entries (size, handle of the owning object, offset of the record's data)
// and, from the next 16-byte boundary after them, the records' data, each
// its size and its bytes. A record too large for a data segment holds
// instead a reference to "blob01" segments that keep its data in pages.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct DwgDataStorage {
  // Modeler data (binary form) by the handle of the entity it belongs to.
  std::map<std::uint64_t, std::string> modelerData;
  // What could not be read, one line each; what could was kept.
  std::vector<std::string> problems;
};

namespace DwgDs {
// Upper bounds on what the section may make us hold.
constexpr std::size_t kMaxSegments = 1'000'000;
constexpr std::size_t kMaxRecords = 1'000'000;
constexpr std::size_t kSegmentHeaderSize = 48;
constexpr std::size_t kDataEntrySize = 20;
// The header of a blob page (before its bytes) and the start of a
// reference to blob pages (before its page pointers, 8 bytes each).
constexpr std::size_t kBlobPageHeaderSize = 32;
constexpr std::size_t kBlobReferenceHeaderSize = 28;
}  // namespace DwgDs

// Reads the section; never throws on damage (the drawing does not depend on
// it): a damaged record is skipped and noted, a damaged header ends the
// reading with what was found.
DwgDataStorage dwgReadDataStorage(std::string_view section);

// The section holding the given modeler data by entity handle: a header,
// the data index, one data segment with every record, and the segment
// index, each segment padded to a multiple of 128 bytes as files pad them.
// The caller bounds the data (the section must stay within what a DWG
// section holds).
std::string dwgWriteDataStorage(const std::map<std::uint64_t, std::string>& modelerData);
