#include "nativefile/NativeFile.h"

#include <utility>

namespace ostrune {

NativeFile::~NativeFile() {
  close();
}

NativeFile::NativeFile(NativeFile&& other) noexcept
    : handle_(std::exchange(other.handle_, closedHandle)),
      size_(other.size_),
      modified_(other.modified_),
      permissions_(other.permissions_),
      identity_(other.identity_),
      error_(std::move(other.error_)),
      errorNumber_(other.errorNumber_) {}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, closedHandle);
    size_ = other.size_;
    modified_ = other.modified_;
    permissions_ = other.permissions_;
    identity_ = other.identity_;
    error_ = std::move(other.error_);
    errorNumber_ = other.errorNumber_;
  }
  return *this;
}

}  // namespace ostrune
