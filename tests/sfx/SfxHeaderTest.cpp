/*
 * Checks, byte by byte, the block that buildSfxHeader makes from four texts and a flags byte.
 * Eight bytes come first: "MPV", the flags, the bytes 00 01 and the total length as a
 * little-endian 16-bit number. Caption, default folder, command line and message follow in that
 * order, each behind a one-byte length, and zeros fill the block up to a multiple of four.
 * sfxHeaderLength gives the filled size, sfxTextsFit tells whether a block can be built, and
 * sfxFlags makes the flags byte to pass in.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "sfx/SfxHeader.h"

namespace ostrune {
namespace {

// A refused block fails the calling test here and goes on as an empty array, so an empty optional
// is not dereferenced.
QByteArray header(const SfxTexts& texts, quint8 flags = 0) {
  const std::optional<QByteArray> block = buildSfxHeader(texts, flags);
  EXPECT_TRUE(block.has_value());
  return block.value_or(QByteArray());
}

TEST(SfxHeaderTest, CaptionOnlyIsPaddedToAMultipleOfFour) {
  // 12 + 19 = 31 bytes, rounded up to 32.
  const SfxTexts texts{"Install Kingpin Map", "", "", ""};
  EXPECT_EQ(sfxHeaderLength(texts), 32);
  // The sizes are given because a QByteArray made from a bare literal would stop at the first zero
  // byte, here the flags. Of the last four zeros, three are the lengths of empty texts and one is
  // filling: 9 + 19 + 4 = 32.
  const QByteArray expected = QByteArray("MPV\x00\x00\x01\x20\x00\x13", 9) + "Install Kingpin Map" +
                              QByteArray("\x00\x00\x00\x00", 4);
  EXPECT_EQ(header(texts), expected);
}

TEST(SfxHeaderTest, FourEmptyTextsNeedNoFilling) {
  const SfxTexts empty;
  EXPECT_EQ(sfxHeaderLength(empty), 12);
  EXPECT_EQ(header(empty, 0x10), QByteArray("MPV\x10\x00\x01\x0c\x00\x00\x00\x00\x00", 12));
}

TEST(SfxHeaderTest, TextsFollowEachOtherWithTheirLengths) {
  // The prefix character 1 is part of the message and of its length.
  const SfxTexts texts{"Cap", "C:\\Games", "notepad.exe|><readme.txt", QString(QChar(1)) + "Hello"};
  const QByteArray block = header(texts);
  const int length = 12 + 3 + 8 + 24 + 6;  // 53, rounded to 56
  ASSERT_EQ(block.size(), 56);
  EXPECT_EQ(block.mid(6, 2), QByteArray("\x38\x00", 2));
  // The lengths are separate literals because a hex escape takes in the hex digits that follow it:
  // "\x03Cap" would swallow the C and the a.
  EXPECT_EQ(block.mid(8, length - 8), QByteArray("\x03") + "Cap" + "\x08" + "C:\\Games" + "\x18" +
                                          "notepad.exe|><readme.txt" + "\x06" + "\x01Hello");
  EXPECT_EQ(block.mid(length), QByteArray(3, '\0'));
}

TEST(SfxHeaderTest, EachTextHoldsAtMost255BytesOfWindows1252) {
  struct Case {
    QString text;
    bool fits;
  } cases[] = {
      {QString(255, 'a'), true},
      {QString(256, 'a'), false},
      // Two bytes each in UTF-8, one in Windows-1252: the byte count is the code page's.
      {QString(255, QChar(0xE9)), true},
      {QString(255, QChar(0x20AC)), true},  // the euro sign is 0x80
      {QString(256, QChar(0x20AC)), false},
  };
  for (const Case& c : cases) {
    for (int field = 0; field < 4; ++field) {
      SfxTexts texts;
      // Each text is tried in one field at a time, so a field that lacks the limit would show up
      // by its number.
      QString* target[] = {&texts.caption, &texts.defaultDir, &texts.commandLine, &texts.message};
      *target[field] = c.text;
      EXPECT_EQ(sfxTextsFit(texts), c.fits) << field;
      EXPECT_EQ(buildSfxHeader(texts, 0).has_value(), c.fits) << field;
    }
  }
  // 12 + 256 bytes: the length that the refusal reports is one more.
  EXPECT_EQ(sfxHeaderLength({QString(256, 'a'), "", "", ""}), 268);
}

TEST(SfxHeaderTest, TextsAreWrittenInWindows1252) {
  const SfxTexts texts{QString::fromUtf8("Café – €5"), "", "", QString::fromUtf8("日本")};
  const QByteArray block = header(texts);
  // The caption takes bytes 8 to 17, its length and nine characters of one byte each. Two empty
  // texts follow at 18 and 19, which puts the message's length at byte 20.
  EXPECT_EQ(block.mid(8, 10), QByteArray("\x09"
                                         "Caf\xe9 \x96 \x80"
                                         "5"));
  // Characters the code page lacks become one "?" each.
  EXPECT_EQ(block.mid(18, 5), QByteArray("\x00\x00\x02??", 5));
}

TEST(SfxHeaderTest, TextsWithCharactersTheCodePageLacksAreNamedInAWarning) {
  const SfxTexts texts{QString::fromUtf8("Ω 测 Map €"), "", "notepad.exe|><Readme.txt",
                       QString::fromUtf8("\1Привет")};
  // The euro sign is in the code page and so is not listed. The message is quoted without its
  // prefix character.
  EXPECT_EQ(sfxCodePageWarnings(texts),
            (QStringList{QString::fromUtf8("The caption \"Ω 测 Map €\" holds characters that the "
                                           "self-extractor cannot show, which become \"?\" in it: "
                                           "Ω 测."),
                         QString::fromUtf8("The message \"Привет\" holds characters that the "
                                           "self-extractor cannot show, which become \"?\" in it: "
                                           "П р и в е т.")}));
  EXPECT_EQ(sfxCodePageWarnings({QString::fromUtf8("Café – €5"), "C:\\x", "", "\2Sure?"}),
            QStringList{});
}

// SFXCheckSize works the other way round from the other options: its absence sets 0x20. In the
// last row the options give 0x01 + 0x02 + 0x04 + 0x40 + 0x80, OvrNever adds 0x10 and the missing
// size check 0x20, together 0xF7.
TEST(SfxHeaderTest, FlagsFollowOptionsAndOverwriteMode) {
  struct Case {
    SFXOpts options;
    OvrOpts overwrite;
    quint8 flags;
  } cases[] = {
      // The program's own options: only the overwrite mode varies.
      {SFXCheckSize, OvrConfirm, 0x00},
      {SFXCheckSize, OvrAlways, 0x08},
      {SFXCheckSize, OvrNever, 0x10},
      {{}, OvrConfirm, 0x20},
      {SFXCheckSize | SFXAskCmdLine, OvrConfirm, 0x01},
      {SFXCheckSize | SFXAskFiles, OvrConfirm, 0x02},
      {SFXCheckSize | SFXHideOverWriteBox, OvrConfirm, 0x04},
      {SFXCheckSize | SFXAutoRun, OvrConfirm, 0x40},
      {SFXCheckSize | SFXNoSuccessMsg, OvrConfirm, 0x80},
      {SFXAskCmdLine | SFXAskFiles | SFXAutoRun | SFXHideOverWriteBox | SFXNoSuccessMsg, OvrNever,
       0xF7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sfxFlags(c.options, c.overwrite), c.flags) << int(c.flags);
    // at() returns a char, which is signed on many platforms, so 0xF7 must be converted to compare
    // equal.
    EXPECT_EQ(header({}, sfxFlags(c.options, c.overwrite)).at(3), char(c.flags));
  }
}

}  // namespace
}  // namespace ostrune
