/*
 * Checks how an icon file becomes the image that the self-extractor's stub can take. fromBytes
 * also accepts well-formed icons of other shapes, and save gives the bytes back; stubImage then
 * yields a bitmap only for a single 32 x 32 image of 16 colours. loadFromFile puts the file access
 * in front and reports failure as a UserError that names the file. An icon can thus be valid and
 * still not fit, which are two separate questions for a caller.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImageReader>

#include "IconBuilder.h"
#include "TestSupport.h"
#include "base/UserError.h"
#include "sfx/SfxIcon.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace ostrune {
namespace {

using test::IconImage;

class SfxIconTest : public test::TempDirTest {
 protected:
  // Turns the exception into its text, so one comparison covers both outcomes: "loaded" equals no
  // expected message and exposes a load that should have failed.
  static QString loadError(const QString& file) {
    try {
      SfxIcon::loadFromFile(file);
    } catch (const UserError& e) {
      return e.message();
    }
    return "loaded";
  }
};

TEST_F(SfxIconTest, SavingGivesTheFileBack) {
  const QByteArray bytes = test::iconFile32();
  // A file header of 6 bytes, one directory entry of 16 and an image of 744 make 766, so the image
  // starts at byte 22.
  ASSERT_EQ(bytes.size(), 766);
  const std::optional<SfxIcon> icon = SfxIcon::fromBytes(bytes);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->save(), bytes);
  EXPECT_EQ(icon->stubImage(), bytes.mid(22));

  const QString file = writeFile("mine.ico", bytes);
  EXPECT_EQ(SfxIcon::loadFromFile(file).save(), bytes);
}

TEST_F(SfxIconTest, OnlyOne32By32ImageOf16ColoursFitsTheStub) {
  const struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"two images", test::iconFile({IconImage{32, 32, 4}, IconImage{16, 16, 4}})},
      {"16 x 16", test::iconFile({IconImage{16, 16, 4}})},
      {"256 colours", test::iconFile({IconImage{32, 32, 8}})},
      {"48 x 48", test::iconFile({IconImage{48, 48, 4}})},
  };
  for (const Case& c : cases) {
    const std::optional<SfxIcon> icon = SfxIcon::fromBytes(c.bytes);
    ASSERT_TRUE(icon) << c.what;  // each is an icon all the same
    EXPECT_FALSE(icon->stubImage()) << c.what;
  }

  // 766 bytes that say something else than one 32 x 32 image of 4 bits.
  QByteArray bent = test::iconFile32();
  // The file size and the directory entry stay as they were, so stubImage has to look into the
  // bitmap header itself.
  bent[6 + 16 + 14] = 8;  // the bitmap header's bit count
  EXPECT_FALSE(SfxIcon::fromBytes(bent)->stubImage());
}

TEST_F(SfxIconTest, BytesThatAreNoIconFile) {
  const QByteArray good = test::iconFile32();
  // Overwrites bytes without changing the size, so only the altered field can cause the refusal.
  // In the icon format offset 2 is the type, 4 the image count, 14 and 18 the entry's image size
  // and position, 22 the start of the bitmap header. With a size of 0xFFFFFFFF, position plus size
  // would wrap to 21 in 32-bit arithmetic and seem to lie inside the file.
  auto changed = [&good](int offset, QByteArray bytes) {
    QByteArray copy = good;
    copy.replace(offset, bytes.size(), bytes);
    return copy;
  };
  const struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"short header", good.left(5)},
      {"a cursor", changed(2, QByteArray("\x02\x00", 2))},
      {"no images", changed(4, QByteArray("\x00\x00", 2))},
      {"cut short", good.left(700)},
      {"entry beyond the file", changed(18, QByteArray("\xff\xff\xff\x7f", 4))},
      {"image inside the directory", changed(18, QByteArray("\x04\x00\x00\x00", 4))},
      {"size beyond the file", changed(14, QByteArray("\xff\xff\xff\xff", 4))},
      {"no bitmap header", changed(22, QByteArray("\x00\x00\x00\x00", 4))},
      {"text", QByteArray("[SFX]\r\nCaption=x\r\n")},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(SfxIcon::fromBytes(c.bytes)) << c.what;
  }
}

TEST_F(SfxIconTest, LoadFailuresNameTheFile) {
  EXPECT_EQ(loadError(path("missing.ico")), "Cannot open file " + path("missing.ico"));
  QDir().mkpath(path("folder.ico"));
  EXPECT_EQ(loadError(path("folder.ico")), "Cannot open file " + path("folder.ico"));
  const QString text = writeFile("notes.ico", "not an icon\n");
  EXPECT_EQ(loadError(text), text + " is not a valid icon");
#ifdef Q_OS_UNIX
  // A FIFO or a device is refused without being read, which would block or never end.
  ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.ico")).constData(), 0600), 0);
  EXPECT_EQ(loadError(path("pipe.ico")), "Cannot open file " + path("pipe.ico"));
  EXPECT_EQ(loadError("/dev/zero"), "Cannot open file /dev/zero");
#endif
  // One byte above the limit. The zeros are no icon either, so the message shows that the size is
  // checked before the content.
  const QString huge = writeFile("huge.ico", QByteArray(16 * 1024 * 1024 + 1, '\0'));
  EXPECT_EQ(loadError(huge), "Cannot open file " + huge + ": it is larger than 16 MB");
}

TEST_F(SfxIconTest, TheProgramsIconFilesFitTheStubAndQtShowsThem) {
  for (const char* name : {"ostrn.ico", "sfx.ico"}) {
    const SfxIcon icon = SfxIcon::loadFromFile(QStringLiteral(OSTRUNE_DATA_DIR "/") + name);
    EXPECT_EQ(icon.save().size(), 766) << name;
    EXPECT_TRUE(icon.stubImage()) << name;
    QByteArray bytes = icon.save();
    // QBuffer works on the array it is given without copying it, so bytes must outlive the reader.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(32, 32)) << name << reader.errorString().toStdString();
    // Transparent corners, an opaque middle.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name;
    EXPECT_EQ(qAlpha(image.pixel(16, 20)), 255) << name;
  }
}

}  // namespace
}  // namespace ostrune
