// Faults while the engine writes, and a caller that asks it to stop: the archive is written
// whole or not at all, an archive that was there stays as it was, and the caller is told.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "EngineHarness.h"
#include "FailingSyncs.h"
#include "FileSizeCap.h"
#include "TestSupport.h"
#include "nativefile/NativeSaveFile.h"
#include "zipengine/ZipEngine.h"

namespace ostrune::test {
namespace {

using Strings = std::vector<std::string>;

class ZipEngineFaultTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    writeFile("kingpin/main/a.txt", QByteArray("text ").repeated(1000));
    writeFile("kingpin/main/b.tga", randomBytes(300000, 2));
    writeFile("kingpin/main/c.wav", randomBytes(200000, 3));
  }
  std::string root() const { return path("kingpin").toStdString(); }
  QString archivePath() const { return path("out/pack.zip"); }
  AddRequest request(Strings specs = {"main/a.txt", "main/b.tga", "main/c.wav"}) const {
    AddRequest r;
    r.archive = archivePath().toStdString();
    r.root = root();
    r.specs = std::move(specs);
    return r;
  }
  // An archive that was there before the failed add.
  QByteArray writeOldArchive() {
    QDir().mkpath(path("out"));
    writeFile("kingpin/old.txt", "old");
    EngineCall old(request({"old.txt"}));
    EXPECT_EQ(old.run(), 1);
    return readFile(archivePath());
  }
  Strings folderContents(const QString& folder) const {
    Strings names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      names.push_back(name.toStdString());
    }
    return names;
  }
  std::string nothingAdded() const {
    return " Nothing was added to \"" + archivePath().toStdString() + "\".";
  }
};

TEST_F(ZipEngineFaultTest, AStopRequestAtAnyReportAddsNothingAndEndsTheBatch) {
  // Reports: 5, 6, then 1 and 2 for each of the three files.
  for (std::size_t stopAt : {0u, 1u, 2u, 3u, 5u, 7u}) {
    QFile::remove(archivePath());
    QDir().mkpath(path("out"));
    EngineCall call(request());
    call.stopAt = stopAt;
    EXPECT_EQ(call.run(), 0) << stopAt;
    EXPECT_FALSE(QFile::exists(archivePath())) << stopAt;
    EXPECT_EQ(folderContents(path("out")), Strings{}) << stopAt;
    EXPECT_EQ(call.messages(), (Strings{"Stopped on request." + nothingAdded()})) << stopAt;
    EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageCancelled})) << stopAt;
    ASSERT_FALSE(call.reports.empty());
    EXPECT_EQ(call.reports.back().action, EngineActionBatchEnd) << stopAt;
    // Nothing is reported after the stop but the message and the batch's end.
    EXPECT_EQ(call.reports.size(), stopAt + 3) << stopAt;
  }
}

TEST_F(ZipEngineFaultTest, AStopRequestAtAPlanningReportEndsThePlanningThere) {
  QDir().mkpath(path("out"));
  EngineCall call(request({"main/gone1.txt", "main/gone2.txt", "main/a.txt", "main/gone3.txt"}));
  call.stopAt = 0;  // at the first "Not found"
  EXPECT_EQ(call.run(), 0);
  EXPECT_FALSE(QFile::exists(archivePath()));
  EXPECT_EQ(call.messages(),
            (Strings{"Not found: \"main/gone1.txt\".", "Stopped on request." + nothingAdded()}));
  ASSERT_FALSE(call.reports.empty());
  EXPECT_EQ(call.reports.back().action, EngineActionBatchEnd);
}

TEST_F(ZipEngineFaultTest, AStopRequestLeavesAnExistingArchiveAsItWas) {
  const QByteArray old = writeOldArchive();
  EngineCall call(request());
  call.stopAt = 5;  // at the second file
  EXPECT_EQ(call.run(), 0);
  EXPECT_EQ(readFile(archivePath()), old);
  EXPECT_EQ(folderContents(path("out")), (Strings{"pack.zip"}));
}

TEST_F(ZipEngineFaultTest, TheArchiveFolderMissingIsReported) {
  EngineCall call(request());
  EXPECT_EQ(call.run(), 0);
  EXPECT_EQ(call.messages(),
            (Strings{"Cannot write the archive: Cannot create a temporary file beside it: No such "
                     "file or directory." +
                     nothingAdded()}));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageArchiveFailed}));
  EXPECT_EQ(call.reports.back().action, EngineActionBatchEnd);
}

