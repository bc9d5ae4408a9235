// The archive component's conversion into a self-extracting program: its refusals and their
// messages in order, the stub search, the names, the trash, the directory read of the new
// program, and the empty program that an add to a new ".exe" starts from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FakeEngine.h"
#include "IconBuilder.h"
#include "RecordingDialogs.h"
#include "StubBuilder.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archiver/TZipArchiver.h"
#include "nativefile/TemporaryFiles.h"
#include "sfx/SfxHeader.h"
#include "ui/BusyCursor.h"

namespace ostrune {
namespace {

using test::StubBuilder;
using test::ZipBuilder;

class CountingCursor : public BusyCursor {
 public:
  void show() override { ++shown; }
  void restore() override { ++restored; }
  int shown = 0;
  int restored = 0;
};

class MakeSelfExtractorTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The trash is the test's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("home")));
    for (const char* folder : {"start", "program", "out", "elsewhere"}) {
      QDir().mkpath(path(folder));
    }
    zip.setStartDir(path("start"));
    zip.setProgramDir(path("program"));
    zip.setBusyCursor(&cursor);
    stub = StubBuilder().padTo(40000).build();
    writeFile("start/SfxStub.bin", stub);
    archive = ZipBuilder()
                  .add("main/maps/city1.bsp", QByteArray(3000, 'b'), 0)
                  .add("main/env/citybk.tga", QByteArray(200, 't'))
                  .add("main/sound/world/drip.wav", "RIFF")
                  .build();
    zipPath = writeFile("out/pack.ZIP", archive);
  }

  // The component set up as Make Zip leaves it: the archive read, the caption of the
  // settings' default.
  void readArchive() {
    zip.setZipFileName(zipPath);
    zip.SFXCaption = QStringLiteral("Install Kingpin Map");
    dialogs.clear();
    cursor.shown = cursor.restored = 0;
  }
  QByteArray trashed(const QString& name) { return readFile(path("home/Trash/files/") + name); }

  test::RecordingDialogs dialogs;
  TZipArchiver zip{dialogs};
  CountingCursor cursor;
  QByteArray stub;
  QByteArray archive;
  QString zipPath;
};

TEST_F(MakeSelfExtractorTest, AZipBecomesAProgramOfTheSameNameAndGoesToTheTrash) {
  readArchive();
  ASSERT_EQ(zip.MakeSelfExtractor(), 0);
  EXPECT_TRUE(dialogs.shown().empty());
  const QString program = path("out/pack.exe");
  const QByteArray written = readFile(program);
  EXPECT_EQ(written.left(40000), stub);
  EXPECT_EQ(written.mid(40000, 32), *buildSfxHeader({"Install Kingpin Map", "", "", ""}, 0x00));
  EXPECT_EQ(written.size(), archive.size() + 40032);
  // The zip is in the trash, and the component now names the program and has read it.
  EXPECT_FALSE(QFileInfo::exists(zipPath));
  EXPECT_EQ(trashed("pack.ZIP"), archive);
  EXPECT_EQ(zip.ZipFileName(), program);
  EXPECT_EQ(zip.ArchivePath, program);
  EXPECT_EQ(zip.ZipContents.size(), 3);
  EXPECT_EQ(zip.FirstEntryOffset, 40032);
  EXPECT_FALSE(zip.OffsetMismatch);
  // The stub found is kept for the next time.
  EXPECT_EQ(zip.SFXPath, path("start/SfxStub.bin"));
  EXPECT_EQ(cursor.shown, 1);
  EXPECT_EQ(cursor.restored, 1);
}

