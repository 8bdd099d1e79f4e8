#include "OdDbHostAppServices.h"

#include "OdDbAuditInfo.h"
#include "OdDbFilePath.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {
OdString fromPath(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return OdString::fromUtf8(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

bool isRegularFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

#ifdef _WIN32
// The whole file read into memory (Windows has no mmap; the file is read once).
class MappedFile {
 public:
  explicit MappedFile(const OdString& fileName) {
    const std::filesystem::path path = odDbFilePath(fileName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
      throw OdError_FileException(eCantOpenFile, fileName, OdString(L"Can't open file: ") + fileName);
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(path, ec))
      throw OdError_FileException(eFileAccessErr, fileName, OdString(L"Can't read file: ") + fileName);
    m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw OdError_FileException(eFileAccessErr, fileName, OdString(L"Can't read file: ") + fileName);
  }
  std::string_view bytes() const { return m_data; }

 private:
  std::string m_data;
};
#else
// A whole file mapped into memory for reading, its pages loaded in one go
// (page by page faults cost far more than the parsing on some machines).
class MappedFile {
 public:
  explicit MappedFile(const OdString& fileName) {
    std::string path = odDbFilePath(fileName).string();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) throw OdError_FileException(eCantOpenFile, fileName, OdString(L"Can't open file: ") + fileName);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(m_fd);
      throw OdError_FileException(eFileAccessErr, fileName, OdString(L"Can't read file: ") + fileName);
    }
    m_size = std::size_t(st.st_size);
    if (m_size == 0) return;
    void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, m_fd, 0);
    if (p == MAP_FAILED) {
      ::close(m_fd);
      throw OdError_FileException(eFileAccessErr, fileName, OdString(L"Can't read file: ") + fileName);
    }
    m_data = static_cast<const char*>(p);
  }
  ~MappedFile() {
    if (m_data) ::munmap(const_cast<char*>(m_data), m_size);
    if (m_fd >= 0) ::close(m_fd);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view bytes() const { return m_data ? std::string_view(m_data, m_size) : std::string_view(); }

 private:
  int m_fd = -1;
  const char* m_data = nullptr;
  std::size_t m_size = 0;
};
#endif

// A stream over a file opened with std::fstream.
class FileStream : public OdStreamBuf {
 public:
  FileStream(const OdString& name, std::ios::openmode mode)
      : m_name(name), m_file(odDbFilePath(name), mode | std::ios::binary) {}
  bool isOpen() const { return m_file.is_open(); }
  OdString fileName() const override { return m_name; }
  OdUInt64 length() override {
    auto pos = m_file.tellg();
    m_file.seekg(0, std::ios::end);
    auto end = m_file.tellg();
    m_file.seekg(pos);
    return end < 0 ? 0 : OdUInt64(end);
  }
  OdUInt64 tell() override {
    auto p = m_file.tellg();
    return p < 0 ? 0 : OdUInt64(p);
  }
  void seek(OdUInt64 pos) override {
    m_file.clear();
    m_file.seekg(std::streamoff(pos));
    m_file.seekp(std::streamoff(pos));
  }
  std::size_t getBytes(void* buffer, std::size_t n) override {
    m_file.read(static_cast<char*>(buffer), std::streamsize(n));
    std::size_t got = std::size_t(m_file.gcount());
    if (got < n) m_file.clear();
    return got;
  }
  void putBytes(const void* buffer, std::size_t n) override {
    m_file.write(static_cast<const char*>(buffer), std::streamsize(n));
    if (!m_file) throw OdError_FileException(eWriteError, m_name, OdString(L"Can't write file: ") + m_name);
  }

 private:
  OdString m_name;
  std::fstream m_file;
};
}  // namespace