TEST_F(ZipEngineFaultTest, AnArchiveNameThatIsAFolderIsReported) {
  QDir().mkpath(archivePath());
  EngineCall call(request());
  EXPECT_EQ(call.run(), 0);
  EXPECT_EQ(call.messages(), (Strings{"The archive's name is that of a folder." + nothingAdded()}));
  EXPECT_TRUE(QFileInfo(archivePath()).isDir());
}

TEST_F(ZipEngineFaultTest, AFileThatIsNotAnArchiveIsLeftAlone) {
  writeFile("out/pack.zip", "not a zip archive at all");
  EngineCall call(request());
  EXPECT_EQ(call.run(), 0);
  EXPECT_EQ(call.messages(),
            (Strings{"Cannot open the archive: Not a zip archive." + nothingAdded()}));
  EXPECT_EQ(readFile(archivePath()), "not a zip archive at all");
}

// A save file that fails at one of its steps, the way a full disk, a failing disk or a folder
// that refuses the rename would make it fail.
class FailingSaveFile : public NativeSaveFile {
 public:
  enum class Step { Write, Sync, Replace };
  // A failing write fails once the file would reach past writableBytes.
  explicit FailingSaveFile(Step step, std::uint64_t writableBytes = 1000)
      : step_(step), writableBytes_(writableBytes) {}

 protected:
  bool writeBytes(std::uint64_t offset, const void* data, std::size_t size) override {
    // The first bytes go through, so that the failure comes midway.
    if (step_ == Step::Write && offset + size > writableBytes_) {
      setError("Write error: No space left on device");
      return false;
    }
    return NativeSaveFile::writeBytes(offset, data, size);
  }
  bool syncToDisk() override {
    if (step_ == Step::Sync) {
      setError("Cannot write it to the disk: Input/output error");
      return false;
    }
    return NativeSaveFile::syncToDisk();
  }
  bool replaceTarget() override {
    if (step_ == Step::Replace) {
      setError("Cannot put it in place: Permission denied");
      return false;
    }
    return NativeSaveFile::replaceTarget();
  }

 private:
  Step step_;
  std::uint64_t writableBytes_;
};

TEST_F(ZipEngineFaultTest, AFailureAtAnyStepOfTheSaveKeepsTheOldArchiveAndLeavesNothingBehind) {
  using Step = FailingSaveFile::Step;
  const QByteArray old = writeOldArchive();
  // The archive's writes are gathered in a buffer of 1 MiB: a disk that fills up in the first
  // megabyte fails the write of the buffer at the end, one that fills up later a write of it
  // while the entries go out.
  writeFile("kingpin/main/d.wav", randomBytes(3000000, 4));
  struct Case {
    Step step;
    std::string text;
    std::uint64_t writableBytes = 1000;
  };
  for (const Case& c : {Case{Step::Write, "Write error: No space left on device"},
                        Case{Step::Write, "Write error: No space left on device", 2000000},
                        Case{Step::Sync, "Cannot write it to the disk: Input/output error"},
                        Case{Step::Replace, "Cannot put it in place: Permission denied"}}) {
    EngineCall call(request({"main/a.txt", "main/b.tga", "main/c.wav", "main/d.wav"}));
    zipengine::ZipEngine engine(
        {}, [&] { return std::make_unique<FailingSaveFile>(c.step, c.writableBytes); });
    EXPECT_EQ(engine.exec(call.params()), 0) << c.text;
    EXPECT_EQ(call.messages(),
              (Strings{"Cannot write the archive: " + c.text + "." + nothingAdded()}));
    EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageArchiveFailed}));
    EXPECT_EQ(readFile(archivePath()), old) << c.text;
    EXPECT_EQ(folderContents(path("out")), (Strings{"pack.zip"})) << c.text;
  }
}

// The same with the engine's own save file, on a disk that fails the sync of the new archive: the
// system's sync is what tells.
TEST_F(ZipEngineFaultTest, AnArchiveWhoseSyncTheDiskFailsIsNotPutInPlace) {
  const QByteArray old = writeOldArchive();
  EngineCall call(request());
  std::int32_t added = -1;
  if (!withFailingSyncs([&] { added = call.run(); })) {
    GTEST_SKIP() << "the system cannot make a sync fail here";
  }
  EXPECT_EQ(added, 0);
  EXPECT_EQ(call.messages(), (Strings{"Cannot write the archive: Cannot write it to the disk: "
                                      "Input/output error." +
                                      nothingAdded()}));
  EXPECT_EQ(readFile(archivePath()), old);
  EXPECT_EQ(folderContents(path("out")), (Strings{"pack.zip"}));
}

