#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FailingSyncs.h"
#include "TestSupport.h"
#include "files/AtomicFile.h"

namespace ostrune {
namespace {

class AtomicFileTest : public test::TempDirTest {
 protected:
  // The names in the folder, temporary files included.
  QStringList namesInFolder() const {
    return QDir(dir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
};

TEST_F(AtomicFileTest, ReplacesTheFileWhenEveryStepSucceeds) {
  const QString file = writeFile("list.txt", "old\r\n");
  int syncs = 0;
  WriteSteps steps;
  steps.sync = [&syncs](QFileDevice& device) {
    ++syncs;
    return syncToDisk(device);  // the real one, on the real temporary file
  };
  EXPECT_TRUE(writeFileAtomically(file, "new\r\n", steps));
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(readFile(file), "new\r\n");
  EXPECT_EQ(namesInFolder(), QStringList{"list.txt"});
}

// The disk may report a failed write only when it is asked to sync (EIO, a full thin volume).
// Such a file is not put in place of the old one, and the write reports the failure.
TEST_F(AtomicFileTest, AFailedSyncOrRenameKeepsTheOldFile) {
  struct Case {
    const char* what;
    WriteSteps steps;
  };
  Case cases[] = {{"sync", {}}, {"rename", {}}};
  cases[0].steps.sync = [](QFileDevice&) { return false; };
  cases[1].steps.replace = [](const QString&, const QString&) { return false; };
  const QString file = writeFile("list.txt", "old\r\n");
  for (const Case& c : cases) {
    EXPECT_FALSE(writeFileAtomically(file, "new\r\n", c.steps)) << c.what;
    EXPECT_EQ(readFile(file), "old\r\n") << c.what;
    EXPECT_EQ(namesInFolder(), QStringList{"list.txt"}) << c.what;  // no temporary file left
  }
  // A file that did not exist is not created either.
  EXPECT_FALSE(writeFileAtomically(path("new.txt"), "new\r\n", cases[0].steps));
  EXPECT_EQ(namesInFolder(), QStringList{"list.txt"});
}

// The same with the system's own sync, which the other tests replace: a disk that fails the sync
// of the new contents keeps the old file.
TEST_F(AtomicFileTest, ASyncThatTheDiskFailsKeepsTheOldFile) {
  const QString file = writeFile("list.txt", "old\r\n");
  bool written = true;
  if (!test::withFailingSyncs([&] { written = writeFileAtomically(file, "new\r\n"); })) {
    GTEST_SKIP() << "the system cannot make a sync fail here";
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(readFile(file), "old\r\n");
  EXPECT_EQ(namesInFolder(), QStringList{"list.txt"});
}

// Written piece by piece and read back before it is put in place, as the self-extractor's
// writer patches the icon of the stub it copied.
TEST_F(AtomicFileTest, APieceByPieceWriteIsReadableAndKeepsTheOldPermissions) {
  const QString file = writeFile("setup.exe", "old");
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                  QFileDevice::WriteUser | QFileDevice::ExeUser);
  const QFileDevice::Permissions before = QFileInfo(file).permissions();
  AtomicFile output(file);
  ASSERT_TRUE(output.open());
  output.device().write("stub archive");
  ASSERT_TRUE(output.device().seek(0));
  EXPECT_EQ(output.device().read(4), "stub");
  EXPECT_EQ(readFile(file), "old");  // nothing of the new file shows before the commit
  ASSERT_TRUE(output.flushToDisk());
  ASSERT_TRUE(output.commit());
  EXPECT_EQ(readFile(file), "stub archive");
  EXPECT_EQ(QFileInfo(file).permissions(), before);
  EXPECT_EQ(namesInFolder(), QStringList{"setup.exe"});
}

TEST_F(AtomicFileTest, ALinkIsFollowedOrReplacedAsAsked) {
  const QString target = writeFile("real/ostrn.ini", "old");
  const QString link = path("ostrn.ini");
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_TRUE(writeFileAtomically(link, "followed"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readFile(target), "followed");

  AtomicFile replacing(link, {}, AtomicFile::Links::Replace);
  ASSERT_TRUE(replacing.write("replaced"));
  ASSERT_TRUE(replacing.commit());
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readFile(link), "replaced");
  EXPECT_EQ(readFile(target), "followed");
}

}  // namespace
}  // namespace ostrune
