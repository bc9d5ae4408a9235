#pragma once

#include <QByteArray>
#include <QImage>
#include <functional>

namespace ostrune::test {

// The colour types of a PNG file that the builder writes, each of 8 bits a sample.
enum class PngColour {
  Grey = 0,      // the red level of each pixel
  Rgb = 2,       // alpha dropped
  Paletted = 3,  // a palette of the picture's colours (at most 256), alpha dropped
  RgbAlpha = 6,
};

// A PNG file written here from the format's own layout (signature, IHDR, PLTE, IDAT, IEND), the
// rows unfiltered and deflated through zlib: a PNG made by our own code, not by a reader's peer.
QByteArray pngOf(const QImage& picture, PngColour colour);

// A PNG of width x height, every pixel black, at 8 bits a sample in RGB (or at 1 bit in grey,
// which Qt holds at one bit a pixel): the rows go through zlib one by one, so even 16384 x 16384
// takes little memory, little time and well under a megabyte.
QByteArray blackPng(int width, int height, bool oneBit = false);

// How a BMP file is written.
struct BmpOptions {
  int bits = 24;  // 24 (blue, green, red) or 32 (blue, green, red and the pixel's alpha)
  // 40 for the common information header; 124 for the fifth version, which carries colour
  // masks, alpha among them, even when they are not in force.
  int headerSize = 40;
  bool bitFields = false;  // 32 bits: compression by bit fields, the masks in force
  bool topDown = false;    // rows stored from the top (a negative height)
};

// A BMP file of a picture, written here from the format's own layout.
QByteArray bmpOf(const QImage& picture, const BmpOptions& options = {});

// A greyscale JPEG written by Qt's writer, with one count of its first Huffman table that was
// 1 changed to 255: a table that claims more codes than a table can hold.
QByteArray damagedGreyJpeg();

// The bytes of a picture in a format Qt writes ("jpeg", for example), at the given quality.
QByteArray writtenByQt(const QImage& picture, const char* format, int quality = -1);

}  // namespace ostrune::test
