// Make Zip with the conversion to a self-extracting program, on the real engine: the engine
// writes the program itself, behind the stub and the settings block, and the zip for the trash
// alongside it. The program and that zip are byte for byte what packing a zip and converting it
// afterwards gives, and every failure leaves what the conversion after the packing leaves.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "FileSizeCap.h"
#include "IconBuilder.h"
#include "RecordingDialogs.h"
#include "StubBuilder.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "archiver/PackingProgressView.h"
#include "archiver/TZipArchiver.h"
#include "nativefile/TemporaryFiles.h"
#include "packaging/MakeZip.h"
#include "sfx/EZipArchiver.h"
#include "sfx/SfxHeader.h"
#include "sfx/SfxWriter.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

class MakeZipProgramTest : public test::TempDirTest {
 protected:
  // A progress view that notes, as the engine begins each file, the names that the files being
  // written in the output folder stand for.
  class FolderWatch : public PackingProgressView {
   public:
    explicit FolderWatch(MakeZipProgramTest& test) : test_(test) {}
    void display() override {}
    void setFileBeingZipped(const QString&) override {
      for (const QString& name : test_.folder("out")) {
        if (const std::optional<std::string> target = temporaryTargetName(name.toStdString())) {
          test_.writing.insert(QString::fromStdString(*target));
        }
      }
    }
    void setCurrentPosition(int) override {}
    void setTotalPosition(int) override {}
    void setStatusPanel(int, const QString&) override {}

   private:
    MakeZipProgramTest& test_;
  };

