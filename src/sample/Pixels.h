#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace ostrune::sample {

// A picture of width x height whose pixel (x, y) is colour(x, y), as 0xAARRGGBB: what the
// picture writers take and what the decoders give back.
inline QImage paintPicture(int width, int height,
                           const std::function<quint32(int x, int y)>& colour) {
  QImage picture(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      line[x] = colour(x, y);
    }
  }
  return picture;
}

// The colours of a picture for a file that stores indices: each colour in the order it first
// appears, and its index. The colours are 0xRRGGBB, or 0xAARRGGBB when alpha is kept.
struct ColourTable {
  QList<quint32> colours;
  QHash<quint32, int> indices;
  bool keepsAlpha = false;

  quint32 keyOf(quint32 argb) const { return keepsAlpha ? argb : argb & 0xffffff; }
  int indexOf(quint32 argb) const { return indices.value(keyOf(argb)); }
};

// The picture's colour table, or nothing when it has more than most colours.
inline std::optional<ColourTable> colourTableOf(const QImage& picture, int most = 256,
                                                bool keepAlpha = false) {
  ColourTable table;
  table.keepsAlpha = keepAlpha;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const quint32 key = table.keyOf(picture.pixel(x, y));
      if (!table.indices.contains(key)) {
        table.indices.insert(key, int(table.colours.size()));
        table.colours.append(key);
      }
    }
  }
  if (table.colours.size() > most) {
    return std::nullopt;
  }
  return table;
}

}  // namespace ostrune::sample
