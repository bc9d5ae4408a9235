#include <gtest/gtest.h>

#include <QDir>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "files/RegularFile.h"

namespace ostrune {
namespace {

class RegularFileTest : public test::TempDirTest {};

// What comes from outside may be anything at the path: only a regular file is read, a FIFO is
// never waited on, and a device without end is never read at all.
TEST_F(RegularFileTest, ReadsOnlyRegularFilesUpToTheLimit) {
  writeFile("ten.txt", "0123456789");
  QDir().mkpath(path("folder"));
  makeFifo("fifo");
  QFile::link(path("fifo"), path("link-to-fifo"));
  struct Case {
    QString path;
    qint64 maxSize;
    ReadFailure failure;
    QByteArray bytes;
  } cases[] = {
      {path("ten.txt"), 10, ReadFailure::None, "0123456789"},
      {path("ten.txt"), 9, ReadFailure::TooLarge, {}},
      {path("missing.txt"), 10, ReadFailure::CannotOpen, {}},
      {path("folder"), 10, ReadFailure::NotRegularFile, {}},
      {path("fifo"), 10, ReadFailure::NotRegularFile, {}},
      {path("link-to-fifo"), 10, ReadFailure::NotRegularFile, {}},
      {"/dev/zero", kMaxTextFileSize, ReadFailure::NotRegularFile, {}},
  };
  for (const Case& c : cases) {
    const FileBytes read = readRegularFile(c.path, c.maxSize);
    EXPECT_EQ(read.failure, c.failure) << c.path.toStdString();
    EXPECT_EQ(read.bytes, c.bytes) << c.path.toStdString();
  }
}

TEST_F(RegularFileTest, AnOpenedFileCanBeReadAndSought) {
  writeFile("map.bsp", "IBSP and the rest");
  QFile file;
  ASSERT_EQ(openRegularFile(file, path("map.bsp")), ReadFailure::None);
  EXPECT_EQ(file.size(), 17);
  EXPECT_TRUE(file.seek(5));
  EXPECT_EQ(file.readAll(), "and the rest");
}

// The device that the map readers read from: only a regular file is opened, reads land where the
// reader sought, the end is met as often as it is read, and the size is the one found at opening.
TEST_F(RegularFileTest, TheDeviceReadsARegularFileWhereItIsSought) {
  writeFile("map.bsp", "IBSP and the rest");
  QDir().mkpath(path("folder"));
  makeFifo("fifo");
  RegularFileDevice device;
  for (const auto& [name, failure] : std::vector<std::pair<QString, ReadFailure>>{
           {path("missing"), ReadFailure::CannotOpen},
           {path("folder"), ReadFailure::NotRegularFile},
           {path("fifo"), ReadFailure::NotRegularFile},
           {"/dev/zero", ReadFailure::NotRegularFile},
       }) {
    EXPECT_EQ(device.open(name), failure) << name.toStdString();
    EXPECT_FALSE(device.isOpen());
  }
  ASSERT_EQ(device.open(path("map.bsp")), ReadFailure::None);
  EXPECT_EQ(device.size(), 17);
  char bytes[32] = {};
  EXPECT_TRUE(device.seek(9));
  EXPECT_EQ(device.read(bytes, 3), 3);
  EXPECT_EQ(QByteArray(bytes, 3), "the");
  EXPECT_TRUE(device.seek(5));
  EXPECT_EQ(device.read(bytes, sizeof bytes), 12);  // a short read: the end
  EXPECT_EQ(QByteArray(bytes, 12), "and the rest");
  EXPECT_EQ(device.read(bytes, sizeof bytes), 0);
  EXPECT_EQ(device.read(bytes, sizeof bytes), 0);
  EXPECT_TRUE(device.seek(0));
  EXPECT_EQ(device.read(bytes, 4), 4);
  EXPECT_EQ(QByteArray(bytes, 4), "IBSP");

  // The file grows after the opening: the size stays as found, and the end moves with the file.
  writeFile("map.bsp", "IBSP and the rest, and more");
  EXPECT_EQ(device.size(), 17);
  EXPECT_TRUE(device.seek(17));
  EXPECT_EQ(device.read(bytes, sizeof bytes), 10);
  EXPECT_EQ(QByteArray(bytes, 10), ", and more");
  EXPECT_EQ(device.write("x", 1), -1);
  device.close();
  EXPECT_FALSE(device.isOpen());
}

TEST(ReadFailureReason, SaysWhatIsWrongWhereTheMessageNeedsIt) {
  EXPECT_EQ(readFailureReason(ReadFailure::TooLarge), ": it is larger than 64 MB");
  EXPECT_EQ(readFailureReason(ReadFailure::NotRegularFile), ": it is not a regular file");
  EXPECT_EQ(readFailureReason(ReadFailure::CannotOpen), "");
}

}  // namespace
}  // namespace ostrune
