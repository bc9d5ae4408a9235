#pragma once

#include <QByteArrayView>
#include <QImage>

namespace ostrune {

// Decodes a Targa picture, at its own size. It reads every kind the format defines: colour-mapped
// (types 1 and 9), true-colour (2 and 10) and grey (3 and 11), each uncompressed or run-length
// encoded, with run-length packets that may run on from one scan line into the next; true-colour
// pixels of 15, 16, 24 or 32 bits, grey of 8 bits (16: grey and alpha), colour-map indices of
// 8 or 16 bits into a map of 15-, 16-, 24- or 32-bit entries whose first entry may have any
// index; the image ID field; rows stored from the bottom or the top and columns from the left
// or the right. The alpha of 32-bit pixels and map entries is kept, and that of 16-bit pixels
// when the header declares one attribute bit; every other picture is opaque.
//
// A null image stands for a file that is no such picture or is damaged: an unknown type or
// depth, a colour-mapped picture without its map or with an index outside it, a size of 0 or
// above kMaxPicturePixels, or a file cut short anywhere, which is refused rather than shown
// with a made-up rest.
QImage decodeTga(QByteArrayView bytes);

}  // namespace ostrune
