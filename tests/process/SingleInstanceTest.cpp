#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "TestSupport.h"
#include "process/SingleInstance.h"

namespace ostrune {
namespace {

TEST(SingleInstance, SecondMarkerFailsWhileTheFirstIsHeld) {
  auto first = std::make_unique<SingleInstance>();
  ASSERT_TRUE(first->tryAcquire());
  SingleInstance second;
  EXPECT_EQ(second.markerPath(), first->markerPath());
  EXPECT_TRUE(second.markerPath().endsWith("/OSTRN_RUNNING"));
  EXPECT_FALSE(second.tryAcquire());
  first.reset();  // the first instance ends
  EXPECT_TRUE(second.tryAcquire());
}

TEST(SingleInstance, MarkerOfADeadProcessIsTakenOver) {
  SingleInstance probe;
  QFile stale(probe.markerPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  // A process id above any the kernel hands out: that owner cannot be running.
  stale.write("99999999\nostrune\n\n");
  stale.close();
  SingleInstance instance;
  EXPECT_TRUE(instance.tryAcquire());
}

// Without a usable runtime folder (XDG_RUNTIME_DIR unset, and the fallback that Qt makes below the
// temporary folder taken by a file or another user), the marker and the socket beside it must
// not go into the temporary folder itself, where every local user may create files: another user
// could hold the marker there, so that the user's starts quit or hand their files over to them.
class SingleInstanceFolderTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"}) {
      saved_.emplace_back(name, qgetenv(name));
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
    TempDirTest::TearDown();
  }

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(SingleInstanceFolderTest, WithoutARuntimeFolderTheMarkerStaysOutOfTheSharedTemporaryFolder) {
  // A temporary folder as /tmp is: anyone may create files in it.
  const QString shared = path("tmp");
  ASSERT_TRUE(QDir().mkpath(shared));
  ASSERT_TRUE(QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)));
  qputenv("TMPDIR", QFile::encodeName(shared));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
  qunsetenv("XDG_RUNTIME_DIR");
  // The folder Qt falls back on, taken by a file as another user could take it.
  const QString fallback = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  ASSERT_TRUE(fallback.startsWith(shared + "/")) << fallback.toStdString();
  ASSERT_TRUE(QDir(fallback).removeRecursively());
  writeFile(QDir(dir()).relativeFilePath(fallback), "taken");
  ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QString());

  SingleInstance instance;
  ASSERT_TRUE(instance.tryAcquire());
  const QFileInfo folder(QFileInfo(instance.markerPath()).path());
  EXPECT_NE(folder.absoluteFilePath(), QFileInfo(shared).absoluteFilePath());
  EXPECT_TRUE(folder.isDir());
  EXPECT_FALSE(folder.permission(QFileDevice::WriteOther)) << folder.filePath().toStdString();
  EXPECT_FALSE(folder.permission(QFileDevice::WriteGroup)) << folder.filePath().toStdString();
}

}  // namespace
}  // namespace ostrune
