#pragma once

// The files that our writes keep beside a file while they replace it: a new version under a
// temporary name, and a lock file that says a run is writing the file. Both carry names of a form
// of their own, and each is locked while its writer lives. A lock file also holds a record: that
// it is ours, and the temporary names its run makes beside the file. So what a run killed midway
// left behind is told from everything else, a file of the user's that happens to look like ours
// among it, and a later run clears away only what a dead run's record names. A lock is an
// advisory one that the system frees when its process ends, however it ends.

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
// nullopt for a name that temporaryFileName does not make with the tags our writers give: a
// number of up to nine digits, or six letters and digits.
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
// another process) can take it. The folder it lies in is held open from take() to release(), and
// the lock file and the temporary files it records are removed through it: a folder moved away
// meanwhile is still cleaned up.
class FileLock {
 public:
  enum class Outcome { Taken, Busy, Failed };

  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the lock file at path (UTF-8) when it is missing and locks it, without waiting, and
  // writes its record. Busy: another holds it. Failed: it cannot be made or locked (see
  // errorText()); a symbolic link of that name, or a file of that name that holds something
  // else than a record of ours or that is another user's, counts as that, and is left alone.
  Outcome take(const std::string& path);
  // Notes in the record a temporary file beside the locked name (its name, which
  // temporaryFileName made for it) before it is made, so that a later run removes it when this
  // one dies. False when the record could not be written, or the name holds a line break, which
  // the record cannot hold; the name is removed by removeRecorded() all the same.
  bool record(const std::string& temporaryName);
  // Removes every file the record names, through the folder held open; what is not there is
  // passed over.
  void removeRecorded();
  // Removes the lock file and gives the lock up. Called by the destructor too.
  void release();

  bool held() const { return handle_ != closedHandle; }
  const std::string& errorText() const { return error_; }

 private:
  static constexpr std::intptr_t closedHandle = -1;
  std::intptr_t handle_ = closedHandle;
  std::intptr_t folderHandle_ = closedHandle;  // the folder held open, where the system can
  std::string folder_;
  std::string name_;
  std::vector<std::string> recorded_;
  std::string error_;
};

// The record a lock file holds, and whether text is one: its first line says so.
std::string lockRecord(unsigned long process);
bool isLockRecord(std::string_view text);
// The temporary names a lock file's record lists.
std::vector<std::string> recordedTemporaries(std::string_view record);

// Locks the open file handle (a descriptor, or a Windows handle) without waiting; false when
// another holds a lock on the same file.
bool lockOpenFile(std::intptr_t handle);
// Whether path still names the file open as handle: it was neither removed nor replaced since.
bool pathNamesOpenFile(const std::string& path, std::intptr_t handle);

// Whether some process holds a lock on the file at path; false when there is no such file.
bool isFileLocked(const std::string& path);

// Removes from folder the files that runs of ours that died left there: each lock file that
// nobody holds and whose record says it is ours, and the temporary files its record names (and
// those whose name stands for one of those, as a temporary file of a temporary file does) that
// no live writer holds. A file of our names' form that no such record names stays, and so does
// a lock file without our record. Only regular files of this user are taken, and they are
// removed through the folder opened once. Returns the names removed.
std::vector<std::string> removeAbandonedFiles(const std::string& folder);

}  // namespace ostrune
