// The built stub, end to end: self-extracting programs made of it run under Wine on a virtual
// X server, unattended (auto-run, no success message), so that they show no window at all.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "SfxProgramBuilder.h"
#include "TestSupport.h"
#include "ZipBuilder.h"

namespace ostrune::test {
namespace {

constexpr std::uint8_t AutoRun = 0x40;
constexpr std::uint8_t NoSuccessMsg = 0x80;
constexpr std::uint8_t Unattended = AutoRun | NoSuccessMsg;
constexpr std::uint8_t OverWriteAlways = 0x08;
constexpr std::uint8_t OverWriteNever = 0x10;
constexpr std::uint8_t NoCheckSize = 0x20;

struct WineRun {
  int exitCode = -1;
  QString errors;  // the program's standard error
};

class SfxStubWineTest : public TempDirTest {
 protected:
  static QByteArray stub() {
    QFile file(QStringLiteral(OSTRUNE_STUB_FILE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << OSTRUNE_STUB_FILE;
    return file.readAll();
  }

  // The Windows spelling of a path of this machine: Wine's drive Z: is the root.
  static QByteArray windowsPath(const QString& path) {
    return "Z:" + QFile::encodeName(path).replace('/', '\\');
  }

  // Writes the program and runs it; the package extracts into out/ of the test's folder.
  WineRun run(const QByteArray& program) {
    const QString exe = writeFile("pack.exe", program);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEPREFIX", QStringLiteral(OSTRUNE_WINE_PREFIX));
    environment.insert("WINEDEBUG", "-all");
    environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir());
    process.start(QStringLiteral(OSTRUNE_XVFB_RUN),
                  {"-a", "-s", "-screen 0 640x480x16", QStringLiteral(OSTRUNE_WINE), exe});
    EXPECT_TRUE(process.waitForStarted());
    if (!process.waitForFinished(120000)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "the program did not end: it may show a window";
    }
    WineRun result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Wine's own lines (X connections breaking when the server ends) are not the program's.
    for (const QString& line :
         QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::KeepEmptyParts)) {
      if (!line.startsWith("X connection")) {
        result.errors += line + "\n";
      }
    }
    result.errors.chop(1);
    return result;
  }

  SfxProgramBuilder unattended(std::uint8_t flags = 0) const {
    SfxProgramBuilder builder;
    builder.flags = Unattended | flags;
    builder.defaultDir = windowsPath(path("out"));
    return builder;
  }

