// DWF input: without an importer nothing is loaded; an import that fails
// leaves no drawing behind instead of converting an empty one.
#include "Converter.h"
#include "OdDwfImport.h"
#include "OdRxModule.h"

#include <gtest/gtest.h>

namespace {

// An importer whose import fails, as for a damaged DWF file.
class FailingImporter : public OdDwfImporter {
 public:
  OdResult import() override { return eCorruptedFile; }
};

class FailingImportModule : public OdDwfImportModule {
 public:
  using OdDwfImportModule::OdDwfImportModule;
  OdDwfImporterPtr create() override { return OdDwfImporterPtr(new FailingImporter()); }
};

OdRxModule* failingModuleEntry(const OdString& name) { return new FailingImportModule(name); }

TEST(DwfInput, NoImporterLoadsNothing) {
  Converter c;
  EXPECT_EQ(c.ReadInputFile(OdString("plan.dwf")), ConverterResult::kUnsupportedInput);
  EXPECT_EQ(c.GetInputFormat(), 0);
  c.SetReady();
  c.SetOutputFormat(1016);
  EXPECT_EQ(c.StartConversion(), ConverterResult::kNotReady);
}

TEST(DwfInput, FailedImportLeavesNoDrawing) {
  Converter c;
  const OdRxStaticModuleEntry failing[] = {{"TD_Dwf7Import", failingModuleEntry}, {nullptr, nullptr}};
  odrxDynamicLinker()->unloadModule(OdString("TD_Dwf7Import"));
  odrxInitStaticModuleMap(failing);
  EXPECT_EQ(c.ReadInputFile(OdString("plan.DWF")), ConverterResult::kUnsupportedInput);
  c.SetReady();
  c.SetOutputFormat(1016);
  EXPECT_EQ(c.StartConversion(), ConverterResult::kNotReady);
  odrxDynamicLinker()->unloadModule(OdString("TD_Dwf7Import"));
}

}  // namespace
