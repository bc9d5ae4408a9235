// Our Targa decoder: every type, depth, colour map and origin against known pixels, files laid
// out by hand, and damaged or hostile files, which must give no picture.
#include <gtest/gtest.h>

#include "PixelList.h"
#include "pictures/TgaDecoder.h"
#include "sample/Pixels.h"
#include "sample/TgaWriter.h"

namespace ostrune {
namespace {

using sample::TgaKind;
using sample::TgaOptions;
using test::le16;
using test::opaque;
using test::pixelsOf;
using test::raw;

// Five by four: primaries; two rows of one grey, which run-length packets join across the line
// between them whatever the origin; colours with partial alpha. The first and last rows differ
// and neither reads the same backwards, so a picture upside down or mirrored shows.
QImage knownPicture() {
  const quint32 rows[4][5] = {
      {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 0xff000000},
      {0xff808080, 0xff808080, 0xff808080, 0xff808080, 0xff808080},
      {0xff808080, 0xff808080, 0xff808080, 0xff808080, 0xff808080},
      {0x80ff0000, 0x00123456, 0xc0abcdef, 0xff0a0b0c, 0x7ffedcba},
  };
  return sample::paintPicture(5, 4, [&](int x, int y) { return rows[y][x]; });
}

// The same of greys only, alpha kept.
QImage greyPicture() {
  const QImage colour = knownPicture();
  return sample::paintPicture(5, 4, [&](int x, int y) {
    const quint32 argb = colour.pixel(x, y);
    const quint32 level = (((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff)) / 3;
    return (argb & 0xff000000) | level * 0x010101;
  });
}

// A colour at five bits a channel, as 15- and 16-bit pixels hold it.
quint32 fiveBits(quint32 argb) {
  quint32 out = argb & 0xff000000;
  for (const int shift : {0, 8, 16}) {
    const quint32 c = (argb >> shift) & 0xf8;
    out |= (c | c >> 5) << shift;
  }
  return out;
}

TEST(DecodeTga, EveryKindAtEveryOriginWithAndWithoutRunLengthGivesItsPixels) {
  const QImage colour = knownPicture();
  const QImage grey = greyPicture();
  const auto keep = [](quint32 argb) { return argb; };
  const auto fiveBitsOpaque = [](quint32 argb) { return opaque(fiveBits(argb)); };
  struct Kind {
    const char* name;
    TgaOptions options;
    const QImage& picture;
    std::function<quint32(quint32)> as;
  } kinds[] = {
      {"true-colour 24", {TgaKind::TrueColour24}, colour, opaque},
      {"true-colour 32, alpha kept", {TgaKind::TrueColour32}, colour, keep},
      {"true-colour 15", {TgaKind::TrueColour15}, colour, fiveBitsOpaque},
      {"true-colour 16 with its attribute bit as alpha",
       {TgaKind::TrueColour16},
       colour,
       [](quint32 argb) {
         return fiveBits(argb & 0xffffff) | (argb >> 24 >= 128 ? 0xff000000 : 0);
       }},
      {"true-colour 16 that declares no attribute bit",
       {.kind = TgaKind::TrueColour16, .alphaBits = 0},
       colour,
       fiveBitsOpaque},
      {"true-colour with an image ID and a colour map it does not use",
       {.kind = TgaKind::TrueColour24, .unusedMap = true, .imageId = "Ostrune test picture"},
       colour,
       opaque},
      {"grey", {TgaKind::Grey}, grey, opaque},
      {"grey with alpha", {TgaKind::GreyAlpha}, grey, keep},
      {"colour-mapped, 24-bit entries", {TgaKind::ColourMapped}, colour, opaque},
      {"colour-mapped, the map starting at 16",
       {.kind = TgaKind::ColourMapped, .mapFirst = 16},
       colour,
       opaque},
      {"colour-mapped, 32-bit entries with alpha",
       {.kind = TgaKind::ColourMapped, .mapFirst = 3, .mapEntryBits = 32},
       colour,
       keep},
      {"colour-mapped, 15-bit entries",
       {.kind = TgaKind::ColourMapped, .mapEntryBits = 15},
       colour,
       fiveBitsOpaque},
      {"colour-mapped, 16-bit entries (opaque)",
       {.kind = TgaKind::ColourMapped, .mapEntryBits = 16},
       colour,
       fiveBitsOpaque},
      {"colour-mapped, 16-bit indices, the map starting at 300",
       {.kind = TgaKind::ColourMapped16, .mapFirst = 300},
       colour,
       opaque},
  };
  for (const Kind& kind : kinds) {
    for (const bool runLength : {false, true}) {
      for (const bool top : {false, true}) {
        for (const bool right : {false, true}) {
          SCOPED_TRACE(testing::Message() << kind.name << (runLength ? ", run-length" : "")
                                          << (top ? ", from the top" : ", from the bottom")
                                          << (right ? " right" : " left"));
          TgaOptions options = kind.options;
          options.runLength = runLength;
          options.topOrigin = top;
          options.rightOrigin = right;
          const QImage decoded = decodeTga(sample::writeTga(kind.picture, options));
          ASSERT_EQ(decoded.size(), QSize(5, 4));
          EXPECT_EQ(pixelsOf(decoded), pixelsOf(kind.picture, kind.as));
        }
      }
    }
  }
}

TEST(DecodeTga, PacketsRunOnAcrossManyLinesAndHoldAtMost128Pixels) {
  // 300 pixels of one colour in rows of 7, then one other: packets of 128 that begin and end
  // inside lines.
  const QImage picture = sample::paintPicture(
      7, 43, [](int x, int y) { return x + y == 0 ? 0xff102030 : 0xffc0ffee; });
  const QImage decoded = decodeTga(sample::writeTga(picture, {TgaKind::TrueColour24, true, true}));
  EXPECT_EQ(pixelsOf(decoded), pixelsOf(picture));
}

// An 18-byte header: type, pixel bits, descriptor, 2 x 1 pixels, and a colour map of the given
// first index, length and entry bits when length is not 0.
QByteArray header(int type, int bits, int descriptor, int mapFirst = 0, int mapLength = 0,
                  int entryBits = 0) {
  return QByteArray(1, '\0') + char(mapLength > 0 ? 1 : 0) + char(type) + le16(mapFirst) +
         le16(mapLength) + char(entryBits) + QByteArray(4, '\0') + le16(2) + le16(1) + char(bits) +
         char(descriptor);
}

TEST(DecodeTga, FilesLaidOutByHandGiveTheirPixels) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QList<quint32> pixels;
  } cases[] = {
      {"24 bits, blue green red",
       header(2, 24, 0) + raw("\x00\x00\xff\x00\xff\x00"),
       {0xffff0000, 0xff00ff00}},
      {"from the right",
       header(2, 24, 0x10) + raw("\x00\x00\xff\x00\xff\x00"),
       {0xff00ff00, 0xffff0000}},
      {"15 bits: 0x7c00 red, 0x03e0 green",
       header(2, 15, 0) + raw("\x00\x7c\xe0\x03"),
       {0xffff0000, 0xff00ff00}},
      {"a map from index 16: indices 17 and 16",
       header(1, 8, 0, 16, 2, 24) + raw("\x00\x00\xff\x00\xff\x00") + "\x11\x10",
       {0xff00ff00, 0xffff0000}},
      {"run-length: one repeat packet of two",
       header(10, 24, 0) + "\x81\x30\x20\x10",
       {0xff102030, 0xff102030}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixelsOf(decodeTga(c.bytes)), c.pixels) << c.name;
  }
}

TEST(DecodeTga, DamagedOrHostileFilesGiveNoPicture) {
  const QImage picture = knownPicture();
  const QByteArray plain = sample::writeTga(picture, {TgaKind::TrueColour24});
  const QByteArray packed = sample::writeTga(picture, {TgaKind::TrueColour24, true});
  const QByteArray mapped =
      sample::writeTga(picture, {.kind = TgaKind::ColourMapped, .mapFirst = 16});
  for (const QByteArray& good : {plain, packed, mapped}) {
    ASSERT_FALSE(decodeTga(good).isNull());
  }
  const auto with = [](QByteArray bytes, int offset, const QByteArray& value) {
    return bytes.replace(offset, value.size(), value);
  };
  // Where the pixels of the colour-mapped file begin, after its map of three-byte entries.
  const int colours = int(sample::colourTableOf(picture)->colours.size());
  const int mapEnd = 18 + 3 * colours;
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than its header", plain.left(17)},
      {"pixels cut short", plain.chopped(1)},
      {"run-length packets cut short", packed.chopped(1)},
      {"a run-length packet without its pixel", packed.left(packed.size() - 3)},
      {"an image ID that reaches past the end", with(plain, 0, "\xff").left(100)},
      {"a colour map that reaches past the end", with(mapped, 5, le16(60000))},
      {"an index below the map's first", with(mapped, mapEnd, QByteArray(1, char(15)))},
      {"an index past the map's end", with(mapped, mapEnd, QByteArray(1, char(16 + colours)))},
      {"colour-mapped without a colour map", with(plain, 2, "\x01")},
      {"colour map type 2", with(mapped, 1, "\x02")},
      {"a colour map of 8-bit entries", with(mapped, 7, "\x08")},
      {"colour-mapped with 24-bit indices", with(mapped, 16, "\x18")},
      {"true-colour of 8 bits", with(plain, 16, "\x08")},
      {"grey of 24 bits", with(with(plain, 2, "\x03"), 16, "\x18")},
      {"type 0, no picture", with(plain, 2, raw("\x00"))},
      {"type 4", with(plain, 2, "\x04")},
      {"type 18", with(plain, 2, "\x12")},
      {"width 0", with(plain, 12, le16(0))},
      {"height 0", with(plain, 14, le16(0))},
      {"65535 x 65535, above the pixel limit",
       with(with(packed, 12, le16(65535)), 14, le16(65535))},
      {"8192 x 8193, one row above the limit, run-length and full of data",
       with(with(packed, 12, le16(8192)), 14, le16(8193)) + QByteArray(600000, '\xff')},
      {"8192 x 8192 run-length, the data for a few pixels",
       with(with(packed, 12, le16(8192)), 14, le16(8192))},
      {"a map's text", "// Game: Kingpin\n{\n\"classname\" \"worldspawn\"\n}\n"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(decodeTga(c.bytes).isNull()) << c.name;
  }
}

}  // namespace
}  // namespace ostrune
