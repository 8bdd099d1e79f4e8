#include "DwgCompress2004.h"

#include "OdError.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char kEndCode = 0x11;
constexpr std::size_t kMinMatch = 3;
// Back references reach at most 0x4000 bytes: the two-byte forms for nearer
// data. The far form, whose opcode bits are described two ways, is not used.
constexpr std::size_t kMaxDistance = 0x4000;
constexpr std::size_t kShortMaxOffset = 0x3FF;  // one-byte-offset form
constexpr std::size_t kShortMaxLength = 14;
constexpr int kChainDepth = 32;
// Small tables: a page is at most 0x7400 bytes, and tables this size stay in
// the allocator's heap instead of fresh memory mappings for every page.
constexpr unsigned kHashBits = 14;

// A length as the decompressor reads it: `v` (at least 1) in one byte when
// it is at most `oneByteMax`, otherwise a zero byte, then zero bytes adding
// 0xFF each and a last non-zero byte for what remains above `oneByteMax`.
void appendLength(std::string& out, std::size_t v, std::size_t oneByteMax) {
  if (v <= oneByteMax) {
    out.push_back(char(v));
    return;
  }
  out.push_back('\0');
  std::size_t rest = v - oneByteMax;
  while (rest > 0xFF) {
    out.push_back('\0');
    rest -= 0xFF;
  }
  out.push_back(char(rest));
}

// A literal length: n - 3 with 0x0F for one byte. n is at least 4.
void appendLiteralLength(std::string& out, std::size_t n) { appendLength(out, n - 3, 0x0F); }

// A back reference of `length` bytes from `offset` + 1 bytes back, followed
// by `lits` (0-3) literal bytes the opcode announces.
void appendMatch(std::string& out, std::size_t length, std::size_t offset, unsigned lits) {
  if (offset <= kShortMaxOffset && length <= kShortMaxLength) {
    out.push_back(char(((length + 1) << 4) | ((offset & 3) << 2) | lits));
    out.push_back(char(offset >> 2));
    return;
  }
  if (length <= 33) {
    out.push_back(char(0x1E + length));
  } else {
    out.push_back(0x20);
    appendLength(out, length - 0x21, 0xFF);  // at least 1 here
  }
  out.push_back(char(((offset & 0x3F) << 2) | lits));
  out.push_back(char(offset >> 6));
}

unsigned hash3(const unsigned char* p) {
  std::uint32_t v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

// How many bytes `a` and `b` have in common from the start, at most `limit`;
// eight bytes compared at a time.
std::size_t commonLength(const unsigned char* a, const unsigned char* b, std::size_t limit) {
  std::size_t len = 0;
  while (len + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    if (const std::uint64_t diff = x ^ y) {
      if constexpr (std::endian::native == std::endian::little) return len + std::size_t(std::countr_zero(diff) / 8);
      else return len + std::size_t(std::countl_zero(diff) / 8);
    }
    len += 8;
  }
  while (len < limit && a[len] == b[len]) ++len;
  return len;
}

struct Match {
  std::size_t length = 0;
  std::size_t distance = 0;
};

// Finds back references through chains of earlier positions with the same
// three-byte hash.
class MatchFinder {
 public:
  explicit MatchFinder(std::string_view data)
      : m_data(reinterpret_cast<const unsigned char*>(data.data())),
        m_size(data.size()),
        m_head(std::size_t(1) << kHashBits, -1),
        // Each position's link is set when the position is inserted, before
        // any chain can reach it: no need to clear the links first.
        m_prev(std::make_unique_for_overwrite<std::int32_t[]>(data.size())) {}

  void insert(std::size_t pos) {
    if (pos + kMinMatch > m_size) return;
    link(pos, hash3(m_data + pos));
  }

  // The longest match at `pos`; with none, `pos` is inserted as well (its
  // hash then made once).
  Match longestOrInsert(std::size_t pos) {
    if (pos + kMinMatch > m_size) return {};
    const unsigned h = hash3(m_data + pos);
    const Match best = longest(pos, h);
    if (best.length == 0) link(pos, h);
    return best;
  }

 private:
  void link(std::size_t pos, unsigned h) {
    m_prev[pos] = m_head[h];
    m_head[h] = std::int32_t(pos);
  }

  Match longest(std::size_t pos, unsigned h) const {
    Match best;
    const std::size_t limit = m_size - pos;
    std::int32_t cand = m_head[h];
    const unsigned char* here = m_data + pos;
    for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth, cand = m_prev[std::size_t(cand)]) {
      std::size_t c = std::size_t(cand);
      if (pos - c > kMaxDistance) break;
      const unsigned char* there = m_data + c;
      // Only a longer match than the best so far counts: one that differs
      // at the best length cannot be one.
      if (best.length > 0 && there[best.length] != here[best.length]) continue;
      const std::size_t len = commonLength(there, here, limit);
      if (len > best.length) best = {len, pos - c};
      if (len == limit) break;
    }
    if (best.length < kMinMatch) best = {};
    return best;
  }

  const unsigned char* m_data;
  std::size_t m_size;
  std::vector<std::int32_t> m_head;
  std::unique_ptr<std::int32_t[]> m_prev;
};

}  // namespace

namespace {

// Empty data is the end code alone; 1 to 3 bytes cannot be expressed.
bool startEncoding(std::string_view data, std::string& out) {
  if (data.empty()) {
    out.push_back(kEndCode);
    return false;
  }
  if (data.size() < 4) throw OdError(eInvalidInput, OdString("a compressed DWG page needs at least 4 bytes of data"));
  return true;
}

}  // namespace

std::string dwgStoreLiteral2004(std::string_view data) {
  std::string out;
  if (!startEncoding(data, out)) return out;
  out.reserve(data.size() + data.size() / 255 + 4);
  appendLiteralLength(out, data.size());
  out.append(data);
  out.push_back(kEndCode);
  return out;
}

std::string dwgCompress2004(std::string_view data) {
  std::string out;
  if (!startEncoding(data, out)) return out;
  // Positions are kept in 32 bits; pages are far smaller.
  if (data.size() > 0x7FFFFFFF) throw OdError(eInvalidInput, OdString("DWG page too large to compress"));
  out.reserve(data.size() / 2 + 16);
  MatchFinder finder(data);
  // A match is written once the literal run after it is known, since its
  // opcode carries a run of up to three bytes.
  Match pending;
  std::size_t litStart = 0;
  auto flush = [&](std::size_t litEnd) {
    const std::size_t run = litEnd - litStart;
    if (pending.length == 0) {
      // The opening literal run; at least four bytes by construction.
      appendLiteralLength(out, run);
    } else {
      appendMatch(out, pending.length, pending.distance - 1, run <= 3 ? unsigned(run) : 0);
      if (run > 3) appendLiteralLength(out, run);
    }
    out.append(data.substr(litStart, run));
  };
  // The first four bytes are literals: a run shorter than that cannot open
  // the data.
  std::size_t pos = 0;
  for (; pos < 4; ++pos) finder.insert(pos);
  while (pos < data.size()) {
    Match m = finder.longestOrInsert(pos);
    if (m.length == 0) {
      ++pos;
      continue;
    }
    flush(pos);
    pending = m;
    for (std::size_t end = pos + m.length; pos < end; ++pos) finder.insert(pos);
    litStart = pos;
  }
  flush(data.size());
  out.push_back(kEndCode);
  return out;
}
