// The POSIX side of NativeFile.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "nativefile/NativeFile.h"

namespace ostrune {

namespace {

std::string systemText(int error) {
  return std::system_category().message(error);
}

// FileState::changed: the status change time in nanoseconds.
std::int64_t changeTime(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 +
         static_cast<std::int64_t>(info.st_ctim.tv_nsec);
}

NativeFile::Open openFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return NativeFile::Open::Missing;
    case ELOOP:  // the last component is a symbolic link (O_NOFOLLOW)
      return NativeFile::Open::NotRegular;
    case EACCES:
    case EPERM:
      return NativeFile::Open::Denied;
    default:
      return NativeFile::Open::Failed;
  }
}

}  // namespace

NativeFile::Open NativeFile::open(const std::string& path, FinalLink link) {
  close();
  error_.clear();
  errorNumber_ = 0;
  struct stat info {};
  // Looked at before opening, so that a device or a FIFO is never opened at all.
  const int looked =
      link == FinalLink::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (looked != 0) {
    return failed(errno);
  }
  if (!S_ISREG(info.st_mode)) {
    error_ = "not a regular file";
    return Open::NotRegular;
  }
  return openChecked(path, link, nullptr);
}

NativeFile::Open NativeFile::openFound(const std::string& path, const FileIdentity& found) {
  close();
  error_.clear();
  errorNumber_ = 0;
  return openChecked(path, FinalLink::Refuse, &found);
}

NativeFile::Open NativeFile::failed(int error) {
  error_ = systemText(error);
  errorNumber_ = error;
  return openFailure(error);
}

NativeFile::Open NativeFile::openChecked(const std::string& path, FinalLink link,
                                         const FileIdentity* found) {
  // Checked again on the open file: the name may have been replaced in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                          (link == FinalLink::Follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    return failed(errno);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error_ = "not a regular file";
    return Open::NotRegular;
  }
  const FileIdentity identity{static_cast<std::uint64_t>(info.st_dev),
                              static_cast<std::uint64_t>(info.st_ino)};
  if (found != nullptr && identity != *found) {
    ::close(fd);
    error_ = "another file has taken its name since it was found";
    return Open::Failed;
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  modified_ = static_cast<std::int64_t>(info.st_mtime);
  permissions_ = static_cast<std::uint32_t>(info.st_mode & 0777);
  identity_ = identity;
  return Open::Opened;
}

FoundFile findRegularFile(const std::string& path, NativeFile::FinalLink link) {
  FoundFile found;
  struct stat info {};
  const int looked = link == NativeFile::FinalLink::Follow ? ::stat(path.c_str(), &info)
                                                           : ::lstat(path.c_str(), &info);
  const auto failure = [&found](int error) {
    found.error = systemText(error);
    found.systemError = error;
    found.result = openFailure(error);
    return found;
  };
  if (looked != 0) {
    return failure(errno);
  }
  if (!S_ISREG(info.st_mode)) {
    found.error = "not a regular file";
    found.result = NativeFile::Open::NotRegular;
    return found;
  }
  // The owner reads a file whose owner may read it; for anyone else the system decides (groups,
  // access lists, privileges).
  static const uid_t self = ::geteuid();
  if ((info.st_uid != self || (info.st_mode & S_IRUSR) == 0) && ::access(path.c_str(), R_OK) != 0) {
    return failure(errno);
  }
  found.result = NativeFile::Open::Opened;
  found.size = static_cast<std::uint64_t>(info.st_size);
  found.modified = static_cast<std::int64_t>(info.st_mtime);
  found.permissions = static_cast<std::uint32_t>(info.st_mode & 0777);
  found.identity = {static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)};
  found.changed = changeTime(info);
  return found;
}

std::optional<FileState> NativeFile::currentState() {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) {
    failed(errno);
    return std::nullopt;
  }
  return FileState{static_cast<std::uint64_t>(info.st_size), changeTime(info)};
}

void NativeFile::close() {
  if (handle_ != closedHandle) {
    ::close(static_cast<int>(handle_));
    handle_ = closedHandle;
  }
}

std::int64_t NativeFile::read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
    if (got >= 0) {
      return got;
    }
    if (errno != EINTR) {
      failed(errno);
      return -1;
    }
  }
}

bool NativeFile::seek(std::uint64_t offset) {
  if (::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
    failed(errno);
    return false;
  }
  return true;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

bool listFolder(const std::string& path, NativeFile::FinalLink link,
                const std::function<void(std::string_view name, EntryKind kind)>& take) {
  DIR* const folder = opendir(path.c_str());
  if (folder == nullptr) {
    return false;
  }
  const bool follow = link == NativeFile::FinalLink::Follow;
  const int descriptor = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    EntryKind kind = entry->d_type == DT_REG   ? EntryKind::File
                     : entry->d_type == DT_DIR ? EntryKind::Directory
                     : entry->d_type == DT_LNK ? EntryKind::Link
                                               : EntryKind::Other;
    // A file system that does not keep kinds in its folders, or a link to be followed: a look
    // of its own.
    if (entry->d_type == DT_UNKNOWN || (follow && kind == EntryKind::Link)) {
      struct stat info {};
      kind = fstatat(descriptor, entry->d_name, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0
                 ? EntryKind::Other
             : S_ISLNK(info.st_mode) ? EntryKind::Link
             : S_ISREG(info.st_mode) ? EntryKind::File
             : S_ISDIR(info.st_mode) ? EntryKind::Directory
                                     : EntryKind::Other;
    }
    take(name, kind);
  }
  closedir(folder);
  return true;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

unsigned usableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      return static_cast<unsigned>(count);
    }
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

}  // namespace ostrune
