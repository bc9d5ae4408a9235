#pragma once

#include <QByteArray>
#include <vector>

namespace ostrune::test {

// One image of an icon file: its size in pixels and its bits per pixel (4 for 16 colours).
struct IconImage {
  int width = 32;
  int height = 32;
  int bitCount = 4;
  quint8 fill = 0x12;  // the colour bytes' value, so that two icons can differ
};

// An icon file of the images in order: the 6-byte header, one 16-byte entry per image, then the
// images, each a 40-byte bitmap header, its palette (for up to 8 bits per pixel), the colour
// data and the 1-bit mask. A single 32 x 32 image of 4 bits gives the 766-byte form.
QByteArray iconFile(const std::vector<IconImage>& images);

// The usual case: one 32 x 32 image of 16 colours.
inline QByteArray iconFile32(quint8 fill = 0x12) {
  return iconFile({IconImage{32, 32, 4, fill}});
}

}  // namespace ostrune::test
