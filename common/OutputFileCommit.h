// Safe replacement of output files. Every output is written under a temporary
// name beside the file it replaces and renamed over it only when complete, so
// a failed run never leaves a half-written file under the user's name.
//
// What an output name may replace:
//  - a missing file or an existing regular file (which keeps its permission
//    bits and, where allowed, its owner);
//  - a symbolic link is followed: the file it points to is written and the
//    link stays;
//  - anything else (a device such as /dev/full, a FIFO, a folder) is never
//    replaced: opening fails with a message that names the output.
#pragma once

#include <deque>
#include <string>
#include <string_view>

class OutputFileCommit {
 public:
  explicit OutputFileCommit(std::string outputName);
  ~OutputFileCommit();  // removes the temporary file unless it was committed
  OutputFileCommit(const OutputFileCommit&) = delete;
  OutputFileCommit& operator=(const OutputFileCommit&) = delete;

  // Checks what the output name leads to and creates the empty temporary
  // file. False, with error() saying why, when the output may not or cannot
  // be written.
  bool open();
  // Records that writing the temporary file failed; errnoValue is the
  // system's error at the failure (0 when unknown). Always false.
  bool writeFailed(int errnoValue);
  // Renames the finished temporary file over the target; false with error().
  bool commit();
  // Removes the temporary file; the target is left as it was.
  void discard();

  const std::string& outputName() const { return m_outputName; }
  const std::string& targetName() const { return m_target; }
  const std::string& temporaryName() const { return m_temporary; }
  // One line: the output's name and the system's reason.
  const std::string& error() const { return m_error; }
  bool committed() const { return m_committed; }

 private:
  bool fail(std::string_view action, const std::string& reason);

  std::string m_outputName;
  std::string m_target;
  std::string m_temporary;
  std::string m_error;
  bool m_committed = false;
};

// All output files of one run. Each is written to its temporary name; only
// when every one is complete are they renamed, so a run that fails on one
// file leaves every earlier file of the same names as it was.
class OutputFileSet {
 public:
  OutputFileSet() = default;
  OutputFileSet(const OutputFileSet&) = delete;
  OutputFileSet& operator=(const OutputFileSet&) = delete;

  // Adds an output and opens its temporary file; null (with error()) when
  // it cannot be opened.
  OutputFileCommit* add(const std::string& outputName);
  // Renames every file over its target. When a rename fails the files
  // already replaced get their former content back (where the file system
  // allows a second name for it) and false is returned with error().
  bool commitAll();
  // Removes every temporary file.
  void discardAll();

  const std::string& error() const { return m_error; }
  std::size_t size() const { return m_files.size(); }

 private:
  std::deque<OutputFileCommit> m_files;
  std::string m_error;
};

// Writes bytes as one output file through a temporary name; false with
// error (one line naming the file and the cause) on failure.
bool writeOutputFile(const std::string& outputName, std::string_view bytes, std::string& error);
