#pragma once

// The files that our writes keep beside a file while they replace it: a new version under a
// temporary name, and a lock file that says a run is writing the file. Both carry names that
// nothing else makes, and each is locked while its writer lives, so that what a run killed
// midway left behind can be told from everything else and cleared away by a later run. A lock
// is an advisory one that the system frees when its process ends, however it ends.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrune {

// The temporary name beside the file name fileName, made from tag (letters and digits): "pack.zip"
// with tag "123" gives ".pack.ostrune-tmp-123.zip". The extension stays at the end, so that
// what looks at the name takes the file for one of its kind.
std::string temporaryFileName(std::string_view fileName, std::string_view tag);

// The file name that a temporary name stands for ("pack.zip" for ".pack.ostrune-tmp-123.zip");
// nullopt for a name that temporaryFileName does not make.
std::optional<std::string> temporaryTargetName(std::string_view temporaryName);

// The lock file's name for the file name fileName: ".pack.zip.ostrune-lock".
std::string lockFileName(std::string_view fileName);

// The file name that a lock file's name stands for; nullopt for any other name.
std::optional<std::string> lockTargetName(std::string_view lockName);

// A path's folder ("." for a bare name) and file name, both UTF-8; "/" and on Windows "\"
// separate folders.
std::string folderOfPath(const std::string& path);
std::string fileNameOfPath(const std::string& path);
// folder and name joined with the platform's separator.
std::string joinedPath(const std::string& folder, const std::string& name);

// A lock file held for the length of a run: while one object holds it, no other (in this or
// another process) can take it.
class FileLock {
 public:
  enum class Outcome { Taken, Busy, Failed };

  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the lock file at path (UTF-8) when it is missing and locks it, without waiting.
  // Busy: another holds it. Failed: it cannot be made or locked (see errorText()); a symbolic
  // link of that name counts as that, and is left alone.
  Outcome take(const std::string& path);
  // Removes the lock file and gives the lock up. Called by the destructor too.
  void release();

  bool held() const { return handle_ != closedHandle; }
  const std::string& errorText() const { return error_; }

 private:
  static constexpr std::intptr_t closedHandle = -1;
  std::intptr_t handle_ = closedHandle;
  std::string path_;
  std::string error_;
};

// Locks the open file handle (a descriptor, or a Windows handle) without waiting; false when
// another holds a lock on the same file.
bool lockOpenFile(std::intptr_t handle);
// Whether path still names the file open as handle: it was neither removed nor replaced since.
bool pathNamesOpenFile(const std::string& path, std::intptr_t handle);

// Whether some process holds a lock on the file at path; false when there is no such file.
bool isFileLocked(const std::string& path);

// Removes from folder the temporary files and lock files of ours that no live process holds:
// a temporary file whose own lock is free and whose file's lock file (the file it stands for,
// and so on while that is a temporary name too) is held by nobody, and a lock file held by
// nobody. Only regular files of this user are taken. Returns the names removed.
std::vector<std::string> removeAbandonedFiles(const std::string& folder);

}  // namespace ostrune
