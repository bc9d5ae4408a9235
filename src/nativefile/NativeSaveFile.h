#pragma once

// Plain C++ writing of a whole file for code that does not link Qt (the zip engine library, the
// self-extractor stub).

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrune {

// A new version of a file, written beside it and put in its place only when it is complete:
// its data reaches the disk before the rename, and the rename reaches the disk with the folder,
// so that neither a failed write nor a crash ever leaves part of it under the file's name, and
// the file that was there stays whole until then. The new file has the old one's permissions,
// or those of any new file of the user. On Windows a path may be given in the long-path form
// ("\\?\C:\..."), and a full path too long for the plain form is taken in that form. The
// temporary file has a name of temporaryFileName and is locked from its creation until it has
// taken its place (TemporaryFiles.h), so that one a killed run left can be cleared away. Where
// the system allows (POSIX), the folder is held open from begin() on and the temporary file is
// made, renamed and removed through it: a folder moved away meanwhile keeps nothing behind.
class NativeSaveFile {
 public:
  // Whether the new file may take the place of a file of the same name, or must be a new name:
  // with Refused, commit fails when a file of that name has appeared in the meantime.
  enum class Replace { Allowed, Refused };
  // Whether commit() brings the new file to the disk before it takes its name (Synced), or only
  // renames it into place (Unsynced: for a copy that nobody waits for, one that goes to the
  // trash; no write-back is started as it grows either).
  enum class Durability { Synced, Unsynced };
  // The step that failed last.
  enum class Step { None, Create, Write, Time, Sync, Rename };

  NativeSaveFile() = default;
  virtual ~NativeSaveFile();
  NativeSaveFile(const NativeSaveFile&) = delete;
  NativeSaveFile& operator=(const NativeSaveFile&) = delete;

  // Creates the temporary file in the folder of path (UTF-8); false when it cannot be made.
  bool begin(const std::string& path, Replace replace = Replace::Allowed,
             Durability durability = Durability::Synced);
  // Writes size bytes at offset in the new file; false on an error. As the file grows, the
  // system is asked to start writing it to the disk every few tens of megabytes, so that the
  // sync at commit() finds little left to do.
  bool write(std::uint64_t offset, const void* data, std::size_t size);
  // Gives the new file its time of last change (seconds since 1970, UTC); false on an error.
  bool setModified(std::int64_t seconds);
  // Puts the new file in the place of path; false, with the temporary file removed and path
  // as it was, when a step fails.
  bool commit();
  // Removes the temporary file; path stays as it was. Called by the destructor too.
  void discard();

  bool isOpen() const { return handle_ != closedHandle; }
  // The failed step and the system's text for it.
  const std::string& errorText() const { return error_; }
  // The failed step, and the system's code for the failure (errno, or GetLastError() on
  // Windows; 0 when a test's fault gave none).
  Step failedStep() const { return failedStep_; }
  int errorCode() const { return errorCode_; }
  // The system's text for that code alone, without the step; empty when there is no code.
  const std::string& errorReason() const { return errorReason_; }

  // Starts, without waiting for it, the writing to the disk of the bytes from..to of the open
  // file with that handle (a descriptor, or a Windows handle), where the system has a call for
  // that; nothing happens elsewhere. Only a request: what fails shows at the sync that follows.
  static void startWriteBack(std::intptr_t handle, std::uint64_t from, std::uint64_t to);

 protected:
  // The steps of a save, each a place where a test can make it fail: they return false with
  // errorText() set.
  virtual bool writeBytes(std::uint64_t offset, const void* data, std::size_t size);
  virtual bool syncToDisk();
  virtual bool replaceTarget();

  void setError(std::string text) { error_ = std::move(text); }

 private:
  enum class Create { Created, Taken, Failed };
  // A name beside path_ for the temporary file, made from number.
  std::string temporaryName(unsigned number) const;
  // The part of the file's name that the temporary name repeats: all of it, or its start when
  // it is long, so that the temporary name stays within the system's limit for one name.
  static std::string temporaryStem(const std::string& name);
  // Creates the file of that name, which must not exist yet, with the permissions of path_ when
  // that exists.
  Create createNew(const std::string& name);
  // Whether the name still names the open file.
  bool namesOpenFile(const std::string& name) const;
  // Lets go of the folder held open, where one is.
  void releaseFolder();
  bool setModifiedTime(std::int64_t seconds);
  bool closeHandle();
  // Whether the system renames a file that is open (and the new file keeps its handle, and so
  // its lock, until it has its name).
  static bool renamesOpenFiles();
  // Takes the rename to the disk where the system needs a step of its own for that.
  void syncFolder();
  // Records a failure: what failed, and the system's code and text for it.
  void fail(const char* what, int code);
  void clearFailure();
  static std::string systemReason(int code);

  static constexpr std::intptr_t closedHandle = -1;
  std::intptr_t handle_ = closedHandle;
  std::intptr_t folder_ = closedHandle;  // the folder held open (POSIX)
  std::string path_;
  std::string temporary_;
  Replace replace_ = Replace::Allowed;
  std::uint64_t end_ = 0;            // the end of the bytes written so far
  std::uint64_t writeBackFrom_ = 0;  // where the bytes end that are on their way to the disk
  bool synced_ = true;
  std::string error_;
  Step failedStep_ = Step::None;
  int errorCode_ = 0;
  std::string errorReason_;
};

}  // namespace ostrune
