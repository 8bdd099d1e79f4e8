// Library start and end, formats, default parameters and error texts.
#include <array>
#include <atomic>
#include <string_view>

#include "GflFormats.h"
#include "libgfl.h"

namespace {
// GIF output needs LZW compression, which the library enables on request.
std::atomic<bool>& lzwEnabled() {
  static std::atomic<bool> enabled{false};
  return enabled;
}
}  // namespace

bool gflIsLzwEnabled() { return lzwEnabled().load(); }

GFL_ERROR gflLibraryInit() { return GFL_NO_ERROR; }
void gflLibraryExit() {}
void gflEnableLZW(GFL_BOOL enable) { lzwEnabled() = enable != GFL_FALSE; }

void gflGetDefaultLoadParams(GFL_LOAD_PARAMS* params) {
  if (params) *params = GFL_LOAD_PARAMS{0, -1};
}

void gflGetDefaultSaveParams(GFL_SAVE_PARAMS* params) {
  if (params) *params = GFL_SAVE_PARAMS{0, -1, 6, 90, GFL_FALSE, GFL_FALSE};
}

GFL_INT32 gflGetFormatIndexByName(const char* name) {
  if (!name) return -1;
  const std::string_view n(name);
  if (n == "jpeg" || n == "jpg") return kGflFormatJpeg;
  if (n == "png") return kGflFormatPng;
  if (n == "gif") return kGflFormatGif;
  return -1;
}

const char* gflGetErrorString(GFL_ERROR error) {
  switch (error) {
    case GFL_NO_ERROR: return "No error";
    case GFL_ERROR_FILE_OPEN: return "Can't open file";
    case GFL_ERROR_FILE_READ: return "Can't read file";
    case GFL_ERROR_FILE_CREATE: return "Can't create file";
    case GFL_ERROR_FILE_WRITE: return "Can't write file";
    case GFL_ERROR_NO_MEMORY: return "Not enough memory";
    case GFL_ERROR_UNKNOWN_FORMAT: return "Unknown format";
    case GFL_ERROR_BAD_BITMAP: return "Bad bitmap";
    case GFL_ERROR_BAD_FORMAT_INDEX: return "Bad format index";
    case GFL_ERROR_BAD_PARAMETERS: return "Bad parameters";
    case GFL_ERROR_NOTHING_TO_CROP: return "Nothing to crop: the bitmap is a single colour";
    case GFL_ERROR_LZW_DISABLED: return "LZW compression is not enabled";
    default: return "Unknown error";
  }
}

GFL_ERROR gflSaveBitmap(const char* filename, const GFL_BITMAP* bitmap, const GFL_SAVE_PARAMS* params) {
  if (!filename || !*filename || !params) return GFL_ERROR_BAD_PARAMETERS;
  if (!bitmap || !bitmap->Data || bitmap->Width <= 0 || bitmap->Height <= 0) return GFL_ERROR_BAD_BITMAP;
  switch (params->FormatIndex) {
    case kGflFormatPng: return gflSavePng(filename, *bitmap, *params);
    case kGflFormatJpeg: return gflSaveJpeg(filename, *bitmap, *params);
    case kGflFormatGif:
      if (!gflIsLzwEnabled()) return GFL_ERROR_LZW_DISABLED;
      return gflSaveGif(filename, *bitmap, *params);
    default: return GFL_ERROR_BAD_FORMAT_INDEX;
  }
}
