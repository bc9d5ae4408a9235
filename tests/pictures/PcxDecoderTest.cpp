// Our PCX decoder: every depth and plane layout against known pixels, files laid out by hand,
// and damaged or hostile files, which must give no picture.
#include <gtest/gtest.h>

#include "PixelList.h"
#include "pictures/PcxDecoder.h"
#include "sample/PcxWriter.h"
#include "sample/Pixels.h"

namespace ostrune {
namespace {

using sample::PcxOptions;
using test::le16;
using test::opaque;
using test::pixelsOf;
using test::raw;

// A picture of width x 3 in the first count colours of a fixed set (black and white for two),
// scattered so that no two rows are alike and none reads the same backwards.
QImage pictureOf(int width, int count) {
  QList<quint32> colours;
  for (int i = 0; i < count; ++i) {
    colours.append(count == 2 ? (i == 0 ? 0xff000000 : 0xffffffff)
                              : 0xff000000 | ((quint32(i) * 0x9e3779b9u) >> 8));
  }
  return sample::paintPicture(width, 3, [&](int x, int y) {
    return colours[(x * 7 + y * 13 + x * y % 5 + (x == 0 ? y : 0)) % count];
  });
}

// A picture of width x 3 in levels of grey, light ones (0xc0 and above, which a run must
// carry) among them.
QImage greyPictureOf(int width) {
  return sample::paintPicture(width, 3, [](int x, int y) {
    return 0xff000000 | quint32((x * 37 + y * 91) % 256) * 0x010101;
  });
}

TEST(DecodePcx, EveryDepthAndPlaneLayoutAtOddWidthsAndPaddedLinesGivesItsPixels) {
  struct Kind {
    const char* name;
    PcxOptions options;
    int colours;  // 0: grey; -1: any colour
  } kinds[] = {
      {"black and white, 1 bit", {1, 1}, 2},
      {"4 colours in two planes of 1 bit", {1, 2}, 4},
      {"8 colours in three planes of 1 bit", {1, 3}, 8},
      {"16-colour EGA: four planes of 1 bit", {1, 4}, 16},
      {"4 colours packed at 2 bits", {2, 1}, 4},
      {"16 colours packed at 4 bits", {4, 1}, 16},
      {"16 colours in two planes of 2 bits", {2, 2}, 16},
      {"256-colour palette at the end", {8, 1}, 40},
      {"8 bits without the palette: grey", {.bitsPerPlane = 8, .planes = 1, .grey = true}, 0},
      {"24 bits in three planes", {8, 3}, -1},
  };
  for (const Kind& kind : kinds) {
    for (const int width : {5, 13}) {
      for (const bool runLength : {true, false}) {
        for (const int padding : {0, 3}) {
          SCOPED_TRACE(testing::Message()
                       << kind.name << ", " << width << " wide" << (runLength ? ", run-length" : "")
                       << ", padding " << padding);
          const QImage picture = kind.colours == 0    ? greyPictureOf(width)
                                 : kind.colours == -1 ? pictureOf(width, 256)
                                                      : pictureOf(width, kind.colours);
          PcxOptions options = kind.options;
          options.runLength = runLength;
          options.padding = padding;
          const QByteArray file = sample::writePcx(picture, options);
          ASSERT_FALSE(file.isEmpty());
          const QImage decoded = decodePcx(file);
          ASSERT_EQ(decoded.size(), QSize(width, 3));
          EXPECT_EQ(pixelsOf(decoded), pixelsOf(picture, opaque));
        }
      }
    }
  }
}

// A PCX header for a picture of width x height from (0, 0), with the given bits per plane,
// planes, bytes per line and encoding.
QByteArray pcxHeader(int width, int height, int bits, int planes, int bytesPerLine,
                     bool runLength = true) {
  QByteArray header(128, '\0');
  header[0] = 10;
  header[1] = 5;
  header[2] = char(runLength ? 1 : 0);
  header[3] = char(bits);
  header.replace(8, 2, le16(width - 1));
  header.replace(10, 2, le16(height - 1));
  header[65] = char(planes);
  header.replace(66, 2, le16(bytesPerLine));
  return header;
}

// The same with the header palette's colour i set to (17 i, 17 i, 17 i).
QByteArray withGreyRamp(QByteArray header) {
  for (int i = 0; i < 16; ++i) {
    header.replace(16 + 3 * i, 3, QByteArray(3, char(17 * i)));
  }
  return header;
}

// The 256-colour palette block: colour 1 red, 2 green, 3 blue, the rest black.
QByteArray palette() {
  QByteArray block(1 + 768, '\0');
  block[0] = 12;
  block[1 + 3] = char(0xff);
  block[2 + 6] = char(0xff);
  block[3 + 9] = char(0xff);
  return block;
}

quint32 ramp(int i) {
  return 0xff000000 | quint32(17 * i) * 0x010101;
}

TEST(DecodePcx, FilesLaidOutByHandGiveTheirPixels) {
  // A grey picture uncompressed, all its bytes 12: the byte where an end palette's marker would
  // stand is a pixel, since it does not lie after the pixels.
  const QByteArray greyTwelves = pcxHeader(32, 32, 8, 1, 32, false) + QByteArray(1024, '\x0c');
  // 6 x 4 in runs of five red, green, blue, ...: 20 of its 24 pixels come from a run that
  // crosses a line's end, which a decoder that cut runs there would give shifted, and it would
  // take the end palette from inside the pixels.
  const QImage crossing = sample::paintPicture(6, 4, [](int x, int y) {
    const quint32 colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff};
    return colours[(y * 6 + x) / 5 % 3];
  });
  sample::PcxOptions acrossLines;
  acrossLines.runsAcrossLines = true;
  struct Case {
    const char* name;
    QByteArray bytes;
    QList<quint32> pixels;
  } cases[] = {
      {"paletted: the bytes 1 and 2, then a run of two 3s",
       pcxHeader(2, 2, 8, 1, 2) + "\x01\x02\xc2\x03" + palette(),
       {0xffff0000, 0xff00ff00, 0xff0000ff, 0xff0000ff}},
      {"a run of five 2s for lines of two bytes carries on into the second line",
       pcxHeader(2, 2, 8, 1, 2) + "\xc5\x02\x01\x03" + palette(),
       {0xff00ff00, 0xff00ff00, 0xff00ff00, 0xff00ff00}},
      {"hand_8bit_crossing_runs: runs across the lines' ends, as many writers write them",
       sample::writePcx(crossing, acrossLines), pixelsOf(crossing, opaque)},
      {"four planes of 1 bit, plane 0 the lowest bit: indices 7 down to 0",
       withGreyRamp(pcxHeader(8, 1, 1, 4, 2, false)) + raw("\xaa\x00\xcc\x00\xf0\x00\x00\x00"),
       {ramp(7), ramp(6), ramp(5), ramp(4), ramp(3), ramp(2), ramp(1), ramp(0)}},
      {"1 bit, 10 wide: white, eight blacks, white",
       pcxHeader(10, 1, 1, 1, 2, false) + "\x80\x40",
       {0xffffffff, 0xff000000, 0xff000000, 0xff000000, 0xff000000, 0xff000000, 0xff000000,
        0xff000000, 0xff000000, 0xffffffff}},
      {"4 bits packed, high half first: 1, 2, 3",
       withGreyRamp(pcxHeader(3, 1, 4, 1, 2, false)) + "\x12\x30",
       {ramp(1), ramp(2), ramp(3)}},
      {"grey whose last 769 bytes start with 12", greyTwelves, QList<quint32>(1024, 0xff0c0c0c)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixelsOf(decodePcx(c.bytes)), c.pixels) << c.name;
  }
}

TEST(DecodePcx, DamagedOrHostileFilesGiveNoPicture) {
  const QByteArray data = "\x01\x02\xc2\x03";
  const auto withU16 = [](QByteArray bytes, int offset, int value) {
    return bytes.replace(offset, 2, le16(value));
  };
  const QByteArray good = pcxHeader(2, 2, 8, 1, 2) + data + palette();
  ASSERT_FALSE(decodePcx(good).isNull());
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"width 0 (maximum one below minimum)", withU16(good, 4, 2)},
      {"negative width (maximum far below minimum)", withU16(good, 4, 9)},
      {"negative height", withU16(good, 6, 9)},
      {"65535 x 65535, above the pixel limit", pcxHeader(65535, 65535, 8, 1, 65535) + data},
      {"8192 x 8193, one row above the limit, full of data",
       pcxHeader(8192, 8193, 1, 1, 1024, false) + QByteArray(1024 * 8193, '\0')},
      {"8192 x 8192, the data for a few bytes", pcxHeader(8192, 8192, 8, 1, 8192) + data},
      {"lines shorter than the width", pcxHeader(2, 2, 8, 1, 1) + data + palette()},
      {"1-bit lines shorter than the width", pcxHeader(17, 1, 1, 1, 2, false) + "\xff\xff"},
      {"a file shorter than its header", good.left(127)},
      {"data cut before the last line", pcxHeader(2, 2, 8, 1, 2) + "\x01\x02"},
      {"a run without its value at the end", pcxHeader(2, 2, 8, 1, 2) + "\x01\x02\xc2"},
      {"two planes of 8 bits", pcxHeader(2, 2, 8, 2, 2) + data + data},
      {"four planes of 8 bits", pcxHeader(2, 2, 8, 4, 2) + data + data + data + data},
      {"two planes of 4 bits (8 bits a pixel)", pcxHeader(2, 2, 4, 2, 2) + data + data},
      {"five planes of 1 bit", pcxHeader(2, 2, 1, 5, 2) + data + data + data},
      {"3 bits a plane", QByteArray(good).replace(3, 1, "\x03")},
      {"no planes", QByteArray(good).replace(65, 1, raw("\x00"))},
      {"unknown version", QByteArray(good).replace(1, 1, "\x07")},
      {"unknown encoding", QByteArray(good).replace(2, 1, "\x02")},
      {"only a header", pcxHeader(2, 2, 8, 3, 2)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(decodePcx(c.bytes).isNull()) << c.name;
  }
}

}  // namespace
}  // namespace ostrune
