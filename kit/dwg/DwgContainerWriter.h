// Writing the layers of a DWG file below the objects: given the bit-coded
// header variables, classes and objects, the container writer frames them
// (sentinels, sizes, CRCs), builds the object map and the small sections a
// reader expects (object free space, template, auxiliary header, an empty
// preview; the second header of R2000, the drawing summary of 2004 on), and
// lays them out either as an R2000 file (AC1015) or in the paged,
// checksummed container of 2004 and later (AC1018, AC1024, AC1027, AC1032).
#pragma once
#include "DwgBitReader.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One object exactly as stored: its modular-short size, (2010+: its handle
// stream size as a modular char,) its data bits and its CRC. The objects side
// frames each object; the container places it and records where.
struct DwgObjectRecord {
  std::uint64_t handle = 0;  // non-zero; unique within the file
  std::string bytes;         // non-empty
};

// A date as DWG stores it: Julian day and milliseconds into the day.
struct DwgJulianDate {
  std::uint32_t day = 2451545;  // 2000-01-01
  std::uint32_t msec = 0;
};

// Handles of the table control objects and dictionaries the R2000 second
// header lists, in its order. Zero where a drawing has no such object.
struct DwgControlHandles {
  std::uint64_t block = 0, layer = 0, style = 0, ltype = 0, view = 0, ucs = 0, vport = 0, appId = 0, dimStyle = 0,
                vpEntHdr = 0;
  std::uint64_t namedObjects = 0;  // the root dictionary
  std::uint64_t mlineStyles = 0;   // ACAD_MLINESTYLE dictionary
  std::uint64_t groups = 0;        // ACAD_GROUP dictionary
};

// Everything the container needs. A plain record: the writer reads it only.
struct DwgWriteSections {
  // AC1015 (R2000), AC1018 (R2004), AC1024 (R2010), AC1027 (R2013) or
  // AC1032 (R2018); R13, R14 and 2007 are not written.
  DwgVersion version = DwgVersion::R2000;
  // The maintenance release stored in the file header (0-255).
  int maintenance = 0;
  int codePage = 30;  // $DWGCODEPAGE number (30 = ANSI_1252)

  // Header-variable data bits padded to whole bytes, without sentinels,
  // size or CRC: the writer frames them (from 2010 on the size is followed
  // by its high 32-bit word, which the writer adds). From 2007 on the data
  // start with their own bit size and hold the text and handle streams.
  std::string header;
  // Class data bits padded to whole bytes (from 2004 on starting with the
  // maximum class number), without sentinels, size or CRC.
  std::string classes;
  // The objects, in the order to store them. Handles must be non-zero and
  // unique; the object map lists them sorted by handle.
  std::vector<DwgObjectRecord> objects;

  // $HANDSEED: the next free handle; must exceed every object handle. 0
  // writes one above the largest handle.
  std::uint64_t handSeed = 0;
  // Listed by the R2000 second header.
  DwgControlHandles controls;
  // $TDCREATE and $TDUPDATE, recorded in the auxiliary header.
  DwgJulianDate created, updated;
  // Times the drawing has been saved, recorded in the auxiliary header.
  std::uint32_t saveCount = 1;
  // $MEASUREMENT: 0 English, 1 metric; stored in the template section.
  int measurement = 0;
  // 2013+: the data storage section (the solids' modeler data), written
  // as given when not empty.
  std::string dataStorage;
};

// Lays out the whole file. Throws OdError(eInvalidInput) for input that
// cannot make a valid file (a version not written, no objects, a zero,
// repeated or oversized handle, an empty or oversized object, a seed not
// above every handle) and never returns a partial file.
std::string dwgWriteContainer(const DwgWriteSections& sections);