OdDbDatabasePtr OdDbHostAppServices::readNamedFile(const OdString& fileName, OdDbAuditInfo* audit) {
  MappedFile file(fileName);
#ifdef _WIN32
  return readBytes(file.bytes(), fileName, audit);
#else
  // The mapping is named for the reader's progress reports while this file
  // is read (a file read during the read, such as an external reference,
  // names its own and gives this one back).
  struct Current {
    MappedBytes& slot;
    MappedBytes saved;
    Current(MappedBytes& s, std::string_view bytes) : slot(s), saved(s) { slot = {bytes.data(), bytes.size(), 0}; }
    ~Current() { slot = saved; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
  } current(m_mapped, file.bytes());
  return readBytes(file.bytes(), fileName, audit);
#endif
}

void OdDbHostAppServices::readerProgress(const char* data, std::size_t offset) {
#ifdef _WIN32
  // Files are read into memory there, never mapped.
  (void)data;
  (void)offset;
  (void)m_mapped;
#else
  if (!data || data != m_mapped.data || offset > m_mapped.size) return;
  // Pages within this distance behind the reader stay: the groups of the
  // object being read lie there.
  constexpr std::size_t kKeepBehind = std::size_t(1) << 20;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (offset < kKeepBehind || page <= 0) return;
  // The mapping starts on a page boundary.
  const std::size_t end = (offset - kKeepBehind) / std::size_t(page) * std::size_t(page);
  if (end <= m_mapped.released) return;
  ::madvise(const_cast<char*>(m_mapped.data) + m_mapped.released, end - m_mapped.released, MADV_DONTNEED);
  m_mapped.released = end;
#endif
}

OdDbDatabasePtr OdDbHostAppServices::readBytes(std::string_view bytes, const OdString& fileName, OdDbAuditInfo* audit) {
  auto reader = std::find_if(m_readers.begin(), m_readers.end(),
                             [bytes](const OdDbDrawingReader& r) { return r.recognizes(bytes); });
  if (reader == m_readers.end())
    throw OdError_FileException(eUnsupported, fileName, OdString(L"No reader for the format of file: ") + fileName);
  OdDbDatabasePtr db = odMakeObject<OdDbDatabase>();
  db->setAppServices(this);
  db->setFilename(fileName);
  reader->read(*db, bytes, audit);
  return db;
}

void OdDbHostAppServices::addDrawingReader(const OdDbDrawingReader& reader) {
  if (!reader.recognizes || !reader.read) throw OdError(eNullPtr);
  if (std::find(m_readers.begin(), m_readers.end(), reader) == m_readers.end()) m_readers.push_back(reader);
}

OdDbDatabasePtr OdDbHostAppServices::readFile(const OdString& fileName, bool, bool, Oda::FileShareMode,
                                              const OdString&) {
  return readNamedFile(fileName, nullptr);
}

OdDbDatabasePtr OdDbHostAppServices::readFile(OdStreamBuf* stream, bool, bool, const OdString&) {
  if (!stream) throw OdError(eNullPtr);
  return readBytes(stream->readAll(), stream->fileName(), nullptr);
}

OdDbDatabasePtr OdDbHostAppServices::recoverFile(const OdStreamBufPtr& stream, OdDbAuditInfo* auditInfo,
                                                 const OdString&) {
  if (!stream) throw OdError(eNullPtr);
  OdDbAuditInfo localAudit;
  return readBytes(stream->readAll(), stream->fileName(), auditInfo ? auditInfo : &localAudit);
}

OdDbDatabasePtr OdDbHostAppServices::recoverFile(const OdString& fileName, OdDbAuditInfo* auditInfo, const OdString&) {
  OdDbAuditInfo localAudit;
  return readNamedFile(fileName, auditInfo ? auditInfo : &localAudit);
}

OdDbDatabasePtr OdDbHostAppServices::createDatabase(bool defaultObjects, OdDb::MeasurementValue measurement) {
  OdDbDatabasePtr db = odMakeObject<OdDbDatabase>();
  db->setAppServices(this);
  db->setMEASUREMENT(measurement);
  if (defaultObjects) db->createDefaultObjects(measurement);
  return db;
}

OdString OdDbHostAppServices::findFile(const OdString& fileName, OdDbDatabase* db, OdDb::FindFileHint) {
  if (fileName.isEmpty()) return OdString();
  std::filesystem::path given = odDbFilePath(fileName);
  // A relative name belongs to the drawing that names it: it is resolved
  // against that drawing's folder ("..", too) before the current folder.
  const bool hasDrawingFolder = db && !db->getFilename().isEmpty();
  const std::filesystem::path folder =
      hasDrawingFolder ? odDbFilePath(db->getFilename()).parent_path() : std::filesystem::path();
  if (hasDrawingFolder && given.is_relative()) {
    std::filesystem::path p = folder / given;
    if (isRegularFile(p)) return fromPath(p);
  }
  if (isRegularFile(given)) return fileName;
  // Last, the bare file name in the drawing's folder.
  if (hasDrawingFolder) {
    std::filesystem::path p = folder / given.filename();
    if (isRegularFile(p)) return fromPath(p);
  }
  return OdString();
}

OdDbSystemServices* OdDbHostAppServices::systemServices() const { return m_system; }

OdString OdDbHostAppServices::getErrorDescription(unsigned code) { return OdString(odResultName(OdResult(code))); }

OdStreamBufPtr ExSystemServices::createFile(const OdString& fileName, Oda::FileAccessMode access, Oda::FileShareMode,
                                            Oda::FileCreationDisposition disposition) {
  std::ios::openmode mode{};
  if (access & Oda::kFileRead) mode |= std::ios::in;
  if (access & Oda::kFileWrite) {
    mode |= std::ios::out;
    if (disposition == Oda::kCreateAlways || disposition == Oda::kCreateNew || disposition == Oda::kTruncateExisting)
      mode |= std::ios::trunc;
  }
  if (disposition == Oda::kOpenExisting && !isRegularFile(odDbFilePath(fileName)))
    throw OdError_FileException(eFileNotFound, fileName, OdString(L"File not found: ") + fileName);
  auto stream = odMakeObject<FileStream>(fileName, mode);
  if (!stream->isOpen())
    throw OdError_FileException(eCantOpenFile, fileName, OdString(L"Can't open file: ") + fileName);
  return OdStreamBufPtr(stream.get());
}

bool ExSystemServices::accessFile(const OdString& fileName, int accessMode) {
  std::filesystem::path p = odDbFilePath(fileName);
  if (!isRegularFile(p)) return false;
  if (accessMode & Oda::kFileWrite) {
    std::ofstream probe(p, std::ios::binary | std::ios::app);
    return probe.is_open();
  }
  std::ifstream probe(p, std::ios::binary);
  return probe.is_open();
}

void ExHostAppServices::start(const OdString& displayString) {
  if (!m_outputOff && !displayString.isEmpty()) std::cout << displayString.toUtf8() << std::endl;
}
