#include "sample/PcxWriter.h"

#include "sample/LittleEndian.h"
#include "sample/Pixels.h"

namespace ostrune::sample {
namespace {

// The 128-byte header, laid out here on its own rather than taken from the decoder.
constexpr int kHeaderSize = 128;
constexpr int kHeaderPalette = 16;
constexpr int kMaxRun = 63;

// One line run-length encoded: runs of up to 63 equal bytes, and a single byte as it is unless
// its two high bits are set (such a byte must be written as a run of one).
QByteArray encodeLine(const QByteArray& line) {
  QByteArray out;
  qsizetype i = 0;
  while (i < line.size()) {
    qsizetype run = 1;
    while (i + run < line.size() && run < kMaxRun && line[i + run] == line[i]) {
      ++run;
    }
    if (run > 1 || (quint8(line[i]) & 0xc0) == 0xc0) {
      out += char(0xc0 | run);
    }
    out += line[i];
    i += run;
  }
  return out;
}

void appendRgb(QByteArray& bytes, quint32 rgb) {
  bytes += char(rgb >> 16);
  bytes += char(rgb >> 8);
  bytes += char(rgb);
}

}  // namespace

QByteArray writePcx(const QImage& picture, const PcxOptions& options) {
  const int bits = options.bitsPerPlane;
  const int planes = options.planes;
  const int indexBits = bits * planes;
  const bool mono = indexBits == 1;
  const bool rgb = bits == 8 && planes == 3;
  const bool paletted = !mono && !rgb && !options.grey;
  ColourTable palette;
  if (paletted) {
    const std::optional<ColourTable> table = colourTableOf(picture, 1 << qMin(indexBits, 8));
    if (!table) {
      return {};
    }
    palette = *table;
  }
  const int width = picture.width();
  const int minimumLine = (width * bits + 7) / 8;
  const int bytesPerLine = minimumLine + minimumLine % 2 + options.padding;

  QByteArray file(kHeaderSize, '\0');
  file[0] = 10;  // maker
  file[1] = 5;   // version
  file[2] = char(options.runLength ? 1 : 0);
  file[3] = char(bits);
  putU16(file, 8, width - 1);
  putU16(file, 10, picture.height() - 1);
  putU16(file, 12, 72);
  putU16(file, 14, 72);
  file[65] = char(planes);
  putU16(file, 66, bytesPerLine);
  putU16(file, 68, options.grey ? 2 : 1);  // colour or grey
  if (paletted && indexBits <= 4) {
    QByteArray header;
    for (const quint32 colour : palette.colours) {
      appendRgb(header, colour);
    }
    file.replace(kHeaderPalette, header.size(), header);
  }

  QByteArray stream;  // the lines not yet encoded, for runs across their ends
  for (int y = 0; y < picture.height(); ++y) {
    for (int plane = 0; plane < planes; ++plane) {
      QByteArray line(bytesPerLine, '\0');
      for (int x = 0; x < width; ++x) {
        const quint32 argb = picture.pixel(x, y);
        if (rgb) {
          line[x] = char(argb >> (16 - 8 * plane));
          continue;
        }
        int index = 0;
        if (mono) {
          if ((argb & 0xffffff) != 0 && (argb & 0xffffff) != 0xffffff) {
            return {};
          }
          index = (argb & 0xffffff) == 0xffffff ? 1 : 0;
        } else if (options.grey) {
          index = int((argb >> 16) & 0xff);
        } else {
          index = palette.indexOf(argb);
        }
        // This plane's share of the index, from the highest bits of each byte down.
        const int value = (index >> (plane * bits)) & ((1 << bits) - 1);
        const int bit = x * bits;
        line[bit / 8] = char(line[bit / 8] | value << (8 - bits - bit % 8));
      }
      if (!options.runLength) {
        file += line;
      } else if (options.runsAcrossLines) {
        stream += line;
      } else {
        file += encodeLine(line);
      }
    }
  }
  file += encodeLine(stream);
  if (paletted && indexBits == 8) {
    file += char(12);
    for (int i = 0; i < 256; ++i) {
      appendRgb(file, i < palette.colours.size() ? palette.colours.at(i) : 0);
    }
  }
  return file;
}

}  // namespace ostrune::sample
