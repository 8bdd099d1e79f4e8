// DWF input: without an importer nothing is loaded; an import that fails
// leaves no drawing behind instead of converting an empty one; a real
// package gives its pages as layouts.
#include "Converter.h"
#include "DriverGlobals.h"
#include "ReadFile.h"
#include "ScratchDir.h"
#include "OdError.h"
#include "OdDwfImport.h"
#include "OdRxModule.h"

#include <gtest/gtest.h>

#include <fstream>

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

const OdRxStaticModuleEntry kProgramMap[] = {{"TD_Dwf7Import", odDwf7ImportModuleEntry}, {nullptr, nullptr}};

TEST(DwfInput, NoImporterLoadsNothing) {
  Converter c;
  const OdRxStaticModuleEntry none[] = {{"TD_Dwf7Import", nullptr}, {nullptr, nullptr}};
  odrxDynamicLinker()->unloadModule(OdString("TD_Dwf7Import"));
  odrxInitStaticModuleMap(none);
  EXPECT_EQ(c.ReadInputFile(OdString("plan.dwf")), ConverterResult::kUnsupportedInput);
  EXPECT_EQ(c.GetInputFormat(), 0);
  c.SetReady();
  c.SetOutputFormat(1016);
  EXPECT_EQ(c.StartConversion(), ConverterResult::kNotReady);
  odrxInitStaticModuleMap(kProgramMap);
}

TEST(DwfInput, PackagePagesBecomeLayouts) {
  Converter c;
  odrxDynamicLinker()->unloadModule(OdString("TD_Dwf7Import"));
  odrxInitStaticModuleMap(kProgramMap);
  ASSERT_EQ(c.ReadInputFile(OdString(CVN_SAMPLES_DIR "/dwf/for_layers_test.dwf")), ConverterResult::kOk);
  EXPECT_EQ(c.GetInputFormat(), 1000);
  for (const char* page : {"Drawing1-Model", "Drawing1-Layout1", "Drawing1-Layout2"})
    EXPECT_TRUE(pDb->findLayoutNamed(OdString(page)).isValid()) << page;
  EXPECT_TRUE(pDb->getLayerId(OdString("LayerA")).isValid());
  EXPECT_TRUE(pDb->getLayerId(OdString("LayerB")).isValid());
}

TEST(DwfInput, DamagedPackageEndsWithOdError) {
  Converter c;
  odrxDynamicLinker()->unloadModule(OdString("TD_Dwf7Import"));
  odrxInitStaticModuleMap(kProgramMap);
  cvntest::ScratchDir dir("dwf_input");
  const auto path = dir / "cut.dwf";
  const std::string whole = cvntest::readFile(CVN_SAMPLES_DIR "/dwf/for_layers_test.dwf");
  std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() / 3);
  EXPECT_THROW(c.ReadInputFile(OdString(path.string().c_str())), OdError);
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