// The program is written under a temporary name of our kind beside its own, which the caller is
// told as soon as it is made and before anything is written to it, so that a run that dies
// while it converts leaves nothing that the next one cannot clear away.
TEST_F(MakeSelfExtractorTest, TheTemporaryProgramIsToldAsSoonAsItIsMade) {
  readArchive();
  QStringList made;
  TZipArchiver::Request request;
  request.temporaryMade = [&](const QString& temporary) {
    made.append(
        QFileInfo(temporary).absolutePath() + ' ' +
        QString::fromStdString(
            temporaryTargetName(QFileInfo(temporary).fileName().toStdString()).value_or("none")) +
        ' ' + QString::number(QFileInfo(temporary).size()));
  };
  ASSERT_EQ(zip.MakeSelfExtractor(request), 0);
  EXPECT_EQ(made, QStringList{path("out") + " pack.exe 0"});
}

TEST_F(MakeSelfExtractorTest, AnOldProgramOfTheNameGoesToTheTrashOnlyForAWholeNewOne) {
  writeFile("out/pack.exe", "old program");
  readArchive();
  zip.SFXOverWriteMode = OvrNever;
  ASSERT_EQ(zip.MakeSelfExtractor(), 0);
  EXPECT_EQ(trashed("pack.exe"), "old program");
  EXPECT_EQ(readFile(path("out/pack.exe")).at(40000 + 3), '\x10');  // the flags of OvrNever

  // With a folder standing in the trash's place, the old program cannot go: it stays, and so
  // does the zip.
  writeFile("out/pack.exe", "old program");
  zipPath = writeFile("out/pack.zip", archive);
  QDir(path("home")).removeRecursively();
  writeFile("home", "a file where the trash folder would be");
  readArchive();
  EXPECT_EQ(zip.MakeSelfExtractor(), -1);
  EXPECT_EQ(readFile(path("out/pack.exe")), "old program");
  EXPECT_EQ(readFile(zipPath), archive);
  EXPECT_EQ(zip.ZipFileName(), zipPath);
}

TEST_F(MakeSelfExtractorTest, RefusalsComeInOrderWithTheirMessages) {
  struct Case {
    const char* what;
    std::function<void(TZipArchiver&)> set;
    QString message;
  } cases[] = {
      {"no archive", [this](TZipArchiver& z) { z.setZipFileName(path("out/none.zip")); },
       "No archive: its name is empty or the file does not exist (10102)."},
      // A text that is too long is told before a missing stub.
      {"a caption of 256 characters",
       [this](TZipArchiver& z) {
         QFile::remove(path("start/SfxStub.bin"));
         z.SFXCaption = QString(256, 'c');
       },
       "A text of the self-extractor is longer than 255 characters (10801).\r\n"
       "SFXCaption + SFXDefaultDir + SFXCommandLine + SFXMessage = 269"},
      {"no stub", [this](TZipArchiver&) { QFile::remove(path("start/SfxStub.bin")); },
       "The self-extractor stub SfxStub.bin was not found (10802)."},
      {"a name that does not end in .zip",
       [this](TZipArchiver& z) { z.setZipFileName(writeFile("out/pack.zip.bak", archive)); },
       "Only an archive whose name ends in .zip can be converted to a self-extracting program "
       "(10803)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("start/SfxStub.bin", stub);
    readArchive();
    c.set(zip);
    dialogs.clear();
    const QStringList before = QDir(path("out")).entryList(QDir::Files);
    EXPECT_EQ(zip.MakeSelfExtractor(), -9);
    EXPECT_EQ(dialogs.texts(), QStringList{c.message});
    EXPECT_EQ(dialogs.shown().front().caption, "Ostrune v1.5");
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), before);  // no file changed
    EXPECT_EQ(cursor.shown, cursor.restored);
  }
  // 255 characters fit.
  writeFile("start/SfxStub.bin", stub);
  readArchive();
  zip.SFXCaption = QString(255, 'c');
  EXPECT_EQ(zip.MakeSelfExtractor(), 0);
  EXPECT_EQ(readFile(path("out/pack.exe")).mid(40000 + 6, 3), QByteArray("\x0c\x01\xff", 3));
}

