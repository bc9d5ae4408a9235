#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

namespace ostrune {

// The most pixels a picture may have: 64 megapixels, 256 MiB at four bytes a pixel. A file that
// declares more is taken for a damaged or hostile one and refused before anything is decoded.
constexpr qint64 kMaxPicturePixels = qint64(64) * 1024 * 1024;

// Whether a picture of width x height pixels may be decoded: at least one pixel each way and
// at most kMaxPicturePixels in all. Written so that no product can overflow.
constexpr bool withinPictureLimit(qint64 width, qint64 height) {
  return width > 0 && height > 0 && width <= kMaxPicturePixels / height;
}

// A new picture of width x height in format, its pixels not yet set; a null image when the size
// lies outside the limit or the memory cannot be had.
inline QImage newPicture(qint64 width, qint64 height, QImage::Format format) {
  if (!withinPictureLimit(width, height)) {
    return {};
  }
  return QImage(int(width), int(height), format);
}

}  // namespace ostrune
