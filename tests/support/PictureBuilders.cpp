#include "PictureBuilders.h"

#include <zlib.h>

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <stdexcept>

#include "sample/Pixels.h"

namespace ostrune::test {
namespace {

void appendBe32(QByteArray& bytes, quint32 value) {
  char be[4];
  qToBigEndian(value, be);
  bytes.append(be, 4);
}

void appendLe16(QByteArray& bytes, int value) {
  bytes += char(value);
  bytes += char(value >> 8);
}

void appendLe32(QByteArray& bytes, quint32 value) {
  appendLe16(bytes, int(value & 0xffff));
  appendLe16(bytes, int(value >> 16));
}

// One chunk: its length, type, data and the CRC-32 of type and data.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
  appendBe32(png, quint32(data.size()));
  const QByteArray typed = QByteArray(type, 4) + data;
  png += typed;
  appendBe32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()),
                                uInt(typed.size()))));
}

// A whole PNG file; row(y) gives the bytes of row y after its filter byte (0, none).
QByteArray png(int width, int height, int bitDepth, int colourType, const QByteArray& palette,
               const std::function<QByteArray(int y)>& row) {
  QByteArray header;
  appendBe32(header, quint32(width));
  appendBe32(header, quint32(height));
  header += char(bitDepth);
  header += char(colourType);
  header += QByteArray(3, '\0');  // deflate, adaptive filters, not interlaced

  z_stream zs{};
  if (deflateInit(&zs, Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("deflateInit failed");
  }
  QByteArray compressed;
  char out[64 * 1024];
  const auto pump = [&](const QByteArray& in, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    zs.avail_in = uInt(in.size());
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out);
      zs.avail_out = sizeof out;
      deflate(&zs, flush);
      compressed.append(out, qsizetype(sizeof out - zs.avail_out));
    } while (zs.avail_out == 0 || (flush == Z_FINISH && zs.avail_in > 0));
  };
  for (int y = 0; y < height; ++y) {
    pump(QByteArray(1, '\0') + row(y), Z_NO_FLUSH);
  }
  pump({}, Z_FINISH);
  deflateEnd(&zs);

  QByteArray file("\x89PNG\r\n\x1a\n", 8);
  appendChunk(file, "IHDR", header);
  if (!palette.isEmpty()) {
    appendChunk(file, "PLTE", palette);
  }
  appendChunk(file, "IDAT", compressed);
  appendChunk(file, "IEND", {});
  return file;
}

}  // namespace

QByteArray pngOf(const QImage& picture, PngColour colour) {
  QByteArray palette;
  sample::ColourTable table;
  if (colour == PngColour::Paletted) {
    const std::optional<sample::ColourTable> colours = sample::colourTableOf(picture);
    if (!colours) {
      return {};
    }
    table = *colours;
    for (const quint32 rgb : table.colours) {
      palette += char(rgb >> 16);
      palette += char(rgb >> 8);
      palette += char(rgb);
    }
  }
  return png(picture.width(), picture.height(), 8, int(colour), palette, [&](int y) {
    QByteArray row;
    for (int x = 0; x < picture.width(); ++x) {
      const quint32 argb = picture.pixel(x, y);
      switch (colour) {
        case PngColour::Grey:
          row += char(argb >> 16);
          break;
        case PngColour::Paletted:
          row += char(table.indexOf(argb));
          break;
        case PngColour::Rgb:
        case PngColour::RgbAlpha:
          row += char(argb >> 16);
          row += char(argb >> 8);
          row += char(argb);
          if (colour == PngColour::RgbAlpha) {
            row += char(argb >> 24);
          }
          break;
      }
    }
    return row;
  });
}

QByteArray blackPng(int width, int height, bool oneBit) {
  const QByteArray row(oneBit ? (qsizetype(width) + 7) / 8 : qsizetype(width) * 3, '\0');
  return png(width, height, oneBit ? 1 : 8, oneBit ? 0 : 2, {}, [&](int) { return row; });
}

QByteArray bmpOf(const QImage& picture, const BmpOptions& options) {
  const int width = picture.width();
  const int height = picture.height();
  const int stride = (width * options.bits + 31) / 32 * 4;
  const bool maskWords = options.bitFields && options.headerSize == 40;
  const int pixelOffset = 14 + options.headerSize + (maskWords ? 12 : 0);

  QByteArray file("BM");
  appendLe32(file, quint32(pixelOffset + stride * height));
  appendLe32(file, 0);
  appendLe32(file, quint32(pixelOffset));
  appendLe32(file, quint32(options.headerSize));
  appendLe32(file, quint32(width));
  appendLe32(file, quint32(options.topDown ? -height : height));
  appendLe16(file, 1);  // planes
  appendLe16(file, options.bits);
  appendLe32(file, options.bitFields ? 3 : 0);
  appendLe32(file, quint32(stride * height));
  appendLe32(file, 2835);  // 72 dots an inch, in dots a metre
  appendLe32(file, 2835);
  appendLe32(file, 0);  // colours used
  appendLe32(file, 0);  // colours important
  const quint32 masks[] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
  if (maskWords) {
    for (int i = 0; i < 3; ++i) {
      appendLe32(file, masks[i]);
    }
  }
  if (options.headerSize == 124) {
    for (const quint32 mask : masks) {
      appendLe32(file, mask);
    }
    appendLe32(file, 0x73524742);        // the colour space: "sRGB"
    file += QByteArray(124 - 60, '\0');  // end points, gamma, intent, profile: none
  }
  for (int row = 0; row < height; ++row) {
    const int y = options.topDown ? row : height - 1 - row;
    QByteArray line;
    for (int x = 0; x < width; ++x) {
      const quint32 argb = picture.pixel(x, y);
      line += char(argb);
      line += char(argb >> 8);
      line += char(argb >> 16);
      if (options.bits == 32) {
        line += char(argb >> 24);
      }
    }
    line.resize(stride, '\0');
    file += line;
  }
  return file;
}

QByteArray writtenByQt(const QImage& picture, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(picture)) {
    throw std::runtime_error("Qt could not write the picture");
  }
  return bytes;
}

QByteArray damagedGreyJpeg() {
  QImage grey(16, 16, QImage::Format_Grayscale8);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      grey.setPixel(x, y, qRgb(x * 16, x * 16, x * 16) ^ (y % 2 == 0 ? 0 : 0x303030));
    }
  }
  QByteArray jpeg = writtenByQt(grey, "jpeg", 75);
  // The first Huffman table segment: FF C4, its 16-bit length, the class and number, then the
  // counts of codes of each length from 1 to 16.
  const qsizetype table = jpeg.indexOf("\xff\xc4");
  for (qsizetype at = table + 5; table >= 0 && at < table + 5 + 16; ++at) {
    if (jpeg[at] == 1) {
      jpeg[at] = char(0xff);
      return jpeg;
    }
  }
  throw std::runtime_error("Qt's JPEG holds no Huffman count of 1");
}

}  // namespace ostrune::test
