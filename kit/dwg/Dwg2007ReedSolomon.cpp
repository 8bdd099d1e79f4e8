#include "Dwg2007ReedSolomon.h"

#include "OdError.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// GF(256) built on a primitive polynomial: powers of a and their logarithms.
struct Field {
  std::array<std::uint8_t, 512> exp{};
  std::array<std::uint8_t, 256> log{};

  std::uint8_t mul(std::uint8_t a, std::uint8_t b) const { return a && b ? exp[log[a] + log[b]] : 0; }
  std::uint8_t div(std::uint8_t a, std::uint8_t b) const { return a ? exp[log[a] + 255 - log[b]] : 0; }
  std::uint8_t pow(int e) const { return exp[std::size_t(((e % 255) + 255) % 255)]; }
};

constexpr Field makeField(unsigned polynomial) {
  Field f;
  unsigned x = 1;
  for (std::size_t i = 0; i < 255; ++i) {
    f.exp[i] = std::uint8_t(x);
    f.log[x] = std::uint8_t(i);
    x <<= 1;
    if (x & 0x100) x ^= polynomial;
  }
  for (std::size_t i = 255; i < f.exp.size(); ++i) f.exp[i] = f.exp[i - 255];
  return f;
}

constexpr std::size_t kMaxParity = 16;

// Multiplication by a^1 .. a^16, one table each: the syndromes of every
// word are computed with them.
using RootTables = std::array<std::array<std::uint8_t, 256>, kMaxParity>;

constexpr RootTables makeRootTables(const Field& f) {
  RootTables t{};
  for (std::size_t j = 0; j < kMaxParity; ++j)
    for (std::size_t v = 1; v < 256; ++v) t[j][v] = f.exp[f.log[v] + j + 1];
  return t;
}

constexpr Field kSystemField = makeField(0x169);
constexpr Field kDataField = makeField(0x11D);
constexpr RootTables kSystemRoots = makeRootTables(kSystemField);
constexpr RootTables kDataRoots = makeRootTables(kDataField);

struct Code {
  const Field& field;
  const RootTables& roots;
  std::size_t parity;
};

Code codeOf(DwgRsCode code) {
  return code == DwgRsCode::System ? Code{kSystemField, kSystemRoots, 16} : Code{kDataField, kDataRoots, 4};
}

using Word = std::array<std::uint8_t, kDwgRsWordSize>;

// Syndromes S_j = w(a^j), j = 1 .. parity, by Horner's rule; true when all
// are zero. The syndromes advance together, as independent chains.
template <std::size_t Parity>
bool syndromesOf(const RootTables& roots, const Word& w, std::array<std::uint8_t, kMaxParity>& s) {
  std::array<std::uint8_t, Parity> r{};
  for (std::size_t i = kDwgRsWordSize; i-- > 0;)
    for (std::size_t j = 0; j < Parity; ++j) r[j] = roots[j][r[j]] ^ w[i];
  std::uint8_t any = 0;
  for (std::size_t j = 0; j < Parity; ++j) {
    s[j] = r[j];
    any |= r[j];
  }
  return any == 0;
}

bool syndromes(const Code& c, const Word& w, std::array<std::uint8_t, kMaxParity>& s) {
  return c.parity == 16 ? syndromesOf<16>(c.roots, w, s) : syndromesOf<4>(c.roots, w, s);
}

// Corrects a word in place (Berlekamp-Massey, Chien search, Forney); false
// when it has more errors than the parity can correct.
bool correct(const Code& c, Word& w) {
  const Field& f = c.field;
  const std::size_t parity = c.parity;
  std::array<std::uint8_t, kMaxParity> s{};
  if (syndromes(c, w, s)) return true;
  // Error locator: lambda(x) = 1 + l1 x + ... of degree `errors`.
  std::array<std::uint8_t, kMaxParity + 1> lambda{1}, prev{1}, tmp{};
  std::size_t errors = 0, shift = 1;
  std::uint8_t prevDelta = 1;
  for (std::size_t n = 0; n < parity; ++n) {
    std::uint8_t delta = s[n];
    for (std::size_t i = 1; i <= errors; ++i) delta ^= f.mul(lambda[i], s[n - i]);
    if (delta == 0) {
      ++shift;
      continue;
    }
    std::uint8_t scale = f.div(delta, prevDelta);
    tmp = lambda;
    for (std::size_t i = 0; i + shift <= parity; ++i) lambda[i + shift] ^= f.mul(scale, prev[i]);
    if (2 * errors <= n) {
      errors = n + 1 - errors;
      prev = tmp;
      prevDelta = delta;
      shift = 1;
    } else {
      ++shift;
    }
  }
  if (2 * errors > parity) return false;
  // Error evaluator: omega(x) = S(x) lambda(x) mod x^parity.
  std::array<std::uint8_t, kMaxParity> omega{};
  for (std::size_t i = 0; i < parity; ++i)
    for (std::size_t k = 0; k <= i && k <= errors; ++k) omega[i] ^= f.mul(s[i - k], lambda[k]);
  std::size_t found = 0;
  for (std::size_t pos = 0; pos < kDwgRsWordSize; ++pos) {
    // A root of lambda at a^-pos marks an error at byte pos.
    std::uint8_t xinv = f.pow(-int(pos));
    std::uint8_t v = 0, xp = 1;
    for (std::size_t k = 0; k <= errors; ++k) {
      v ^= f.mul(lambda[k], xp);
      xp = f.mul(xp, xinv);
    }
    if (v != 0) continue;
    std::uint8_t num = 0, den = 0;
    xp = 1;
    for (std::size_t i = 0; i < parity; ++i) {
      num ^= f.mul(omega[i], xp);
      xp = f.mul(xp, xinv);
    }
    // The derivative keeps the odd terms: lambda'(x) = l1 + l3 x^2 + ...
    xp = 1;
    for (std::size_t k = 1; k <= errors; k += 2) {
      den ^= f.mul(lambda[k], xp);
      xp = f.mul(f.mul(xp, xinv), xinv);
    }
    if (den == 0) return false;
    w[pos] ^= f.div(num, den);
    ++found;
  }
  return found == errors && syndromes(c, w, s);
}

}  // namespace

