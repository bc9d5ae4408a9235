// The POSIX side of the temporary files' locks: flock(), which belongs to the open file and is
// freed when its last descriptor closes, also when the process is killed. Names are opened and
// removed through a descriptor of their folder (openat, unlinkat), so that a folder moved away
// while a run works in it is still the one the run cleans up.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "nativefile/TemporaryFiles.h"
#include "nativefile/TemporaryFilesSystem.h"

namespace ostrune {

namespace {

int descriptor(std::intptr_t handle) {
  return static_cast<int>(handle);
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes all of text at offset; false on an error.
bool writeAt(int fd, const std::string& text, off_t offset) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written =
        ::pwrite(fd, text.data() + done, text.size() - done, offset + static_cast<off_t>(done));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool lockOpenFile(std::intptr_t handle) {
  int result;
  do {
    result = ::flock(descriptor(handle), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool pathNamesOpenFile(const std::string& path, std::intptr_t handle) {
  struct stat named {};
  struct stat open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(descriptor(handle), &open) == 0 &&
         sameFile(named, open);
}

namespace lockcalls {

bool openFolder(const std::string& path, Folder& folder, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = std::system_category().message(errno);
    return false;
  }
  folder.handle = fd;
  folder.path = path;
  return true;
}

void closeFolder(Folder& folder) {
  if (folder.handle != closedHandle) {
    ::close(descriptor(folder.handle));
  }
  folder = Folder{};
}

Opened open(const Folder& folder, const std::string& name, bool create, std::intptr_t& handle,
            std::string& error) {
  const int fd = ::openat(
      descriptor(folder.handle), name.c_str(),
      (create ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
      0666);
  if (fd < 0) {
    error = std::system_category().message(errno);
    return Opened::Failed;
  }
  handle = fd;
  return Opened::Open;
}

bool isRegularFile(std::intptr_t handle, bool ownOnly) {
  struct stat info {};
  return ::fstat(descriptor(handle), &info) == 0 && S_ISREG(info.st_mode) &&
         (!ownOnly || info.st_uid == ::geteuid());
}

bool namesOpenFile(const Folder& folder, const std::string& name, std::intptr_t handle) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(descriptor(folder.handle), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(descriptor(handle), &open) == 0 && sameFile(named, open);
}

void close(std::intptr_t handle) {
  ::close(descriptor(handle));
}

bool remove(const Folder& folder, const std::string& name) {
  return ::unlinkat(descriptor(folder.handle), name.c_str(), 0) == 0;
}

bool readStart(std::intptr_t handle, std::size_t limit, std::string& text) {
  text.assign(limit, '\0');
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t got =
        ::pread(descriptor(handle), text.data() + done, limit - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return true;
}

bool rewrite(std::intptr_t handle, const std::string& text) {
  // The record names temporary files before they are made; one who read it in a folder that
  // others may write to could put a link under such a name first. A file system that keeps no
  // such modes (a FAT stick) refuses the change, and has no owners to keep apart either.
  ::fchmod(descriptor(handle), S_IRUSR | S_IWUSR);
  return ::ftruncate(descriptor(handle), 0) == 0 && writeAt(descriptor(handle), text, 0);
}

bool append(std::intptr_t handle, const std::string& text) {
  struct stat info {};
  return ::fstat(descriptor(handle), &info) == 0 && writeAt(descriptor(handle), text, info.st_size);
}

unsigned long processNumber() {
  return static_cast<unsigned long>(::getpid());
}

}  // namespace lockcalls

}  // namespace ostrune
