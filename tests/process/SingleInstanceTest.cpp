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

// The marker tried on a thread of its own, while the start goes on, is held as one tried in
// place, and keeps a later start out in the same way.
TEST(SingleInstance, AMarkerTriedAsideIsHeldAndKeepsTheNextOneOut) {
  std::unique_ptr<SingleInstance> first = SingleInstance::tryAcquireAside().get();
  ASSERT_TRUE(first->held());
  std::unique_ptr<SingleInstance> second = SingleInstance::tryAcquireAside().get();
  EXPECT_EQ(second->markerPath(), first->markerPath());
  EXPECT_FALSE(second->held());
  first.reset();
  EXPECT_TRUE(second->tryAcquire());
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

  // Leaves no runtime folder to the user: XDG_RUNTIME_DIR unset, and the folder Qt falls back on
  // below the temporary folder (one as /tmp is, open to anyone) taken by a file, as another user
  // could take it. The user's cache folder is cache. Returns the temporary folder.
  QString takeTheRuntimeFolders(const QString& cache) {
    const QString shared = path("tmp");
    EXPECT_TRUE(QDir().mkpath(shared));
    EXPECT_TRUE(QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)));
    qputenv("TMPDIR", QFile::encodeName(shared));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_TRUE(fallback.startsWith(shared + "/")) << fallback.toStdString();
    EXPECT_TRUE(QDir(fallback).removeRecursively());
    writeFile(QDir(dir()).relativeFilePath(fallback), "taken");
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QString());
    return shared;
  }

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(SingleInstanceFolderTest, WithoutARuntimeFolderTheMarkerStaysOutOfTheSharedTemporaryFolder) {
  const QString shared = takeTheRuntimeFolders(path("cache"));
  SingleInstance instance;
  ASSERT_TRUE(instance.tryAcquire());
  const QFileInfo folder(QFileInfo(instance.markerPath()).path());
  EXPECT_NE(folder.absoluteFilePath(), QFileInfo(shared).absoluteFilePath());
  EXPECT_TRUE(folder.isDir());
  EXPECT_FALSE(folder.permission(QFileDevice::WriteOther)) << folder.filePath().toStdString();
  EXPECT_FALSE(folder.permission(QFileDevice::WriteGroup)) << folder.filePath().toStdString();
}

// Without a cache folder either (no home folder to write to), the program still starts: its
// marker goes into the temporary folder, as it always did there.
TEST_F(SingleInstanceFolderTest, WithoutACacheFolderEitherTheMarkerCanStillBeTaken) {
  writeFile("home", "a file where the home folder should be");
  const QString shared = takeTheRuntimeFolders(path("home/.cache"));
  SingleInstance instance;
  EXPECT_TRUE(instance.tryAcquire());
  EXPECT_EQ(QFileInfo(instance.markerPath()).absolutePath(), QFileInfo(shared).absoluteFilePath());
}

}  // namespace
}  // namespace ostrune
