#include "SearchPaths.h"

#include "ConsoleTrace.h"

#include <algorithm>

namespace {
bool isSeparator(OdChar c) { return c == L'/' || c == L'\\'; }
}  // namespace

bool SearchPathList::Add(const OdString& folder) {
  if (folder.isEmpty()) return false;
  OdString path = folder;
  const OdChar last = path[path.getLength() - 1];
  const bool endsInSeparator = m_kind == Kind::Xref ? isSeparator(last) : last == L'/';
  if (!endsInSeparator) path += L'/';
  if (std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end()) return false;
  traceValue(m_kind == Kind::Xref ? "Add to XPath: " : "Add to fontPath: ", path);
  m_paths.append(path);
  return true;
}

void SearchPathList::SetFromList(const OdString& list) {
  m_paths.clear();
  const std::wstring& text = list.wide();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(L';', start);
    Add(OdString(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
}

OdString JoinPath(const OdString& folder, const OdString& name) {
  OdString path = folder;
  if (!path.isEmpty() && !isSeparator(path[path.getLength() - 1])) path += L'/';
  if (!name.isEmpty() && isSeparator(name[0])) return path + name.mid(1);
  return path + name;
}

OdString BareFileName(const OdString& name) {
  const std::wstring& text = name.wide();
  const std::size_t pos = text.find_last_of(L"/\\");
  return pos == std::wstring::npos ? name : OdString(text.substr(pos + 1));
}