  void SetUp() override {
    TempDirTest::SetUp();
    QDir().mkpath(path("out"));
    zip.setProgramDir(path("program"));
    zip.setDLLDirectory(QStringLiteral(OSTRUNE_ENGINE_DIR));
    stubPath = writeFile("app/SfxStub.bin", test::StubBuilder().padTo(100000).build());
    zip.setStartDir(path("app"));
    state.AppDir = path("app");
    state.GameInstallDir = path("game");
    runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("home")));  // the test's own trash
  }
  void TearDown() override {
    QFile::remove(runtime + "/File_Id.diz");
    TempDirTest::TearDown();
  }

  void package(const QList<std::pair<QString, QByteArray>>& files) {
    state.PackageList = {};
    for (const auto& [entry, bytes] : files) {
      writeFile("game" + entry, bytes);
      state.PackageList.add(entry);
    }
  }
  MakeZip::Result pack(bool convert) {
    MakeZip::Host host;
    host.autoConvert = [convert] { return convert; };
    host.descriptionFile = [this] { return description; };
    host.stopRequested = [this] { return stopAfter >= 0 && ++asked > stopAfter; };
    host.createProgressView = [this] { return std::make_unique<FolderWatch>(*this); };
    MakeZip command(state, zip, dialogs, host);
    return command.pack(path("out/pack.zip"));
  }
  // What the conversion of the zip that pack alone wrote gives: the stub with its icon, the
  // block, and the archive with its positions moved.
  QByteArray convertedAfter(const QString& zipFile, const SfxTexts& texts, quint8 flags,
                            const SfxIcon& icon) {
    SfxWriteJob job;
    job.outputPath = path("expected.exe");
    job.stubPath = stubPath;
    job.header = *buildSfxHeader(texts, flags);
    job.icon = icon;
    job.archivePath = zipFile;
    job.readEnd = [](QIODevice& file) -> std::optional<ZipEndRecord> {
      return readEndRecord(file, QStringLiteral("pack.zip"));
    };
    EXPECT_EQ(writeSelfExtractor(job), 0);
    const QByteArray program = readFile(job.outputPath);
    QFile::remove(job.outputPath);
    return program;
  }
  QStringList folder(const QString& name) const {
    return QDir(path(name)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  QString trashed(const QString& name) const { return path("home/Trash/files/" + name); }
  // Written anew for each run, with the same time each time: the archive holds the file's time,
  // and two runs of a loaded machine may fall into two of the zip format's 2-second steps.
  void writeDescription() const {
    QFile out(runtime + "/File_Id.diz");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write("A map for Kingpin.");
    ASSERT_TRUE(out.flush());
    ASSERT_TRUE(out.setFileTime(QDateTime(QDate(2021, 7, 9), QTime(12, 34, 56)),
                                QFileDevice::FileModificationTime));
  }

  test::RecordingDialogs dialogs;
  SharedState state;
  TZipArchiver zip{dialogs};
  QString stubPath;
  QString runtime;
  bool description = false;
  int stopAfter = -1;
  int asked = 0;
  QSet<QString> writing;
};

QByteArray textLike(qsizetype size, int seed) {
  QByteArray bytes;
  while (bytes.size() < size) {
    bytes += "worldspawn brush " + QByteArray::number(seed++ * 7919 % 1000) + " ";
  }
  return bytes.left(size);
}

TEST_F(MakeZipProgramTest, TheProgramAndTheTrashedZipAreWhatTheConversionAfterThePackingGives) {
  const QByteArray icon = test::iconFile32(0x5a);
  writeFile("app/mine.ico", icon);
  struct Case {
    const char* what;
    QList<std::pair<QString, QByteArray>> files;
    QByteArray section;
    SfxTexts texts;
    quint8 flags = 0;
    bool withIcon = false;
    bool description = false;
    bool oldFiles = false;
  };
  const SfxTexts plain{"Install Kingpin Map", "", "", ""};
  const QList<std::pair<QString, QByteArray>> map{{"/main/maps/city1.bsp", textLike(5000, 1)}};
  const Case cases[] = {
      {"one small file", map, "", plain},
      {"files of several kinds",
       {{"/main/maps/city2.bsp", textLike(40000, 2)},
        {"/main/env/sky.tga", test::randomBytes(30000, 3)},
        {"/main/sound/drip.wav", test::randomBytes(9000, 4)},
        {"/main/pics/empty.pcx", {}}},
       "",
       plain},
      {"a file the engine cuts into pieces",
       {{"/main/maps/big.bsp", textLike(3 << 20, 5)}, {"/main/x.txt", "x"}},
       "",
       plain},
      {"a message, a command, a mode and an icon",
       map,
       "Caption=City\r\nMessage=Ready?\r\nMessageType=Information\r\nCommandLine=run.exe\r\n"
       "OverwriteMode=Never\r\nIcon=" +
           path("app/mine.ico").toUtf8() + "\r\n",
       {"City", "", "run.exe", QString(QChar(1)) + "Ready?"},
       0x10,
       true},
      {"the description file", map, "", plain, 0, false, true},
      {"an old zip and an old program of the names", map, "", plain, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(path("out")).removeRecursively();
    QDir(path("home")).removeRecursively();
    QDir().mkpath(path("out"));
    package(c.files);
    writeFile("app/ostrn.ini", "[SFX]\r\n" + c.section);
    description = c.description;
    if (description) {
      writeDescription();
    }
    // Pack alone, for the zip and for the program that converting it gives.
    ASSERT_TRUE(pack(false).succeeded());
    QDir(path("home")).removeRecursively();  // the description file went to the trash
    const QByteArray packed = readFile(path("out/pack.zip"));
    const QByteArray expected =
        convertedAfter(path("out/pack.zip"), c.texts, c.flags,
                       c.withIcon ? SfxIcon::loadFromFile(path("app/mine.ico")) : SfxIcon());
    QFile::remove(path("out/pack.zip"));
    if (description) {
      writeDescription();
    }
    if (c.oldFiles) {
      writeFile("out/pack.zip", "an old zip");
      writeFile("out/pack.exe", "an old program");
    }

    writing.clear();
    const MakeZip::Result result = pack(true);
    // The engine wrote the program itself.
    EXPECT_TRUE(writing.contains("pack.exe"));
    EXPECT_EQ(result.sfxResult, 0);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(dialogs.texts().value(dialogs.texts().size() - 1),
              "Files have been successfully zipped and\r\nconverted to self-extractable.");
    EXPECT_EQ(readFile(path("out/pack.exe")), expected);
    EXPECT_EQ(readFile(trashed("pack.zip")), packed);
    EXPECT_EQ(folder("out"), QStringList{"pack.exe"});
    QStringList inTrash{"pack.zip"};
    if (c.oldFiles) {
      inTrash.append("pack.exe");
    }
    if (c.description) {
      inTrash.append("File_Id.diz");
    }
    inTrash.sort();
    EXPECT_EQ(folder("home/Trash/files"), inTrash);
    if (c.oldFiles) {
      EXPECT_EQ(readFile(trashed("pack.exe")), "an old program");
    }
    EXPECT_EQ(zip.ZipFileName(), path("out/pack.exe"));
    EXPECT_EQ(zip.SFXPath, stubPath);
    test::expectArchiveValid(path("out/pack.exe"));
    test::expectArchiveValid(trashed("pack.zip"));
  }
}

// Where the program cannot be put in place, the zip stays on the disk under its name, as when
// a packed zip cannot be converted; a disk that takes no program, or a stop while packing, leaves
// every old file as it was.
TEST_F(MakeZipProgramTest, AFailureLeavesWhatTheConversionAfterThePackingLeaves) {
  package({{"/main/maps/city1.bsp", test::randomBytes(400000, 7)}});
  writeFile("app/ostrn.ini", "[SFX]\r\n");
  ASSERT_TRUE(pack(false).succeeded());
  const QByteArray packed = readFile(path("out/pack.zip"));

  // The old program cannot go to the trash (the trash's folder is a file).
  writeFile("out/pack.zip", "an old zip");
  writeFile("out/pack.exe", "an old program");
  writeFile("home", "no folder");
  MakeZip::Result result = pack(true);
  EXPECT_EQ(result.sfxResult, SfxResult::kCannotCreate);
  EXPECT_EQ(readFile(path("out/pack.zip")), packed);
  EXPECT_EQ(readFile(path("out/pack.exe")), "an old program");
  EXPECT_EQ(folder("out"), (QStringList{"pack.exe", "pack.zip"}));
  EXPECT_EQ(zip.ZipFileName(), path("out/pack.zip"));
  QFile::remove(path("home"));

  // A disk that holds the zip but not the program: the zip stays, on the disk.
  writeFile("out/pack.zip", "an old zip");
  {
    test::FileSizeCap limit(packed.size() + 20000);
    result = pack(true);
  }
  EXPECT_EQ(result.sfxResult, SfxResult::kWriteFailed);
  EXPECT_EQ(readFile(path("out/pack.zip")), packed);
  EXPECT_EQ(readFile(path("out/pack.exe")), "an old program");
  EXPECT_EQ(folder("out"), (QStringList{"pack.exe", "pack.zip"}));

  // A disk that holds neither: nothing is added, and the old files stay.
  writeFile("out/pack.zip", "an old zip");
  {
    test::FileSizeCap limit(200000);
    result = pack(true);
  }
  EXPECT_EQ(result.added, 0);
  EXPECT_FALSE(result.sfxResult.has_value());
  EXPECT_EQ(readFile(path("out/pack.zip")), "an old zip");
  EXPECT_EQ(readFile(path("out/pack.exe")), "an old program");
  EXPECT_EQ(folder("out"), (QStringList{"pack.exe", "pack.zip"}));

  // A stop while the engine packs.
  for (const int stop : {0, 3}) {
    stopAfter = stop;
    asked = 0;
    result = pack(true);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(readFile(path("out/pack.zip")), "an old zip");
    EXPECT_EQ(readFile(path("out/pack.exe")), "an old program");
    EXPECT_EQ(folder("out"), (QStringList{"pack.exe", "pack.zip"}));
  }
  EXPECT_FALSE(QFileInfo::exists(path("home/Trash")));
}

}  // namespace
}  // namespace ostrune
