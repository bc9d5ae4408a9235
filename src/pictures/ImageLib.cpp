#include "pictures/ImageLib.h"

#include "files/NativePath.h"
#include "files/RegularFile.h"
#include "pictures/PictureLimits.h"

namespace ostrune {
namespace {

// The largest file read: the largest picture, uncompressed at four bytes a pixel, and room for
// its headers and a full colour map.
constexpr qint64 kMaxPictureFileSize = kMaxPicturePixels * 4 + 1024 * 1024;

}  // namespace

QImage ImageLibLoad(const QString& path, const PictureFit& fit) {
  const QString found = resolvePathIgnoringCase(path);
  if (found.isEmpty()) {
    return {};
  }
  FileBytes file = readRegularFile(found, kMaxPictureFileSize);
  if (!file.ok()) {
    return {};
  }
  return decodePicture(std::move(file.bytes), fit);
}

}  // namespace ostrune