TEST_F(MakeSelfExtractorTest, TheStubIsFoundWhereTheProgramStartedNotWhereTheWorkingDirectoryIs) {
  // The folder pickers moved the working directory; a stub there is not taken.
  QFile::remove(path("start/SfxStub.bin"));
  writeFile("elsewhere/SfxStub.bin", "not a stub");
  QDir::setCurrent(path("elsewhere"));
  readArchive();
  EXPECT_EQ(zip.MakeSelfExtractor(), -9);
  EXPECT_EQ(dialogs.texts(),
            QStringList{"The self-extractor stub SfxStub.bin was not found (10802)."});
  EXPECT_EQ(zip.SFXPath, "SfxStub.bin");  // a failed search keeps the setting

  // Found in the program's folder, under any letter case.
  writeFile("program/SFXSTUB.BIN", stub);
  dialogs.clear();
  EXPECT_EQ(zip.MakeSelfExtractor(), 0);
  EXPECT_EQ(zip.SFXPath, path("program/SFXSTUB.BIN"));
  QDir::setCurrent(dir());
}

TEST_F(MakeSelfExtractorTest, AnIconThatDoesNotFitLeavesTheZipAlone) {
  readArchive();
  zip.SFXIcon = *SfxIcon::fromBytes(test::iconFile({{16, 16, 4}}));
  EXPECT_EQ(zip.MakeSelfExtractor(), -12);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(readFile(zipPath), archive);
  EXPECT_FALSE(QFileInfo::exists(path("out/pack.exe")));
  EXPECT_EQ(zip.ZipFileName(), zipPath);

  zip.SFXIcon = *SfxIcon::fromBytes(test::iconFile32(0x5a));
  EXPECT_EQ(zip.MakeSelfExtractor(), 0);
  EXPECT_EQ(readFile(path("out/pack.exe")).mid(StubBuilder().iconImagePosition(), 744),
            test::iconFile32(0x5a).mid(22));
}

TEST_F(MakeSelfExtractorTest, DataAfterTheArchiveIsToldOfAndLeftOut) {
  zipPath = writeFile("out/pack.zip", archive + "trailing bytes");
  readArchive();
  EXPECT_EQ(zip.MakeSelfExtractor(), 0);
  EXPECT_EQ(dialogs.texts(),
            QStringList{"The archive is followed by data that does not belong to it (10204)."});
  EXPECT_EQ(readFile(path("out/pack.exe")).size(), 40000 + 32 + archive.size());
}

TEST_F(MakeSelfExtractorTest, FilesForANewProgramGoIntoAnEmptySelfExtractorFirst) {
  test::FakeEngine engine;
  zip.setDLLDirectory(test::fakeEngineDirectory());
  const QString program = path("out/setup.EXE");
  zip.setZipFileName(program);
  zip.SFXCaption = QStringLiteral("Install Kingpin Map");
  zip.FSpecArgs = {QStringLiteral("a.bsp")};
  zip.AddFiles();
  EXPECT_TRUE(dialogs.shown().empty());
  ASSERT_EQ(engine.onlyAdd().zipFileName, program.toStdString());
  const QByteArray written = readFile(program);
  ASSERT_EQ(written.size(), 40000 + 32 + 22);
  EXPECT_EQ(written.left(40000), stub);
  EXPECT_EQ(ZipBuilder::statedDirectoryOffset(written), 40032u);
  EXPECT_FALSE(zip.MakingEmptySfx);

  // Without a stub, the add ends there.
  QFile::remove(program);
  QFile::remove(path("start/SfxStub.bin"));
  zip.setZipFileName(program);
  zip.FSpecArgs = {QStringLiteral("a.bsp")};
  zip.AddFiles();
  EXPECT_EQ(dialogs.texts(),
            (QStringList{"The self-extractor stub SfxStub.bin was not found (10802).",
                         "Cannot create the empty self-extracting program to add the files to "
                         "(10304).\nResult: -9"}));
  EXPECT_EQ(zip.FSpecArgs, QStringList{"a.bsp"});
  EXPECT_EQ(engine->adds.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(program));
}

}  // namespace
}  // namespace ostrune
