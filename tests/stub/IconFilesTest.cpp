#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace ostrune {
namespace {

// The icon files that the program reads from its folder, the stub's own among them: each a
// 32 x 32 icon with 16 colours, whose corners are transparent, as Qt reads it.
TEST(IconFilesTest, TheIconFilesAre32By32With16ColoursAndTransparency) {
  for (const char* name : {"ostrn.ico", "sfx.ico"}) {
    const QString path = QStringLiteral(OSTRUNE_SOURCE_DIR "/data/") + name;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 766) << name;
    EXPECT_EQ(bytes.mid(0, 6), QByteArray("\0\0\1\0\1\0", 6)) << name;
    EXPECT_EQ(static_cast<int>(bytes[8]), 16) << name;  // colours
    QImageReader reader(path);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << name << ": " << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(32, 32)) << name;
    EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0) << name;
    EXPECT_EQ(qAlpha(image.pixel(16, 20)), 255) << name;
  }
}

}  // namespace
}  // namespace ostrune