std::size_t dwgRsDataSize(DwgRsCode code) { return kDwgRsWordSize - codeOf(code).parity; }

std::string dwgRsDecode(std::string_view coded, std::size_t words, DwgRsCode code, std::size_t take,
                        DwgRsReport* report) {
  const Code c = codeOf(code);
  const std::size_t dataSize = kDwgRsWordSize - c.parity;
  if (words == 0 || words > coded.size() / kDwgRsWordSize || take > words * dataSize)
    throw OdError(eCorruptedFile, OdString("damaged DWG 2007 container: Reed-Solomon block too short"));
  const std::size_t used = std::min(words, (take + dataSize - 1) / dataSize);
  // Words whose parity fails, over the whole block; when they are most of
  // it, the parity was never set and correcting would only damage the data.
  std::vector<Word> all(words);
  std::vector<bool> dirty(words, false);
  std::size_t dirtyCount = 0;
  std::array<std::uint8_t, kMaxParity> s{};
  for (std::size_t j = 0; j < words; ++j) {
    for (std::size_t i = 0; i < kDwgRsWordSize; ++i) all[j][i] = std::uint8_t(coded[j + i * words]);
    if (!syndromes(c, all[j], s)) {
      dirty[j] = true;
      ++dirtyCount;
    }
  }
  DwgRsReport local;
  local.parityIgnored = dirtyCount * 2 > words;
  std::string out;
  out.reserve(take);
  for (std::size_t j = 0; j < used; ++j) {
    if (dirty[j] && !local.parityIgnored) {
      Word fixed = all[j];
      if (correct(c, fixed)) {
        all[j] = fixed;
        ++local.corrected;
      } else {
        ++local.uncorrectable;
      }
    }
    std::size_t n = std::min(dataSize, take - out.size());
    out.append(reinterpret_cast<const char*>(all[j].data()), n);
  }
  if (report) *report = local;
  return out;
}

std::string dwgRsEncode(std::string_view data, DwgRsCode code) {
  const Code c = codeOf(code);
  const Field& f = c.field;
  const std::size_t dataSize = kDwgRsWordSize - c.parity;
  const std::size_t words = data.empty() ? 1 : (data.size() + dataSize - 1) / dataSize;
  // The word read from its last byte down has its data in the high terms and
  // the roots a^-1 .. a^-parity: the usual systematic division applies.
  std::array<std::uint8_t, kMaxParity + 1> g{1};
  for (std::size_t j = 1; j <= c.parity; ++j) {
    std::uint8_t root = f.pow(-int(j));
    for (std::size_t i = j; i > 0; --i) g[i] = std::uint8_t(g[i - 1] ^ f.mul(g[i], root));
    g[0] = f.mul(g[0], root);
  }
  std::string coded(words * kDwgRsWordSize, '\0');
  for (std::size_t j = 0; j < words; ++j) {
    std::array<std::uint8_t, kMaxParity> rem{};
    for (std::size_t i = 0; i < dataSize; ++i) {
      std::size_t k = j * dataSize + i;
      std::uint8_t byte = k < data.size() ? std::uint8_t(data[k]) : 0;
      coded[j + i * words] = char(byte);
      std::uint8_t feedback = byte ^ rem[c.parity - 1];
      for (std::size_t q = c.parity - 1; q > 0; --q) rem[q] = std::uint8_t(rem[q - 1] ^ f.mul(feedback, g[q]));
      rem[0] = f.mul(feedback, g[0]);
    }
    for (std::size_t q = 0; q < c.parity; ++q) coded[j + (kDwgRsWordSize - 1 - q) * words] = char(rem[q]);
  }
  return coded;
}
