#include "OutputFileCommit.h"

#include "OdUtf8Path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Symbolic links followed before the name is taken as a loop.
constexpr int kMaxLinks = 40;
// Names tried before giving up on a free temporary name.
constexpr int kMaxNameTries = 100;

std::string reasonOf(int errnoValue) {
  return errnoValue != 0 ? std::string(std::strerror(errnoValue)) : std::string("write error");
}

std::string reasonOf(const std::error_code& ec) {
  // The portable condition text: the same words on every system.
  return std::make_error_condition(static_cast<std::errc>(ec.value())).message();
}

int processId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

// The file a name finally leads to: symbolic links are followed (relative
// ones from the link's own folder). False when the chain does not end.
bool followLinks(fs::path& path, std::error_code& ec) {
  for (int i = 0; i < kMaxLinks; ++i) {
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec) {
      // A name that does not exist yet is written as it stands.
      if (ec == std::errc::no_such_file_or_directory) ec.clear();
      return true;
    }
    if (!fs::is_symlink(st)) return true;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) return false;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return false;
}

const char* kindOf(const fs::file_status& st) {
  switch (st.type()) {
    case fs::file_type::directory: return "it is a folder";
    case fs::file_type::character:
    case fs::file_type::block: return "it is a device, not a regular file";
    case fs::file_type::fifo: return "it is a FIFO, not a regular file";
    case fs::file_type::socket: return "it is a socket, not a regular file";
    default: return "it is not a regular file";
  }
}

// Creates the file exclusively; the descriptor, or -1 with errno set.
int createExclusive(const std::string& name) {
#ifdef _WIN32
  return _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
#endif
}

void closeDescriptor(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  ::close(fd);
#endif
}

// Gives the new file the permission bits (and, where allowed, the owner) of
// the file it is to replace.
void copyAttributes(int fd, const std::string& existing) {
#ifdef _WIN32
  (void)fd;
  (void)existing;
#else
  struct stat st {};
  if (::stat(existing.c_str(), &st) != 0) return;
  // An unprivileged user cannot give a file away; the bits still apply.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  }
  ::fchmod(fd, st.st_mode & 07777);
#endif
}

bool renameOver(const std::string& from, const std::string& to, std::error_code& ec) {
  const fs::path source = utf8Path(from);
  const fs::path target = utf8Path(to);
  fs::rename(source, target, ec);
#ifdef _WIN32
  // Some run-times refuse to rename over an existing file.
  if (ec && fs::is_regular_file(target)) {
    std::error_code removed;
    fs::remove(target, removed);
    ec.clear();
    fs::rename(source, target, ec);
  }
#endif
  return !ec;
}

}  // namespace

OutputFileCommit::OutputFileCommit(std::string outputName) : m_outputName(std::move(outputName)) {}

OutputFileCommit::~OutputFileCommit() { discard(); }

bool OutputFileCommit::fail(std::string_view action, const std::string& reason) {
  m_error = std::string(action) + " " + m_outputName + ": " + reason;
  return false;
}

bool OutputFileCommit::open() {
  discard();
  m_committed = false;
  m_error.clear();
  if (m_outputName.empty()) return fail("cannot create", "no file name given");

  fs::path target = utf8Path(m_outputName);
  std::error_code ec;
  if (!followLinks(target, ec)) return fail("cannot resolve", reasonOf(ec));
  const fs::file_status st = fs::status(target, ec);
  const bool exists = !ec && fs::exists(st);
  if (exists && !fs::is_regular_file(st)) return fail("will not replace", kindOf(st));
  if (target.filename().empty()) return fail("cannot create", "the name is a folder");
  m_target = utf8Name(target);

  const fs::path folder = target.parent_path();
  // Built by appending: GCC 12 warns (wrongly) about "." + std::string.
  std::string stem(1, '.');
  stem.append(utf8Name(target.filename())).append(1, '.').append(std::to_string(processId())).append(1, '.');
  for (int i = 0; i < kMaxNameTries; ++i) {
    const std::string candidate = utf8Name(folder / utf8Path(stem + std::to_string(i) + ".part"));
    const int fd = createExclusive(candidate);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail("cannot create", reasonOf(errno));
    }
    if (exists) copyAttributes(fd, m_target);
    closeDescriptor(fd);
    m_temporary = candidate;
    return true;
  }
  return fail("cannot create", "no free temporary name beside it");
}

bool OutputFileCommit::writeFailed(int errnoValue) {
  discard();
  return fail("cannot write", reasonOf(errnoValue));
}

bool OutputFileCommit::commit() {
  if (m_committed) return true;
  if (m_temporary.empty()) return m_error.empty() ? fail("cannot write", "the file was not opened") : false;
  // The target may have changed since the file was opened.
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(utf8Path(m_target), ec);
  if (!ec && fs::exists(st) && !fs::is_regular_file(st)) {
    discard();
    return fail("will not replace", kindOf(st));
  }
  if (!renameOver(m_temporary, m_target, ec)) {
    discard();
    return fail("cannot replace", reasonOf(ec));
  }
  m_temporary.clear();
  m_committed = true;
  return true;
}

void OutputFileCommit::discard() {
  if (m_temporary.empty()) return;
  std::error_code ec;
  fs::remove(utf8Path(m_temporary), ec);
  m_temporary.clear();
}

OutputFileCommit* OutputFileSet::add(const std::string& outputName) {
  OutputFileCommit& file = m_files.emplace_back(outputName);
  if (!file.open()) {
    m_error = file.error();
    return nullptr;
  }
  return &file;
}

bool OutputFileSet::commitAll() {
  // A second name for every file about to be replaced, so that a failed
  // rename can put the earlier files back.
  struct Replaced {
    std::string target;
    std::string backup;  // empty when the target did not exist or no link was possible
  };
  std::vector<Replaced> done;
  auto rollBack = [&done] {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      std::error_code ec;
      if (!it->backup.empty()) renameOver(it->backup, it->target, ec);
      else fs::remove(utf8Path(it->target), ec);
    }
  };
  auto dropBackups = [&done] {
    for (const Replaced& r : done) {
      std::error_code ec;
      if (!r.backup.empty()) fs::remove(utf8Path(r.backup), ec);
    }
  };

  for (OutputFileCommit& file : m_files) {
    if (file.committed()) continue;
    Replaced entry{file.targetName(), {}};
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(utf8Path(entry.target), ec))) {
      const std::string backup = file.temporaryName() + ".old";
      fs::create_hard_link(utf8Path(entry.target), utf8Path(backup), ec);
      if (!ec) entry.backup = backup;
    }
    if (!file.commit()) {
      m_error = file.error();
      std::error_code ignored;
      if (!entry.backup.empty()) fs::remove(utf8Path(entry.backup), ignored);
      rollBack();
      discardAll();
      return false;
    }
    done.push_back(std::move(entry));
  }
  dropBackups();
  return true;
}

void OutputFileSet::discardAll() {
  for (OutputFileCommit& file : m_files) file.discard();
}

bool writeOutputFile(const std::string& outputName, std::string_view bytes, std::string& error) {
  OutputFileCommit file(outputName);
  if (!file.open()) {
    error = file.error();
    return false;
  }
  errno = 0;
  std::FILE* out = std::fopen(file.temporaryName().c_str(), "wb");
  if (out == nullptr) {
    file.writeFailed(errno);
    error = file.error();
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  const int writeErrno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    file.writeFailed(written ? errno : writeErrno);
    error = file.error();
    return false;
  }
  if (!file.commit()) {
    error = file.error();
    return false;
  }
  return true;
}
