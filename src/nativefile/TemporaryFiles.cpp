#include "nativefile/TemporaryFiles.h"

#include <filesystem>
#include <system_error>

#include "nativefile/NativeFile.h"
#include "nativefile/TemporaryFilesSystem.h"

namespace ostrune {

namespace {

constexpr std::string_view temporaryMarker = ".ostrune-tmp-";
constexpr std::string_view lockSuffix = ".ostrune-lock";

bool isTagCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

std::size_t lastSeparator(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isSeparator(path[i - 1])) {
      return i - 1;
    }
  }
  return std::string::npos;
}

}  // namespace

std::string temporaryFileName(std::string_view fileName, std::string_view tag) {
  // A leading dot starts a hidden name, not an extension.
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    dot = fileName.size();
  }
  std::string name = ".";
  name += fileName.substr(0, dot);
  name += temporaryMarker;
  name += tag;
  name += fileName.substr(dot);
  return name;
}

std::optional<std::string> temporaryTargetName(std::string_view temporaryName) {
  const std::size_t marker = temporaryName.rfind(temporaryMarker);
  if (temporaryName.size() < 2 || temporaryName[0] != '.' || marker == std::string_view::npos ||
      marker < 2) {
    return std::nullopt;
  }
  const std::size_t tagStart = marker + temporaryMarker.size();
  std::size_t tagEnd = tagStart;
  while (tagEnd < temporaryName.size() && isTagCharacter(temporaryName[tagEnd])) {
    ++tagEnd;
  }
  const std::string_view extension = temporaryName.substr(tagEnd);
  // The tag has letters or digits; the extension, when there is one, is a dot and a name
  // without another dot.
  if (tagEnd == tagStart ||
      (!extension.empty() &&
       (extension[0] != '.' || extension.find('.', 1) != std::string_view::npos))) {
    return std::nullopt;
  }
  std::string target(temporaryName.substr(1, marker - 1));
  target += extension;
  return target;
}

std::string lockFileName(std::string_view fileName) {
  std::string name = ".";
  name += fileName;
  name += lockSuffix;
  return name;
}

std::optional<std::string> lockTargetName(std::string_view lockName) {
  if (lockName.size() <= lockSuffix.size() + 1 || lockName[0] != '.' ||
      !lockName.ends_with(lockSuffix)) {
    return std::nullopt;
  }
  return std::string(lockName.substr(1, lockName.size() - lockSuffix.size() - 1));
}

std::string folderOfPath(const std::string& path) {
  const std::size_t slash = lastSeparator(path);
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string fileNameOfPath(const std::string& path) {
  const std::size_t slash = lastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinedPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) {
    return name;
  }
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  return isSeparator(folder.back()) ? folder + name : folder + separator + name;
}

namespace {

// Whether the lock files along a temporary file's chain of names are free: the lock of the
// file it stands for, and of the file that one stands for while it is a temporary name too.
bool targetLocksFree(const std::string& temporaryPath) {
  const std::string folder = folderOfPath(temporaryPath);
  std::optional<std::string> target = temporaryTargetName(fileNameOfPath(temporaryPath));
  // Each step takes the name apart further, so the chain ends.
  while (target) {
    if (isFileLocked(joinedPath(folder, lockFileName(*target)))) {
      return false;
    }
    target = temporaryTargetName(*target);
  }
  return true;
}

bool noLockFiles(const std::string&) {
  return true;
}

// Removes the file at path when it is a regular file of this user that nobody holds a lock on,
// and lockFilesFree says that the lock files it belongs to are free. Its own lock is held while
// the checks run, so that a writer that starts meanwhile finds the name taken and makes another.
bool removeUnlockedFile(const std::string& path, bool (*lockFilesFree)(const std::string& path)) {
  std::intptr_t handle = lockcalls::closedHandle;
  std::string error;
  if (lockcalls::open(path, false, handle, error) != lockcalls::Opened::Open) {
    return false;
  }
  const bool removed = lockcalls::isRegularFile(handle, true) && lockOpenFile(handle) &&
                       lockFilesFree(path) && pathNamesOpenFile(path, handle) &&
                       lockcalls::remove(path);
  lockcalls::close(handle);
  return removed;
}

}  // namespace

bool isFileLocked(const std::string& path) {
  std::intptr_t handle = lockcalls::closedHandle;
  std::string error;
  switch (lockcalls::open(path, false, handle, error)) {
    case lockcalls::Opened::Open:
      break;
    case lockcalls::Opened::Busy:
      return true;
    case lockcalls::Opened::Failed:
      return false;
  }
  const bool locked = !lockOpenFile(handle);
  lockcalls::close(handle);  // gives up the lock taken to look
  return locked;
}

FileLock::~FileLock() {
  release();
}

FileLock::Outcome FileLock::take(const std::string& path) {
  release();
  error_.clear();
  // A lock file that another run removes while this one opens it is opened again: the lock
  // counts only on the file that the name names.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::intptr_t handle = lockcalls::closedHandle;
    switch (lockcalls::open(path, true, handle, error_)) {
      case lockcalls::Opened::Open:
        break;
      case lockcalls::Opened::Busy:
        return Outcome::Busy;
      case lockcalls::Opened::Failed:
        return Outcome::Failed;
    }
    if (!lockcalls::isRegularFile(handle, false)) {
      lockcalls::close(handle);
      error_ = "the lock file is not a regular file";
      return Outcome::Failed;
    }
    const bool locked = lockOpenFile(handle);
    if (pathNamesOpenFile(path, handle)) {
      if (!locked) {
        lockcalls::close(handle);
        return Outcome::Busy;
      }
      handle_ = handle;
      path_ = path;
      return Outcome::Taken;
    }
    lockcalls::close(handle);
  }
  error_ = "the lock file keeps being replaced";
  return Outcome::Failed;
}

void FileLock::release() {
  if (handle_ == closedHandle) {
    return;
  }
  // Removed while it is still locked, so that nobody takes a lock on a file about to go.
  lockcalls::remove(path_);
  lockcalls::close(handle_);
  handle_ = closedHandle;
  path_.clear();
}

std::vector<std::string> removeAbandonedFiles(const std::string& folder) {
  std::vector<std::string> removed;
  std::error_code error;
  for (std::filesystem::directory_iterator entries(pathFromUtf8(folder), error), end;
       !error && entries != end; entries.increment(error)) {
    const std::string name = utf8FromPath(entries->path().filename());
    const bool lock = lockTargetName(name).has_value();
    if (!lock && !temporaryTargetName(name)) {
      continue;
    }
    if (removeUnlockedFile(joinedPath(folder, name), lock ? &noLockFiles : &targetLocksFree)) {
      removed.push_back(name);
    }
  }
  return removed;
}

}  // namespace ostrune
