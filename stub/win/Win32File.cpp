#include "Win32File.h"

#include "WideText.h"
#include "core/SfxError.h"

namespace ostrune::sfx {

std::wstring longPathForm(const std::wstring& fullPath) {
  if (fullPath.rfind(L"\\\\?\\", 0) == 0) {
    return fullPath;
  }
  if (fullPath.rfind(L"\\\\", 0) == 0) {
    return L"\\\\?\\UNC\\" + fullPath.substr(2);
  }
  return L"\\\\?\\" + fullPath;
}

Win32File::Win32File(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr)) {
  if (file_ == INVALID_HANDLE_VALUE) {
    throw SfxError("the program cannot read itself: " + systemMessage(GetLastError()));
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_, &size)) {
    const DWORD error = GetLastError();
    CloseHandle(file_);
    throw SfxError("the program cannot read itself: " + systemMessage(error));
  }
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

Win32File::~Win32File() {
  CloseHandle(file_);
}

std::size_t Win32File::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    OVERLAPPED at{};
    const std::uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const DWORD want = static_cast<DWORD>(length - done < 0x100000 ? length - done : 0x100000);
    DWORD read = 0;
    if (!ReadFile(file_, out + done, want, &read, &at) || read == 0) {
      break;
    }
    done += read;
  }
  return done;
}

}  // namespace ostrune::sfx