// The copy for the trash that a self-extractor's add writes alongside: the new archive's bytes
// but for what stands in front of its first entry, put in place only when the archive is; a
// copy that cannot be written is given up, and the archive is written all the same.
TEST_F(ZipEngineFaultTest, TheMirrorIsTheArchiveWithoutWhatStandsInFront) {
  using Step = FailingSaveFile::Step;
  const QString mirror = path("out/copy.zip");
  const QByteArray program = QByteArray("MZ a program in front of the archive ").repeated(100);
  QByteArray emptyEnd("PK\x05\x06", 4);
  emptyEnd += QByteArray(12, '\0');
  for (int i = 0; i < 4; ++i) {
    emptyEnd += char((program.size() >> (8 * i)) & 0xFF);  // the directory's offset: its own
  }
  emptyEnd += QByteArray(2, '\0');
  struct Case {
    const char* what;
    QByteArray before;  // the file under the archive's name before the add; empty for none
    int failingFile;    // which save file made fails (1: the archive, 2: the copy), midway
    Step step;
    bool copied;
  };
  const QByteArray behind = program + emptyEnd;
  for (const Case& c : {Case{"a new archive", {}, 0, Step::Write, true},
                        Case{"behind a program", behind, 0, Step::Write, true},
                        Case{"a copy that cannot be written", behind, 2, Step::Write, false},
                        Case{"a copy that cannot be renamed", behind, 2, Step::Replace, false},
                        Case{"an archive that cannot be written", behind, 1, Step::Write, false},
                        Case{"an archive that cannot be synced", behind, 1, Step::Sync, false}}) {
    SCOPED_TRACE(c.what);
    QDir(path("out")).removeRecursively();
    QDir().mkpath(path("out"));
    if (!c.before.isEmpty()) {
      writeFile("out/pack.zip", c.before);
    }
    int made = 0;
    zipengine::ZipEngine engine({}, [&]() -> std::unique_ptr<NativeSaveFile> {
      if (++made == c.failingFile) {
        return std::make_unique<FailingSaveFile>(c.step, 200000);
      }
      return std::make_unique<NativeSaveFile>();
    });
    engine.setMirror(mirror.toStdString());
    EngineCall call(request());
    EXPECT_EQ(engine.exec(call.params()), c.failingFile == 1 ? 0 : 3);
    EXPECT_EQ(made, 2);
    const QByteArray archive = readFile(archivePath());
    if (c.failingFile == 1) {
      EXPECT_EQ(archive, c.before);
    } else {
      EXPECT_TRUE(archive.startsWith(c.before.left(program.size())));
      expectArchiveValid(archivePath());
    }
    if (c.copied) {
      EXPECT_EQ(readFile(mirror), archive.mid(c.before.isEmpty() ? 0 : program.size()));
      EXPECT_EQ(folderContents(path("out")), (Strings{"copy.zip", "pack.zip"}));
    } else {
      EXPECT_EQ(folderContents(path("out")), (Strings{"pack.zip"}));
    }
  }
}

#ifndef _WIN32
TEST_F(ZipEngineFaultTest, TheNewArchiveKeepsTheOldOnesPermissions) {
  writeOldArchive();
  namespace fs = std::filesystem;
  const fs::perms chosen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(archivePath().toStdString(), chosen);
  EngineCall call(request({"main/a.txt"}));
  EXPECT_EQ(call.run(), 1);
  EXPECT_EQ(fs::status(archivePath().toStdString()).permissions(), chosen);
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"old.txt", "main/a.txt"}));
}

TEST_F(ZipEngineFaultTest, AWriteThatFailsMidwayLeavesNoHalfArchive) {
  QDir().mkpath(path("out"));
  EngineCall call(request());
  {
    FileSizeCap limit(100000);
    EXPECT_EQ(call.run(), 0);
  }
  EXPECT_FALSE(QFile::exists(archivePath()));
  EXPECT_EQ(folderContents(path("out")), Strings{});
  EXPECT_EQ(call.messages(),
            (Strings{"Cannot write the archive: Write error: File too large." + nothingAdded()}));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageArchiveFailed}));
  EXPECT_EQ(call.reports.back().action, EngineActionBatchEnd);
}

TEST_F(ZipEngineFaultTest, AWriteThatFailsMidwayLeavesTheExistingArchiveIntact) {
  const QByteArray old = writeOldArchive();
  EngineCall call(request());
  {
    FileSizeCap limit(100000);
    EXPECT_EQ(call.run(), 0);
  }
  EXPECT_EQ(readFile(archivePath()), old);
  EXPECT_EQ(folderContents(path("out")), (Strings{"pack.zip"}));
  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"old.txt"}));
}
#endif

}  // namespace
}  // namespace ostrune::test
