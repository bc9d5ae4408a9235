#pragma once

// Plain C++ access to files for code that does not link Qt (the zip engine library). The
// platform's own calls stay in NativeFilePosix.cpp and NativeFileWin32.cpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrune {

// What tells a file from every other while it exists: the device it lies on and its number
// there. Two names (links, hard links) of one file have the same identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What moves when a file's bytes change: its size, and the time of its last change (of its
// bytes or its status), in the system's own steps. Every write and truncation moves the time.
struct FileState {
  std::uint64_t size = 0;
  std::int64_t changed = 0;
  bool operator==(const FileState&) const = default;
};

// A file opened for reading that is known to be a regular file. Opening never waits on a FIFO
// or a device, and unless asked to it does not follow a symbolic link in the last component of
// the path, so a name that someone else made to point elsewhere is refused, not read.
class NativeFile {
 public:
  enum class Open { Opened, Missing, NotRegular, Denied, Failed };
  enum class FinalLink { Refuse, Follow };

  NativeFile() = default;
  ~NativeFile();
  NativeFile(NativeFile&& other) noexcept;
  NativeFile& operator=(NativeFile&& other) noexcept;
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  // Opens path (UTF-8) for reading; anything but Opened leaves the object closed, with the
  // system's text for the failure in errorText().
  Open open(const std::string& path, FinalLink link = FinalLink::Refuse);
  // Opens the regular file that findRegularFile() found at path, the last component taken as it
  // is (no link followed): Failed, with the reason, when the name now leads to another file, and
  // NotRegular when to something else. Where the system allows, the name is not looked at
  // before it is opened, since it was just looked at; a FIFO is then opened without waiting and
  // never read.
  Open openFound(const std::string& path, const FileIdentity& found);
  void close();
  bool isOpen() const { return handle_ != closedHandle; }

  // Reads up to size bytes at the current position: the count read, 0 at the end, -1 on an
  // error (see errorText()).
  std::int64_t read(void* buffer, std::size_t size);
  // Moves the position to offset bytes from the start; false on an error.
  bool seek(std::uint64_t offset);

  // Of the opened file: its size in bytes, its time of last change (seconds since 1970, UTC)
  // and its Unix permission bits (0 where the system has none).
  std::uint64_t size() const { return size_; }
  std::int64_t modified() const { return modified_; }
  std::uint32_t permissions() const { return permissions_; }
  const FileIdentity& identity() const { return identity_; }
  // The open file's size and change time as they are now; nullopt, with the failure in
  // errorText(), when the system cannot tell.
  std::optional<FileState> currentState();

  const std::string& errorText() const { return error_; }
  // The system's error number of the last failure; 0 when it has none (such as a file of the
  // wrong kind).
  int errorNumber() const { return errorNumber_; }

 private:
  // Opens path and checks that it is a regular file, and the one found when found is given.
  Open openChecked(const std::string& path, FinalLink link, const FileIdentity* found);
  // Notes the system's failure error and says what it means for an open.
  Open failed(int error);

  // A file descriptor, or a Windows handle.
  static constexpr std::intptr_t closedHandle = -1;
  std::intptr_t handle_ = closedHandle;
  std::uint64_t size_ = 0;
  std::int64_t modified_ = 0;
  std::uint32_t permissions_ = 0;
  FileIdentity identity_;
  std::string error_;
  int errorNumber_ = 0;
};

// A regular file as one look at its name found it, without opening it.
struct FoundFile {
  // Opened when the name leads to a regular file that this process may read; otherwise the
  // failure that NativeFile::open() gives (NotRegular also for a link when links are refused),
  // with the system's text in error.
  NativeFile::Open result = NativeFile::Open::Failed;
  std::uint64_t size = 0;
  std::int64_t modified = 0;      // seconds since 1970, UTC
  std::uint32_t permissions = 0;  // Unix permission bits; 0 where the system has none
  FileIdentity identity;
  std::int64_t changed = 0;  // FileState::changed
  std::string error;
  int systemError = 0;  // the system's error number of a failure; 0 when it has none
  FileState state() const { return {size, changed}; }
};

// Looks at path (UTF-8) as NativeFile::open() would, without keeping it open: where the system
// allows, with one look at the name and nothing opened, so that a FIFO or a device is never
// opened at all. Whether the file may be read is told by its permissions when this process
// owns it, else asked of the system.
FoundFile findRegularFile(const std::string& path,
                          NativeFile::FinalLink link = NativeFile::FinalLink::Refuse);

// The identity of the file at path (UTF-8), links followed; nullopt when there is none.
std::optional<FileIdentity> fileIdentity(const std::string& path);
// The size in bytes of the file at path (UTF-8), links followed; nullopt when there is none.
std::optional<std::uint64_t> fileSize(const std::string& path);

// What an entry of a folder is.
enum class EntryKind { File, Directory, Link, Other };

// Gives take() each name in the folder at path (UTF-8), "." and ".." left out, in the order the
// system lists them, with its kind; where link is Follow, a link is given as what it leads to
// (Other when it leads nowhere). The kind comes with the listing where the system tells it
// there, so that only links followed cost a look of their own. As many names as could be read
// when listing fails; false, and no name, when the folder cannot be opened.
bool listFolder(const std::string& path, NativeFile::FinalLink link,
                const std::function<void(std::string_view name, EntryKind kind)>& take);

// A path from its UTF-8 text, and the UTF-8 text of a path. On POSIX the bytes pass as they
// are, so names that are not UTF-8 survive the round trip.
inline std::filesystem::path pathFromUtf8(const std::string& text) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
  return std::filesystem::path(text);
#endif
}
inline std::string utf8FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

// The number of processors this process may run on (at least 1).
unsigned usableProcessorCount();

}  // namespace ostrune
