#include "nativefile/TemporaryFiles.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "nativefile/NativeFile.h"
#include "nativefile/TemporaryFilesSystem.h"

namespace ostrune {

namespace {

constexpr std::string_view temporaryMarker = ".ostrune-tmp-";
constexpr std::string_view lockSuffix = ".ostrune-lock";
// The first line of a lock file's record, and the start of each line that names a temporary file.
constexpr std::string_view recordHeading = "ostrune-lock 1\n";
constexpr std::string_view temporaryLine = "temporary ";
// A record of ours is short; a longer file is none.
constexpr std::size_t longestRecord = 64 * 1024;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isTagCharacter(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The tags our writers give a temporary name: a random number below 10^9, or the six letters and
// digits of a system temporary file's pattern.
bool isOurTag(std::string_view tag) {
  bool digits = true;
  for (const char c : tag) {
    digits = digits && isDigit(c);
  }
  return (digits && !tag.empty() && tag.size() <= 9) || tag.size() == 6;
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
  if (tagEnd == tagStart || !isOurTag(temporaryName.substr(tagStart, tagEnd - tagStart)) ||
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

std::string lockRecord(unsigned long process) {
  return std::string(recordHeading) + "process " + std::to_string(process) + "\n";
}

bool isLockRecord(std::string_view text) {
  return text.starts_with(recordHeading);
}

std::vector<std::string> recordedTemporaries(std::string_view record) {
  std::vector<std::string> names;
  while (!record.empty()) {
    const std::size_t end = record.find('\n');
    const std::string_view line = record.substr(0, end);
    if (line.starts_with(temporaryLine)) {
      names.emplace_back(line.substr(temporaryLine.size()));
    }
    if (end == std::string_view::npos) {
      break;
    }
    record.remove_prefix(end + 1);
  }
  return names;
}

namespace {

lockcalls::Folder heldFolder(std::intptr_t handle, const std::string& path) {
  return lockcalls::Folder{handle, path};
}

// Whether the temporary name, or a name it stands for (while that is a temporary name too), is
// one of names.
bool belongsTo(const std::string& temporaryName, const std::vector<std::string>& names) {
  std::optional<std::string> name = temporaryName;
  // Each step takes the name apart further, so the chain ends.
  while (name) {
    for (const std::string& recorded : names) {
      if (*name == recorded) {
        return true;
      }
    }
    name = temporaryTargetName(*name);
  }
  return false;
}

// Removes the name from folder when it is a regular file of this user that nobody holds a lock
// on. Its own lock is held while it is looked at, so that a writer that starts meanwhile finds
// the name taken and makes another.
bool removeUnlockedFile(const lockcalls::Folder& folder, const std::string& name) {
  std::intptr_t handle = lockcalls::closedHandle;
  std::string error;
  if (lockcalls::open(folder, name, false, handle, error) != lockcalls::Opened::Open) {
    return false;
  }
  const bool removed = lockcalls::isRegularFile(handle, true) && lockOpenFile(handle) &&
                       lockcalls::namesOpenFile(folder, name, handle) &&
                       lockcalls::remove(folder, name);
  lockcalls::close(handle);
  return removed;
}

}  // namespace

bool isFileLocked(const std::string& path) {
  lockcalls::Folder folder;
  std::string error;
  if (!lockcalls::openFolder(folderOfPath(path), folder, error)) {
    return false;
  }
  std::intptr_t handle = lockcalls::closedHandle;
  bool locked = false;
  switch (lockcalls::open(folder, fileNameOfPath(path), false, handle, error)) {
    case lockcalls::Opened::Open:
      locked = !lockOpenFile(handle);
      lockcalls::close(handle);  // gives up the lock taken to look
      break;
    case lockcalls::Opened::Busy:
      locked = true;
      break;
    case lockcalls::Opened::Failed:
      break;
  }
  lockcalls::closeFolder(folder);
  return locked;
}

FileLock::~FileLock() {
  release();
}

FileLock::Outcome FileLock::take(const std::string& path) {
  release();
  error_.clear();
  lockcalls::Folder folder;
  if (!lockcalls::openFolder(folderOfPath(path), folder, error_)) {
    return Outcome::Failed;
  }
  const std::string name = fileNameOfPath(path);
  const auto fail = [&](Outcome outcome) {
    lockcalls::closeFolder(folder);
    return outcome;
  };
  // A lock file that another run removes while this one opens it is opened again: the lock
  // counts only on the file that the name names.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::intptr_t handle = lockcalls::closedHandle;
    switch (lockcalls::open(folder, name, true, handle, error_)) {
      case lockcalls::Opened::Open:
        break;
      case lockcalls::Opened::Busy:
        return fail(Outcome::Busy);
      case lockcalls::Opened::Failed:
        return fail(Outcome::Failed);
    }
    if (!lockcalls::isRegularFile(handle, false)) {
      lockcalls::close(handle);
      error_ = "the lock file is not a regular file";
      return fail(Outcome::Failed);
    }
    const bool locked = lockOpenFile(handle);
    if (lockcalls::namesOpenFile(folder, name, handle)) {
      if (!locked) {
        lockcalls::close(handle);
        return fail(Outcome::Busy);
      }
      // A file of that name that is no lock file of ours (an empty one is left by a run killed
      // before it wrote its record) is the user's, and stays as it is; so is one of another
      // user's, who could read the record it would get.
      std::string before;
      if (!lockcalls::isRegularFile(handle, true) ||
          !lockcalls::readStart(handle, longestRecord, before) ||
          (!before.empty() && !isLockRecord(before))) {
        lockcalls::close(handle);
        error_ = "a file of the lock file's name is not one of ours";
        return fail(Outcome::Failed);
      }
      // Without its record the lock still holds; only what it would name cannot be cleared
      // away after a crash.
      lockcalls::rewrite(handle, lockRecord(lockcalls::processNumber()));
      handle_ = handle;
      folderHandle_ = folder.handle;
      folder_ = folder.path;
      name_ = name;
      return Outcome::Taken;
    }
    lockcalls::close(handle);
  }
  error_ = "the lock file keeps being replaced";
  return fail(Outcome::Failed);
}

bool FileLock::record(const std::string& temporaryName) {
  if (handle_ == closedHandle) {
    return false;
  }
  recorded_.push_back(temporaryName);
  // A line break in the name would end its line early and make the rest a line of its own,
  // naming whatever the name was made to name: such a name is not noted.
  if (temporaryName.find('\n') != std::string::npos) {
    return false;
  }
  return lockcalls::append(handle_, std::string(temporaryLine) + temporaryName + "\n");
}

void FileLock::removeRecorded() {
  if (handle_ == closedHandle) {
    return;
  }
  const lockcalls::Folder folder = heldFolder(folderHandle_, folder_);
  for (const std::string& name : recorded_) {
    lockcalls::remove(folder, name);
  }
}

void FileLock::release() {
  if (handle_ == closedHandle) {
    return;
  }
  lockcalls::Folder folder = heldFolder(folderHandle_, folder_);
  // Removed while it is still locked, so that nobody takes a lock on a file about to go.
  lockcalls::remove(folder, name_);
  lockcalls::close(handle_);
  lockcalls::closeFolder(folder);
  handle_ = closedHandle;
  folderHandle_ = closedHandle;
  folder_.clear();
  name_.clear();
  recorded_.clear();
}

std::vector<std::string> removeAbandonedFiles(const std::string& folderPath) {
  std::vector<std::string> removed;
  std::vector<std::string> locks;
  std::vector<std::string> temporaries;
  std::error_code error;
  for (std::filesystem::directory_iterator entries(pathFromUtf8(folderPath), error), end;
       !error && entries != end; entries.increment(error)) {
    const std::string name = utf8FromPath(entries->path().filename());
    if (lockTargetName(name)) {
      locks.push_back(name);
    } else if (temporaryTargetName(name)) {
      temporaries.push_back(name);
    }
  }
  if (locks.empty()) {
    return removed;
  }
  lockcalls::Folder folder;
  std::string openError;
  if (!lockcalls::openFolder(folderPath, folder, openError)) {
    return removed;
  }
  for (const std::string& lock : locks) {
    std::intptr_t handle = lockcalls::closedHandle;
    if (lockcalls::open(folder, lock, false, handle, openError) != lockcalls::Opened::Open) {
      continue;
    }
    // Held while what it names goes: a run that starts meanwhile finds the name busy.
    std::string record;
    if (lockcalls::isRegularFile(handle, true) && lockOpenFile(handle) &&
        lockcalls::namesOpenFile(folder, lock, handle) &&
        lockcalls::readStart(handle, longestRecord, record) && isLockRecord(record)) {
      const std::vector<std::string> named = recordedTemporaries(record);
      for (const std::string& temporary : temporaries) {
        if (belongsTo(temporary, named) && removeUnlockedFile(folder, temporary)) {
          removed.push_back(temporary);
        }
      }
      if (lockcalls::remove(folder, lock)) {
        removed.push_back(lock);
      }
    }
    lockcalls::close(handle);
  }
  lockcalls::closeFolder(folder);
  return removed;
}

}  // namespace ostrune
