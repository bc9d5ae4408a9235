#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>

namespace ostrune {

// The size a caller wants a picture shown at, given the picture's own size: what lets a decoder
// make the smaller picture straight away instead of holding the whole one. Sizes it gives above
// the picture's own are taken as the picture's own, and each side is at least 1.
using PictureFit = std::function<QSize(QSize pictureSize)>;

// Decodes a picture file held in memory, chosen by its contents: PNG, JPEG and BMP through Qt's
// own readers (on the system's libpng and libjpeg-turbo), PCX (PcxDecoder.h), and everything
// else as a Targa picture (TgaDecoder.h). A picture whose header declares more than
// kMaxPicturePixels is refused before it is decoded, and Qt's readers work under an allocation
// limit of that size.
//
// With a fit, the picture comes at the size it gives, scaled smoothly, and only that picture is
// kept: PNG and JPEG are decoded straight to it (JPEG at the nearest larger of its own reduced
// sizes), the others at their own size and then scaled. The bytes are taken, so that they are
// let go before the scaling. Without a fit, the picture comes at its own size.
//
// A file that holds no picture, or one too damaged to read, gives a null image; so does a
// Targa, PCX or uncompressed BMP that is cut short (a reader would show the rest made up). The
// fourth byte of a 32-bit (and the top bit of a 16-bit) BMP without bit fields is unused: such
// a picture is opaque.
QImage decodePicture(QByteArray bytes, const PictureFit& fit = {});

}  // namespace ostrune
