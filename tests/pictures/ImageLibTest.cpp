// The preview's image library on real files: pictures are found without regard to letter case,
// whatever is no readable picture gives a null image without waiting or failing, and no picture
// takes memory out of proportion to the one it gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <cstdio>

#include "PictureBuilders.h"
#include "TestSupport.h"
#include "pictures/ImageLib.h"
#include "pictures/PictureLimits.h"
#include "sample/PcxWriter.h"
#include "sample/Pixels.h"
#include "sample/TgaWriter.h"

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace ostrune {
namespace {

class ImageLibTest : public test::TempDirTest {};

QImage stripes() {
  return sample::paintPicture(3, 2, [](int x, int y) {
    return y == 0 ? 0xff000000u | quint32(x * 100) << 16 : 0xff0000ffu;
  });
}

TEST_F(ImageLibTest, LoadsPicturesFoundInAnyLetterCase) {
  writeFile("main/textures/Walls/Brick.tga", sample::writeTga(stripes(), {}));
  writeFile("main/pics/logo.pcx", sample::writePcx(stripes(), {8, 3}));
  writeFile("main/pics/Logo.PNG", test::pngOf(stripes(), test::PngColour::Rgb));
  writeFile(QString::fromUtf8("main/pics/\xc3\x96lfass.bmp"), test::bmpOf(stripes()));
  for (const QString& name :
       {QStringLiteral("main/textures/walls/brick.tga"), QStringLiteral("MAIN/pics/LOGO.PCX"),
        QStringLiteral("main/pics/logo.png"), QString::fromUtf8("main/pics/\xc3\xb6LFASS.BMP")}) {
    const QImage image = ImageLibLoad(path(name));
    ASSERT_EQ(image.size(), QSize(3, 2)) << name.toStdString();
    EXPECT_EQ(image.pixel(2, 0), 0xffc80000) << name.toStdString();
    EXPECT_EQ(image.pixel(1, 1), 0xff0000ff) << name.toStdString();
  }
}

TEST_F(ImageLibTest, WhatIsNoReadablePictureGivesANullImage) {
  writeFile("maps/city1.map", "{\n\"classname\" \"worldspawn\"\n}\n");
  writeFile("empty.tga", "");
  QDir().mkpath(path("folder.tga"));
  // Larger than the largest picture with its headers could be, and never read.
  makeSparseFile("huge.tga", kMaxPicturePixels * 4 + 1024 * 1024 + 1);
  const QStringList paths = {path("missing.tga"),
                             path("maps/city1.map"),
                             path("empty.tga"),
                             path("folder.tga"),
                             path("huge.tga"),
                             path("\\."),
                             QString()};
  for (const QString& name : paths) {
    EXPECT_TRUE(ImageLibLoad(name).isNull()) << name.toStdString();
  }
}

#ifdef Q_OS_UNIX
TEST_F(ImageLibTest, APipeOrADeviceIsNotWaitedFor) {
  EXPECT_TRUE(ImageLibLoad(makeFifo("pipe.tga")).isNull());  // opening it would wait for a writer
  EXPECT_TRUE(ImageLibLoad(QStringLiteral("/dev/zero")).isNull());
}
#endif

#ifdef Q_OS_LINUX
// A size in bytes from /proc/self/status: the address space now (VmSize) or at its largest
// (VmPeak), as the kernel counts it for RLIMIT_AS.
qint64 addressSpace(const char* field = "VmSize:") {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return -1;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) {
      return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    }
  }
  return -1;
}

// Loads path, fitted to 141 x 141, while the address space may grow by at most room bytes
// beyond what it holds already, and ends the process with status 0 when the picture's size is
// the one expected (0 x 0 for none). The limit counts from what the process holds, so it holds in a
// build under AddressSanitizer too, whose shadow memory is reserved up front: a large block the
// load asks for is a new mapping, which the limit refuses, and the sanitizer then ends the process
// with its report instead of returning null.
[[noreturn]] void loadInChild(const QString& path, qint64 room, QSize expected) {
  // Qt converts and scales large pictures on its thread pool, and a thread that could not be
  // started under the limit would leave Qt waiting for ever. So the pool keeps to one thread,
  // started here before the limit and kept for the whole run: how many threads a warm-up starts
  // would depend on how busy the machine is.
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(1);
  QImage warmUp(1024, 1024, QImage::Format_ARGB32);
  warmUp.fill(0x80808080);
  warmUp.convertTo(QImage::Format_ARGB32_Premultiplied);
  warmUp = warmUp.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  const qint64 start = addressSpace();
  const rlimit limit{rlim_t(start + room), rlim_t(start + room)};
  if (start < 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
    _exit(3);
  }
  // A picture that is refused is refused at its own size as well as fitted.
  if (expected.isEmpty() && !ImageLibLoad(path).isNull()) {
    _exit(2);
  }
  const QImage image = ImageLibLoad(path, [](QSize) { return QSize(141, 141); });
  if (image.size() != expected) {
    fprintf(stderr, "a picture of %d x %d; the address space grew by %lld MiB at most\n",
            image.width(), image.height(), (addressSpace("VmPeak:") - start) >> 20);
    fflush(stderr);
    _exit(1);
  }
  _exit(0);
}

constexpr qint64 MiB = 1024 * 1024;

void loadUnderAddressLimit(const QString& path, qint64 room, QSize expected) {
  // The child is this test program started afresh: a child forked from it would find Qt's
  // thread pool without its threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(loadInChild(path, room, expected), testing::ExitedWithCode(0), "");
}

// 16384 x 16384 in RGB, 1 GiB at four bytes a pixel, in a file of well under a megabyte: refused
// from its header, it takes nothing like 512 MiB.
TEST_F(ImageLibTest, AHugePngIsRefusedWithoutTakingItsMemory) {
  writeFile("huge.png", test::blackPng(16384, 16384));
  loadUnderAddressLimit(path("huge.png"), 512 * MiB, QSize(0, 0));
}

// A Targa picture of 4096 x 4096 at 32 bits uncompressed, 64 MiB in the file and in memory: at
// most the file's bytes and the whole picture are held at once, and only the scaled picture
// after.
TEST_F(ImageLibTest, ALargePictureTakesAtMostTwiceItsSize) {
  QByteArray tga(18, '\0');
  tga[2] = 2;      // true-colour
  tga[13] = 0x10;  // 4096 wide
  tga[15] = 0x10;  // 4096 high
  tga[16] = 32;
  tga[17] = 8;  // eight alpha bits
  tga += QByteArray(qsizetype(4096) * 4096 * 4, '\x40');
  writeFile("large.tga", tga);
  tga.clear();
  loadUnderAddressLimit(path("large.tga"), 2 * 64 * MiB + 32 * MiB, QSize(141, 141));
}
#endif

}  // namespace
}  // namespace ostrune
