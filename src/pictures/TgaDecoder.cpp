#include "pictures/TgaDecoder.h"

#include <optional>
#include <vector>

#include "formats/ByteReader.h"
#include "pictures/PictureLimits.h"

namespace ostrune {
namespace {

// The Targa header: 18 bytes at the start of the file, 16-bit values little-endian. The image
// ID field follows, then the colour map, then the pixels.
namespace TgaLayout {
constexpr qint64 HeaderSize = 18;
constexpr qint64 IdLength = 0;
constexpr qint64 ColourMapType = 1;   // 0 none, 1 present
constexpr qint64 ImageType = 2;       // 1, 2, 3: colour-mapped, true-colour, grey; +8 run-length
constexpr qint64 ColourMapFirst = 3;  // the index of the first entry the file holds
constexpr qint64 ColourMapLength = 5;
constexpr qint64 ColourMapEntryBits = 7;
constexpr qint64 Width = 12;
constexpr qint64 Height = 14;
constexpr qint64 PixelBits = 16;  // for a colour-mapped picture, the bits of an index
constexpr qint64 Descriptor = 17;
constexpr quint8 RunLengthFlag = 8;
// The descriptor: the attribute (alpha) bits of a pixel in the low four bits, then where the
// first stored pixel lies.
constexpr quint8 AlphaBits = 0x0f;
constexpr quint8 RightToLeft = 0x10;
constexpr quint8 TopToBottom = 0x20;
// A run-length packet: a byte whose high bit says "one pixel repeated" (else that many pixels
// follow as they are) and whose low seven bits hold the count less one.
constexpr quint8 RepeatPacket = 0x80;
constexpr quint8 PacketCount = 0x7f;
constexpr qint64 MostPixelsInPacket = 128;
}  // namespace TgaLayout

enum class ImageKind { ColourMapped = 1, TrueColour = 2, Grey = 3 };

// How the bytes of one stored pixel (or colour-map entry) become a colour.
enum class PixelForm {
  Bgr15,      // 16 bits: five each of blue, green, red from the lowest bit up; the top bit unused
  Bgra16,     // the same with the top bit as alpha
  Bgr24,      // blue, green, red
  Bgra32,     // blue, green, red, alpha
  Grey8,      // one level of grey
  GreyAlpha,  // grey, alpha
  Index8,     // an index into the colour map
  Index16,
};

int bytesOf(PixelForm form) {
  switch (form) {
    case PixelForm::Grey8:
    case PixelForm::Index8:
      return 1;
    case PixelForm::Bgr15:
    case PixelForm::Bgra16:
    case PixelForm::GreyAlpha:
    case PixelForm::Index16:
      return 2;
    case PixelForm::Bgr24:
      return 3;
    case PixelForm::Bgra32:
      return 4;
  }
  return 1;
}

quint32 expand5(unsigned value) {
  value &= 0x1f;
  return quint32(value << 3 | value >> 2);
}

// The colour of a pixel stored as p in the given form (not an index), as 0xAARRGGBB.
quint32 colourOf(PixelForm form, const unsigned char* p) {
  switch (form) {
    case PixelForm::Bgr15:
    case PixelForm::Bgra16: {
      const unsigned value = unsigned(p[0]) | unsigned(p[1]) << 8;
      const quint32 alpha = form == PixelForm::Bgr15 || (value & 0x8000) != 0 ? 0xffu : 0u;
      return alpha << 24 | expand5(value >> 10) << 16 | expand5(value >> 5) << 8 | expand5(value);
    }
    case PixelForm::Bgr24:
      return 0xff000000u | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
    case PixelForm::Bgra32:
      return quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
    case PixelForm::Grey8:
      return 0xff000000u | quint32(p[0]) * 0x010101u;
    case PixelForm::GreyAlpha:
      return quint32(p[1]) << 24 | quint32(p[0]) * 0x010101u;
    case PixelForm::Index8:
    case PixelForm::Index16:
      break;
  }
  return 0;
}

// The form of a colour-map entry of the given bits, or nothing for bits the format lacks.
std::optional<PixelForm> entryForm(int bits) {
  switch (bits) {
    case 15:
    case 16:
      return PixelForm::Bgr15;
    case 24:
      return PixelForm::Bgr24;
    case 32:
      return PixelForm::Bgra32;
    default:
      return std::nullopt;
  }
}

// The form of a stored pixel for the kind of picture, its bits and its attribute bits.
std::optional<PixelForm> pixelForm(ImageKind kind, int bits, int alphaBits) {
  switch (kind) {
    case ImageKind::ColourMapped:
      return bits == 8    ? std::optional(PixelForm::Index8)
             : bits == 16 ? std::optional(PixelForm::Index16)
                          : std::nullopt;
    case ImageKind::Grey:
      return bits == 8    ? std::optional(PixelForm::Grey8)
             : bits == 16 ? std::optional(PixelForm::GreyAlpha)
                          : std::nullopt;
    case ImageKind::TrueColour:
      if (bits == 16 && alphaBits == 1) {
        return PixelForm::Bgra16;
      }
      return bits == 32 ? std::optional(PixelForm::Bgra32) : entryForm(bits);
  }
  return std::nullopt;
}

// The stored pixels one by one, in the file's order, through run-length packets or as they lie.
// Every byte is read through the bounds-checked reader, so a file cut short throws.
class PixelStream {
 public:
  PixelStream(const formats::ByteReader& in, qint64 offset, int pixelBytes, bool runLength)
      : in_(in), at_(offset), pixelBytes_(pixelBytes), runLength_(runLength) {}

