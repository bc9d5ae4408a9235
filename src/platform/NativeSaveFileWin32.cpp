// The Windows side of NativeSaveFile.
#include <random>

#include "platform/NativeSaveFile.h"
#include "platform/NativeWin32Text.h"

namespace ostrune {

namespace {

std::string failed(const char* step) {
  return std::string(step) + ": " + systemText(::GetLastError());
}

HANDLE asHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

NativeSaveFile::~NativeSaveFile() {
  discard();
}

bool NativeSaveFile::begin(const std::string& path) {
  discard();
  error_.clear();
  path_ = path;
  const std::size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate =
        folder + "\\~" + name + "." + std::to_string(random() % 1000000000u) + ".tmp";
    HANDLE file = ::CreateFileW(widened(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(file);
      temporary_ = candidate;
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      error_ = failed("Cannot create a temporary file beside it");
      return false;
    }
  }
  error_ = "Cannot create a temporary file beside it: every name tried is taken";
  return false;
}

bool NativeSaveFile::write(std::uint64_t offset, const void* data, std::size_t size) {
  return isOpen() && writeBytes(offset, data, size);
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
      error_ = failed("Write error");
      return false;
    }
    bytes += written;
    size -= written;
    offset += written;
  }
  return true;
}

bool NativeSaveFile::syncToDisk() {
  if (!::FlushFileBuffers(asHandle(handle_))) {
    error_ = failed("Cannot write it to the disk");
    return false;
  }
  return true;
}

bool NativeSaveFile::replaceTarget() {
  if (!::MoveFileExW(widened(temporary_).c_str(), widened(path_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error_ = failed("Cannot put it in place");
    return false;
  }
  return true;
}

bool NativeSaveFile::closeHandle() {
  HANDLE file = asHandle(handle_);
  handle_ = closedHandle;
  if (!::CloseHandle(file)) {
    error_ = failed("Cannot write it to the disk");
    return false;
  }
  return true;
}

bool NativeSaveFile::commit() {
  if (!isOpen()) {
    return false;
  }
  if (!syncToDisk() || !closeHandle() || !replaceTarget()) {
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void NativeSaveFile::discard() {
  if (isOpen()) {
    ::CloseHandle(asHandle(handle_));
    handle_ = closedHandle;
  }
  if (!temporary_.empty()) {
    ::DeleteFileW(widened(temporary_).c_str());
    temporary_.clear();
  }
}

}  // namespace ostrune
