#include "pictures/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>

#include "formats/ByteReader.h"
#include "pictures/PcxDecoder.h"
#include "pictures/PictureLimits.h"
#include "pictures/TgaDecoder.h"

namespace ostrune {
namespace {

// The most memory Qt's readers may take for one picture, in MiB: the largest picture at four
// bytes a pixel.
constexpr int kAllocationLimitMiB = int(kMaxPicturePixels * 4 / (1024 * 1024));

// The Windows bitmap headers: the 14-byte file header, then an information header whose size
// tells its kind (12 bytes for the old OS/2 one, with 16-bit fields).
namespace BmpLayout {
constexpr qint64 PixelOffset = 10;  // 32-bit
constexpr qint64 InfoSize = 14;     // 32-bit
constexpr quint32 CoreInfoSize = 12;
constexpr qint64 CoreWidth = 18;  // 16-bit fields of the old header
constexpr qint64 CoreHeight = 20;
constexpr qint64 CoreBitCount = 24;
constexpr qint64 Width = 18;     // 32-bit signed fields of the newer ones; a negative height
constexpr qint64 Height = 22;    // means rows stored from the top
constexpr qint64 BitCount = 28;  // 16-bit
constexpr qint64 Compression = 30;
constexpr quint32 Uncompressed = 0;
constexpr quint32 BitFields = 3;
constexpr quint32 AlphaBitFields = 6;
}  // namespace BmpLayout

// What the header of a bitmap says about reading it.
struct BmpFacts {
  QSize size;             // rows from the top or the bottom alike
  bool complete = false;  // every row of an uncompressed bitmap is there
  bool opaque = false;    // 16 or 32 bits without bit fields: the unused bits are no alpha
};

// Qt's reader leaves the rows of an uncompressed bitmap that is cut short unset, so their
// memory would show; such a file is refused here. Compressed ones it fills in itself.
BmpFacts bmpFacts(QByteArrayView bytes) {
  using namespace BmpLayout;
  const formats::ByteReader in(bytes);
  try {
    BmpFacts facts;
    qint64 width = 0;
    qint64 height = 0;
    qint64 bits = 0;
    if (in.u32le(InfoSize) == CoreInfoSize) {
      width = in.u16le(CoreWidth);
      height = in.u16le(CoreHeight);
      bits = in.u16le(CoreBitCount);
    } else {
      const quint32 compression = in.u32le(Compression);
      bits = in.u16le(BitCount);
      facts.opaque = compression == Uncompressed && (bits == 16 || bits == 32);
      width = in.i32le(Width);
      height = std::abs(qint64(in.i32le(Height)));
      if (compression != Uncompressed && compression != BitFields &&
          compression != AlphaBitFields) {
        facts.complete = true;
      }
    }
    if (!withinPictureLimit(width, height)) {
      return {};
    }
    facts.size = QSize(int(width), int(height));
    // Rows are padded to whole 32-bit words.
    const qint64 stride = (width * bits + 31) / 32 * 4;
    facts.complete = facts.complete || in.holds(in.u32le(PixelOffset), stride * height);
    return facts;
  } catch (const formats::ByteRangeError&) {
    return {};
  }
}

// Sets the alpha of every pixel to opaque, in place.
void makeOpaque(QImage& image) {
  if (!image.hasAlphaChannel()) {
    return;
  }
  image.convertTo(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      line[x] |= 0xff000000u;
    }
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
}

QSize wantedSize(QSize own, const PictureFit& fit) {
  if (!fit) {
    return own;
  }
  const QSize wanted = fit(own);
  return {std::clamp(wanted.width(), 1, own.width()), std::clamp(wanted.height(), 1, own.height())};
}

QImage scaledTo(QImage image, QSize size) {
  if (image.isNull() || image.size() == size) {
    return image;
  }
  // Qt scales a picture with alpha in its premultiplied form; converted here in place, so that
  // the scaling does not make a converted copy of the whole picture first.
  if (image.hasAlphaChannel()) {
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
  }
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

enum class Format { Png, Jpeg, Bmp, Pcx, Tga };

Format formatOf(QByteArrayView bytes) {
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
    return Format::Png;
  }
  if (bytes.startsWith("\xff\xd8\xff")) {
    return Format::Jpeg;
  }
  if (bytes.startsWith("BM")) {
    return Format::Bmp;
  }
  // A Targa file has no mark of its own; none that is valid starts like one of the others.
  return looksLikePcx(bytes) ? Format::Pcx : Format::Tga;
}

// Reads through Qt's reader of the one format named, never another that Qt would guess. The
// size is the one the header declares; Qt's reader tells it when none is given.
QImage readWithQt(QByteArray bytes, const char* format, const PictureFit& fit, QSize own = {},
                  bool opaque = false) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(false);
  QImageReader::setAllocationLimit(kAllocationLimitMiB);
  if (!own.isValid()) {
    own = reader.size();
  }
  if (!withinPictureLimit(own.width(), own.height())) {
    return {};
  }
  const QSize wanted = wantedSize(own, fit);
  if (wanted != own && reader.supportsOption(QImageIOHandler::ScaledSize)) {
    reader.setScaledSize(wanted);
  }
  QImage image;
  if (!reader.read(&image)) {
    return {};
  }
  buffer.close();
  buffer.setData(QByteArray());
  bytes = QByteArray();
  if (opaque) {
    makeOpaque(image);
  }
  return scaledTo(std::move(image), wanted);
}

}  // namespace

QImage decodePicture(QByteArray bytes, const PictureFit& fit) {
  QImage image;
  switch (formatOf(bytes)) {
    case Format::Png:
      return readWithQt(std::move(bytes), "png", fit);
    case Format::Jpeg:
      return readWithQt(std::move(bytes), "jpeg", fit);
    case Format::Bmp: {
      const BmpFacts facts = bmpFacts(bytes);
      if (!facts.complete) {
        return {};
      }
      // Qt's reader tells the height of a bitmap stored from the top as negative.
      return readWithQt(std::move(bytes), "bmp", fit, facts.size, facts.opaque);
    }
    case Format::Pcx:
      image = decodePcx(bytes);
      break;
    case Format::Tga:
      image = decodeTga(bytes);
      break;
  }
  if (image.isNull()) {
    return {};
  }
  bytes = QByteArray();
  const QSize wanted = wantedSize(image.size(), fit);
  return scaledTo(std::move(image), wanted);
}

}  // namespace ostrune
