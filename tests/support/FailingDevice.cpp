#include "FailingDevice.h"

#include <cstring>
#include <utility>

namespace ostrune::test {

FailingDevice::FailingDevice(QByteArray bytes, qint64 failAt)
    : bytes_(std::move(bytes)), failAt_(failAt) {
  // Unbuffered, so that every read of the reader reaches readData as it was asked.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 FailingDevice::readData(char* data, qint64 maxSize) {
  const qint64 at = pos();
  if (at >= failAt_) {
    setErrorString(QStringLiteral("read failed"));
    return -1;
  }
  const qint64 count = qMin(maxSize, qMin(failAt_, qint64(bytes_.size())) - at);
  if (count <= 0) {
    return 0;
  }
  std::memcpy(data, bytes_.constData() + at, size_t(count));
  return count;
}

qint64 FailingDevice::writeData(const char*, qint64) {
  return -1;
}

}  // namespace ostrune::test
