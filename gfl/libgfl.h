// The image library calls the converter makes: bitmaps, colours, cropping,
// colour-depth reduction and saving as JPEG, PNG or GIF. Implemented over
// libpng, libjpeg, giflib and libimagequant.
#pragma once
#include <cstdint>

using GFL_INT8 = std::int8_t;
using GFL_UINT8 = std::uint8_t;
using GFL_INT16 = std::int16_t;
using GFL_UINT16 = std::uint16_t;
using GFL_INT32 = std::int32_t;
using GFL_UINT32 = std::uint32_t;
using GFL_BOOL = std::uint8_t;
using GFL_ERROR = GFL_INT16;
using GFL_BITMAP_TYPE = GFL_UINT16;
using GFL_MODE = GFL_UINT16;
using GFL_MODE_PARAMS = GFL_UINT16;

constexpr GFL_BOOL GFL_FALSE = 0;
constexpr GFL_BOOL GFL_TRUE = 1;

// Error codes.
constexpr GFL_ERROR GFL_NO_ERROR = 0;
constexpr GFL_ERROR GFL_ERROR_FILE_OPEN = 1;
constexpr GFL_ERROR GFL_ERROR_FILE_READ = 2;
constexpr GFL_ERROR GFL_ERROR_FILE_CREATE = 3;
constexpr GFL_ERROR GFL_ERROR_FILE_WRITE = 4;
constexpr GFL_ERROR GFL_ERROR_NO_MEMORY = 5;
constexpr GFL_ERROR GFL_ERROR_UNKNOWN_FORMAT = 6;
constexpr GFL_ERROR GFL_ERROR_BAD_BITMAP = 7;
constexpr GFL_ERROR GFL_ERROR_BAD_FORMAT_INDEX = 10;
constexpr GFL_ERROR GFL_ERROR_BAD_PARAMETERS = 50;
constexpr GFL_ERROR GFL_ERROR_NOTHING_TO_CROP = 60;
constexpr GFL_ERROR GFL_ERROR_LZW_DISABLED = 61;
constexpr GFL_ERROR GFL_UNKNOWN_ERROR = 255;

// Bitmap types.
constexpr GFL_BITMAP_TYPE GFL_BINARY = 0x0001;  // 1 bit per pixel, 0 black
constexpr GFL_BITMAP_TYPE GFL_GREY = 0x0002;    // 8 bits per pixel
constexpr GFL_BITMAP_TYPE GFL_COLORS = 0x0004;  // 8-bit indices into ColorMap
constexpr GFL_BITMAP_TYPE GFL_RGB = 0x0010;     // red, green, blue bytes

// Colour-depth modes.
constexpr GFL_MODE GFL_MODE_TO_BINARY = 1;
constexpr GFL_MODE GFL_MODE_TO_256COLORS = 18;
constexpr GFL_MODE_PARAMS GFL_MODE_NO_DITHER = 0;
constexpr GFL_MODE_PARAMS GFL_MODE_ADAPTIVE = 4;

// A colour of four 16-bit components on a 0..255 scale.
struct GFL_COLOR {
  GFL_UINT16 Red;
  GFL_UINT16 Green;
  GFL_UINT16 Blue;
  GFL_UINT16 Alpha;
};

struct GFL_COLORMAP {
  GFL_UINT8 Red[256];
  GFL_UINT8 Green[256];
  GFL_UINT8 Blue[256];
};

struct GFL_BITMAP {
  GFL_BITMAP_TYPE Type;
  GFL_INT32 Width;
  GFL_INT32 Height;
  GFL_UINT32 BytesPerLine;
  GFL_UINT16 LinePadding;
  GFL_UINT16 BitsPerComponent;
  GFL_UINT16 ComponentsPerPixel;
  GFL_UINT16 BytesPerPixel;
  GFL_UINT16 Xdpi;
  GFL_UINT16 Ydpi;
  GFL_INT32 ColorUsed;
  GFL_COLORMAP* ColorMap;
  GFL_UINT8* Data;
};

struct GFL_LOAD_PARAMS {
  GFL_UINT32 Flags;
  GFL_INT32 FormatIndex;
};

struct GFL_SAVE_PARAMS {
  GFL_UINT32 Flags;
  GFL_INT32 FormatIndex;
  GFL_UINT16 Compression;  // zlib level for PNG
  GFL_INT16 Quality;       // JPEG quality, 1..100
  GFL_BOOL Progressive;
  GFL_BOOL Interlaced;
};

GFL_ERROR gflLibraryInit();
void gflLibraryExit();
void gflEnableLZW(GFL_BOOL enable);

void gflGetDefaultLoadParams(GFL_LOAD_PARAMS* params);
void gflGetDefaultSaveParams(GFL_SAVE_PARAMS* params);
// Index of a format by its short name ("jpeg", "png", "gif"); -1 when unknown.
GFL_INT32 gflGetFormatIndexByName(const char* name);
const char* gflGetErrorString(GFL_ERROR error);

// Allocates a bitmap filled with `color`; null when the size is not usable or
// memory is short. Rows are padded to `lineAlignment` bytes.
GFL_BITMAP* gflAllockBitmap(GFL_BITMAP_TYPE type, GFL_INT32 width, GFL_INT32 height, GFL_UINT32 lineAlignment,
                            const GFL_COLOR* color);
GFL_BITMAP* gflCloneBitmap(const GFL_BITMAP* src);
void gflFreeBitmapData(GFL_BITMAP* bitmap);
void gflFreeBitmap(GFL_BITMAP* bitmap);

GFL_ERROR gflSetColorAt(GFL_BITMAP* bitmap, GFL_INT32 x, GFL_INT32 y, const GFL_COLOR* color);
GFL_ERROR gflGetColorAt(const GFL_BITMAP* bitmap, GFL_INT32 x, GFL_INT32 y, GFL_COLOR* color);

// Crops away the border of pixels equal to `color` (within `tolerance` per
// component). With dst null the bitmap is cropped in place.
GFL_ERROR gflAutoCrop(GFL_BITMAP* src, GFL_BITMAP** dst, const GFL_COLOR* color, GFL_INT32 tolerance);
// Reduces the colour depth: GFL_MODE_TO_BINARY gives a 1-bit bitmap,
// GFL_MODE_TO_256COLORS an 8-bit palette (grey bitmaps stay grey). With dst
// null the bitmap is changed in place.
GFL_ERROR gflChangeColorDepth(GFL_BITMAP* src, GFL_BITMAP** dst, GFL_MODE mode, GFL_MODE_PARAMS params);

GFL_ERROR gflSaveBitmap(const char* filename, const GFL_BITMAP* bitmap, const GFL_SAVE_PARAMS* params);
