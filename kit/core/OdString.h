// Wide and narrow strings of the kit. OdString holds wide characters (UTF-32 on
// Linux); OdAnsiString holds narrow bytes, normally UTF-8.
#pragma once
#include "OdaCommon.h"
#include <string>
#include <string_view>
#include <compare>
#include <type_traits>

class OdAnsiString;

class OdString {
 public:
  OdString() = default;
  OdString(const OdChar* s) : m_str(s ? s : L"") {}
  OdString(const OdChar* s, std::size_t n) : m_str(s, n) {}
  OdString(std::wstring s) : m_str(std::move(s)) {}
  OdString(std::wstring_view s) : m_str(s) {}
  OdString(OdChar ch, int count) : m_str(count > 0 ? std::size_t(count) : 0, ch) {}
  // Narrow text is taken as UTF-8; invalid bytes become U+FFFD.
  OdString(const char* utf8) : m_str(utf8 ? decodeUtf8(utf8) : std::wstring()) {}
  OdString(std::string_view utf8) : m_str(decodeUtf8(utf8)) {}
  OdString(const std::string& utf8) : m_str(decodeUtf8(utf8)) {}
  explicit OdString(const OdAnsiString& s);

  static OdString fromUtf8(std::string_view utf8) { return OdString(decodeUtf8(utf8)); }
  static std::wstring decodeUtf8(std::string_view utf8);
  static std::string encodeUtf8(std::wstring_view wide);

  int getLength() const { return int(m_str.size()); }
  int length() const { return int(m_str.size()); }
  bool isEmpty() const { return m_str.empty(); }
  void empty() { m_str.clear(); }
  const OdChar* c_str() const { return m_str.c_str(); }
  operator const OdChar*() const { return m_str.c_str(); }
  OdChar getAt(int i) const { return m_str.at(std::size_t(i)); }
  void setAt(int i, OdChar c) { m_str.at(std::size_t(i)) = c; }
  OdChar operator[](int i) const { return m_str.at(std::size_t(i)); }

  const std::wstring& wide() const { return m_str; }
  std::wstring& wide() { return m_str; }
  std::string toUtf8() const { return encodeUtf8(m_str); }

  int compare(const OdString& o) const { return m_str.compare(o.m_str) < 0 ? -1 : (m_str == o.m_str ? 0 : 1); }
  int compare(const OdChar* o) const { return compare(OdString(o)); }
  // Case-insensitive comparison over the whole Unicode range the C library knows.
  int iCompare(const OdString& o) const;
  int iCompare(const OdChar* o) const { return iCompare(OdString(o)); }

  int find(OdChar c, int start = 0) const;
  int find(const OdString& s, int start = 0) const;
  int reverseFind(OdChar c) const;
  int findOneOf(const OdString& chars) const;

  OdString left(int n) const;
  OdString right(int n) const;
  OdString mid(int start) const;
  OdString mid(int start, int n) const;
  OdString spanExcluding(const OdString& chars) const;

  int replace(OdChar oldC, OdChar newC);
  int replace(const OdString& oldS, const OdString& newS);
  int remove(OdChar c);
  OdString& insert(int index, const OdString& s);
  OdString& deleteChars(int index, int count = 1);

  OdString& makeUpper();
  OdString& makeLower();
  OdString& trimLeft();
  OdString& trimRight();
  OdString& trimLeft(OdChar c);
  OdString& trimRight(OdChar c);
  OdString& trimLeft(const OdString& chars);
  OdString& trimRight(const OdString& chars);

  // printf-style formatting with wide format strings ("%ls" for wide texts).
  OdString& format(const OdChar* fmt, ...);

  OdString& operator+=(const OdString& o) {
    m_str += o.m_str;
    return *this;
  }
  OdString& operator+=(const OdChar* o) {
    if (o) m_str += o;
    return *this;
  }
  OdString& operator+=(OdChar c) {
    m_str += c;
    return *this;
  }
  friend OdString operator+(const OdString& a, const OdString& b) { return OdString(a.m_str + b.m_str); }
  friend OdString operator+(const OdString& a, const OdChar* b) { return OdString(a.m_str + (b ? b : L"")); }
  friend OdString operator+(const OdChar* a, const OdString& b) {
    return OdString((a ? std::wstring(a) : std::wstring()) + b.m_str);
  }
  friend OdString operator+(const OdString& a, OdChar c) { return OdString(a.m_str + c); }

