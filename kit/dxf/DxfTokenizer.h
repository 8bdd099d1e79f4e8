// Splits a DXF file held in memory into groups (code and value) without
// copying: values are views into the file. Reads the text form (LF or CRLF
// line ends, blanks around group codes) and the binary form (one- or
// two-byte group codes, typed values).
#pragma once
#include "OdaCommon.h"
#include <cstdint>
#include <string>
#include <string_view>

class DxfReadAhead;

// Kind of value a group code carries, as the DXF reference assigns them.
enum class DxfValueKind : OdUInt8 { kString, kDouble, kInt16, kInt32, kInt64, kBool, kBinary, kHandle };
DxfValueKind dxfValueKind(int code);

struct DxfGroup {
  int code = 0;
  // Binary files: `real` and `integer` hold the number read for a numeric code.
  bool binaryNumber = false;
  // Binary files: a chunk of bytes (text holds the bytes, not hexadecimal digits).
  bool binaryBytes = false;
  // Text files: `real` holds the value, parsed ahead (see DxfReadAhead) and
  // checked as dxfParseReal checks it.
  bool parsedReal = false;
  // Text of the value (text files, and string values of binary files).
  std::string_view text;
  double real = 0;
  OdInt64 integer = 0;
  // Text files: line of the group code (1-based). Binary files: byte offset.
  std::size_t position = 0;
};

// A group of a text file tokenized ahead (see DxfReadAhead), as the
// tokenizer gave it from the start of a run.
struct DxfReadyGroup {
  const char* text;
  std::uint32_t size;
  std::int16_t code;
  bool parsedReal;        // `real` holds the value
  std::uint32_t line;     // of the group code, counted from the run's start
  std::uint32_t advance;  // from the value's start to the next group
  double real;
};

class DxfTokenizer {
 public:
  explicit DxfTokenizer(std::string_view bytes);
  // A text file read from `from`, a group's start; lines count from there.
  DxfTokenizer(std::string_view bytes, std::size_t from);
  bool isBinary() const { return m_binary; }
  // Reads the next group; false at the end of the data. Throws OdError
  // (eInvalidDxfCode, eEndOfFile, eDxfReadError) on malformed input.
  bool next(DxfGroup& g) {
    // A group tokenized ahead: the state after it is what reading it here gives.
    if (m_ready == m_readyEnd && (m_pos < m_aheadNext || !takeRun())) return nextHere(g);
    const DxfReadyGroup& r = *m_ready++;
    g.code = r.code;
    g.binaryNumber = false;
    g.binaryBytes = false;
    g.parsedReal = r.parsedReal;
    g.text = std::string_view(r.text, r.size);
    g.real = r.real;
    g.position = m_readyLine + r.line;
    m_line = g.position + 1;
    m_pos = std::size_t(r.text - m_data.data()) + r.advance;
    return true;
  }
  // "line N" or "byte offset N" for messages.
  std::string where(std::size_t position) const;
  std::size_t position() const { return m_binary ? m_pos : m_line; }
  bool atEnd() const { return m_pos >= m_data.size(); }
  // The bytes being read and the offset of the next group in them.
  const char* data() const { return m_data.data(); }
  std::size_t offset() const { return m_pos; }
  // Takes the groups of runs the helpers tokenized when the reading reaches
  // their start (text files only). The read-ahead outlives the reading.
  void readAhead(DxfReadAhead* ahead);

 private:
  bool nextHere(DxfGroup& g);
  bool nextText(DxfGroup& g);
  // Reads a code line of the common form and goes past it; false (nothing
  // read) for any other line.
  bool nextCodeLine(int& code);
  bool nextBinary(DxfGroup& g);
  // Takes the run of the read-ahead that starts here, if any.
  bool takeRun();
  std::string_view readLine();
  [[noreturn]] void fail(int result, const char* what, std::size_t position) const;
  std::string_view m_data;
  std::size_t m_pos = 0;
  std::size_t m_line = 0;
  bool m_binary = false;
  // Set by readLine: the line read holds a zero byte.
  bool m_lineHoldsZero = false;
  bool m_shortCodes = false;  // binary files before R13: one-byte group codes
  // Groups tokenized ahead: the rest of the run being taken, the line its
  // lines count from, and where the next run starts.
  DxfReadAhead* m_ahead = nullptr;
  const DxfReadyGroup* m_ready = nullptr;
  const DxfReadyGroup* m_readyEnd = nullptr;
  std::size_t m_readyLine = 0;
  std::size_t m_aheadNext = SIZE_MAX;
};

// The value of a group as text: the text itself, or for a number of a
// binary file its shortest decimal form that reads back the same, and for
// a chunk of bytes of a binary file its hexadecimal digits (as text files hold them).
std::string dxfGroupText(const DxfGroup& g);
// The bytes of a binary chunk group (code 310 and the like), from either form.
std::string dxfGroupBytes(const DxfGroup& g);

// Number parsing shared by the readers: the whole value, blanks around it allowed.
bool dxfParseDouble(std::string_view s, double& out);
// A real number as the readers take it: parsed, finite and at most 1e300 in size.
bool dxfParseReal(std::string_view s, double& out);
bool dxfParseInt(std::string_view s, OdInt64& out);
