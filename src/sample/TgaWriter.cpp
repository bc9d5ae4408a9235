#include "sample/TgaWriter.h"

#include <QList>

#include "sample/LittleEndian.h"
#include "sample/Pixels.h"

namespace ostrune::sample {
namespace {

// The 18-byte header, laid out here on its own rather than taken from a reader.
constexpr int kHeaderSize = 18;
constexpr int kMaxPacket = 128;

QByteArray le16(int value) {
  const char bytes[] = {char(value), char(value >> 8)};
  return QByteArray(bytes, 2);
}

// The 16-bit form: five bits each of red, green and blue, the top bit for alpha when asked.
QByteArray packed555(quint32 argb, bool alphaBit) {
  const int r = int((argb >> 16) & 0xff) >> 3;
  const int g = int((argb >> 8) & 0xff) >> 3;
  const int b = int(argb & 0xff) >> 3;
  const bool opaque = alphaBit && (argb >> 24) >= 128;
  return le16((opaque ? 0x8000 : 0) | r << 10 | g << 5 | b);
}

// The bytes of one colour in a true-colour form of the given bits.
QByteArray colourBytes(quint32 argb, int bits) {
  const char bgra[] = {char(argb), char(argb >> 8), char(argb >> 16), char(argb >> 24)};
  switch (bits) {
    case 15:
      return packed555(argb, false);
    case 16:
      return packed555(argb, true);
    case 24:
      return QByteArray(bgra, 3);
    default:
      return QByteArray(bgra, 4);
  }
}

char greyOf(quint32 argb) {
  return char((((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff)) / 3);
}

// The bytes of one pixel as the file stores it.
QByteArray pixelBytes(quint32 argb, const TgaOptions& options, const ColourTable& map) {
  switch (options.kind) {
    case TgaKind::TrueColour24:
      return colourBytes(argb, 24);
    case TgaKind::TrueColour32:
      return colourBytes(argb, 32);
    case TgaKind::TrueColour15:
      return colourBytes(argb, 15);
    case TgaKind::TrueColour16:
      return colourBytes(argb, 16);
    case TgaKind::Grey:
      return QByteArray(1, greyOf(argb));
    case TgaKind::GreyAlpha: {
      const char bytes[] = {greyOf(argb), char(argb >> 24)};
      return QByteArray(bytes, 2);
    }
    case TgaKind::ColourMapped:
      return QByteArray(1, char(options.mapFirst + map.indexOf(argb)));
    case TgaKind::ColourMapped16:
      return le16(options.mapFirst + map.indexOf(argb));
  }
  return {};
}

// Run-length packets of pixels: a run of two or more equal pixels becomes one repeat packet,
// anything else plain packets; no packet holds more than 128 pixels. The pixels come as one
// stream, so packets run on from one scan line into the next.
QByteArray packets(const QList<QByteArray>& pixels) {
  QByteArray out;
  qsizetype i = 0;
  while (i < pixels.size()) {
    qsizetype run = 1;
    while (i + run < pixels.size() && run < kMaxPacket && pixels[i + run] == pixels[i]) {
      ++run;
    }
    if (run >= 2) {
      out += char(0x80 | (run - 1));
      out += pixels[i];
      i += run;
      continue;
    }
    qsizetype plain = 1;
    while (i + plain < pixels.size() && plain < kMaxPacket &&
           (i + plain + 1 >= pixels.size() || pixels[i + plain] != pixels[i + plain + 1])) {
      ++plain;
    }
    out += char(plain - 1);
    for (qsizetype k = 0; k < plain; ++k) {
      out += pixels[i + k];
    }
    i += plain;
  }
  return out;
}

struct KindFacts {
  int imageType;  // before the run-length flag
  int pixelBits;
  int alphaBits;
};

KindFacts factsOf(TgaKind kind) {
  switch (kind) {
    case TgaKind::TrueColour24:
      return {2, 24, 0};
    case TgaKind::TrueColour32:
      return {2, 32, 8};
    case TgaKind::TrueColour15:
      return {2, 15, 0};
    case TgaKind::TrueColour16:
      return {2, 16, 1};
    case TgaKind::Grey:
      return {3, 8, 0};
    case TgaKind::GreyAlpha:
      return {3, 16, 8};
    case TgaKind::ColourMapped:
      return {1, 8, 0};
    case TgaKind::ColourMapped16:
      return {1, 16, 0};
  }
  return {2, 24, 0};
}

}  // namespace

QByteArray writeTga(const QImage& picture, const TgaOptions& options) {
  const KindFacts facts = factsOf(options.kind);
  const bool mapped = facts.imageType == 1;

  // The colour map: the picture's colours in the order they first appear, with their alpha
  // when the entries hold it; an unused map holds them too.
  ColourTable map;
  if (mapped || options.unusedMap) {
    const int reach = (mapped ? 1 << facts.pixelBits : 65536) - options.mapFirst;
    const std::optional<ColourTable> table =
        colourTableOf(picture, reach, options.mapEntryBits == 32);
    if (!table) {
      return {};
    }
    map = *table;
  }

  QByteArray file(kHeaderSize, '\0');
  file[0] = char(options.imageId.size());
  file[1] = char(map.colours.isEmpty() ? 0 : 1);
  file[2] = char(facts.imageType + (options.runLength ? 8 : 0));
  if (!map.colours.isEmpty()) {
    putU16(file, 3, options.mapFirst);
    putU16(file, 5, int(map.colours.size()));
    file[7] = char(options.mapEntryBits);
  }
  putU16(file, 12, picture.width());
  putU16(file, 14, picture.height());
  file[16] = char(facts.pixelBits);
  // Bit 5: rows from the top; bit 4: columns from the right; the low bits: the alpha bits.
  const int alphaBits = options.alphaBits >= 0 ? options.alphaBits : facts.alphaBits;
  file[17] = char((options.topOrigin ? 0x20 : 0) | (options.rightOrigin ? 0x10 : 0) | alphaBits);
  file += options.imageId;
  for (const quint32 colour : map.colours) {
    file += colourBytes(map.keepsAlpha ? colour : 0xff000000u | colour, options.mapEntryBits);
  }

  QList<QByteArray> pixels;
  pixels.reserve(qsizetype(picture.width()) * picture.height());
  for (int row = 0; row < picture.height(); ++row) {
    const int y = options.topOrigin ? row : picture.height() - 1 - row;
    for (int column = 0; column < picture.width(); ++column) {
      const int x = options.rightOrigin ? picture.width() - 1 - column : column;
      pixels.append(pixelBytes(picture.pixel(x, y), options, map));
    }
  }
  if (options.runLength) {
    file += packets(pixels);
  } else {
    for (const QByteArray& pixel : pixels) {
      file += pixel;
    }
  }
  return file;
}

}  // namespace ostrune::sample
