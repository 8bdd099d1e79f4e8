#include "PageNames.h"

#include <string>

namespace {

constexpr int kDwfFormat = 1000;
constexpr int kScriptFormat = 1020;

std::wstring twoDigits(int n) {
  std::wstring digits = std::to_wstring(n);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), L'0');
  return digits;
}

bool firstViewKeepsPlainName(int kind, int writerFormat, int sourceFormat) {
  if (kind == 4) return false;
  if (kind == 3) return writerFormat == kScriptFormat && sourceFormat == kDwfFormat;
  return true;
}

}  // namespace

std::vector<PageFile> ViewPageFiles(const std::vector<ViewFileEntry>& views, const OdString& baseName,
                                    int writerFormat, int sourceFormat) {
  std::vector<PageFile> pages;
  int layoutCounter = 0;
  int viewCounter = 0;
  bool first = true;
  for (const ViewFileEntry& view : views) {
    std::wstring suffix;
    if (!(first && firstViewKeepsPlainName(view.kind, writerFormat, sourceFormat))) {
      switch (view.kind) {
        case 0: suffix = L"__LastSavedView"; break;
        case 1: suffix = L"__ModelSpace"; break;
        case 2: suffix = L"__PaperSpace"; break;
        case 3: suffix = L"__Layout" + twoDigits(++layoutCounter); break;
        default: suffix = L"__View" + twoDigits(++viewCounter); break;
      }
    }
    first = false;
    pages.push_back({view.viewName, OdString(baseName.wide() + suffix)});
  }
  return pages;
}

bool acceptLayout(const OdString& name, bool dwfInput) {
  if (name.iCompare(L"Model") == 0 || name.iCompare(L"OLE") == 0) return false;
  if (dwfInput && (name.iCompare(L"Layout1") == 0 || name.iCompare(L"Layout2") == 0)) return false;
  return true;
}

bool acceptNamedView(const OdString& name, bool dwfInput) {
  if (name.left(3) == OdString(L"OLE")) return false;
  if (dwfInput && name.iCompare(L"INITIAL") == 0) return false;
  return true;
}
