#include "sfx/SfxIcon.h"

#include "base/UserError.h"
#include "files/RegularFile.h"
#include "formats/ByteReader.h"

namespace ostrune {
namespace {

// Offsets of the icon file format.
namespace IconLayout {
constexpr qsizetype kType = 2;
constexpr qsizetype kCount = 4;
constexpr qsizetype kHeaderBytes = 6;
constexpr qsizetype kEntryBytes = 16;
// In a directory entry.
constexpr qsizetype kWidth = 0;
constexpr qsizetype kHeight = 1;
constexpr qsizetype kColours = 2;
constexpr qsizetype kBitCount = 6;
constexpr qsizetype kImageSize = 8;
constexpr qsizetype kImageOffset = 12;
// In the bitmap header of an image.
constexpr qsizetype kBitmapWidth = 4;
constexpr qsizetype kBitmapHeight = 8;
constexpr qsizetype kBitmapBitCount = 14;
}  // namespace IconLayout

// Larger files are no icons that anyone draws; the limit keeps a wrong pick from being read
// whole into memory.
constexpr qint64 kMaxIconFileBytes = qint64(16) * 1024 * 1024;

bool isImageStart(const formats::ByteReader& reader, qsizetype offset) {
  static constexpr std::string_view png("\x89PNG\r\n\x1a\n", 8);
  const quint32 headerSize = reader.u32le(offset);
  // Bitmap images start with the size of their header: 40, or 108 and 124 for its later forms.
  return headerSize == 40 || headerSize == 108 || headerSize == 124 ||
         reader.bytes(offset, static_cast<qsizetype>(png.size())) == png;
}

bool isIconFile(const QByteArray& bytes) {
  using namespace IconLayout;
  const formats::ByteReader reader(bytes);
  try {
    const qsizetype count = reader.u16le(kCount);
    if (reader.u16le(0) != 0 || reader.u16le(kType) != 1 || count == 0) {
      return false;
    }
    for (qsizetype i = 0; i < count; ++i) {
      const qsizetype entry = kHeaderBytes + i * kEntryBytes;
      const qsizetype size = reader.u32le(entry + kImageSize);
      const qsizetype offset = reader.u32le(entry + kImageOffset);
      if (size < 8 || offset < kHeaderBytes + count * kEntryBytes) {
        return false;
      }
      reader.bytes(offset, size);  // the image lies inside the file
      if (!isImageStart(reader, offset)) {
        return false;
      }
    }
  } catch (const formats::ByteRangeError&) {
    return false;
  }
  return true;
}

}  // namespace

SfxIcon SfxIcon::loadFromFile(const QString& path) {
  const FileBytes contents = readRegularFile(path, kMaxIconFileBytes);
  if (!contents.ok()) {
    // A folder, FIFO or device at the path is a file that cannot be opened, in those words.
    throw UserError(QStringLiteral("Cannot open file %1").arg(path) +
                    tooLargeReason(contents.failure, kMaxIconFileBytes));
  }
  std::optional<SfxIcon> icon = fromBytes(contents.bytes);
  if (!icon) {
    throw notAnIcon(path);
  }
  return *icon;
}

UserError SfxIcon::notAnIcon(const QString& path) {
  return UserError(QStringLiteral("%1 is not a valid icon").arg(path));
}

std::optional<SfxIcon> SfxIcon::fromBytes(const QByteArray& bytes) {
  if (!isIconFile(bytes)) {
    return std::nullopt;
  }
  return SfxIcon(bytes);
}

std::optional<QByteArray> SfxIcon::stubImage() const {
  using namespace IconLayout;
  if (bytes_.size() != kStubIconFileBytes) {
    return std::nullopt;
  }
  // A 766-byte file holds one image at offset 22 of 744 bytes only when it says so; its
  // directory entry and bitmap header must both describe 32 x 32 pixels in 4 bits.
  const formats::ByteReader reader(bytes_);
  const qsizetype image = kHeaderBytes + kEntryBytes;
  const bool single = reader.u16le(kCount) == 1 &&
                      reader.u32le(kHeaderBytes + kImageOffset) == image &&
                      reader.u32le(kHeaderBytes + kImageSize) == kStubImageBytes;
  const bool entrySays =
      reader.u8(kHeaderBytes + kWidth) == 32 && reader.u8(kHeaderBytes + kHeight) == 32 &&
      (reader.u8(kHeaderBytes + kColours) == 16 || reader.u16le(kHeaderBytes + kBitCount) == 4);
  const bool bitmapSays = reader.u32le(image) == 40 && reader.i32le(image + kBitmapWidth) == 32 &&
                          reader.i32le(image + kBitmapHeight) == 64 &&
                          reader.u16le(image + kBitmapBitCount) == 4;
  if (!single || !entrySays || !bitmapSays) {
    return std::nullopt;
  }
  return bytes_.mid(image, kStubImageBytes);
}

}  // namespace ostrune
