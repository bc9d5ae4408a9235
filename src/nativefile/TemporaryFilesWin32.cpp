// The Windows side of the temporary files' locks: a lock on one byte far past the end of the
// file (LockFileEx), so that it stands in no reader's or writer's way; Windows frees it when
// the handle is closed, also when the process is killed.
#include "nativefile/NativeWin32Text.h"
#include "nativefile/TemporaryFiles.h"
#include "nativefile/TemporaryFilesSystem.h"

namespace ostrune {

namespace {

HANDLE asHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

constexpr DWORD lockOffsetHigh = 0x40000000u;
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool lockOpenFile(std::intptr_t handle) {
  OVERLAPPED at{};
  at.OffsetHigh = lockOffsetHigh;
  return ::LockFileEx(asHandle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                      0, &at) != 0;
}

bool pathNamesOpenFile(const std::string& path, std::intptr_t handle) {
  HANDLE named = ::CreateFileW(win32Path(path).c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool same = ::GetFileInformationByHandle(named, &a) &&
                    ::GetFileInformationByHandle(asHandle(handle), &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  ::CloseHandle(named);
  return same;
}

namespace lockcalls {

Opened open(const std::string& path, bool create, std::intptr_t& handle, std::string& error) {
  HANDLE file = ::CreateFileW(win32Path(path).c_str(), GENERIC_READ | GENERIC_WRITE, shareAll,
                              nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD failure = ::GetLastError();
    // A file open without sharing is in use as surely as a locked one.
    if (failure == ERROR_SHARING_VIOLATION) {
      return Opened::Busy;
    }
    error = systemText(failure);
    return Opened::Failed;
  }
  handle = reinterpret_cast<std::intptr_t>(file);
  return Opened::Open;
}

bool isRegularFile(std::intptr_t handle, bool /*ownOnly*/) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileType(asHandle(handle)) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(asHandle(handle), &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

void close(std::intptr_t handle) {
  ::CloseHandle(asHandle(handle));
}

bool remove(const std::string& path) {
  return ::DeleteFileW(win32Path(path).c_str()) != 0;
}

}  // namespace lockcalls

}  // namespace ostrune
