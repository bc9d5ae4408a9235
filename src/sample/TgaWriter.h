#pragma once

#include <QByteArray>
#include <QImage>

namespace ostrune::sample {

// The kinds of Targa picture the writer makes: how each pixel is stored.
enum class TgaKind {
  TrueColour24,    // blue, green, red; alpha dropped
  TrueColour32,    // blue, green, red, alpha
  TrueColour15,    // 16 bits: five each of blue, green, red from the lowest bit up; alpha dropped
  TrueColour16,    // the same, the top bit set for an alpha of 128 or more
  Grey,            // one byte per pixel: the mean of red, green and blue
  GreyAlpha,       // 16 bits: that mean, then alpha
  ColourMapped,    // one byte per pixel indexing the colour map
  ColourMapped16,  // two bytes per pixel indexing the colour map
};

struct TgaOptions {
  TgaKind kind = TgaKind::TrueColour24;
  bool runLength = false;    // run-length packets, which run on across scan lines
  bool topOrigin = false;    // rows stored from the top instead of from the bottom
  bool rightOrigin = false;  // columns stored from the right instead of from the left
  // The colour map: the index of its first entry, which the file's indices count from, and the
  // bits of an entry (15, 16, 24 or 32; 16 sets the top bit for an alpha of 128 or more).
  int mapFirst = 0;
  int mapEntryBits = 24;
  // A colour map for a true-colour or grey picture too, which such a picture does not use.
  bool unusedMap = false;
  QByteArray imageId = {};  // at most 255 bytes
  // The attribute bits the descriptor declares; by default those the kind stores (8 for 32 bits
  // and grey with alpha, 1 for TrueColour16, else 0).
  int alphaBits = -1;
};

// The Targa file of a picture. A colour-mapped picture with more colours than its indices
// (less the map's first index) can reach is not written (an empty result).
QByteArray writeTga(const QImage& picture, const TgaOptions& options);

}  // namespace ostrune::sample
