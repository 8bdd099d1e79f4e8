#include "WindowsFontFiles.h"

#include "WindowsFontRegistry.h"

std::wstring windowsFontPath(const std::wstring& registryFile) {
  const bool absolute = registryFile.size() >= 2 && (registryFile[1] == L':' || registryFile.starts_with(L"\\\\"));
  return absolute ? registryFile : std::wstring(kWindowsFontsFolder) + registryFile;
}

std::optional<WindowsFontFile> findWindowsFontFile(const std::string& family, bool bold, bool italic) {
  std::string styled = family;
  if (bold) styled += " Bold";
  if (italic) styled += " Italic";
  for (const std::string& face : {styled, family, std::string("Arial")}) {
    OdString display, file;
    if (face.empty() || !findFontFileInRegistry(OdString::fromUtf8(face), display, file) || file.isEmpty()) continue;
    const std::string matched = face == styled ? family : face;
    return WindowsFontFile{OdString(windowsFontPath(file.wide())).toUtf8(), matched};
  }
  return std::nullopt;
}
