#include "PdfFontLookup.h"

#ifdef _WIN32
#include <windows.h>

#include "WindowsFontFiles.h"
#include "WindowsFontRegistry.h"
#else
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "OdUtf8Path.h"
#include "TextRoutines.h"

namespace {

#ifndef _WIN32
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
#endif

bool isReadableFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(utf8Path(path), ec);
}

// dir, then "/" unless it already ends in a separator, then name.
std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir + name;
  return dir + "/" + name;
}

}  // namespace

#ifdef _WIN32
std::string programDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() > 32768) return {};
    path.resize(path.size() * 2);
  }
  return OdString(std::filesystem::path(path).parent_path().wstring()).toUtf8();
}

std::optional<PdfFontFile> matchTrueTypeFont(const std::string& family) {
  OdString display, file;
  if (!findFontFileInRegistry(OdString::fromUtf8(family), display, file) || file.isEmpty()) return std::nullopt;
  PdfFontFile found{OdString(windowsFontPath(file.wide())).toUtf8(), -1};
  if (!isReadableFile(found.path)) return std::nullopt;
  return found;
}

WindowsPdfFont findWindowsPdfFont(const std::string& programDir) {
  OdString display, file;
  findFontFileInRegistry(OdString(L"Arial"), display, file);
  WindowsPdfFont result;
  result.arialPath = OdString(std::wstring(kWindowsFontsFolder) + file.wide()).toUtf8();
  if (!file.isEmpty() && isReadableFile(result.arialPath)) {
    result.font = PdfFontFile{result.arialPath, -1};
    return result;
  }
  // Arial is not listed or its file is missing: the program's own copy, else
  // another installed sans-serif face, so that the drawing still gives a PDF.
  if (!programDir.empty()) {
    std::string path = joinPath(programDir, "fonts\\arial.ttf");
    if (isReadableFile(path)) {
      result.font = PdfFontFile{path, -1};
      return result;
    }
  }
  for (const char* face : {"Liberation Sans", "Tahoma", "Verdana", "Segoe UI", "DejaVu Sans"}) {
    if (auto found = matchTrueTypeFont(face)) {
      result.font = found;
      return result;
    }
  }
  return result;
}
#else
std::string programDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::optional<PdfFontFile> matchTrueTypeFont(const std::string& family) {
  // fontconfig keeps its parsed configuration for the rest of the process;
  // it is released at exit, so that nothing of it is left unfreed.
  static const bool releaseAtExit = std::atexit(FcFini) == 0;
  (void)releaseAtExit;
  PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str())));
  if (!pattern) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || result != FcResultMatch) return std::nullopt;
  FcChar8* file = nullptr;
  FcChar8* format = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  // libHaru embeds TrueType outlines only (no CFF-based OpenType).
  if (FcPatternGetString(match.get(), FC_FONTFORMAT, 0, &format) != FcResultMatch ||
      std::string(reinterpret_cast<const char*>(format)) != "TrueType")
    return std::nullopt;
  PdfFontFile found{reinterpret_cast<const char*>(file), -1};
  std::string ext = std::filesystem::path(found.path).extension().string();
  if (ext == ".ttc" || ext == ".TTC") {
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    found.collectionIndex = index;
  }
  if (!isReadableFile(found.path)) return std::nullopt;
  return found;
}
#endif

std::optional<PdfFontFile> findPdfFont(const OdString& fontDirectory, const std::string& programDir) {
  if (!fontDirectory.isEmpty()) {
    std::string path = joinPath(toUtf8(fontDirectory), "arial.ttf");
    if (isReadableFile(path)) return PdfFontFile{path, -1};
  }
  if (!programDir.empty()) {
    std::string path = joinPath(programDir, "fonts/arial.ttf");
    if (isReadableFile(path)) return PdfFontFile{path, -1};
  }
  return matchTrueTypeFont("Arial");
}

#ifdef _WIN32
// The registry's font list tells nothing of a face's characters: the font is
// taken as it is, and no other face is looked for.
std::function<bool(char32_t)> pdfFontCoverage(const PdfFontFile&) {
  return [](char32_t) { return true; };
}

std::optional<PdfFontFile> matchTrueTypeFontForChar(char32_t) { return std::nullopt; }
#else
namespace {
struct CharSetDeleter {
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;
}  // namespace

std::function<bool(char32_t)> pdfFontCoverage(const PdfFontFile& font) {
  int count = 0;
  std::shared_ptr<FcPattern> face(FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(font.path.c_str()),
                                                  std::max(font.collectionIndex, 0), nullptr, &count),
                                  FcPatternDestroy);
  FcCharSet* chars = nullptr;
  if (!face || FcPatternGetCharSet(face.get(), FC_CHARSET, 0, &chars) != FcResultMatch || !chars)
    return [](char32_t) { return true; };  // unknown: the font is taken as it is
  return [face, chars](char32_t c) { return FcCharSetHasChar(chars, FcChar32(c)) != FcFalse; };
}

std::optional<PdfFontFile> matchTrueTypeFontForChar(char32_t c) {
  static const bool releaseAtExit = std::atexit(FcFini) == 0;
  (void)releaseAtExit;
  PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
  CharSetPtr wanted(FcCharSetCreate());
  if (!pattern || !wanted || !FcCharSetAddChar(wanted.get(), FcChar32(c))) return std::nullopt;
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // The fonts in order of preference; the first TrueType file that has the character.
  std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result),
                                                          FcFontSetDestroy);
  if (!sorted) return std::nullopt;
  for (int i = 0; i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcCharSet* chars = nullptr;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, FcChar32(c)))
      continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string(reinterpret_cast<const char*>(format)) != "TrueType")
      continue;
    PdfFontFile found{reinterpret_cast<const char*>(file), -1};
    const std::string ext = std::filesystem::path(found.path).extension().string();
    if (ext == ".ttc" || ext == ".TTC") {
      int index = 0;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      found.collectionIndex = index;
    }
    if (isReadableFile(found.path)) return found;
  }
  return std::nullopt;
}
#endif
