#pragma once

#include <fstream>
#include <string>

#include "core/ByteSource.h"

namespace ostrune::sfx {

// A byte source over a file, read with the standard library: the host build's counterpart of
// the stub's own Win32 file access, used by the tests.
class FileByteSource : public ByteSource {
 public:
  // Opens the file; throws SfxError when it cannot be read.
  explicit FileByteSource(const std::string& path);

  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override;

 private:
  std::ifstream file_;
  std::uint64_t size_ = 0;
};

}  // namespace ostrune::sfx
