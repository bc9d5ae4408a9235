#pragma once

#include <QIODevice>

#include "formats/ByteSource.h"

namespace ostrune {

// The bytes of an open device (readable, random access) as formats::ZipArchive reads them.
class DeviceByteSource : public formats::ByteSource {
 public:
  explicit DeviceByteSource(QIODevice& device) : device_(device) {}
  std::uint64_t size() const override;
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override;

 private:
  QIODevice& device_;
};

}  // namespace ostrune
