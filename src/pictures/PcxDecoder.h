#pragma once

#include <QByteArrayView>
#include <QImage>

namespace ostrune {

// Whether bytes start like a PCX picture: the maker byte 10, a known version and an encoding of
// 0 (none) or 1 (run-length).
bool looksLikePcx(QByteArrayView bytes);

// Decodes a PCX picture, at its own size, run-length encoded or not:
// - 1 bit in one plane: black and white;
// - 1, 2 or 4 bits per plane in 1 to 4 planes, at most 4 bits a pixel (plane 0 holding the
//   lowest bits of the index), coloured by the 16-colour palette of the header: among them the
//   16-colour EGA form (1 bit in 4 planes) and packed 2- and 4-bit pixels;
// - 8 bits in one plane, coloured by the 256-colour palette at the end of the file, or levels of
//   grey when the file has none;
// - 8 bits in each of three planes: red, green, blue.
// Each plane's line is as long as the header says (odd or padded), and what lies beyond the
// width is dropped; so is what a run holds beyond the end of its line.
// Everything else, and every damaged file, gives a null image: another depth, a width or height
// of 0, negative (maximum below minimum) or above kMaxPicturePixels, a line shorter than the
// width, or data that ends before the last line.
QImage decodePcx(QByteArrayView bytes);

}  // namespace ostrune
