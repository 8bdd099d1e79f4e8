// The DWF importer: reads the file, chooses its pages and lets the builder
// put each page into the drawing as a layout.
#include "DwfImportBytes.h"

#include "DwfDbBuilder.h"
#include "DwfPackage.h"
#include "OdDwfImport.h"
#include "OdError.h"
#include "OdUtf8Path.h"
#include "W2dReader.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

double numberProperty(const OdRxDictionaryPtr& props, const wchar_t* key, double fallback) {
  const OdRxObjectPtr obj = props->getAt(OdString(key));
  const OdRxVariantValue* v = OdRxVariantValue::cast(obj.get());
  return v ? v->asDouble() : fallback;
}

OdString textProperty(const OdRxDictionaryPtr& props, const wchar_t* key) {
  const OdRxObjectPtr obj = props->getAt(OdString(key));
  const OdRxVariantValue* v = OdRxVariantValue::cast(obj.get());
  if (!v) return OdString();
  if (const OdString* s = std::get_if<OdString>(&v->value())) return *s;
  return OdString();
}

std::string readFile(const OdString& path, std::size_t limit) {
  const std::filesystem::path p = utf8Path(path.toUtf8());
  std::error_code ec;
  const auto size = std::filesystem::file_size(p, ec);
  if (ec) throw OdError(eFileNotFound, OdString("DWF file not found: ") + path);
  if (size > limit) throw OdError(eLimitExceeded, OdString("DWF file too large: ") + path);
  std::ifstream in(p, std::ios::binary);
  if (!in) throw OdError(eCantOpenFile, OdString("DWF file cannot be opened: ") + path);
  std::string data(std::size_t(size), '\0');
  in.read(data.data(), std::streamsize(data.size()));
  if (std::size_t(in.gcount()) != data.size())
    throw OdError(eFileAccessErr, OdString("DWF file cannot be read: ") + path);
  return data;
}

// One line per kind of opcode that was passed over.
void reportSkipped(const W2dGraphics& g, const std::string& page) {
  for (const auto& [kind, times] : g.skipped)
    std::cout << "DWF import: " << page << ": opcode " << kind << " not read (" << times << ")\n";
}

}  // namespace

void dwfImportBytes(std::string file, OdDbDatabase* db, const DwfImportOptions& options, const DwfLimits& limits,
                    const W2dLimits& streamLimits) {
  const DwfFileKind kind = dwfFileKind(std::string_view(file).substr(0, 32));
  if (kind == DwfFileKind::NotDwf) throw OdError(eInvalidInput, OdString("Not a DWF file"));
  DwfDbBuilder builder(db, options.preserveColorIndices, options.paperWidth, options.paperHeight);
  if (kind == DwfFileKind::BareStream) {
    // The drawing's stream follows the header directly: one page.
    if (options.layoutNumber > 0) return;
    const W2dGraphics g = W2dReader(file, streamLimits).read();
    reportSkipped(g, "page");
    DwfSheet sheet;
    sheet.name = g.title.empty() ? options.fallbackName : g.title;
    builder.addPage(sheet, g);
    return;
  }
  DwfPackage package(std::move(file), options.password, limits);
  if (package.modelSections() > 0 && options.reportW3d)
    std::cout << "DWF import: " << package.modelSections() << " 3D section(s) not drawn\n";
  const auto& pages = package.pages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (options.layoutNumber >= 0 && std::size_t(options.layoutNumber) != i) continue;
    const DwfPage& page = pages[i];
    W2dGraphics g;
    if (!page.graphics.empty()) {
      g = W2dReader(package.readEntry(page.graphics), streamLimits).read();
      reportSkipped(g, page.name);
    }
    DwfSheet sheet;
    sheet.name = page.name;
    sheet.paperWidth = page.paperWidth;
    sheet.paperHeight = page.paperHeight;
    sheet.inches = page.inches;
    sheet.hasTransform = page.hasTransform;
    std::copy(std::begin(page.transform), std::end(page.transform), sheet.m);
    builder.addPage(sheet, g);
  }
}

namespace {

class DwfImporter : public OdDwfImporter {
 public:
  OdResult import() override {
    const OdRxObjectPtr dbObject = m_properties->getAt(OdString(L"Database"));
    OdDbDatabase* db = OdDbDatabase::cast(dbObject.get());
    if (!db) return eNoDatabase;
    const OdString path = textProperty(m_properties, L"DwfPath");
    const OdString password = textProperty(m_properties, L"Password");
    const double paperWidth = numberProperty(m_properties, L"PaperWidth", 297.0);
    const double paperHeight = numberProperty(m_properties, L"PaperHeight", 210.0);
    const bool keepIndices = numberProperty(m_properties, L"PreserveColorIndices", 0) != 0;
    const long layoutNumber = long(numberProperty(m_properties, L"LayoutNumber", -1));
    const bool reportW3d = numberProperty(m_properties, L"ImportW3d", 1) != 0;

    const DwfLimits limits;
    DwfImportOptions options;
    options.password = password.toUtf8();
    options.paperWidth = paperWidth;
    options.paperHeight = paperHeight;
    options.preserveColorIndices = keepIndices;
    options.layoutNumber = layoutNumber;
    options.reportW3d = reportW3d;
    options.fallbackName = utf8Name(utf8Path(path.toUtf8()).stem());
    dwfImportBytes(readFile(path, limits.maxFileBytes), db, options, limits);
    return eOk;
  }
};

class DwfImportModule : public OdDwfImportModule {
 public:
  using OdDwfImportModule::OdDwfImportModule;
  OdDwfImporterPtr create() override { return OdDwfImporterPtr(new DwfImporter()); }
};

}  // namespace

OdDwfImporter::OdDwfImporter() : m_properties(new OdRxDictionary) {
  m_properties->putAt(OdString(L"Password"), odVariant(OdString()));
  m_properties->putAt(OdString(L"PaperWidth"), odVariant(297.0));
  m_properties->putAt(OdString(L"PaperHeight"), odVariant(210.0));
  m_properties->putAt(OdString(L"PreserveColorIndices"), odVariant(false));
  m_properties->putAt(OdString(L"LayoutNumber"), odVariant(OdInt32(-1)));
  m_properties->putAt(OdString(L"ImportW3d"), odVariant(true));
}

OdRxModule* odDwf7ImportModuleEntry(const OdString& name) { return new DwfImportModule(name); }
