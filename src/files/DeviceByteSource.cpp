#include "files/DeviceByteSource.h"

#include <algorithm>
#include <limits>

namespace ostrune {

std::uint64_t DeviceByteSource::size() const {
  return static_cast<std::uint64_t>(std::max<qint64>(device_.size(), 0));
}

std::size_t DeviceByteSource::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  if (offset > std::uint64_t(std::numeric_limits<qint64>::max()) || !device_.seek(qint64(offset))) {
    return 0;
  }
  std::size_t done = 0;
  while (done < length) {
    const qint64 got = device_.read(reinterpret_cast<char*>(out) + done, qint64(length - done));
    if (got <= 0) {
      break;
    }
    done += std::size_t(got);
  }
  return done;
}

}  // namespace ostrune
