// The Windows side of NativeSaveFile.
#include "nativefile/NativeSaveFile.h"
#include "nativefile/NativeWin32Text.h"
#include "nativefile/TemporaryFiles.h"

namespace ostrune {

namespace {

HANDLE asHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// Seconds from 1601, the start of file times, to 1970; file times count 100 ns.
constexpr std::int64_t FileTimeEpochOffset = 11644473600LL;

}  // namespace

std::string NativeSaveFile::systemReason(int code) {
  return systemText(static_cast<DWORD>(code));
}

bool NativeSaveFile::renamesOpenFiles() {
  // Windows renames no file that is open without sharing.
  return false;
}

NativeSaveFile::Create NativeSaveFile::createNew(const std::string& name) {
  HANDLE file = ::CreateFileW(win32Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS) {
      return Create::Taken;
    }
    fail("Cannot create a temporary file beside it", static_cast<int>(error));
    return Create::Failed;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return Create::Created;
}

bool NativeSaveFile::namesOpenFile(const std::string& name) const {
  return pathNamesOpenFile(name, handle_);
}

void NativeSaveFile::releaseFolder() {
  // Windows keeps a folder with open files in it from being moved: names are taken by path.
}

bool NativeSaveFile::writeBytes(std::uint64_t offset, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(asHandle(handle_), bytes, wanted, &written, &at) || written == 0) {
      fail("Write error", static_cast<int>(::GetLastError()));
      return false;
    }
    bytes += written;
    size -= written;
    offset += written;
  }
  return true;
}

bool NativeSaveFile::setModifiedTime(std::int64_t seconds) {
  // A time before 1601 has no file time: the file keeps the time of its writing.
  if (seconds < -FileTimeEpochOffset) {
    return true;
  }
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + FileTimeEpochOffset) * 10000000u;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  if (!::SetFileTime(asHandle(handle_), nullptr, nullptr, &time)) {
    fail("Cannot set its time", static_cast<int>(::GetLastError()));
    return false;
  }
  return true;
}

void NativeSaveFile::startWriteBack(std::intptr_t, std::uint64_t, std::uint64_t) {
  // Windows writes a growing file back on its own; the flush at commit waits for the rest.
}

bool NativeSaveFile::syncToDisk() {
  if (!::FlushFileBuffers(asHandle(handle_))) {
    fail("Cannot write it to the disk", static_cast<int>(::GetLastError()));
    return false;
  }
  return true;
}

bool NativeSaveFile::replaceTarget() {
  const DWORD flags = MOVEFILE_WRITE_THROUGH |
                      (replace_ == Replace::Allowed ? MOVEFILE_REPLACE_EXISTING : DWORD{0});
  if (!::MoveFileExW(win32Path(temporary_).c_str(), win32Path(path_).c_str(), flags)) {
    fail("Cannot put it in place", static_cast<int>(::GetLastError()));
    return false;
  }
  return true;
}

bool NativeSaveFile::closeHandle() {
  HANDLE file = asHandle(handle_);
  handle_ = closedHandle;
  if (!::CloseHandle(file)) {
    fail("Cannot write it to the disk", static_cast<int>(::GetLastError()));
    return false;
  }
  return true;
}

void NativeSaveFile::syncFolder() {
  // MOVEFILE_WRITE_THROUGH has taken the rename to the disk already.
}

void NativeSaveFile::discard() {
  if (isOpen()) {
    ::CloseHandle(asHandle(handle_));
    handle_ = closedHandle;
  }
  if (!temporary_.empty()) {
    ::DeleteFileW(win32Path(temporary_).c_str());
    temporary_.clear();
  }
}

}  // namespace ostrune
