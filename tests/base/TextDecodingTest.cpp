/*
 * Checks how bytes become text and text becomes bytes. decodeText() settles on one encoding for
 * the whole input, UTF-8 if all of it is valid and Windows-1252 otherwise, and encodeText() writes
 * UTF-8. The Windows-1252 encoder puts a question mark where a character has no byte, and
 * charactersOutsideWindows1252() names the characters this would happen to.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "TestSupport.h"
#include "base/TextDecoding.h"

namespace ostrune {
namespace {

TEST(DecodeText, ValidUtf8AsUtf8AndAnythingElseAsWindows1252) {
  struct Case {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"walls/brick1", u"walls/brick1"_qs},
      {"caf\xC3\xA9", u"caf\u00E9"_qs},            // UTF-8
      {"caf\xE9", u"caf\u00E9"_qs},                // the same name from Windows
      {"caf\xE8", u"caf\u00E8"_qs},                // a different name stays different
      {"\x80\x8A\x9F", u"\u20AC\u0160\u0178"_qs},  // the letters of 0x80-0x9F
      {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"_qs},  // unassigned: controls
      {"\xC3\xA9\xE9", u"\u00C3\u00A9\u00E9"_qs},  // one invalid byte: all Windows-1252
      {"\xC0\xAF", u"\u00C0\u00AF"_qs},            // an overlong form is no UTF-8
      {"\xED\xA0\x80", u"\u00ED\u00A0\u20AC"_qs},  // nor is an encoded surrogate
      {"\xF0\x9F\x98\x80", u"\U0001F600"_qs},
      {QByteArray("a\0b", 3), QStringView(u"a\0b", 3).toString()},
      {"", u""_qs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeText(c.bytes), c.text) << c.bytes.toHex().toStdString();
  }
}

// A lone byte from 0x80 up is never valid UTF-8, so it is read as Windows-1252. 256 distinct
// characters show that no two bytes fall together.
TEST(DecodeText, EveryByteGivesItsOwnCharacterAndNoReplacement) {
  QSet<QChar> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const QString text = decodeText(QByteArray(1, char(byte)));
    ASSERT_EQ(text.size(), 1) << byte;
    EXPECT_NE(text.front(), QChar::ReplacementCharacter) << byte;
    seen.insert(text.front());
  }
  EXPECT_EQ(seen.size(), 256);
}

TEST(EncodeText, WritesUtf8ThatDecodesToTheSameText) {
  // The literal is split because "e" is a hex digit and would otherwise join the escape before it.
  const QString name = decodeText(
      "stra\xDF"
      "e/caf\xE9\x80");
  EXPECT_EQ(encodeText(name),
            "stra\xC3\x9F"
            "e/caf\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(decodeText(encodeText(name)), name);
}

TEST(EncodeWindows1252, EveryByteComesBackAndOtherCharactersBecomeQuestionMarks) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) {
    all.append(static_cast<char>(b));
  }
  EXPECT_EQ(encodeWindows1252(decodeWindows1252(all)), all);
  // The last character takes two UTF-16 units but yields a single question mark.
  EXPECT_EQ(encodeWindows1252(u"Caf\u00E9 \u20AC \u65E5\U0001F600"_qs), "Caf\xE9 \x80 ??");
}

TEST(EncodeWindows1252, TheCharactersThatBecomeQuestionMarksAreNamedOnceEach) {
  // The repeated omega is listed once, in order of first appearance; the euro sign has a byte, and
  // a real question mark is not reported.
  EXPECT_EQ(charactersOutsideWindows1252(u"\u03A9 \u6D4B Map \u20AC \u03A9?"_qs),
            u"\u03A9\u6D4B"_qs);
  EXPECT_EQ(charactersOutsideWindows1252(u"\U0001F600 \u0160\u0161 \u0100"_qs),
            u"\U0001F600\u0100"_qs);
  EXPECT_EQ(charactersOutsideWindows1252(u"Caf\u00E9 \u2013 \u20AC5 ?"_qs), QString());
}

}  // namespace
}  // namespace ostrune
