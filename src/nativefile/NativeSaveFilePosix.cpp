// The POSIX side of NativeSaveFile.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "nativefile/NativeSaveFile.h"
#include "nativefile/TemporaryFiles.h"

namespace ostrune {

namespace {

// Renames from to to in folder, unless a file of that name exists: in one step where the system
// has one, else by a second link to the file, which also fails when the name is taken.
int renameWithoutReplacing(int folder, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return -1;
  }
#endif
  if (::linkat(folder, from, folder, to, 0) != 0) {
    return -1;
  }
  ::unlinkat(folder, from, 0);
  return 0;
}

// The name of a path inside its folder, as the calls through the folder take it.
std::string nameIn(const std::string& path) {
  return fileNameOfPath(path);
}

}  // namespace

std::string NativeSaveFile::systemReason(int code) {
  return std::system_category().message(code);
}

bool NativeSaveFile::renamesOpenFiles() {
  return true;
}

NativeSaveFile::Create NativeSaveFile::createNew(const std::string& name) {
  if (folder_ == closedHandle) {
    const int folder = ::open(folderOfPath(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
      fail("Cannot create a temporary file beside it", errno);
      return Create::Failed;
    }
    folder_ = folder;
  }
  // 0666 less the user's umask, as for any new file; an old file's mode is taken over below.
  const int fd = ::openat(static_cast<int>(folder_), nameIn(name).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      return Create::Taken;
    }
    fail("Cannot create a temporary file beside it", errno);
    return Create::Failed;
  }
  handle_ = fd;
  struct stat old {};
  if (::fstatat(static_cast<int>(folder_), nameIn(path_).c_str(), &old, 0) == 0 &&
      S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  return Create::Created;
}

bool NativeSaveFile::namesOpenFile(const std::string& name) const {
  struct stat named {};
  struct stat open {};
  return ::fstatat(static_cast<int>(folder_), nameIn(name).c_str(), &named, AT_SYMLINK_NOFOLLOW) ==
             0 &&
         ::fstat(static_cast<int>(handle_), &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

void NativeSaveFile::releaseFolder() {
  if (folder_ != closedHandle) {
    ::close(static_cast<int>(folder_));
    folder_ = closedHandle;
  }
}

bool NativeSaveFile::writeBytes(std::uint64_t offset, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written =
        ::pwrite(static_cast<int>(handle_), bytes, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("Write error", errno);
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool NativeSaveFile::setModifiedTime(std::int64_t seconds) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  if (::futimens(static_cast<int>(handle_), times) != 0) {
    fail("Cannot set its time", errno);
    return false;
  }
  return true;
}

void NativeSaveFile::startWriteBack(std::intptr_t handle, std::uint64_t from, std::uint64_t to) {
#ifdef __linux__
  ::sync_file_range(static_cast<int>(handle), static_cast<off_t>(from),
                    static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
#else
  (void)handle;
  (void)from;
  (void)to;
#endif
}

bool NativeSaveFile::syncToDisk() {
  if (::fsync(static_cast<int>(handle_)) != 0) {
    fail("Cannot write it to the disk", errno);
    return false;
  }
  return true;
}

bool NativeSaveFile::replaceTarget() {
  const int folder = static_cast<int>(folder_);
  const std::string from = nameIn(temporary_);
  const std::string to = nameIn(path_);
  const int renamed = replace_ == Replace::Allowed
                          ? ::renameat(folder, from.c_str(), folder, to.c_str())
                          : renameWithoutReplacing(folder, from.c_str(), to.c_str());
  if (renamed != 0) {
    fail("Cannot put it in place", errno);
    return false;
  }
  return true;
}

bool NativeSaveFile::closeHandle() {
  const int fd = static_cast<int>(handle_);
  handle_ = closedHandle;
  if (::close(fd) != 0) {
    fail("Cannot write it to the disk", errno);
    return false;
  }
  return true;
}

void NativeSaveFile::syncFolder() {
  // The rename itself reaches the disk with the folder; a failure here changes nothing that a
  // reader of the folder sees, so it is not reported.
  if (folder_ != closedHandle) {
    ::fsync(static_cast<int>(folder_));
  }
}

void NativeSaveFile::discard() {
  if (isOpen()) {
    ::close(static_cast<int>(handle_));
    handle_ = closedHandle;
  }
  if (!temporary_.empty() && folder_ != closedHandle) {
    ::unlinkat(static_cast<int>(folder_), nameIn(temporary_).c_str(), 0);
  }
  temporary_.clear();
  releaseFolder();
}

}  // namespace ostrune
