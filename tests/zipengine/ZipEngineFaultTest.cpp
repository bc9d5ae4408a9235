// Faults while the engine writes, and a caller that asks it to stop: the archive is written
// whole or not at all, an archive that was there stays as it was, and the caller is told.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <csignal>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "EngineHarness.h"
#include "TestSupport.h"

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
            (Strings{"Cannot write the archive: Failure to create temporary file: No such file "
                     "or directory." +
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

#ifndef _WIN32
// Lowers the limit on the size of files this process writes for its lifetime, and makes a write
// past it fail with an error instead of killing the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(ZipEngineFaultTest, AWriteThatFailsMidwayLeavesNoHalfArchive) {
  QDir().mkpath(path("out"));
  EngineCall call(request());
  {
    FileSizeLimit limit(100000);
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
    FileSizeLimit limit(100000);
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
