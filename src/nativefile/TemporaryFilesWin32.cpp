// The Windows side of the temporary files' locks: a lock on one byte far past the end of the
// file (LockFileEx), so that it stands in no reader's or writer's way; Windows frees it when
// the handle is closed, also when the process is killed.
#include "nativefile/NativeWin32Text.h"
#include "nativefile/TemporaryFiles.h"
#include "nativefile/TemporaryFilesSystem.h"

namespace ostrune {

namespace {

// The shared interface carries handles as integers so that both platforms can use one type; this
// turns one back for the Windows calls, as open() turned it into an integer.
HANDLE asHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// The upper half of a 64-bit offset: with a low half of 0 the locked byte lies at 0x40000000 *
// 2^32 = 2^62. Runs exclude each other only while they all lock this same byte.
constexpr DWORD lockOffsetHigh = 0x40000000u;
// Sharing everything leaves it to the byte lock to tell whether a file is in use, and lets a file
// be renamed or deleted while a handle to it is open.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// The lock belongs to the handle, so a second handle is refused even within the same process. The
// call does not wait: false comes back at once when the byte is taken, and also on any other
// error.
bool lockOpenFile(std::intptr_t handle) {
  OVERLAPPED at{};
  at.OffsetHigh = lockOffsetHigh;
  return ::LockFileEx(asHandle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                      0, &at) != 0;
}

bool pathNamesOpenFile(const std::string& path, std::intptr_t handle) {
  // An access of 0 is enough to query the file's identity and asks for neither reading nor
  // writing. With the reparse point flag a symbolic link is compared as itself, not as the file it
  // leads to.
  HANDLE named = ::CreateFileW(win32Path(path).c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  // The volume's serial number and both halves of the file index together identify a file; an
  // index alone may occur again on another volume.
  const bool same = ::GetFileInformationByHandle(named, &a) &&
                    ::GetFileInformationByHandle(asHandle(handle), &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  ::CloseHandle(named);
  return same;
}

namespace lockcalls {

bool openFolder(const std::string& path, Folder& folder, std::string& error) {
  const DWORD attributes = ::GetFileAttributesW(win32Path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = systemText(::GetLastError());
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    // No call has failed here, so GetLastError() would have nothing to tell; the error text is
    // chosen by hand.
    error = systemText(ERROR_DIRECTORY);
    return false;
  }
  // No handle is held on Windows. The other calls join folder.path with the name each time, and
  // closeFolder() has nothing to close.
  folder.handle = closedHandle;
  folder.path = path;
  return true;
}

void closeFolder(Folder& folder) {
  folder = Folder{};
}

Opened open(const Folder& folder, const std::string& name, bool create, std::intptr_t& handle,
            std::string& error) {
  HANDLE file = ::CreateFileW(win32Path(joinedPath(folder.path, name)).c_str(),
                              GENERIC_READ | (create ? GENERIC_WRITE : 0), shareAll, nullptr,
                              create ? OPEN_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Fetched before anything else runs, since a later system call may overwrite it.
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
  // The type check turns away pipes and consoles, the attributes turn away folders and links.
  return ::GetFileType(asHandle(handle)) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(asHandle(handle), &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool namesOpenFile(const Folder& folder, const std::string& name, std::intptr_t handle) {
  return pathNamesOpenFile(joinedPath(folder.path, name), handle);
}

void close(std::intptr_t handle) {
  ::CloseHandle(asHandle(handle));
}

bool remove(const Folder& folder, const std::string& name) {
  return ::DeleteFileW(win32Path(joinedPath(folder.path, name)).c_str()) != 0;
}

bool readStart(std::intptr_t handle, std::size_t limit, std::string& text) {
  text.assign(limit, '\0');
  // Reads and writes share the handle's one file position, so each operation here sets it first.
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(asHandle(handle), start, nullptr, FILE_BEGIN)) {
    return false;
  }
  std::size_t done = 0;
  while (done < limit) {
    DWORD got = 0;
    if (!::ReadFile(asHandle(handle), text.data() + done, static_cast<DWORD>(limit - done), &got,
                    nullptr)) {
      return false;
    }
    // A successful read of 0 bytes is the end of the file. With a limit of 100 and a file of 30
    // bytes, the first read gives 30, the second 0, and text is cut to 30.
    if (got == 0) {
      break;
    }
    done += got;
  }
  text.resize(done);
  return true;
}

namespace {

bool writeAll(HANDLE file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    // Writes from the handle's current position. A write that succeeds with 0 bytes counts as a
    // failure, because the loop would otherwise never end.
    if (!::WriteFile(file, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                     nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool rewrite(std::intptr_t handle, const std::string& text) {
  LARGE_INTEGER start{};
  // SetEndOfFile() cuts the file at the current position, so the move to the start must come
  // first; the text is then written from offset 0.
  return ::SetFilePointerEx(asHandle(handle), start, nullptr, FILE_BEGIN) &&
         ::SetEndOfFile(asHandle(handle)) && writeAll(asHandle(handle), text);
}

bool append(std::intptr_t handle, const std::string& text) {
  LARGE_INTEGER none{};
  return ::SetFilePointerEx(asHandle(handle), none, nullptr, FILE_END) &&
         writeAll(asHandle(handle), text);
}

unsigned long processNumber() {
  return static_cast<unsigned long>(::GetCurrentProcessId());
}

}  // namespace lockcalls

}  // namespace ostrune
