#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <functional>

namespace ostrune::test {

// The pixels of a picture row by row, as 0xAARRGGBB: what the picture tests compare.
inline QList<quint32> pixelsOf(const QImage& picture) {
  QList<quint32> pixels;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      pixels.append(picture.pixel(x, y));
    }
  }
  return pixels;
}

// The pixels of a picture, each changed as a format stores it (made opaque, its bits cut).
inline QList<quint32> pixelsOf(const QImage& picture, const std::function<quint32(quint32)>& as) {
  QList<quint32> pixels = pixelsOf(picture);
  for (quint32& pixel : pixels) {
    pixel = as(pixel);
  }
  return pixels;
}

inline quint32 opaque(quint32 argb) {
  return argb | 0xff000000u;
}

// A 16-bit value little-endian, as the picture formats store their fields.
inline QByteArray le16(int value) {
  const char bytes[] = {char(value), char(value >> 8)};
  return QByteArray(bytes, 2);
}

// The bytes of a string literal, NULs included.
template <size_t N>
QByteArray raw(const char (&text)[N]) {
  return QByteArray(text, qsizetype(N - 1));
}

}  // namespace ostrune::test
