#include "Win32TargetFolder.h"

#include <windows.h>

#include "WideText.h"
#include "Win32File.h"
#include "core/AtomicOutputFile.h"
#include "core/SfxError.h"

namespace ostrune::sfx {

namespace {

std::string shown(const std::vector<std::string>& path) {
  return joinPath(path, '\\');
}

std::wstring fullFolderPath(const std::wstring& folder) {
  const DWORD length = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    throw SfxError("the folder \"" + toUtf8(folder) +
                   "\" cannot be used: " + systemMessage(GetLastError()));
  }
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(folder.c_str(), length, full.data(), nullptr);
  full.resize(written);
  // A drive's root keeps its backslash: "\\?\C:" would name the volume, not its folder.
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) {
    full.pop_back();
  }
  return full;
}

}  // namespace

Win32TargetFolder::Win32TargetFolder(const std::wstring& folder)
    : folder_(fullFolderPath(folder)), root_(longPathForm(folder_)) {}

std::size_t Win32TargetFolder::rootLength() const {
  const bool unc = root_.rfind(L"\\\\?\\UNC\\", 0) == 0;
  const std::size_t at = unc ? root_.find(L'\\', root_.find(L'\\', 8) + 1) : root_.find(L'\\', 4);
  return at == std::wstring::npos ? root_.size() : at;
}

void Win32TargetFolder::makeRoot() {
  // Every level below the drive or the share, then the folder itself.
  std::size_t at = rootLength();
  if (at == root_.size()) {
    at = std::wstring::npos;
  }
  std::vector<std::wstring> levels;
  while (at != std::wstring::npos && at + 1 < root_.size()) {
    at = root_.find(L'\\', at + 1);
    levels.push_back(at == std::wstring::npos ? root_ : root_.substr(0, at));
  }
  if (levels.empty()) {
    levels.push_back(root_);
  }
  for (const std::wstring& level : levels) {
    const DWORD attributes = GetFileAttributesW(level.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        throw SfxError("the folder " + toUtf8(folder_) +
                       " cannot be created: " + systemMessage(GetLastError()));
      }
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      throw SfxError("the folder " + toUtf8(folder_) +
                     " cannot be created: a file of that name exists");
    }
  }
}

std::wstring Win32TargetFolder::full(const std::vector<std::string>& path) const {
  std::wstring result = root_;
  for (const std::string& part : path) {
    if (result.back() != L'\\') {
      result += L'\\';
    }
    result += toWide(part);
  }
  return result;
}

TargetFolder::Kind Win32TargetFolder::kind(const std::vector<std::string>& path) {
  const DWORD attributes = GetFileAttributesW(full(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Kind::Missing;
    }
    throw SfxError("cannot look at " + shown(path) + ": " + systemMessage(error));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Kind::Folder;
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return Kind::Other;
  }
  return Kind::File;
}

void Win32TargetFolder::makeFolder(const std::vector<std::string>& path) {
  if (!CreateDirectoryW(full(path).c_str(), nullptr)) {
    throw SfxError("cannot create the folder " + shown(path) + ": " +
                   systemMessage(GetLastError()));
  }
}

std::optional<std::uint64_t> Win32TargetFolder::freeSpace() {
  // The folder, or the nearest of its parents that exists, down to the root of its drive or
  // share. Each is asked for with a final backslash, without which "\\?\D:" would name the
  // volume and not its root folder.
  const std::size_t rootEnd = rootLength() + 1;
  std::wstring folder = root_.back() == L'\\' ? root_ : root_ + L'\\';
  for (;;) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      break;
    }
    if (folder.size() <= rootEnd) {
      return std::nullopt;
    }
    folder.resize(folder.find_last_of(L'\\', folder.size() - 2) + 1);
  }
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
    return std::nullopt;
  }
  return available.QuadPart;
}

std::unique_ptr<OutputFile> Win32TargetFolder::create(const std::vector<std::string>& path,
                                                      bool replace) {
  return std::make_unique<AtomicOutputFile>(toUtf8(full(path)), shown(path), replace);
}

}  // namespace ostrune::sfx
