// The POSIX side of NativeSaveFile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "platform/NativeSaveFile.h"

namespace ostrune {

namespace {

// Reads errno as it stands, so it has to run before another call can overwrite the failed step's
// value.
std::string failed(const char* step) {
  return std::string(step) + ": " + std::system_category().message(errno);
}

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

NativeSaveFile::~NativeSaveFile() {
  discard();
}

// Opens a new file in the target's own folder, because rename cannot move a file across file
// systems. An earlier save left unfinished is dropped first.
bool NativeSaveFile::begin(const std::string& path) {
  discard();
  error_.clear();
  path_ = path;
  const std::string folder = folderOf(path);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate =
        (folder == "/" ? "" : folder) + "/." + name + "." + std::to_string(random() % 1000000000u);
    // 0666 less the user's umask, as for any new file; the old file's mode follows below.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      temporary_ = candidate;
      struct stat old {};
      // The rename puts a new file in the old one's place, so the old permission bits have to be
      // copied over. When the target is absent or not a regular file, the mode given by open
      // stays.
      if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
      }
      return true;
    }
    // O_EXCL makes a taken name fail with EEXIST, which another random name can cure; other errors
    // would just repeat.
    if (errno != EEXIST) {
      error_ = failed("Cannot create a temporary file beside it");
      return false;
    }
  }
  error_ = "Cannot create a temporary file beside it: every name tried is taken";
  return false;
}

bool NativeSaveFile::write(std::uint64_t offset, const void* data, std::size_t size) {
  return isOpen() && writeBytes(offset, data, size);
}

bool NativeSaveFile::writeBytes(std::uint64_t offset, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  // pwrite may take fewer bytes than asked: if 60 of 100 are written, the next round writes the
  // other 40 at an offset 60 higher.
  while (size > 0) {
    const ssize_t written =
        ::pwrite(static_cast<int>(handle_), bytes, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      error_ = failed("Write error");
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool NativeSaveFile::syncToDisk() {
  if (::fsync(static_cast<int>(handle_)) != 0) {
    error_ = failed("Cannot write it to the disk");
    return false;
  }
  return true;
}

bool NativeSaveFile::replaceTarget() {
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error_ = failed("Cannot put it in place");
    return false;
  }
  return true;
}

bool NativeSaveFile::closeHandle() {
  const int fd = static_cast<int>(handle_);
  // Forgotten before the close, so that after a failed one discard does not close the same number
  // again, which may by then belong to another file.
  handle_ = closedHandle;
  if (::close(fd) != 0) {
    error_ = failed("Cannot write it to the disk");
    return false;
  }
  return true;
}

bool NativeSaveFile::commit() {
  if (!isOpen()) {
    return false;
  }
  // The order matters: the data is synced before the rename, so that a crash cannot leave the
  // target's name on contents that never reached the disk. A failure at any of the steps removes
  // the temporary file and leaves the target as it was.
  if (!syncToDisk() || !closeHandle() || !replaceTarget()) {
    discard();
    return false;
  }
  // The rename used up this name; clearing it keeps a later discard from unlinking whatever might
  // bear it.
  temporary_.clear();
  // The rename itself reaches the disk with the folder; a failure here changes nothing that a
  // reader of the folder sees, so it is not reported.
  const int folder = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

// Does nothing when no save is pending, so it can be called in any state. It leaves error_ alone,
// so the reason for a failed commit outlasts the clean-up.
void NativeSaveFile::discard() {
  if (isOpen()) {
    ::close(static_cast<int>(handle_));
    handle_ = closedHandle;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace ostrune
