#pragma once

#include <QByteArray>
#include <QImage>

namespace ostrune::sample {

// How the PCX writer stores a picture.
struct PcxOptions {
  // 1, 2, 4 or 8 bits per pixel in each plane, and 1 to 4 planes:
  // - at most 4 bits a pixel in all: indices (plane 0 the lowest bits) into the header's
  //   16-colour palette, or for 1 bit in one plane black (0) and white (1);
  // - 8 bits in one plane: indices into the 256-colour palette at the end of the file;
  // - 8 bits in three planes: red, green, blue; alpha dropped.
  int bitsPerPlane = 8;
  int planes = 1;
  // 8 bits in one plane without the palette at the end: the red level of each pixel as grey.
  bool grey = false;
  bool runLength = true;
  // Bytes added to each plane's line beyond the even length the format asks for.
  int padding = 0;
  // Runs go on past the end of a line into the next, as many writers let them: the lines are
  // encoded as one stream instead of one by one.
  bool runsAcrossLines = false;
};

// The PCX file (version 5) of a picture. A picture with more colours than its indices can
// reach (or for black and white, another colour) is not written (an empty result).
QByteArray writePcx(const QImage& picture, const PcxOptions& options = {});

}  // namespace ostrune::sample
