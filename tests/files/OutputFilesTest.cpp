// The temporary files and lock files that writes keep beside a file: their names, the lock a run
// holds on an output, and the clearing away of what dead runs left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "files/AtomicFile.h"
#include "files/OutputFiles.h"
#include "nativefile/NativeSaveFile.h"

namespace ostrune {
namespace {

TEST(TemporaryNamesTest, EveryNameMadeIsKnownAgainAndNoOtherIs) {
  struct Case {
    const char* target;
    const char* temporary;
  };
  for (const Case& c :
       {Case{"pack.zip", ".pack.ostrune-tmp-123.zip"},
        Case{"setup.exe", ".setup.ostrune-tmp-Ab9.exe"}, Case{"noext", ".noext.ostrune-tmp-7"},
        Case{"a.b.c", ".a.b.ostrune-tmp-7.c"}, Case{".profile", "..profile.ostrune-tmp-7"},
        Case{"café set.zip", ".café set.ostrune-tmp-7.zip"},
        // A temporary file of a temporary file, as the engine writes one.
        Case{".pack.ostrune-tmp-1.zip", "..pack.ostrune-tmp-1.ostrune-tmp-2.zip"}}) {
    const std::string tag =
        std::string(c.temporary).substr(std::string(c.temporary).rfind('-') + 1);
    const std::string made = temporaryFileName(c.target, tag.substr(0, tag.find('.')));
    EXPECT_EQ(made, c.temporary) << c.target;
    EXPECT_EQ(temporaryTargetName(made), c.target) << c.target;
    EXPECT_EQ(lockTargetName(lockFileName(c.target)), c.target) << c.target;
  }
  for (const char* other :
       {"pack.zip", ".pack.zip.123456789", ".pack.zip.XXXXXX", ".ostrune-tmp-1.zip",
        ".pack.ostrune-tmp-.zip", ".pack.ostrune-tmp-1.a.zip", "pack.ostrune-tmp-1.zip",
        ".pack.ostrune-tmp-1!.zip", ".ostrune-lock", "pack.zip.ostrune-lock"}) {
    EXPECT_EQ(temporaryTargetName(other), std::nullopt) << other;
    EXPECT_EQ(lockTargetName(other), std::nullopt) << other;
  }
}

class OutputFilesTest : public test::TempDirTest {
 protected:
  QStringList names() const {
    return QDir(dir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  std::string at(const QString& name) const { return fileSystemPath(path(name)); }
};

TEST_F(OutputFilesTest, ASecondLockOnTheSameNameIsBusyUntilTheFirstIsReleased) {
  OutputLock first;
  OutputLock second;
  const QString pack = path("pack.zip");
  EXPECT_EQ(first.take(pack), OutputLock::Outcome::Taken);
  EXPECT_EQ(names(), QStringList{".pack.zip.ostrune-lock"});
  EXPECT_TRUE(isFileLocked(at(".pack.zip.ostrune-lock")));
  EXPECT_EQ(second.take(pack), OutputLock::Outcome::Busy);
  EXPECT_EQ(OutputLock().take(path("other.zip")), OutputLock::Outcome::Taken);
  first.release();
  EXPECT_TRUE(names().isEmpty());  // the lock file goes with the lock
  EXPECT_EQ(second.take(pack), OutputLock::Outcome::Taken);
  // One that a killed run left behind, unlocked, is no obstacle.
  second.release();
  writeFile(".pack.zip.ostrune-lock", "");
  EXPECT_EQ(first.take(pack), OutputLock::Outcome::Taken);
}

TEST_F(OutputFilesTest, ALockFileThatIsALinkOrAFolderThatCannotBeWrittenFails) {
  writeFile("elsewhere.txt", "someone's file");
  ASSERT_TRUE(QFile::link(path("elsewhere.txt"), path(".pack.zip.ostrune-lock")));
  OutputLock lock;
  EXPECT_EQ(lock.take(path("pack.zip")), OutputLock::Outcome::Failed);
  EXPECT_FALSE(lock.errorText().isEmpty());
  EXPECT_EQ(readFile(path("elsewhere.txt")), "someone's file");
  EXPECT_EQ(lock.take(path("no/such/folder/pack.zip")), OutputLock::Outcome::Failed);
  EXPECT_EQ(lock.errorText(), "No such file or directory");
}

TEST_F(OutputFilesTest, OnlyWhatNoLiveWriterHoldsIsClearedAway) {
  // Left by dead runs: a temporary archive, the engine's temporary file of one, a lock file.
  writeFile(".pack.ostrune-tmp-1.zip", "dead");
  writeFile("..pack.ostrune-tmp-1.ostrune-tmp-2.zip", "dead");
  writeFile(".old.zip.ostrune-lock", "");
  // Not ours.
  writeFile("pack.zip", "the archive");
  writeFile(".pack.zip.123456", "someone else's temporary file");
  ASSERT_TRUE(QFile::link(path("pack.zip"), path(".link.ostrune-tmp-3.zip")));
  // Alive: a run holds the lock of what the file stands for, or the file's own lock.
  OutputLock run;
  ASSERT_EQ(run.take(path("live.zip")), OutputLock::Outcome::Taken);
  writeFile(".live.ostrune-tmp-4.zip", "alive");
  writeFile("..live.ostrune-tmp-4.ostrune-tmp-5.zip", "alive");
  NativeSaveFile writing;
  ASSERT_TRUE(writing.begin(at("other.zip")));
  AtomicFile settings(path("ostrn.ini"));
  ASSERT_TRUE(settings.open());

  QStringList removed = removeAbandonedFilesIn(dir());
  removed.sort();
  EXPECT_EQ(removed, (QStringList{"..pack.ostrune-tmp-1.ostrune-tmp-2.zip", ".old.zip.ostrune-lock",
                                  ".pack.ostrune-tmp-1.zip"}));
  EXPECT_EQ(names().size(), 8) << names().join(' ').toStdString();
  EXPECT_TRUE(QFileInfo::exists(path(".pack.zip.123456")));
  EXPECT_TRUE(QFileInfo(path(".link.ostrune-tmp-3.zip")).isSymLink());

  // The writers finish as if nothing had happened.
  ASSERT_TRUE(writing.write(0, "new", 3));
  EXPECT_TRUE(writing.commit());
  EXPECT_EQ(readFile(path("other.zip")), "new");
  settings.device().write("[Path]\n");
  EXPECT_TRUE(settings.flushToDisk() && settings.commit());
  EXPECT_EQ(readFile(path("ostrn.ini")), "[Path]\n");
  // Once the run has ended, what it left is cleared away too.
  run.release();
  removed = removeAbandonedFilesIn(dir());
  removed.sort();
  EXPECT_EQ(removed,
            (QStringList{"..live.ostrune-tmp-4.ostrune-tmp-5.zip", ".live.ostrune-tmp-4.zip"}));
}

TEST_F(OutputFilesTest, ATemporaryNameBesideAPathNamesNothingYet) {
  const QString name = temporaryPathBeside(path("pack.zip"));
  EXPECT_EQ(QFileInfo(name).absolutePath(), dir());
  EXPECT_EQ(temporaryTargetName(fileSystemPath(QFileInfo(name).fileName())), "pack.zip");
  EXPECT_TRUE(name.endsWith(".zip"));
  EXPECT_FALSE(QFileInfo::exists(name));
}

}  // namespace
}  // namespace ostrune
