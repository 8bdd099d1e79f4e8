#include "DwgCompress2004.h"

#include "OdError.h"

namespace {

constexpr char kEndCode = 0x11;

// A literal length as the decompressor reads it: n - 3 in one byte when that
// fits below 0x10, otherwise a zero byte, then zero bytes adding 0xFF each
// and a last non-zero byte for what remains above 0x0F.
void appendLiteralLength(std::string& out, std::size_t n) {
  std::size_t v = n - 3;
  if (v >= 1 && v <= 0x0F) {
    out.push_back(char(v));
    return;
  }
  out.push_back('\0');
  std::size_t rest = v - 0x0F;  // at least 1 here, since v >= 0x10
  while (rest > 0xFF) {
    out.push_back('\0');
    rest -= 0xFF;
  }
  out.push_back(char(rest));
}

}  // namespace

std::string dwgCompress2004(std::string_view data) {
  std::string out;
  if (data.empty()) {
    out.push_back(kEndCode);
    return out;
  }
  if (data.size() < 4)
    throw OdError(eInvalidInput, OdString("a compressed DWG page needs at least 4 bytes of data"));
  out.reserve(data.size() + data.size() / 255 + 4);
  appendLiteralLength(out, data.size());
  out.append(data);
  out.push_back(kEndCode);
  return out;
}
