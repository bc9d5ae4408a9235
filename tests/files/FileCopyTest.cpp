#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <functional>
#include <memory>

#include "FileSizeCap.h"
#include "TestSupport.h"
#include "files/FileCopy.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace ostrune {
namespace {

// Bytes that show any piece out of place.
QByteArray counting(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) {
    bytes[i] = char(i * 31 + (i >> 8));
  }
  return bytes;
}

class FileCopyTest : public test::TempDirTest {
 protected:
  // The output, opened as the self-extractor's writer opens it, with bytes that Qt still holds
  // in its buffer.
  std::unique_ptr<QFile> output(const QByteArray& first) {
    auto file = std::make_unique<QFile>(path("out.bin"));
    EXPECT_TRUE(file->open(QIODevice::ReadWrite | QIODevice::Truncate));
    EXPECT_EQ(file->write(first), first.size());
    return file;
  }
};

// Each kind of source the copy meets: a file (moved inside the kernel where it can be), a file of
// the kernel's own that claims no length, a pipe and a device in memory (through the buffer).
TEST_F(FileCopyTest, EveryKindOfSourceArrivesWholeAndInOrder) {
  const QByteArray data = counting(50000);
  struct Source {
    const char* what;
    std::function<std::unique_ptr<QIODevice>()> open;
    QByteArray bytes;
  };
  std::vector<Source> sources = {
      {"a file",
       [&] {
         auto file = std::make_unique<QFile>(writeFile("in.bin", data));
         file->open(QIODevice::ReadOnly);
         return std::unique_ptr<QIODevice>(std::move(file));
       },
       data},
      {"a device in memory",
       [&] {
         auto buffer = std::make_unique<QBuffer>();
         buffer->setData(data);
         buffer->open(QIODevice::ReadOnly);
         return std::unique_ptr<QIODevice>(std::move(buffer));
       },
       data},
  };
#ifdef Q_OS_UNIX
  const QByteArray piped = data.left(30000);  // what a pipe holds without a reader
  sources.push_back({"a pipe",
                     [&] {
                       int ends[2];
                       EXPECT_EQ(::pipe(ends), 0);
                       EXPECT_EQ(::write(ends[1], piped.constData(), piped.size()), piped.size());
                       ::close(ends[1]);
                       auto file = std::make_unique<QFile>();
                       file->open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
                       return std::unique_ptr<QIODevice>(std::move(file));
                     },
                     piped});
#endif
#ifdef Q_OS_LINUX
  // Where the memory's file system is another than the test's, the kernel refuses to copy
  // between them (EXDEV).
  QTemporaryFile elsewhere(QStringLiteral("/dev/shm/ostrune-copy-XXXXXX"));
  if (QStorageInfo(QStringLiteral("/dev/shm")).device() != QStorageInfo(dir()).device() &&
      elsewhere.open() && elsewhere.write(data) == data.size() && elsewhere.flush()) {
    sources.push_back({"a file on another file system",
                       [&] {
                         auto file = std::make_unique<QFile>(elsewhere.fileName());
                         file->open(QIODevice::ReadOnly);
                         return std::unique_ptr<QIODevice>(std::move(file));
                       },
                       data});
  }
  QFile version(QStringLiteral("/proc/version"));
  ASSERT_TRUE(version.open(QIODevice::ReadOnly));
  const QByteArray kernel = version.readAll();
  ASSERT_FALSE(kernel.isEmpty());
  sources.push_back({"a file of the kernel's own",
                     [] {
                       auto file = std::make_unique<QFile>(QStringLiteral("/proc/version"));
                       file->open(QIODevice::ReadOnly);
                       return std::unique_ptr<QIODevice>(std::move(file));
                     },
                     kernel});
#endif

  for (const Source& source : sources) {
    SCOPED_TRACE(source.what);
    // Everything from a position on, in pieces of 4096 bytes, behind bytes not yet written out.
    {
      std::unique_ptr<QIODevice> from = source.open();
      ASSERT_EQ(from->read(10).size(), 10);
      std::unique_ptr<QFile> to = output("head");
      int pieces = 0;
      EXPECT_TRUE(copyBytes(
          *from, *to, -1,
          [&] {
            ++pieces;
            return true;
          },
          4096));
      const qint64 copied = source.bytes.size() - 10;
      EXPECT_EQ(pieces, (copied + 4095) / 4096);
      EXPECT_EQ(to->pos(), 4 + copied);
      EXPECT_EQ(to->write("tail"), 4);  // goes on where the copy ended
      to->close();
      EXPECT_EQ(readFile(path("out.bin")), "head" + source.bytes.mid(10) + "tail");
    }
    // A count: no more than that is read.
    {
      std::unique_ptr<QIODevice> from = source.open();
      std::unique_ptr<QFile> to = output({});
      EXPECT_TRUE(copyBytes(*from, *to, 5000, {}));
      EXPECT_EQ(from->read(3), source.bytes.mid(5000, 3));
      to->close();
      EXPECT_EQ(readFile(path("out.bin")), source.bytes.left(5000));
    }
  }
}

TEST_F(FileCopyTest, ASourceThatEndsEarlyOrAStopEndsTheCopy) {
  const QByteArray data = counting(20000);
  QFile from(writeFile("in.bin", data));
  ASSERT_TRUE(from.open(QIODevice::ReadOnly));

  // More wanted than there is: not an error; the positions tell.
  std::unique_ptr<QFile> to = output({});
  EXPECT_TRUE(copyBytes(from, *to, 30000, {}, 8000));
  EXPECT_EQ(from.pos(), 20000);
  EXPECT_EQ(to->pos(), 20000);

  // A stop after the second piece: the copy fails with two pieces written.
  ASSERT_TRUE(from.seek(0));
  to = output({});
  int pieces = 0;
  EXPECT_FALSE(copyBytes(
      from, *to, -1, [&] { return ++pieces < 2; }, 8000));
  EXPECT_EQ(pieces, 2);
  to->close();
  EXPECT_EQ(readFile(path("out.bin")), data.left(16000));
}

#ifdef Q_OS_UNIX
// A full disk or a size limit in the middle: the copy fails, inside the kernel and through the
// buffer alike.
TEST_F(FileCopyTest, AWriteThatFailsFailsTheCopy) {
  const QByteArray data = counting(200000);
  QFile file(writeFile("in.bin", data));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QBuffer memory;
  memory.setData(data);
  memory.open(QIODevice::ReadOnly);
  for (QIODevice* from : {static_cast<QIODevice*>(&file), static_cast<QIODevice*>(&memory)}) {
    ASSERT_TRUE(from->seek(0));
    std::unique_ptr<QFile> to = output({});
    const test::FileSizeCap cap(100000);
    EXPECT_FALSE(copyBytes(*from, *to, -1, {}));
  }
}
#endif

}  // namespace
}  // namespace ostrune
