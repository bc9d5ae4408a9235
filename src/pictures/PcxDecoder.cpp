#include "pictures/PcxDecoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "formats/ByteReader.h"
#include "pictures/PictureLimits.h"

namespace ostrune {
namespace {

// The PCX header: 128 bytes at the start of the file, 16-bit values little-endian.
namespace PcxLayout {
constexpr qint64 HeaderSize = 128;
constexpr qint64 Maker = 0;         // always 10
constexpr qint64 Version = 1;       // 0, 2, 3, 4 or 5
constexpr qint64 Encoding = 2;      // 0 none, 1 run-length
constexpr qint64 BitsPerPixel = 3;  // per plane
constexpr qint64 XMin = 4;          // the four window bounds, inclusive
constexpr qint64 YMin = 6;
constexpr qint64 XMax = 8;
constexpr qint64 YMax = 10;
constexpr qint64 HeaderPalette = 16;  // 16 red, green, blue triples
constexpr qint64 Planes = 65;
constexpr qint64 BytesPerLine = 66;  // of one plane
constexpr quint8 MakerByte = 10;
// The 256-colour palette: the marker byte 12, then 256 red, green, blue triples, at the very end.
constexpr quint8 PaletteMarker = 12;
constexpr qint64 PaletteSize = 1 + 256 * 3;
// A run: a byte with both high bits set holds the count in its low six bits; the value follows.
constexpr quint8 RunFlag = 0xc0;
constexpr quint8 RunCount = 0x3f;
}  // namespace PcxLayout

// Unpacks the encoded lines one by one from the end of the header; a file that ends before a
// line is full throws, through the bounds-checked reader. Many writers let a run go on past the
// end of a line (the format's own description leaves it open); what is left of it starts the
// next line, so that the lines after it keep their places.
class LineUnpacker {
 public:
  LineUnpacker(const formats::ByteReader& in, bool runLength, qint64 lineSize)
      : in_(in), runLength_(runLength), line_(size_t(lineSize)) {}

  // The next line, all planes one after the other.
  const quint8* next() {
    size_t filled = 0;
    while (filled < line_.size()) {
      if (carried_ == 0) {
        const quint8 byte = in_.u8(at_++);
        if (!runLength_ || (byte & PcxLayout::RunFlag) != PcxLayout::RunFlag) {
          line_[filled++] = byte;
          continue;
        }
        carried_ = size_t(byte & PcxLayout::RunCount);
        carriedValue_ = in_.u8(at_++);
      }
      const size_t count = std::min(carried_, line_.size() - filled);
      std::fill_n(line_.begin() + qsizetype(filled), count, carriedValue_);
      filled += count;
      carried_ -= count;
    }
    return line_.data();
  }

  // Where the bytes after the last line read begin.
  qint64 end() const { return at_; }

 private:
  const formats::ByteReader& in_;
  bool runLength_;
  qint64 at_ = PcxLayout::HeaderSize;
  std::vector<quint8> line_;
  // What is left of a run that reached past the end of the line before.
  size_t carried_ = 0;
  quint8 carriedValue_ = 0;
};

quint32 rgbAt(const formats::ByteReader& in, qint64 offset) {
  return 0xff000000u | quint32(in.u8(offset)) << 16 | quint32(in.u8(offset + 1)) << 8 |
         in.u8(offset + 2);
}

QImage decode(const formats::ByteReader& in) {
  using namespace PcxLayout;
  const int bits = in.u8(BitsPerPixel);
  const int planes = in.u8(Planes);
  const bool indexed = (bits == 1 || bits == 2 || bits == 4) && planes >= 1 && bits * planes <= 4;
  const bool bytes = bits == 8 && (planes == 1 || planes == 3);
  if (!indexed && !bytes) {
    return {};
  }
  // The bounds are unsigned 16-bit values; in 64 bits a maximum below its minimum stays negative.
  const qint64 width = qint64(in.u16le(XMax)) - in.u16le(XMin) + 1;
  const qint64 height = qint64(in.u16le(YMax)) - in.u16le(YMin) + 1;
  const qint64 bytesPerLine = in.u16le(BytesPerLine);
  if (!withinPictureLimit(width, height) || bytesPerLine * 8 < width * bits) {
    return {};
  }

  // A run's two bytes give at most 63: data too short to fill the picture even so is refused
  // before anything is unpacked.
  const bool runLength = in.u8(Encoding) == 1;
  const qint64 lineSize = bytesPerLine * planes;
  const qint64 packed = qint64(in.size()) - HeaderSize;
  const qint64 mostUnpacked = runLength ? packed / 2 * RunCount + packed % 2 : packed;
  if (mostUnpacked / lineSize < height) {
    return {};
  }
  // Unpacked once to find where the pixels end: only after them may the end palette lie.
  LineUnpacker scan(in, runLength, lineSize);
  for (qint64 y = 0; y < height; ++y) {
    scan.next();
  }

  std::array<quint32, 256> palette{};
  if (indexed) {
    if (bits * planes == 1) {
      palette[0] = 0xff000000;  // black
      palette[1] = 0xffffffff;  // white
    } else {
      for (int i = 0; i < 16; ++i) {
        palette[size_t(i)] = rgbAt(in, HeaderPalette + 3 * i);
      }
    }
  } else if (planes == 1) {
    const qint64 at = qint64(in.size()) - PaletteSize;
    const bool hasPalette = at >= scan.end() && in.u8(at) == PaletteMarker;
    for (int i = 0; i < 256; ++i) {
      palette[size_t(i)] =
          hasPalette ? rgbAt(in, at + 1 + 3 * i) : 0xff000000u | quint32(i) * 0x010101u;
    }
  }

  QImage picture = newPicture(width, height, QImage::Format_RGB32);
  if (picture.isNull()) {
    return {};
  }
  LineUnpacker lines(in, runLength, lineSize);
  const unsigned mask = (1u << bits) - 1;
  for (qint64 y = 0; y < height; ++y) {
    const quint8* line = lines.next();
    auto* out = reinterpret_cast<quint32*>(picture.scanLine(int(y)));
    for (qint64 x = 0; x < width; ++x) {
      if (bytes && planes == 3) {
        out[x] = 0xff000000u | quint32(line[x]) << 16 | quint32(line[bytesPerLine + x]) << 8 |
                 line[2 * bytesPerLine + x];
        continue;
      }
      // Each plane gives bits of the index, from the highest bits of each byte down.
      unsigned index = 0;
      const qint64 bit = x * bits;
      for (int plane = 0; plane < planes; ++plane) {
        const quint8 byte = line[plane * bytesPerLine + bit / 8];
        const unsigned value = unsigned(byte >> (8 - bits - bit % 8)) & mask;
        index |= value << (plane * bits);
      }
      out[x] = palette[index];
    }
  }
  return picture;
}

}  // namespace

bool looksLikePcx(QByteArrayView bytes) {
  const formats::ByteReader in(bytes);
  if (!in.holds(0, PcxLayout::HeaderSize) || in.u8(PcxLayout::Maker) != PcxLayout::MakerByte) {
    return false;
  }
  const quint8 version = in.u8(PcxLayout::Version);
  const quint8 encoding = in.u8(PcxLayout::Encoding);
  return (version == 0 || (version >= 2 && version <= 5)) && encoding <= 1;
}

QImage decodePcx(QByteArrayView bytes) {
  if (!looksLikePcx(bytes)) {
    return {};
  }
  try {
    return decode(formats::ByteReader(bytes));
  } catch (const formats::ByteRangeError&) {
    return {};  // cut short
  }
}

}  // namespace ostrune
