// The POSIX side of the temporary files' locks: flock(), which belongs to the open file and is
// freed when its last descriptor closes, also when the process is killed.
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
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

namespace lockcalls {

Opened open(const std::string& path, bool create, std::intptr_t& handle, std::string& error) {
  const int fd = ::open(
      path.c_str(),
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

void close(std::intptr_t handle) {
  ::close(descriptor(handle));
}

bool remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

}  // namespace lockcalls

}  // namespace ostrune
