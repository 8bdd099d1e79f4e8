// Writing the drawing back as DWG or DXF. DXF is written by the kit's DXF
// writer into a temporary file beside the output, which is renamed when it
// is complete, so that a failure never leaves a half-written file. The kit
// has no DWG writer: that route ends with a clear failure and no file.
#include "Converter.h"

#include "CommonRoutines.h"
#include "DriverGlobals.h"
#include "DxfWriter.h"

#include <map>
#include <string>
#include "MyServices.h"

#include <filesystem>
#include <system_error>

namespace {
OdString AutoCADOutputName(const OdString& outputFile, bool dxf) {
  OdString name = outputFile;
  const int dot = name.reverseFind(L'.');
  if (dot > 0) name = name.left(dot);
  name += dxf ? L".dxf" : L".dwg";
  return name;
}

std::filesystem::path toPath(const OdString& name) { return std::filesystem::path(std::wstring(name.c_str())); }

// Removes the temporary file unless it was handed over to its final name.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : m_path(std::move(path)) {}
  ~TemporaryFile() {
    std::error_code ec;
    if (!m_kept) std::filesystem::remove(m_path, ec);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  void keep() { m_kept = true; }

 private:
  std::filesystem::path m_path;
  bool m_kept = false;
};

void writeFileWhole(const OdString& name, const std::string& bytes) {
  const std::filesystem::path target = toPath(name);
  TemporaryFile temp(target.parent_path() / (target.filename().string() + ".part"));
  {
    OdStreamBufPtr file = svcs.createFile(OdString(temp.path().wstring().c_str()), Oda::kFileWrite,
                                          Oda::kShareDenyReadWrite, Oda::kCreateAlways);
    if (file.isNull()) throw OdError(eCantOpenFile, OdString(L"Cannot create ") + name);
    file->putBytes(bytes.data(), bytes.size());
  }  // the stream is closed here
  std::error_code ec;
  if (std::filesystem::file_size(temp.path(), ec) != bytes.size() || ec)
    throw OdError(eWriteError, OdString(L"Cannot write ") + name);
  std::filesystem::rename(temp.path(), target, ec);
  if (ec) throw OdError(eWriteError, OdString(L"Cannot replace ") + name);
  temp.keep();
}
// Entities of kinds the DXF writer does not write yet, counted by kind, so
// that the run says what the written file leaves out.
std::map<std::string, int> entitiesLeftOut(OdDbDatabase& db) {
  std::map<std::string, int> leftOut;
  auto blocks = odOpen<OdDbSymbolTable>(db.getBlockTableId());
  if (!blocks) return leftOut;
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    auto block = odOpen<OdDbBlockTableRecord>(it->getRecordId());
    if (!block) continue;
    for (auto e = block->newIterator(); !e->done(); e->step()) {
      OdDbObjectPtr entity = e->objectId().openObject();
      if (entity && !odDxfWriterWrites(entity.get())) ++leftOut[entity->isA()->dxfName().toUtf8()];
    }
  }
  return leftOut;
}

}  // namespace

int Converter::WriteAutoCADFile(int kind, int fileVersion) {
  const bool dxf = kind == 1;
  if ((!dxf && inputFormat == FormatCode::kDwg) || (dxf && inputFormat == FormatCode::kDxf)) {
    printLine("Input and Output Formats must differ");
    return ConverterResult::kSameFormat;
  }
  if (pDb.isNull()) return ConverterResult::kNotReady;

  const OdString name = AutoCADOutputName(outputFile, dxf);
  traceValue("    Fixed Output Name", name);
  traceLine("    Write AutoCAD File");
  try {
    if (!dxf) throw OdError(eNotImplemented, OdString(L"DWG writing is not available in this kit"));
    // Version 0 keeps the version the drawing was read in.
    DxfWriteOptions options;
    options.version = OdDb::DwgVersion(fileVersion);
    writeFileWhole(name, odWriteDxf(*pDb, options));
    for (const auto& [kindName, count] : entitiesLeftOut(*pDb))
      printLine("Warning: " + std::to_string(count) + " " + kindName + " entities are not written to DXF");
  } catch (const OdError& e) {
    printValue("Error  ", e.description());
    return ConverterResult::kFailed;
  } catch (...) {
    printLine("Unexpected error saving dwg file");
    return ConverterResult::kFailed;
  }
  return 0;
}