  // Every file below the test's folder, relative to it, but the program itself.
  QStringList filesBelow() const {
    QStringList files;
    QDirIterator it(dir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = QDir(dir()).relativeFilePath(it.next());
      if (file != "pack.exe") {
        files << file;
      }
    }
    files.sort();
    return files;
  }
};

TEST_F(SfxStubWineTest, AnUnattendedPackageExtractsEveryFileByteForByte) {
  QByteArray binary;
  for (int i = 0; i < 300000; ++i) {
    binary.append(static_cast<char>((i * 31 + i / 7) % 256));
  }
  ZipBuilder::Entry unicode{"main/maps/K\xC3\xB6nig \xE2\x82\xAC.bsp", "map"};
  unicode.flags = 0x0800;
  ZipBuilder::Entry stamped{"main/readme.txt", "Read me.\r\n", 0};
  stamped.unixTime = 1300000000;
  const QByteArray zip = ZipBuilder()
                             .folder("main/")
                             .folder("main/env/")
                             .add("main/maps/city1.bsp", binary, 8)
                             .add("main/textures/walls/brick1.tga", QByteArray(5000, 't'), 0)
                             .add(unicode)
                             .add(stamped)
                             .add("main\\sound\\world\\drip.wav", "RIFF....WAVE", 8)
                             .build();
  const WineRun result = run(unattended().build(stub(), zip));
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(filesBelow(),
            (QStringList{"out/main/maps/K\u00F6nig \u20AC.bsp", "out/main/maps/city1.bsp",
                         "out/main/readme.txt", "out/main/sound/world/drip.wav",
                         "out/main/textures/walls/brick1.tga"}));
  EXPECT_EQ(readFile(path("out/main/maps/city1.bsp")), binary);
  EXPECT_EQ(readFile(path("out/main/textures/walls/brick1.tga")), QByteArray(5000, 't'));
  EXPECT_EQ(readFile(path(QString::fromUtf8("out/main/maps/K\u00F6nig \u20AC.bsp"))), "map");
  EXPECT_EQ(readFile(path("out/main/readme.txt")), "Read me.\r\n");
  EXPECT_EQ(readFile(path("out/main/sound/world/drip.wav")), "RIFF....WAVE");
  EXPECT_TRUE(QFileInfo(path("out/main/env")).isDir());
  // The times of the entries: the extended timestamp, and the builder's DOS time in local time.
  EXPECT_EQ(QFileInfo(path("out/main/readme.txt")).lastModified().toSecsSinceEpoch(), 1300000000);
  EXPECT_EQ(QFileInfo(path("out/main/maps/city1.bsp")).lastModified(),
            QDateTime(QDate(2021, 7, 9), QTime(12, 34, 56), Qt::LocalTime));
}

TEST_F(SfxStubWineTest, NamesThatClimbOutOrAreAbsoluteWriteNothingOutside) {
  const QByteArray zip = ZipBuilder()
                             .add("../evil.txt", "evil")
                             .add(QFile::encodeName(path("abs.txt")), "evil")
                             .add(windowsPath(path("drive.txt")), "evil")
                             .add("main/..\\..\\evil2.txt", "evil")
                             .add("main/good.txt", "good")
                             .build();
  const WineRun result = run(unattended().build(stub(), zip));
  EXPECT_EQ(result.exitCode, 1);
  const std::string climbs = ": refused because it climbs out of the folder with \"..\".\n";
  EXPECT_EQ(result.errors.toStdString(),
            "These files were not extracted:\n\n../evil.txt" + climbs +
                QFile::encodeName(path("abs.txt")).toStdString() +
                ": refused because it is an absolute path.\n" +
                windowsPath(path("drive.txt")).toStdString() +
                ": refused because it names a drive.\nmain/..\\..\\evil2.txt" + climbs);
  EXPECT_EQ(filesBelow(), QStringList{"out/main/good.txt"});
  EXPECT_FALSE(QFileInfo::exists(path("../evil.txt")));
}

TEST_F(SfxStubWineTest, AProgramCutShortOrDamagedIsRefusedBeforeAnythingIsWritten) {
  // Data that does not compress, so that the cut falls inside the archive, not the stub.
  QByteArray noise;
  for (std::uint32_t i = 0, x = 1; i < 100000; ++i) {
    x = x * 1103515245 + 12345;
    noise.append(static_cast<char>(x >> 24));
  }
  const QByteArray zip = ZipBuilder()
                             .add("main/first.txt", "written first if nothing were checked", 0)
                             .add("main/maps/big.bsp", noise, 8)
                             .build();
  const QByteArray program = unattended().build(stub(), zip);
  const WineRun cut = run(program.left(program.size() - 5000));
  EXPECT_EQ(cut.exitCode, 3);
  EXPECT_EQ(cut.errors,
            "This package is damaged or incomplete, perhaps because its download was cut short. "
            "Nothing has been extracted; please get the package again.\n\nDetails: the archive "
            "is cut short or damaged: its end record is missing.\n");
  EXPECT_EQ(filesBelow(), QStringList{});

  // One byte changed in the last entry's data: found by its CRC before the first is written.
  QByteArray damaged = program;
  const qsizetype data = program.indexOf("main/maps/big.bsp") + 17 + 10;
  damaged[data] = static_cast<char>(damaged[data] ^ 0x01);
  const WineRun flipped = run(damaged);
  EXPECT_EQ(flipped.exitCode, 3);
  EXPECT_TRUE(flipped.errors.contains("main/maps/big.bsp: its")) << flipped.errors.toStdString();
  EXPECT_EQ(filesBelow(), QStringList{});

  // With the check turned off the first file comes out and the damaged one is reported.
  QByteArray unchecked = unattended(NoCheckSize).build(stub(), zip);
  unchecked[data] = static_cast<char>(unchecked[data] ^ 0x01);
  const WineRun uncheckedRun = run(unchecked);
  EXPECT_EQ(uncheckedRun.exitCode, 1);
  EXPECT_TRUE(
      uncheckedRun.errors.startsWith("These files were not extracted:\n\nmain/maps/big.bsp: its"))
      << uncheckedRun.errors.toStdString();
  EXPECT_EQ(filesBelow(), QStringList{"out/main/first.txt"});
}

TEST_F(SfxStubWineTest, TheOverwriteModeDecidesAboutFilesThatExist) {
  const QByteArray zip = ZipBuilder().add("a.txt", "new a").add("b.txt", "new b").build();
  writeFile("out/a.txt", "old a");
  WineRun result = run(unattended(OverWriteNever).build(stub(), zip));
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(readFile(path("out/a.txt")), "old a");
  EXPECT_EQ(readFile(path("out/b.txt")), "new b");

  result = run(unattended(OverWriteAlways).build(stub(), zip));
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(readFile(path("out/a.txt")), "new a");

  // Confirm, with nobody to ask: the file that exists stays, and no window waits for an answer.
  writeFile("out/b.txt", "old b");
  result = run(unattended().build(stub(), zip));
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(readFile(path("out/b.txt")), "old b");
  EXPECT_EQ(filesBelow(), (QStringList{"out/a.txt", "out/b.txt"}));
}

}  // namespace
}  // namespace ostrune::test