  friend bool operator==(const OdString& a, const OdString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const OdString& a, const OdChar* b) { return a.m_str == (b ? b : L""); }
  friend std::strong_ordering operator<=>(const OdString& a, const OdString& b) { return a.m_str <=> b.m_str; }

 private:
  std::wstring m_str;
};

// Wide texts hold UTF-32 where wchar_t has 32 bits (Linux) and UTF-16 where
// it has 16 (Windows): there a character beyond U+FFFF is a surrogate pair.

// Appends one code point, as a surrogate pair where wide characters are 16 bits.
inline void odAppendCodePoint(std::wstring& s, char32_t c) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (c > 0xFFFF && c <= 0x10FFFF) {
      c -= 0x10000;
      s += wchar_t(0xD800 + (c >> 10));
      s += wchar_t(0xDC00 + (c & 0x3FF));
      return;
    }
  }
  s += wchar_t(c);
}

// The code point at i, moving i past it: a surrogate pair is one code point
// where wide characters are 16 bits; a lone surrogate is returned as it is.
inline char32_t odNextCodePoint(std::wstring_view s, std::size_t& i) {
  using Unit = std::make_unsigned_t<wchar_t>;
  char32_t c = static_cast<Unit>(s[i++]);
  if constexpr (sizeof(wchar_t) == 2) {
    if (c >= 0xD800 && c <= 0xDBFF && i < s.size()) {
      const char32_t low = static_cast<Unit>(s[i]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        ++i;
        return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      }
    }
  }
  return c;
}

// A wide text as UTF-16 units, as files of 16-bit texts keep it: a
// character beyond U+FFFF becomes a surrogate pair, a value that is no
// character becomes U+FFFD.
inline std::u16string odToUtf16(std::wstring_view s) {
  std::u16string u;
  u.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = odNextCodePoint(s, i);
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c > 0xFFFF) {
      c -= 0x10000;
      u.push_back(char16_t(0xD800 + (c >> 10)));
      u.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      u.push_back(char16_t(c));
    }
  }
  return u;
}

// UTF-16 units as a wide text: a surrogate pair is one character; a lone
// surrogate is kept as it is.
inline std::wstring odFromUtf16(std::u16string_view u) {
  std::wstring w;
  w.reserve(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    }
    odAppendCodePoint(w, c);
  }
  return w;
}

class OdAnsiString {
 public:
  OdAnsiString() = default;
  OdAnsiString(const char* s) : m_str(s ? s : "") {}
  OdAnsiString(const char* s, std::size_t n) : m_str(s, n) {}
  OdAnsiString(std::string s) : m_str(std::move(s)) {}
  OdAnsiString(std::string_view s) : m_str(s) {}
  // Wide text is stored as UTF-8.
  explicit OdAnsiString(const OdString& s) : m_str(s.toUtf8()) {}

  int getLength() const { return int(m_str.size()); }
  bool isEmpty() const { return m_str.empty(); }
  const char* c_str() const { return m_str.c_str(); }
  operator const char*() const { return m_str.c_str(); }
  const std::string& str() const { return m_str; }
  std::string& str() { return m_str; }

  int find(char c, int start = 0) const;
  int reverseFind(char c) const;
  OdAnsiString left(int n) const;
  OdAnsiString mid(int start) const;
  OdAnsiString mid(int start, int n) const;
  OdAnsiString& makeUpper();
  OdAnsiString& makeLower();
  int iCompare(const OdAnsiString& o) const;
  OdAnsiString& format(const char* fmt, ...);

  OdAnsiString& operator+=(const OdAnsiString& o) {
    m_str += o.m_str;
    return *this;
  }
  OdAnsiString& operator+=(const char* o) {
    if (o) m_str += o;
    return *this;
  }
  OdAnsiString& operator+=(char c) {
    m_str += c;
    return *this;
  }
  friend OdAnsiString operator+(const OdAnsiString& a, const OdAnsiString& b) {
    return OdAnsiString(a.m_str + b.m_str);
  }
  friend bool operator==(const OdAnsiString& a, const OdAnsiString& b) { return a.m_str == b.m_str; }
  friend std::strong_ordering operator<=>(const OdAnsiString& a, const OdAnsiString& b) { return a.m_str <=> b.m_str; }

 private:
  std::string m_str;
};

inline OdString::OdString(const OdAnsiString& s) : m_str(decodeUtf8(s.str())) {}

// Hash support so strings can key unordered containers.
template <> struct std::hash<OdString> {
  std::size_t operator()(const OdString& s) const noexcept { return std::hash<std::wstring>()(s.wide()); }
};
