// Folder lists the host services search for external-reference drawings and
// for fonts, and the joining of a folder with a file name.
#pragma once
#include "OdArray.h"
#include "OdString.h"

class SearchPathList {
 public:
  // Reference folders keep a trailing backslash as their separator; font
  // folders always get "/".
  enum class Kind { Xref, Font };

  explicit SearchPathList(Kind kind) : m_kind(kind) {}

  // Appends the folder with a trailing separator unless it is empty or
  // already listed. True when it was added.
  bool Add(const OdString& folder);
  // Replaces the list by the ';'-separated folders of the text; empty and
  // repeated folders are dropped.
  void SetFromList(const OdString& list);
  void Clear() { m_paths.clear(); }

  const OdArray<OdString>& Paths() const { return m_paths; }
  int Count() const { return int(m_paths.size()); }

 private:
  Kind m_kind;
  OdArray<OdString> m_paths;
};

// The folder followed by the name, with one separator between them: "/" is
// added when the folder ends in no separator, and a leading separator of the
// name is dropped.
OdString JoinPath(const OdString& folder, const OdString& name);

// The name without its folder: the text after the last '/' or backslash.
OdString BareFileName(const OdString& name);
