#pragma once

#include <windows.h>

#include <string>

#include "formats/ByteSource.h"

namespace ostrune::sfx {

// A full path in the long form ("\\?\C:\x", "\\?\UNC\server\share\x"), in which Windows reads
// every name as it stands (CON.exe is a file there, not the console) and paths may pass 260
// characters.
std::wstring longPathForm(const std::wstring& fullPath);

// The program's own file, opened for reading while it runs.
class Win32File : public formats::ByteSource {
 public:
  // Opens the file; throws SfxError with the system's reason.
  explicit Win32File(const std::wstring& path);
  ~Win32File() override;
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override;

 private:
  HANDLE file_;
  std::uint64_t size_ = 0;
};

}  // namespace ostrune::sfx
