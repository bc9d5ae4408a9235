// Decoding a picture file by its contents: PNG, JPEG and BMP through Qt's readers, Targa and PCX
// through ours; the size limit, checked before anything is decoded; decoding straight to the
// size the caller shows; and damaged or hostile files, which must give no picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PictureBuilders.h"
#include "PixelList.h"
#include "pictures/PictureDecoder.h"
#include "sample/PcxWriter.h"
#include "sample/Pixels.h"
#include "sample/TgaWriter.h"

namespace ostrune {
namespace {

using test::BmpOptions;
using test::opaque;
using test::pixelsOf;
using test::PngColour;
using test::raw;

// Four by three, no two rows alike, with partial alpha in the last row.
QImage knownPicture() {
  const quint32 rows[3][4] = {
      {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff},
      {0xff000000, 0xff808080, 0xffffff00, 0xff00ffff},
      {0x80ff0000, 0x00123456, 0xc0abcdef, 0x7f0a0b0c},
  };
  return sample::paintPicture(4, 3, [&](int x, int y) { return rows[y][x]; });
}

QImage greyOf(const QImage& picture) {
  return sample::paintPicture(picture.width(), picture.height(), [&](int x, int y) {
    return 0xff000000 | ((picture.pixel(x, y) >> 16) & 0xff) * 0x010101;
  });
}

TEST(DecodePicture, PngAndBmpOfEveryKindGiveTheirPixels) {
  const QImage picture = knownPicture();
  const auto keep = [](quint32 argb) { return argb; };
  struct Case {
    const char* name;
    QByteArray bytes;
    QImage picture;
    std::function<quint32(quint32)> as;
  } cases[] = {
      {"PNG, RGB", test::pngOf(picture, PngColour::Rgb), picture, opaque},
      {"PNG, RGB with alpha", test::pngOf(picture, PngColour::RgbAlpha), picture, keep},
      {"PNG, grey", test::pngOf(picture, PngColour::Grey), greyOf(picture), keep},
      {"PNG, paletted", test::pngOf(picture, PngColour::Paletted), picture, opaque},
      {"BMP, 24 bits", test::bmpOf(picture), picture, opaque},
      {"BMP, 24 bits from the top", test::bmpOf(picture, {.topDown = true}), picture, opaque},
      // Without bit fields the fourth byte of a 32-bit pixel is unused: no alpha.
      {"BMP, 32 bits without bit fields", test::bmpOf(picture, {.bits = 32}), picture, opaque},
      {"BMP, 32 bits without bit fields, a header that names an alpha mask",
       test::bmpOf(picture, {.bits = 32, .headerSize = 124}), picture, opaque},
      {"BMP, 32 bits by bit fields with an alpha mask",
       test::bmpOf(picture, {.bits = 32, .headerSize = 124, .bitFields = true}), picture, keep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage decoded = decodePicture(c.bytes);
    ASSERT_EQ(decoded.size(), QSize(4, 3));
    EXPECT_EQ(pixelsOf(decoded), pixelsOf(c.picture, c.as));
  }
}

// Whether two colours differ by at most tolerance in each channel, alpha included.
bool near(quint32 a, quint32 b, int tolerance) {
  for (const int shift : {0, 8, 16, 24}) {
    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) {
      return false;
    }
  }
  return true;
}

TEST(DecodePicture, JpegGivesItsPixelsWithinItsLoss) {
  // Blocks of 8 x 8 pixels of one colour each, which JPEG keeps closely at full quality.
  const quint32 colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff,
                             0xff808080, 0xffffffff, 0xff000000};
  const QImage picture =
      sample::paintPicture(24, 16, [&](int x, int y) { return colours[x / 8 + 3 * (y / 8)]; });
  const QImage decoded = decodePicture(test::writtenByQt(picture, "jpeg", 100));
  ASSERT_EQ(decoded.size(), picture.size());
  for (int block = 0; block < 6; ++block) {
    const int x = block % 3 * 8 + 4;
    const int y = block / 3 * 8 + 4;
    EXPECT_TRUE(near(decoded.pixel(x, y), colours[block], 8))
        << std::hex << decoded.pixel(x, y) << " for " << colours[block];
  }
}

// Left half red, right half blue, 64 x 32, in each format; a fit asks for a quarter of it.
TEST(DecodePicture, AFitGivesThePictureAtTheSizeAskedForAndNoLarger) {
  const QImage picture =
      sample::paintPicture(64, 32, [](int x, int) { return x < 32 ? 0xffff0000 : 0xff0000ff; });
  struct Format {
    const char* name;
    QByteArray bytes;
  } formats[] = {
      {"TGA", sample::writeTga(picture, {sample::TgaKind::TrueColour24, true})},
      {"PCX", sample::writePcx(picture, {8, 3})},
      {"PNG", test::pngOf(picture, PngColour::Rgb)},
      {"BMP", test::bmpOf(picture)},
      {"JPEG", test::writtenByQt(picture, "jpeg", 100)},
  };
  struct Fit {
    QSize asked;
    QSize given;
  } fits[] = {
      {{16, 8}, {16, 8}},
      {{640, 480}, {64, 32}},  // never enlarged
      {{0, -3}, {1, 1}},       // at least a pixel each way
  };
  for (const Format& format : formats) {
    for (const Fit& fit : fits) {
      SCOPED_TRACE(testing::Message()
                   << format.name << " asked " << fit.asked.width() << "x" << fit.asked.height());
      QSize seen;
      const QImage decoded = decodePicture(format.bytes, [&](QSize own) {
        seen = own;
        return fit.asked;
      });
      EXPECT_EQ(seen, QSize(64, 32));
      ASSERT_EQ(decoded.size(), fit.given);
      if (fit.given.width() > 4) {
        EXPECT_TRUE(near(decoded.pixel(1, 1), 0xffff0000, 12)) << std::hex << decoded.pixel(1, 1);
        EXPECT_TRUE(near(decoded.pixel(fit.given.width() - 2, 1), 0xff0000ff, 12));
      }
    }
  }
}

TEST(DecodePicture, TheLargestPictureAllowedDecodesToTheSizeAskedFor) {
  // 8192 x 8192 is 64 megapixels, the limit; only the small picture is ever held.
  const QImage decoded =
      decodePicture(test::blackPng(8192, 8192), [](QSize) { return QSize(141, 141); });
  ASSERT_EQ(decoded.size(), QSize(141, 141));
  EXPECT_EQ(decoded.pixel(70, 70), 0xff000000);
}

// A JPEG header that declares width x height, and no picture data after it.
QByteArray jpegHeaderOf(int width, int height) {
  QByteArray jpeg = test::writtenByQt(
      sample::paintPicture(8, 8, [](int, int) { return 0xff808080; }), "jpeg", 75);
  // The start of frame: FF C0, length, precision, then height and width, big-endian.
  const qsizetype frame = jpeg.indexOf("\xff\xc0");
  jpeg[frame + 5] = char(height >> 8);
  jpeg[frame + 6] = char(height);
  jpeg[frame + 7] = char(width >> 8);
  jpeg[frame + 8] = char(width);
  return jpeg.left(jpeg.indexOf("\xff\xda"));
}

TEST(DecodePicture, DamagedHostileOrOversizedFilesGiveNoPicture) {
  const QByteArray png = test::pngOf(knownPicture(), PngColour::Rgb);
  const QByteArray bmp = test::bmpOf(knownPicture());
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"a JPEG whose Huffman table claims more codes than it can hold", test::damagedGreyJpeg()},
      {"a JPEG header of 16384 x 16384 and no data", jpegHeaderOf(16384, 16384)},
      {"a JPEG header of 8192 x 8193 and no data", jpegHeaderOf(8192, 8193)},
      {"a PNG of 16384 x 16384", test::blackPng(16384, 16384)},
      {"a PNG of 16384 x 16384 at 1 bit, which Qt would hold in 32 MiB",
       test::blackPng(16384, 16384, true)},
      {"a PNG of 8192 x 8193", test::blackPng(8192, 8193)},
      {"a PNG cut in its data", png.left(png.size() / 2)},
      {"a PNG without its end", png.chopped(12)},
      {"an uncompressed BMP cut by one byte", bmp.chopped(1)},
      {"a BMP that is only its file header", bmp.left(14)},
      {"a BMP whose pixels lie past the end",
       QByteArray(bmp).replace(10, 4, raw("\xff\xff\x00\x00"))},
      {"a PNG signature alone", png.left(8)},
      {"a JPEG start alone", "\xff\xd8\xff"},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(decodePicture(c.bytes).isNull()) << c.name;
    EXPECT_TRUE(decodePicture(c.bytes, [](QSize) { return QSize(141, 144); }).isNull()) << c.name;
  }
}

}  // namespace
}  // namespace ostrune
