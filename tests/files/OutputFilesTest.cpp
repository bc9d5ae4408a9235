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

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace ostrune {
namespace {

TEST(TemporaryNamesTest, EveryNameMadeIsKnownAgainAndNoOtherIs) {
  struct Case {
    const char* target;
    const char* temporary;
  };
  for (const Case& c :
       {Case{"pack.zip", ".pack.ostrune-tmp-123.zip"},
        Case{"setup.exe", ".setup.ostrune-tmp-Ab9xY0.exe"},
        Case{"big.zip", ".big.ostrune-tmp-999999999.zip"}, Case{"noext", ".noext.ostrune-tmp-7"},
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
        ".pack.ostrune-tmp-1!.zip", ".ostrune-lock", "pack.zip.ostrune-lock",
        // Tags that none of our writers gives: more than nine digits, letters but not six.
        ".pack.ostrune-tmp-1234567890.zip", ".pack.ostrune-tmp-abc.zip",
        ".pack.ostrune-tmp-backups.zip", ".pack.ostrune-tmp-12a.zip"}) {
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

#ifdef Q_OS_UNIX
// The record names the run's temporary files before they are made: in a folder others may write
// to, one who read it could put a link under such a name, to an archive the engine would add the
// package to. It is for its owner's eyes alone, also in a lock file a dead run left.
TEST_F(OutputFilesTest, TheRecordCanBeReadByItsOwnerAlone) {
  const auto mode = [this] {
    return QFileInfo(path(".pack.zip.ostrune-lock")).permissions() &
           (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
            QFileDevice::WriteOther);
  };
  OutputLock lock;
  ASSERT_EQ(lock.take(path("pack.zip")), OutputLock::Outcome::Taken);
  lock.newTemporary();
  EXPECT_EQ(mode(), QFileDevice::Permissions());
  lock.release();
  writeFile(".pack.zip.ostrune-lock", "ostrune-lock 1\nprocess 1\n");
  ASSERT_TRUE(QFile::setPermissions(path(".pack.zip.ostrune-lock"),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther));
  ASSERT_EQ(lock.take(path("pack.zip")), OutputLock::Outcome::Taken);
  EXPECT_EQ(mode(), QFileDevice::Permissions());
  lock.release();
  // One that another user made, which others may read, is not taken: its record would be his to
  // read. (Only root can give the test's file to another user.)
  if (::geteuid() == 0) {
    writeFile(".pack.zip.ostrune-lock", "");
    ASSERT_EQ(::chown(QFile::encodeName(path(".pack.zip.ostrune-lock")).constData(), 65534, 65534),
              0);
    EXPECT_EQ(lock.take(path("pack.zip")), OutputLock::Outcome::Failed);
    EXPECT_EQ(lock.errorText(), "a file of the lock file's name is not one of ours");
    EXPECT_EQ(readFile(path(".pack.zip.ostrune-lock")), "");
  }
}
#endif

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

// What a dead run's lock record names goes, with the lock; everything else stays: files of the
// user's that look like ours, a lock file without our record, and whatever a live run holds.
TEST_F(OutputFilesTest, OnlyWhatADeadRunsRecordNamesIsClearedAway) {
  // Left by a dead run: its lock file, whose record names its temporary archive, the engine's
  // temporary file of that one, and a name it noted but never made.
  writeFile(".pack.zip.ostrune-lock",
            "ostrune-lock 1\nprocess 4242\ntemporary .pack.ostrune-tmp-1.zip\n"
            "temporary .pack.ostrune-tmp-9.zip\n");
  writeFile(".pack.ostrune-tmp-1.zip", "dead");
  writeFile("..pack.ostrune-tmp-1.ostrune-tmp-2.zip", "dead");
  // Not ours, or not provably so.
  writeFile("pack.zip", "the archive");
  writeFile(".pack.ostrune-tmp-123.zip", "the user's own, named as ours");
  writeFile(".notes.ostrune-tmp-backup.txt", "the user's notes");
  writeFile(".pack.zip.123456", "someone else's temporary file");
  writeFile(".mine.zip.ostrune-lock", "the user's file, named as a lock");
  writeFile(".mine.ostrune-tmp-5.zip", "named as a temporary file of a lock that is no record");
  writeFile(".empty.zip.ostrune-lock", "");
  writeFile(".empty.ostrune-tmp-6.zip", "a lock that names nothing");
  ASSERT_TRUE(QFile::link(path("pack.zip"), path(".link.ostrune-tmp-3.zip")));
  writeFile(".link.zip.ostrune-lock", "ostrune-lock 1\ntemporary .link.ostrune-tmp-3.zip\n");
  // Alive: a run holds the lock of what the file stands for, or the file's own lock.
  OutputLock run;
  ASSERT_EQ(run.take(path("live.zip")), OutputLock::Outcome::Taken);
  const QString live = run.newTemporary();
  writeFile(QFileInfo(live).fileName(), "alive");
  writeFile("." + QFileInfo(live).completeBaseName() + ".ostrune-tmp-5.zip", "alive");
  NativeSaveFile writing;
  ASSERT_TRUE(writing.begin(at("other.zip")));
  AtomicFile settings(path("ostrn.ini"));
  ASSERT_TRUE(settings.open());
  const QStringList before = names();

  QStringList removed = removeAbandonedFilesIn(dir());
  removed.sort();
  EXPECT_EQ(removed,
            (QStringList{"..pack.ostrune-tmp-1.ostrune-tmp-2.zip", ".link.zip.ostrune-lock",
                         ".pack.ostrune-tmp-1.zip", ".pack.zip.ostrune-lock"}));
  EXPECT_EQ(names().size(), before.size() - 4) << names().join(' ').toStdString();
  EXPECT_EQ(readFile(path(".pack.ostrune-tmp-123.zip")), "the user's own, named as ours");
  EXPECT_EQ(readFile(path(".notes.ostrune-tmp-backup.txt")), "the user's notes");
  EXPECT_EQ(readFile(path(".mine.zip.ostrune-lock")), "the user's file, named as a lock");
  EXPECT_TRUE(QFileInfo(path(".link.ostrune-tmp-3.zip")).isSymLink());

  // The writers finish as if nothing had happened.
  ASSERT_TRUE(writing.write(0, "new", 3));
  EXPECT_TRUE(writing.commit());
  EXPECT_EQ(readFile(path("other.zip")), "new");
  settings.device().write("[Path]\n");
  EXPECT_TRUE(settings.flushToDisk() && settings.commit());
  EXPECT_EQ(readFile(path("ostrn.ini")), "[Path]\n");
  // Had the live run died, its lock file would be left with its record, and what it noted goes
  // next time.
  const QByteArray record = readFile(path(".live.zip.ostrune-lock"));
  EXPECT_TRUE(record.startsWith("ostrune-lock 1\n")) << record.toStdString();
  run.release();
  writeFile(".live.zip.ostrune-lock", record);
  removed = removeAbandonedFilesIn(dir());
  removed.sort();
  QStringList expected{QFileInfo(live).fileName(),
                       "." + QFileInfo(live).completeBaseName() + ".ostrune-tmp-5.zip",
                       ".live.zip.ostrune-lock"};
  expected.sort();
  EXPECT_EQ(removed, expected);
}

#ifdef Q_OS_UNIX
// A line break in the output's name cannot put a line of its own into the record: a dead run
// whose name was chosen so never gets the user's file cleared away.
TEST_F(OutputFilesTest, ANameWithALineBreakAddsNoLineToTheRecord) {
  writeFile(".notes.ostrune-tmp-backup.txt", "the user's notes");
  const QString output = path("x\ntemporary .notes.ostrune-tmp-backup.txt\ny.zip");
  const QString lockName = QFileInfo(OutputLock::lockPathOf(output)).fileName();
  OutputLock run;
  ASSERT_EQ(run.take(output), OutputLock::Outcome::Taken);
  run.newTemporary();
  const QByteArray record = readFile(path(lockName));
  run.release();
  writeFile(lockName, record);
  EXPECT_EQ(removeAbandonedFilesIn(dir()), QStringList{lockName});
  EXPECT_EQ(readFile(path(".notes.ostrune-tmp-backup.txt")), "the user's notes");
}

// A run whose folder was moved away while it worked removes its temporary files and its lock
// through the folder it opened, not by their paths, which lead nowhere now.
TEST_F(OutputFilesTest, WhatARunMadeGoesFromTheFolderItOpenedWhereverThatIsNow) {
  QDir().mkpath(path("out"));
  OutputLock lock;
  ASSERT_EQ(lock.take(path("out/pack.zip")), OutputLock::Outcome::Taken);
  const QString temporary = lock.newTemporary();
  writeFile("out/" + QFileInfo(temporary).fileName(), "a new archive");
  NativeSaveFile engine;
  ASSERT_TRUE(engine.begin(fileSystemPath(temporary)));
  ASSERT_TRUE(engine.write(0, "half", 4));
  NativeSaveFile committed;
  ASSERT_TRUE(committed.begin(at("out/other.zip")));
  ASSERT_TRUE(QDir().rename(path("out"), path("moved")));
  engine.discard();
  // The one that is committed takes its name in the folder it was begun in.
  ASSERT_TRUE(committed.write(0, "other", 5));
  EXPECT_TRUE(committed.commit());
  lock.removeTemporaries();
  lock.release();
  EXPECT_EQ(QDir(path("moved")).entryList(QDir::Files | QDir::Hidden), QStringList{"other.zip"});
}
#endif

// A lock file of that name that is no lock of ours (a file of the user's) is not taken over.
TEST_F(OutputFilesTest, AFileOfTheLockFilesNameThatIsNotOursIsLeftAlone) {
  writeFile(".pack.zip.ostrune-lock", "the user's notes");
  OutputLock lock;
  EXPECT_EQ(lock.take(path("pack.zip")), OutputLock::Outcome::Failed);
  EXPECT_EQ(lock.errorText(), "a file of the lock file's name is not one of ours");
  EXPECT_EQ(readFile(path(".pack.zip.ostrune-lock")), "the user's notes");
  // One a run killed before its record was written, and one a dead run left, are taken over.
  for (const QByteArray& left : {QByteArray(), QByteArray("ostrune-lock 1\nprocess 1\n")}) {
    writeFile(".pack.zip.ostrune-lock", left);
    EXPECT_EQ(lock.take(path("pack.zip")), OutputLock::Outcome::Taken);
    EXPECT_TRUE(readFile(path(".pack.zip.ostrune-lock")).startsWith("ostrune-lock 1\nprocess "));
    lock.release();
  }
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
