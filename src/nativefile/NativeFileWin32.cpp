// The Windows side of NativeFile.
#include <system_error>

#include "nativefile/NativeFile.h"
#include "nativefile/NativeWin32Text.h"

namespace ostrune {

namespace {

NativeFile::Open openFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return NativeFile::Open::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return NativeFile::Open::Denied;
    default:
      return NativeFile::Open::Failed;
  }
}

// Seconds since 1970 of a FILETIME (100 ns steps since 1601).
std::int64_t unixSeconds(const FILETIME& time) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// FileState::changed: the last write time in its 100 ns steps.
std::int64_t changeTime(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

}  // namespace

NativeFile::Open NativeFile::failed(int error) {
  error_ = systemText(static_cast<DWORD>(error));
  errorNumber_ = error;
  return openFailure(static_cast<DWORD>(error));
}

NativeFile::Open NativeFile::open(const std::string& path, FinalLink link) {
  close();
  error_.clear();
  errorNumber_ = 0;
  // Unless links are followed, a reparse point (a symbolic link or a junction) is opened as
  // itself, and refused.
  HANDLE file =
      ::CreateFileW(win32Path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    link == FinalLink::Follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return failed(static_cast<int>(::GetLastError()));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    ::CloseHandle(file);
    error_ = "not a regular file";
    return Open::NotRegular;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  modified_ = unixSeconds(info.ftLastWriteTime);
  permissions_ = 0;
  identity_ = {info.dwVolumeSerialNumber,
               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return Open::Opened;
}

NativeFile::Open NativeFile::openFound(const std::string& path, const FileIdentity& found) {
  // Opening does not wait on anything here, and tells the file's kind itself.
  const Open opened = open(path);
  if (opened == Open::Opened && identity_ != found) {
    close();
    error_ = "another file has taken its name since it was found";
    return Open::Failed;
  }
  return opened;
}

FoundFile findRegularFile(const std::string& path, NativeFile::FinalLink link) {
  // Opening for reading is the one look that tells whether the file may be read.
  NativeFile file;
  FoundFile found;
  found.result = file.open(path, link);
  found.error = file.errorText();
  found.systemError = file.errorNumber();
  if (found.result == NativeFile::Open::Opened) {
    found.size = file.size();
    found.modified = file.modified();
    found.identity = file.identity();
    const std::optional<FileState> state = file.currentState();
    found.changed = state ? state->changed : 0;
  }
  return found;
}

std::optional<FileState> NativeFile::currentState() {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), &info)) {
    failed(static_cast<int>(::GetLastError()));
    return std::nullopt;
  }
  return FileState{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                   changeTime(info.ftLastWriteTime)};
}

void NativeFile::close() {
  if (handle_ != closedHandle) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = closedHandle;
  }
}

std::int64_t NativeFile::read(void* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, wanted, &got, nullptr)) {
    failed(static_cast<int>(::GetLastError()));
    return -1;
  }
  return static_cast<std::int64_t>(got);
}

bool NativeFile::seek(std::uint64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), position, nullptr, FILE_BEGIN)) {
    failed(static_cast<int>(::GetLastError()));
    return false;
  }
  return true;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  HANDLE file = ::CreateFileW(win32Path(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!read) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool listFolder(const std::string& path, NativeFile::FinalLink link,
                const std::function<void(std::string_view name, EntryKind kind)>& take) {
  std::error_code error;
  std::filesystem::directory_iterator it(pathFromUtf8(path), error);
  if (error) {
    return false;
  }
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    // The kind comes with the listing for all but links followed to what they lead to.
    std::error_code looked;
    const std::filesystem::file_status status =
        link == NativeFile::FinalLink::Follow ? it->status(looked) : it->symlink_status(looked);
    take(utf8FromPath(it->path().filename()),
         std::filesystem::is_symlink(status)        ? EntryKind::Link
         : std::filesystem::is_regular_file(status) ? EntryKind::File
         : std::filesystem::is_directory(status)    ? EntryKind::Directory
                                                    : EntryKind::Other);
  }
  return true;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!::GetFileAttributesExW(win32Path(path).c_str(), GetFileExInfoStandard, &info)) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

unsigned usableProcessorCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) {
      ++count;
    }
    return count;
  }
  SYSTEM_INFO info{};
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1u;
}

}  // namespace ostrune