  // The bytes of the next pixel.
  const unsigned char* next() {
    if (!runLength_) {
      return take();
    }
    if (left_ == 0) {
      const quint8 packet = in_.u8(at_++);
      left_ = (packet & TgaLayout::PacketCount) + 1;
      repeat_ = (packet & TgaLayout::RepeatPacket) != 0;
      if (repeat_) {
        repeated_ = take();
      }
    }
    --left_;
    return repeat_ ? repeated_ : take();
  }

 private:
  const unsigned char* take() {
    const auto bytes = in_.bytes(at_, pixelBytes_);
    at_ += pixelBytes_;
    return reinterpret_cast<const unsigned char*>(bytes.data());
  }

  const formats::ByteReader& in_;
  qint64 at_;
  int pixelBytes_;
  bool runLength_;
  int left_ = 0;
  bool repeat_ = false;
  const unsigned char* repeated_ = nullptr;
};

QImage decode(const formats::ByteReader& in) {
  using namespace TgaLayout;
  const quint8 type = in.u8(ImageType);
  const int baseType = type & ~RunLengthFlag;
  if (baseType < 1 || baseType > 3) {
    return {};
  }
  const auto kind = ImageKind(baseType);
  const quint8 mapType = in.u8(ColourMapType);
  const bool mapped = kind == ImageKind::ColourMapped;
  if (mapType > 1 || (mapped && mapType != 1)) {
    return {};
  }
  const quint8 descriptor = in.u8(Descriptor);
  const std::optional<PixelForm> form = pixelForm(kind, in.u8(PixelBits), descriptor & AlphaBits);
  const qint64 width = in.u16le(Width);
  const qint64 height = in.u16le(Height);
  if (!form || !withinPictureLimit(width, height)) {
    return {};
  }

  // The colour map, which a true-colour or grey picture may carry too and then does not use.
  qint64 offset = HeaderSize + in.u8(IdLength);
  std::vector<quint32> map;
  quint32 firstIndex = 0;
  bool alpha =
      *form == PixelForm::Bgra32 || *form == PixelForm::Bgra16 || *form == PixelForm::GreyAlpha;
  if (mapType == 1) {
    const int entryBits = in.u8(ColourMapEntryBits);
    const qint64 entries = in.u16le(ColourMapLength);
    const qint64 entryBytes = (entryBits + 7) / 8;
    if (mapped) {
      const std::optional<PixelForm> entry = entryForm(entryBits);
      if (!entry) {
        return {};
      }
      firstIndex = in.u16le(ColourMapFirst);
      alpha = *entry == PixelForm::Bgra32;
      const auto* p =
          reinterpret_cast<const unsigned char*>(in.bytes(offset, entries * entryBytes).data());
      map.reserve(size_t(entries));
      for (qint64 i = 0; i < entries; ++i, p += entryBytes) {
        map.push_back(colourOf(*entry, p));
      }
    }
    offset += entries * entryBytes;
  }

  // Data too short for the picture even at the densest packing is refused before the
  // picture's memory is taken.
  const bool runLength = (type & RunLengthFlag) != 0;
  const int pixelBytes = bytesOf(*form);
  const qint64 pixels = width * height;
  const qint64 leastData =
      runLength ? (pixels + MostPixelsInPacket - 1) / MostPixelsInPacket * (1 + pixelBytes)
                : pixels * pixelBytes;
  if (!in.holds(offset, leastData)) {
    return {};
  }

  QImage picture = newPicture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (picture.isNull()) {
    return {};
  }
  PixelStream stream(in, offset, pixelBytes, runLength);
  const bool fromTop = (descriptor & TopToBottom) != 0;
  const bool fromRight = (descriptor & RightToLeft) != 0;
  for (qint64 row = 0; row < height; ++row) {
    auto* line =
        reinterpret_cast<quint32*>(picture.scanLine(int(fromTop ? row : height - 1 - row)));
    for (qint64 column = 0; column < width; ++column) {
      const unsigned char* p = stream.next();
      quint32 colour = 0;
      if (mapped) {
        const quint32 index = *form == PixelForm::Index8 ? p[0] : quint32(p[0] | p[1] << 8);
        // An index below the map's first entry wraps round to a large value and is refused too.
        const quint32 entry = index - firstIndex;
        if (entry >= map.size()) {
          return {};
        }
        colour = map[entry];
      } else {
        colour = colourOf(*form, p);
      }
      line[fromRight ? width - 1 - column : column] = colour;
    }
  }
  return picture;
}

}  // namespace

QImage decodeTga(QByteArrayView bytes) {
  try {
    return decode(formats::ByteReader(bytes));
  } catch (const formats::ByteRangeError&) {
    return {};  // cut short
  }
}

}  // namespace ostrune
