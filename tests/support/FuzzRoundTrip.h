// The round trips the fuzz targets fuzz_roundtrip_dxf_dwg and
// fuzz_roundtrip_dwg run on each input, shared with the regression test of
// the inputs they found. A drawing that reads is written, read back and
// compared with what was written (DrawingCompare.h); each function returns
// the differences found, empty when the round trip kept the drawing. An
// input that is not a drawing, or a drawing a writer refuses with OdError,
// is not a finding and gives no difference.
#pragma once

#include "DrawingCompare.h"
#include "DwgModel.h"
#include "DwgReader.h"
#include "DwgWriter.h"
#include "DxfReader.h"
#include "DxfWriter.h"
#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cvntest {

// The versions the DWG writer writes; a selector byte picks one.
inline OdDb::DwgVersion roundTripVersion(std::uint8_t selector) {
  constexpr OdDb::DwgVersion kVersions[] = {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32};
  return kVersions[selector % 5];
}

// A drawing read strictly, or else with recovery; null when neither reads it.
template <class Read> OdDbDatabasePtr readEitherWay(Read read) {
  try {
    auto db = odMakeObject<OdDbDatabase>();
    read(*db, nullptr);
    return db;
  } catch (const OdError&) {}
  try {
    auto db = odMakeObject<OdDbDatabase>();
    OdDbAuditInfo audit;
    read(*db, &audit);
    return db;
  } catch (const OdError&) {}
  return {};
}

// Writes `src` as DWG and reads it back; differences of the file read back
// (any checksum or sentinel report included) go to `diffs`. Null when the
// writer refused the drawing.
inline OdDbDatabasePtr dwgRoundTrip(OdDbDatabase& src, OdDb::DwgVersion version, std::vector<std::string>& diffs) {
  DwgWriteResult written;
  try {
    DwgWriteOptions options;
    options.version = version;
    written = odWriteDwg(src, options);
  } catch (const OdError&) { return {}; }
  try {
    DwgModel model = dwgReadModel(written.bytes, false);
    for (const std::string& p : model.integrity) diffs.push_back("written DWG: " + p);
    if (model.damaged != 0) diffs.push_back("written DWG: " + std::to_string(model.damaged) + " damaged objects");
  } catch (const OdError& e) {
    diffs.push_back("written DWG does not read: " + e.description().toUtf8());
    return {};
  }
  auto back = odMakeObject<OdDbDatabase>();
  try {
    odReadDwg(*back, written.bytes, nullptr);
  } catch (const OdError& e) {
    diffs.push_back("written DWG does not read: " + e.description().toUtf8());
    return {};
  }
  for (std::string& d : drawingDifferences(src, *back, keptByDwgNotes(written.notes))) diffs.push_back("DWG: " + d);
  for (std::string& d : leftOutDifferences(src, *back, written.notes)) diffs.push_back("DWG: " + d);
  return back;
}

// Writes `src` as DXF and reads it back, as dwgRoundTrip does.
inline OdDbDatabasePtr dxfRoundTrip(OdDbDatabase& src, std::vector<std::string>& diffs) {
  std::string text;
  try {
    DxfWriteOptions options;
    if (src.originalFileVersion() < OdDb::vAC15) options.version = OdDb::vAC15;
    text = odWriteDxf(src, options);
  } catch (const OdError&) { return {}; }
  auto back = odMakeObject<OdDbDatabase>();
  try {
    odReadDxf(*back, text, nullptr);
  } catch (const OdError& e) {
    diffs.push_back("written DXF does not read: " + e.description().toUtf8());
    return {};
  }
  const EntityKept kept = [](const OdDbEntity& e) { return odDxfWriterWrites(&e); };
  for (std::string& d : drawingDifferences(src, *back, kept)) diffs.push_back("DXF: " + d);
  return back;
}

// A selector byte (the DWG version), then a DXF file: read, written as DWG, read back.
inline std::vector<std::string> roundTripDxfDwg(std::string_view input) {
  std::vector<std::string> diffs;
  if (input.empty()) return diffs;
  const std::uint8_t selector = std::uint8_t(input[0]);
  const std::string_view dxf = input.substr(1);
  OdDbDatabasePtr src = readEitherWay([&](OdDbDatabase& db, OdDbAuditInfo* a) { odReadDxf(db, dxf, a); });
  if (src) dwgRoundTrip(*src, roundTripVersion(selector), diffs);
  return diffs;
}

// A DWG file: read, written as DXF, read, written as DWG (the version the
// DWG file has), read back.
inline std::vector<std::string> roundTripDwg(std::string_view dwg) {
  std::vector<std::string> diffs;
  OdDbDatabasePtr src = readEitherWay([&](OdDbDatabase& db, OdDbAuditInfo* a) { odReadDwg(db, dwg, a); });
  if (!src) return diffs;
  const OdDb::DwgVersion version = src->originalFileVersion();
  OdDbDatabasePtr viaDxf = dxfRoundTrip(*src, diffs);
  if (viaDxf) dwgRoundTrip(*viaDxf, version, diffs);
  return diffs;
}

}  // namespace cvntest
