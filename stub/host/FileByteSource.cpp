#include "FileByteSource.h"

#include "core/SfxError.h"

namespace ostrune::sfx {

FileByteSource::FileByteSource(const std::string& path) : file_(path, std::ios::binary) {
  if (!file_ || !file_.seekg(0, std::ios::end)) {
    throw SfxError("cannot open " + path);
  }
  size_ = static_cast<std::uint64_t>(file_.tellg());
}

std::size_t FileByteSource::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  file_.clear();
  if (offset >= size_ || !file_.seekg(static_cast<std::streamoff>(offset))) {
    return 0;
  }
  file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(length));
  return static_cast<std::size_t>(file_.gcount());
}

}  // namespace ostrune::sfx
