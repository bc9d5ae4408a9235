// The built stub, end to end: self-extracting programs made as the program makes them (files
// packed by the zip engine through the archive component, then turned into a program by its
// MakeSelfExtractor) run under Wine on a virtual X server, unattended (auto-run, no success
// message), so that they show no window at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <functional>

#include "BspBuilder.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "ZipBuilder.h"
#include "archiver/TZipArchiver.h"
#include "formats/ByteReader.h"
#include "formats/ZipEntry.h"
#include "sfx/ZipDirectory.h"

namespace ostrune::test {
namespace {

struct WineRun {
  int exitCode = -1;
  QString errors;  // the program's standard error
};

// Bytes that compress, but not to nothing.
QByteArray patterned(int size) {
  QByteArray bytes;
  for (int i = 0; i < size; ++i) {
    bytes.append(static_cast<char>((i * 31 + i / 7) % 256));
  }
  return bytes;
}

class SfxStubWineTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The engine is found next to the test programs, as it lies next to the program.
    zip.setProgramDir(QCoreApplication::applicationDirPath());
    zip.setStartDir(dir());
    zip.SFXPath = QStringLiteral(OSTRUNE_STUB_FILE);
    // The converted zip is deleted for good rather than left in the user's trash.
    zip.HowToDelete = htdFinal;
    zip.SFXOptions = SFXCheckSize | SFXAutoRun | SFXNoSuccessMsg;
    zip.SFXDefaultDir = windowsPath(path("out"));
  }

  // The Windows spelling of a path of this machine: Wine's drive Z: is the root.
  static QString windowsPath(const QString& path) {
    return QStringLiteral("Z:") + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
  }

  // Packs the files of entries (package entries, below game/) into pack.zip as Make Zip does,
  // and turns it into pack.exe.
  QString package(const QStringList& entries) {
    zip.setZipFileName(path("pack.zip"));
    zip.setRootDir(path("game"));
    zip.AddCompLevel = 9;
    zip.AddOptions |= AddDirNames;
    zip.FSpecArgs = entries;
    zip.AddFiles();
    EXPECT_EQ(zip.AddedCount(), entries.size());
    return convert();
  }

  // Turns the archive that the component names into pack.exe beside it, which unzip then tests
  // unless the archive is meant to be damaged.
  QString convert(bool sound = true) {
    EXPECT_EQ(zip.MakeSelfExtractor(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{});
    const QString exe = path("pack.exe");
    EXPECT_EQ(zip.ZipFileName(), exe);
    EXPECT_FALSE(QFileInfo::exists(path("pack.zip")));
    if (sound) {
      const ToolResult test = runTool("unzip", {"-t", exe}, dir());
      EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
    }
    return exe;
  }

  // Runs the program, which extracts into out/ of the test's folder; extra holds variables to
  // add to its environment (a WINEDLLOVERRIDES there adds to the prefix's own). With keys, the
  // windows that the program shows are answered one key each, in order, as a user at the
  // keyboard would: each window of the package's caption is waited for, given the focus and
  // sent its key, and the next key waits until that window has gone.
  WineRun run(const QString& exe, const QProcessEnvironment& extra = {},
              const QStringList& keys = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert("WINEPREFIX", QStringLiteral(OSTRUNE_WINE_PREFIX));
    environment.insert("WINEDEBUG", "-all");
    const QString overrides = extra.value("WINEDLLOVERRIDES");
    environment.insert("WINEDLLOVERRIDES",
                       "mscoree,mshtml=" + (overrides.isEmpty() ? "" : ";" + overrides));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir());
    // xvfb-run -a takes the first display number without a lock file from where it starts; two
    // runs that start at once from the same number (test runs of several build folders, side by
    // side) can end on one server, whose cookie only one of them holds. Each process starts
    // its search at a number of its own.
    const QString firstDisplay = QString::number(100 + QCoreApplication::applicationPid() % 20000);
    QStringList arguments = {"-a", "-n", firstDisplay, "-s", "-screen 0 640x480x16"};
    if (keys.isEmpty()) {
      arguments << QStringLiteral(OSTRUNE_WINE) << exe;
    } else {
      const QString caption = zip.SFXCaption.isEmpty() ? "Self-extracting archive" : zip.SFXCaption;
      arguments << "sh"
                << "-c" << AnsweringScript << "sh" << QStringLiteral(OSTRUNE_WINE) << exe << caption
                << keys;
    }
    process.start(QStringLiteral(OSTRUNE_XVFB_RUN), arguments);
    EXPECT_TRUE(process.waitForStarted());
    if (!process.waitForFinished(120000)) {
      // The prefix's programs end first, so that the virtual X server and every helper of the
      // run end with them.
      endProgramsOfThePrefix();
      if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
      }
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

  // Starts the program ($1 $2) and answers its windows (caption $3) with the keys that follow.
  // Every wait ends when the program does, so that the script never outlives it.
  static constexpr const char* AnsweringScript = R"(
"$1" "$2" & program=$!
caption=$3
shift 3
for key in "$@"; do
  window=
  while [ -z "$window" ] && kill -0 "$program" 2>/dev/null; do
    sleep 0.2
    window=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1)
  done
  [ -n "$window" ] || break
  sleep 0.5
  xdotool windowfocus "$window" 2>/dev/null
  sleep 0.2
  xdotool key --clearmodifiers "$key" 2>/dev/null
  while kill -0 "$program" 2>/dev/null && xwininfo -id "$window" 2>/dev/null | grep -q IsViewable
  do
    sleep 0.1
  done
done
wait "$program"
)";

  // Runs the prefix's server with the arguments; false when it did not end in time.
  static bool wineserver(const QStringList& arguments, int milliseconds) {
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEPREFIX", QStringLiteral(OSTRUNE_WINE_PREFIX));
    server.setProcessEnvironment(environment);
    server.start(QStringLiteral("wineserver"), arguments);
    if (server.waitForFinished(milliseconds)) {
      return true;
    }
    server.kill();
    server.waitForFinished();
    return false;
  }

  static void endProgramsOfThePrefix() { wineserver({"-k"}, 20000); }

  // Waits until every program that the last run started has ended, so that what they wrote is
  // there to be read: the package does not wait for the command it starts, and the prefix's
  // server ends when every program of the prefix has.
  static void waitForStartedPrograms() {
    if (!wineserver({"--wait"}, 60000)) {
      endProgramsOfThePrefix();
      ADD_FAILURE() << "a program that the package started did not end";
    }
  }

  // The byte offset of the data of an entry of pack.exe, which the component has read.
  qsizetype dataOffset(const QByteArray& program, const QString& entry) const {
    for (const ZipDirectoryEntry& e : zip.ZipContents) {
      if (e.name == entry) {
        const auto at = static_cast<qsizetype>(e.localHeaderOffset);
        const formats::ByteReader local(program);
        return at + 30 + local.u16le(at + 26) + local.u16le(at + 28);
      }
    }
    ADD_FAILURE() << "no entry " << entry.toStdString();
    return 0;
  }

  // Every file below the test's folder, relative to it, but the program and the package's
  // sources in game/.
  QStringList filesBelow() const {
    QStringList files;
    QDirIterator it(dir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = QDir(dir()).relativeFilePath(it.next());
      if (file != "pack.exe" && !file.startsWith("game/")) {
        files << file;
      }
    }
    files.sort();
    return files;
  }

  // The marker program (tests/stub/marker) copied to a file of the test's folder or to an
  // absolute path; returns its path.
  QString plant(const QString& relativeOrAbsolute) const {
    const QString to =
        QDir::isAbsolutePath(relativeOrAbsolute) ? relativeOrAbsolute : path(relativeOrAbsolute);
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(QStringLiteral(OSTRUNE_MARKER_PROGRAM), to)) << to.toStdString();
    return to;
  }
  static QByteArray markerProgram() { return readFile(QStringLiteral(OSTRUNE_MARKER_PROGRAM)); }
  // What the copy of the marker program at path wrote when it ran: the lines "program=",
  // "folder=" and "command="; empty when it did not run.
  // Called after waitForStartedPrograms().
  static QString markerOf(const QString& program) {
    return QString::fromUtf8(readFile(program + ".ran"));
  }

  static void writeAbsolute(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(bytes);
  }

  // The Wine prefix's own folders.
  static QString prefixPath(const QString& relative) {
    return QStringLiteral(OSTRUNE_WINE_PREFIX "/") + relative;
  }
  // The desktop of the prefix's user.
  static QString prefixDesktop() {
    QStringList users =
        QDir(prefixPath("drive_c/users")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    users.removeAll("Public");
    EXPECT_EQ(users.size(), 1) << users.join(' ').toStdString();
    return prefixPath("drive_c/users/" + users.value(0) + "/Desktop");
  }
  // Runs a console program of Wine's in the prefix ("reg", say).
  static void wine(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEPREFIX", QStringLiteral(OSTRUNE_WINE_PREFIX));
    environment.insert("WINEDEBUG", "-all");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OSTRUNE_WINE), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << arguments.join(' ').toStdString() << process.readAllStandardError().toStdString();
  }

  RecordingDialogs dialogs;
  TZipArchiver zip{dialogs};
};

// Runs an action when the test ends, however it ends: to take away what a test puts into the
// shared Wine prefix.
class AtEnd {
 public:
  explicit AtEnd(std::function<void()> action) : action_(std::move(action)) {}
  ~AtEnd() { action_(); }
  AtEnd(const AtEnd&) = delete;
  AtEnd& operator=(const AtEnd&) = delete;

 private:
  std::function<void()> action_;
};

void removePath(const QString& path) {
  if (QFileInfo(path).isDir()) {
    QDir(path).removeRecursively();
  } else {
    QFile::remove(path);
    QFile::remove(path + ".ran");
  }
}

TEST_F(SfxStubWineTest, APackageOfMakeZipExtractsEveryFileByteForByte) {
  const QByteArray binary = patterned(300000);
  const QString unicode = QString::fromUtf8("main/maps/K\u00F6nig \u20AC.bsp");
  const struct File {
    QString name;
    QByteArray bytes;
  } files[] = {
      {"main/maps/city1.bsp", binary},
      {"main/maps/big.bsp", randomBytes(70000, 1)},
      {unicode, "map"},
      {"main/textures/walls/brick1.tga", QByteArray(5000, 't')},
      {"main/pics/logo.png", QByteArray(3000, 'p')},  // stored for its suffix
      {"main/readme.txt", "Read me.\r\n"},
      {"main/sound/world/drip.wav", "RIFF....WAVE"},
      {"main/empty.cfg", ""},
  };
  QStringList entries;
  QStringList extracted;
  for (const File& file : files) {
    writeFile("game/" + file.name, file.bytes);
    entries << "/" + file.name;
    extracted << "out/" + file.name;
  }
  extracted.sort();
  // An even number of seconds, which the DOS time of the entry holds exactly.
  const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1300000000);
  {
    QFile readme(path("game/main/readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadWrite));
    ASSERT_TRUE(readme.setFileTime(stamp, QFileDevice::FileModificationTime));
  }
  // The program's own icon in place of the stub's.
  zip.SFXIcon = SfxIcon::loadFromFile(QStringLiteral(OSTRUNE_DATA_DIR "/ostrn.ico"));
  const QString exe = package(entries);
  QStringList names;
  for (const QString& entry : entries) {
    names << entry.mid(1);
  }
  names.sort();
  QStringList listed = checkedArchiveEntries(exe);
  listed.sort();
  EXPECT_EQ(listed, names);

  const WineRun result = run(exe);
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(filesBelow(), extracted);
  for (const File& file : files) {
    EXPECT_EQ(readFile(path("out/" + file.name)), file.bytes) << file.name.toStdString();
  }
  EXPECT_EQ(QFileInfo(path("out/main/readme.txt")).lastModified(), stamp);
}

// Entries of every kind the stub knows, which the engine does not write: folders, a name with a
// backslash, a name flagged as UTF-8, an extended timestamp.
TEST_F(SfxStubWineTest, AnArchiveOfEveryKindOfEntryExtractsEveryFileByteForByte) {
  const QByteArray binary = patterned(300000);
  ZipBuilder::Entry unicode{"main/maps/K\xC3\xB6nig \xE2\x82\xAC.bsp", "map"};
  unicode.flags = 0x0800;
  ZipBuilder::Entry stamped{"main/readme.txt", "Read me.\r\n", 0};
  stamped.unixTime = 1300000000;
  writeFile("pack.zip", ZipBuilder()
                            .folder("main/")
                            .folder("main/env/")
                            .add("main/maps/city1.bsp", binary, 8)
                            .add("main/textures/walls/brick1.tga", QByteArray(5000, 't'), 0)
                            .add(unicode)
                            .add(stamped)
                            .add("main\\sound\\world\\drip.wav", "RIFF....WAVE", 8)
                            .build());
  zip.setZipFileName(path("pack.zip"));
  const WineRun result = run(convert());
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

// The engine refuses such names itself, so the archive comes from elsewhere; the component
// converts it all the same.
TEST_F(SfxStubWineTest, NamesThatClimbOutOrAreAbsoluteWriteNothingOutside) {
  const QByteArray absolute = QFile::encodeName(path("abs.txt"));
  const QByteArray drive = windowsPath(path("drive.txt")).toUtf8();
  writeFile("pack.zip", ZipBuilder()
                            .add("../evil.txt", "evil")
                            .add(absolute, "evil")
                            .add(drive, "evil")
                            .add("main/..\\..\\evil2.txt", "evil")
                            .add("main/good.txt", "good")
                            .build());
  zip.setZipFileName(path("pack.zip"));
  const WineRun result = run(convert());
  EXPECT_EQ(result.exitCode, 1);
  const std::string climbs = ": refused because it climbs out of the folder with \"..\".\n";
  EXPECT_EQ(result.errors.toStdString(),
            "These files were not extracted:\n\n../evil.txt" + climbs + absolute.toStdString() +
                ": refused because it is an absolute path.\n" + drive.toStdString() +
                ": refused because it names a drive.\nmain/..\\..\\evil2.txt" + climbs);
  EXPECT_EQ(filesBelow(), QStringList{"out/main/good.txt"});
  EXPECT_FALSE(QFileInfo::exists(path("../evil.txt")));
}

TEST_F(SfxStubWineTest, AProgramCutShortOrDamagedIsRefusedBeforeAnythingIsWritten) {
  writeFile("game/main/first.txt", "written first if nothing were checked");
  // Bytes that do not compress, so that the cut falls inside the archive and not in the stub.
  writeFile("game/main/maps/big.bsp", randomBytes(100000, 2));
  const QStringList entries{"/main/first.txt", "/main/maps/big.bsp"};
  const QByteArray program = readFile(package(entries));
  const QString exe = path("pack.exe");
  writeFile("pack.exe", program.left(program.size() - 5000));
  const WineRun cut = run(exe);
  EXPECT_EQ(cut.exitCode, 3);
  EXPECT_EQ(cut.errors,
            "This package is damaged or incomplete, perhaps because its download was cut short. "
            "Nothing has been extracted; please get the package again.\n\nDetails: the archive "
            "is cut short or damaged: its end record is missing.\n");
  EXPECT_EQ(filesBelow(), QStringList{});

  // One byte changed in the last entry's data: found by its CRC before the first is written.
  QByteArray damaged = program;
  const qsizetype data = dataOffset(program, "main/maps/big.bsp") + 10;
  damaged[data] = static_cast<char>(damaged[data] ^ 0x01);
  writeFile("pack.exe", damaged);
  const WineRun flipped = run(exe);
  EXPECT_EQ(flipped.exitCode, 3);
  EXPECT_TRUE(flipped.errors.contains("main/maps/big.bsp: its")) << flipped.errors.toStdString();
  EXPECT_EQ(filesBelow(), QStringList{});

  // With the check turned off the first file comes out and the damaged one is reported.
  zip.SFXOptions &= ~SFXOpts(SFXCheckSize);
  QByteArray unchecked = readFile(package(entries));
  const qsizetype uncheckedData = dataOffset(unchecked, "main/maps/big.bsp") + 10;
  unchecked[uncheckedData] = static_cast<char>(unchecked[uncheckedData] ^ 0x01);
  writeFile("pack.exe", unchecked);
  const WineRun uncheckedRun = run(exe);
  EXPECT_EQ(uncheckedRun.exitCode, 1);
  EXPECT_TRUE(
      uncheckedRun.errors.startsWith("These files were not extracted:\n\nmain/maps/big.bsp: its"))
      << uncheckedRun.errors.toStdString();
  EXPECT_EQ(filesBelow(), QStringList{"out/main/first.txt"});
}

TEST_F(SfxStubWineTest, TheOverwriteModeDecidesAboutFilesThatExist) {
  writeFile("game/a.txt", "new a");
  writeFile("game/b.txt", "new b");
  const QStringList entries{"/a.txt", "/b.txt"};
  writeFile("out/a.txt", "old a");
  zip.SFXOverWriteMode = OvrNever;
  WineRun result = run(package(entries));
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(readFile(path("out/a.txt")), "old a");
  EXPECT_EQ(readFile(path("out/b.txt")), "new b");

  zip.SFXOverWriteMode = OvrAlways;
  result = run(package(entries));
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(readFile(path("out/a.txt")), "new a");

  // Confirm, with nobody to ask: the file that exists stays, and no window waits for an answer.
  writeFile("out/b.txt", "old b");
  zip.SFXOverWriteMode = OvrConfirm;
  result = run(package(entries));
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(readFile(path("out/b.txt")), "old b");
  EXPECT_EQ(filesBelow(), (QStringList{"out/a.txt", "out/b.txt"}));
}

// Windows would look for a program named without a folder beside the installer first, in the
// Downloads folder where anyone's hello.exe may lie; the package's command finds the one it has
// just extracted, starts it by its full path in the extraction folder, and passes the argument.
TEST_F(SfxStubWineTest, TheCommandRunsTheExtractedProgramNeverOnePlantedBesideTheInstaller) {
  writeFile("game/hello.exe", markerProgram());
  writeFile("game/Read me.txt", "read me");
  zip.SFXCommandLine = QStringLiteral("hello.exe|><Read me.txt");
  const QString exe = package({"/hello.exe", "/Read me.txt"});
  const QString out = windowsPath(path("out"));
  const QString ran = QStringLiteral(
                          "program=%1\\hello.exe\nfolder=%1\ncommand=\"%1\\hello.exe\" "
                          "\"%1\\Read me.txt\"\nargument=%1\\Read me.txt\n")
                          .arg(out);
  // Nothing planted: the extracted copy runs (Windows' own search gave "File not found").
  WineRun result = run(exe);
  waitForStartedPrograms();
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(markerOf(path("out/hello.exe")), ran);

  QDir(path("out")).removeRecursively();
  plant("hello.exe");
  result = run(exe);
  waitForStartedPrograms();
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(markerOf(path("out/hello.exe")), ran);
  EXPECT_EQ(markerOf(path("hello.exe")), "");
}

// The system's programs come from the system folder and the Windows folder, never from beside
// the installer; the Part's own example runs the system's Notepad.
TEST_F(SfxStubWineTest, ACommandOfTheSystemRunsTheSystemsProgramNotOnePlantedBesideTheInstaller) {
  writeFile("game/Readme.txt", "read me");
  const QString system = prefixPath("drive_c/windows/system32/ostrune-marker.exe");
  const AtEnd removeSystem([&system] { removePath(system); });
  plant(system);
  const struct Case {
    QString command;
    QString planted;
    QString started;  // the marker program that must run; none for Notepad
  } cases[] = {
      {"notepad.exe|><Readme.txt", "notepad.exe", ""},
      {"ostrune-marker.exe", "ostrune-marker.exe", system},
      {"ostrune-marker", "ostrune-marker.exe", system},
  };
  for (const Case& c : cases) {
    zip.SFXCommandLine = c.command;
    plant(c.planted);
    QDir(path("out")).removeRecursively();
    const WineRun result = run(package({"/Readme.txt"}));
    waitForStartedPrograms();
    EXPECT_EQ(result.exitCode, 0) << c.command.toStdString() << result.errors.toStdString();
    EXPECT_EQ(result.errors, "") << c.command.toStdString();
    EXPECT_EQ(markerOf(path(c.planted)), "") << c.command.toStdString();
    if (!c.started.isEmpty()) {
      EXPECT_TRUE(markerOf(c.started).startsWith("program=")) << c.command.toStdString();
      QFile::remove(c.started + ".ran");
    }
  }
}

// A folder of PATH may be anyone's (installers of other programs add theirs): a program found
// there is started only after a question whose default is No, and never unattended. A program
// found nowhere is reported with every place that was searched.
TEST_F(SfxStubWineTest, AProgramFoundThroughPathIsAskedAboutAndNotStartedUnattended) {
  writeFile("game/readme.txt", "read me");
  const QString tool = plant("pathdir/argvx.exe");
  QProcessEnvironment searchPath;
  searchPath.insert("WINEPATH", windowsPath(QFileInfo(tool).path()));
  zip.SFXCommandLine = "argvx.exe";
  zip.SFXOverWriteMode = OvrAlways;
  WineRun result = run(package({"/readme.txt"}), searchPath);
  waitForStartedPrograms();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "The command was not run: " + windowsPath(tool) +
                               " was found through PATH, outside the system's folders, and an "
                               "unattended installation starts no such program.\n");
  EXPECT_EQ(markerOf(tool), "");
  EXPECT_EQ(readFile(path("out/readme.txt")), "read me");

  // With the dialog: Enter extracts, and Enter at the question says No.
  zip.SFXOptions = SFXCheckSize | SFXNoSuccessMsg;
  const QString asking = package({"/readme.txt"});
  result = run(asking, searchPath, {"Return", "Return"});
  waitForStartedPrograms();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(markerOf(tool), "");
  // Yes starts it.
  result = run(asking, searchPath, {"Return", "y"});
  waitForStartedPrograms();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(markerOf(tool).startsWith("program=" + windowsPath(tool) + "\n"));

  zip.SFXOptions = SFXCheckSize | SFXAutoRun | SFXNoSuccessMsg;
  zip.SFXCommandLine = "missing.exe";
  result = run(package({"/readme.txt"}), searchPath);
  EXPECT_EQ(result.errors, "Cannot run missing.exe: there is no program of that name in " +
                               windowsPath(path("out")) +
                               ", in the system's folders or in the folders of PATH.\n");
}

// The text after "|" is the program's argument text as the mapper wrote it: a game that splits
// its command line gets the words; a path in the chosen folder comes as one argument, quoted
// where it holds a blank. The marker program logs the arguments as the C runtime splits them.
TEST_F(SfxStubWineTest, TheArgumentTextReachesTheProgramAsTheMapperWroteIt) {
  writeFile("game/argv.exe", markerProgram());
  const QString kingpin = windowsPath(path("Program Files/Kingpin"));
  const struct Case {
    QString folder;
    QString arguments;
    QStringList argv;
  } cases[] = {
      {path("out"), "+set game mymod +map mymap", {"+set", "game", "mymod", "+map", "mymap"}},
      {path("out"), "-dir >< mymod", {"-dir", windowsPath(path("out")) + "\\", "mymod"}},
      {path("Program Files/Kingpin"), "><\\read me.txt", {kingpin + "\\read me.txt"}},
      {path("Program Files/Kingpin"),
       "+map x -dir >< -log ><log.txt",
       {"+map", "x", "-dir", kingpin + "\\", "-log", kingpin + "\\log.txt"}},
      {path("Program Files/Kingpin"),
       "\"><read me.txt\" plain",
       {kingpin + "\\read me.txt", "plain"}},
      {path("Program Files/Kingpin"),
       "><\"read me.txt\" plain",
       {kingpin + "\\read me.txt", "plain"}},
  };
  for (const Case& c : cases) {
    zip.SFXDefaultDir = windowsPath(c.folder);
    zip.SFXCommandLine = "argv.exe|" + c.arguments;
    const WineRun result = run(package({"/argv.exe"}));
    waitForStartedPrograms();
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(result.errors, "");
    QStringList argv;
    for (const QString& line : markerOf(c.folder + "/argv.exe").split('\n')) {
      if (line.startsWith("argument=")) {
        argv << line.mid(9);
      }
    }
    EXPECT_EQ(argv, c.argv) << c.arguments.toStdString();
    QDir(c.folder).removeRecursively();
  }
}

// Windows resolves a program's imports before its first line runs, searching the program's own
// folder first, and the system's libraries load others later: a library of a system name beside
// the installer (Downloads) would run inside it. Each is planted there, with Wine told to prefer a
// library in the program's folder, as Windows does for any name outside its known libraries; the
// installer runs unattended and with its dialog.
TEST_F(SfxStubWineTest, NoLibraryPlantedBesideTheInstallerRunsInIt) {
  writeFile("game/main/readme.txt", "read me");
  const QString unattended = path("unattended.exe");
  ASSERT_TRUE(QFile::rename(package({"/main/readme.txt"}), unattended));
  zip.SFXOptions = SFXCheckSize | SFXNoSuccessMsg;
  const QString withDialog = package({"/main/readme.txt"});
  const QStringList names = {"version",  "uxtheme",  "dwmapi",      "cryptbase", "msimg32",
                             "winmm",    "userenv",  "propsys",     "profapi",   "ntmarta",
                             "comctl32", "riched20", "textshaping", "shfolder",  "setupapi"};
  for (const QString& name : names) {
    const QString library = path(name + ".dll");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSTRUNE_PLANTED_LIBRARY), library));
    QProcessEnvironment nativeFirst;
    nativeFirst.insert("WINEDLLOVERRIDES", name + "=n,b");
    const std::pair<QString, QStringList> runs[] = {{unattended, {}}, {withDialog, {"Return"}}};
    for (const auto& [exe, keys] : runs) {
      QDir(path("out")).removeRecursively();
      const WineRun result = run(exe, nativeFirst, keys);
      EXPECT_EQ(result.exitCode, 0) << name.toStdString() << ": " << result.errors.toStdString();
      EXPECT_EQ(readFile(path("out/main/readme.txt")), "read me") << name.toStdString();
      EXPECT_FALSE(QFileInfo::exists(library + ".ran"))
          << name.toStdString() << ".dll ran inside the installer";
      QFile::remove(library + ".ran");
    }
    QFile::remove(library);
  }
}

// A file that existed was kept (or was there without being in the package at all): the command
// that names it would run someone else's program. Unattended, the package does not start it
// and says so.
TEST_F(SfxStubWineTest, AProgramThatThisRunDidNotWriteIsNotStartedUnattended) {
  writeFile("game/hello.exe", markerProgram());
  writeFile("game/readme.txt", "read me");
  const struct Case {
    QString command;
    QStringList entries;
    OvrOpts mode;
  } cases[] = {
      {"hello.exe", {"/hello.exe", "/readme.txt"}, OvrNever},    // kept: "Keep them"
      {"hello.exe", {"/hello.exe", "/readme.txt"}, OvrConfirm},  // kept: nobody to ask
      {"><hello.exe|x", {"/readme.txt"}, OvrAlways},             // never in the package
  };
  for (const Case& c : cases) {
    QDir(path("out")).removeRecursively();
    const QString old = plant("out/hello.exe");
    zip.SFXCommandLine = c.command;
    zip.SFXOverWriteMode = c.mode;
    const WineRun result = run(package(c.entries));
    waitForStartedPrograms();
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(result.errors, "The command was not run: " + windowsPath(old) +
                                 " is not a file that this installation wrote.\n")
        << c.command.toStdString();
    EXPECT_EQ(markerOf(old), "") << c.command.toStdString();
    EXPECT_EQ(readFile(path("out/readme.txt")), "read me");
  }
  // Replaced by the package, the same file is the package's own, and runs.
  QDir(path("out")).removeRecursively();
  plant("out/hello.exe");
  zip.SFXCommandLine = "hello.exe";
  zip.SFXOverWriteMode = OvrAlways;
  const WineRun replaced = run(package({"/hello.exe"}));
  waitForStartedPrograms();
  EXPECT_EQ(replaced.errors, "");
  EXPECT_TRUE(markerOf(path("out/hello.exe")).startsWith("program="));
}

// Paths longer than the 260 characters of the plain form are written in the long form, new and
// replaced.
TEST_F(SfxStubWineTest, FilesWhosePathsAreLongerThanMaxPathAreWrittenAndReplaced) {
  const QString folder = QString(70, 'f') + "/" + QString(70, 'g') + "/" + QString(70, 'h');
  const QString name = "main/" + folder + "/" + QString(80, 'n') + ".bsp";
  ASSERT_GT(windowsPath(path("out/" + name)).size(), 300);
  writeFile("game/" + name, "long");
  zip.SFXOverWriteMode = OvrAlways;
  const QString exe = package({"/" + name});
  // Before each extraction, one warning: programs without long-path support may not open them.
  const QString warning = "1 file will be extracted into " + windowsPath(path("out")) +
                          " at a path longer than 259 characters:\n\n" +
                          QString(name).replace('/', '\\') +
                          "\n\nPrograms without support for long paths may not open such files. "
                          "The files are extracted all the same.\n";
  for (int pass = 0; pass < 2; ++pass) {
    const WineRun result = run(exe);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(result.errors, warning);
    EXPECT_EQ(filesBelow(), QStringList{"out/" + name});
    EXPECT_EQ(readFile(path("out/" + name)), "long");
  }
}

// A package that names no folder goes where its entries belong: into the game's folder, found
// among the installed programs or in its usual places (only a folder that holds Kingpin.exe);
// else into a new folder on the desktop named after the installer; never beside the installer.
TEST_F(SfxStubWineTest, WithoutAFolderOfItsOwnAPackageGoesIntoTheGameElseOntoTheDesktop) {
  zip.SFXDefaultDir.clear();
  writeFile("game/main/maps/city9.bsp", "map");
  const QString exe = package({"/main/maps/city9.bsp"});
  const QString desktop = prefixDesktop();
  ASSERT_FALSE(QFileInfo(desktop).isSymLink()) << "the prefix's desktop is this machine's";
  const QString onDesktop = desktop + "/pack";
  const QString usual = prefixPath("drive_c/Kingpin");
  const QString installed = prefixPath("drive_c/Games/Kingpin Life of Crime");
  const QString listed =
      "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OstruneTestKingpin";
  const AtEnd cleanUp([&] {
    removePath(onDesktop);
    removePath(desktop + "/Package");
    removePath(desktop + QString::fromUtf8("/x\u202Egpj"));
    removePath(usual);
    removePath(prefixPath("drive_c/Games"));
    wine({"reg", "delete", listed + "1", "/f"});
    wine({"reg", "delete", listed + "2", "/f"});
  });
  const auto extractedInto = [&](const QString& folder) {
    const WineRun result = run(exe);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(filesBelow(), QStringList{}) << "beside the installer";
    const bool there = readFile(folder + "/main/maps/city9.bsp") == "map";
    removePath(folder + "/main");
    return there;
  };

  EXPECT_TRUE(extractedInto(onDesktop));
  removePath(onDesktop);
  // An installer whose name holds a control that reorders the text shown ("x\u202Egpj.exe" reads
  // "xexe.jpg") gives no folder of that name.
  const QString disguised = path(QString::fromUtf8("x\u202Egpj.exe"));
  ASSERT_TRUE(QFile::copy(exe, disguised));
  const WineRun fromDisguised = run(disguised);
  EXPECT_EQ(fromDisguised.exitCode, 0) << fromDisguised.errors.toStdString();
  EXPECT_EQ(readFile(desktop + "/Package/main/maps/city9.bsp"), "map");
  EXPECT_EQ(QDir(desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Package"});
  QFile::remove(disguised);
  removePath(desktop + "/Package");
  // A folder of the game's name without the game is not taken.
  QDir().mkpath(usual);
  EXPECT_TRUE(extractedInto(onDesktop));
  writeAbsolute(usual + "/Kingpin.exe", "the game");
  EXPECT_TRUE(extractedInto(usual));
  // The installed programs name the game's folder; the first entry names one without the game.
  writeAbsolute(installed + "/KINGPIN.EXE", "the game");
  wine({"reg", "add", listed + "1", "/v", "DisplayName", "/d", "Kingpin", "/f"});
  wine({"reg", "add", listed + "1", "/v", "InstallLocation", "/d", "C:\\Games", "/f"});
  wine({"reg", "add", listed + "2", "/v", "DisplayName", "/d", "Kingpin: Life of Crime", "/f"});
  wine({"reg", "add", listed + "2", "/v", "InstallLocation", "/d",
        "\"C:\\Games\\Kingpin Life of Crime\\\"", "/f"});
  EXPECT_TRUE(extractedInto(installed));
}

// The program as ostrune-cli pack --sfx makes it, from a map whose texture lies on disk under a
// Windows-1252 name and another whose name is a Windows device: the device is left out at packing
// with the installer's own reason, and the installer writes the other as the game looks it up.
TEST_F(SfxStubWineTest, AProgramOfPackSfxWritesNamesAsTheGameLooksThemUp) {
  writeSettings("app/ostrn.ini", "game");
  for (const char* list : {"app/skys.txt", "app/sounds.txt", "app/textures.txt"}) {
    writeFile(list, "");
  }
  writeFile("game/main/maps/names.bsp",
            BspBuilder().texture("t/caf\xE9").texture("t/con").texture("t/plain").build());
  QDir().mkpath(path("game/main/textures/t"));
  makeRawName("game/main/textures/t/caf\xE9.tga", "caf\xE9 in Windows-1252");
  writeFile("game/main/textures/t/con.tga", "a device");
  writeFile("game/main/textures/t/plain.tga", "plain");
  qputenv("XDG_DATA_HOME", QFile::encodeName(path("home")));  // the tool's trash
  const ToolResult packed = runTool(
      OSTRUNE_CLI_PATH,
      {"pack", "--sfx", "--quiet", "--appdir", "app", "--no-bsp", "--out", "pack.zip", "names.bsp"},
      dir());
  EXPECT_EQ(packed.exitCode, 3);
  EXPECT_EQ(packed.err,
            "left out: main/textures/t/con.tga: a name Windows cannot hold (it is the name of a "
            "Windows device)\n");
  const QString exe = path("pack.exe");
  EXPECT_EQ(checkedArchiveEntries(exe),
            (QStringList{"main/textures/t/caf\u00e9.tga", "main/textures/t/plain.tga"}));

  // Made unattended, which the settings file cannot ask for: the flags of its settings block
  // (right behind the stub) say auto-run and no success message. With no folder of its own it
  // goes onto the prefix's desktop, into a folder named after it.
  QByteArray program = readFile(exe);
  const qsizetype flags = QFileInfo(QStringLiteral(OSTRUNE_STUB_FILE)).size() + 3;
  ASSERT_EQ(program.mid(flags - 3, 3), "MPV");
  program[flags] = static_cast<char>(program.at(flags) | 0x40 | 0x80);
  writeFile("pack.exe", program);
  const QString target = prefixDesktop() + "/pack";
  const AtEnd cleanUp([&] { removePath(target); });
  const WineRun result = run(exe);
  EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(readFile(target + QString::fromUtf8("/main/textures/t/caf\u00e9.tga")),
            "caf\xE9 in Windows-1252");
  EXPECT_EQ(readFile(target + "/main/textures/t/plain.tga"), "plain");
  EXPECT_EQ(QDir(target + "/main/textures/t").entryList(QDir::Files),
            (QStringList{QString::fromUtf8("caf\u00e9.tga"), "plain.tga"}));
}

// Entries that declare more bytes than the drive has free are refused before the folder is even
// made, instead of being written until the disk is full. (Each entry here declares nearly 4 GB
// and holds one byte, which no extraction would accept: nothing but the declared sizes is read.)
TEST_F(SfxStubWineTest, APackageLargerThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten) {
  const qint64 free = QStorageInfo(dir()).bytesAvailable();
  ASSERT_GT(free, 0);
  constexpr std::uint32_t declared = 0xFFFFFFF0u;
  const qint64 count = free / declared + 2;
  ZipBuilder builder;
  for (qint64 i = 0; i < count; ++i) {
    builder.add("main/big" + QByteArray::number(i) + ".bsp", "x");
  }
  QByteArray archive = builder.build();
  for (qint64 i = 0; i < count; ++i) {
    ZipBuilder::setLe32(archive, builder.centralHeaderOffset(i) + 24, declared);
  }
  // A new folder below one that exists, and one at the root of a drive (Q:, this test's folder).
  const QString drive = prefixPath("dosdevices/q:");
  const AtEnd unmap([&drive] { QFile::remove(drive); });
  ASSERT_TRUE(QFile::link(dir(), drive));
  zip.SFXOptions &= ~SFXOpts(SFXCheckSize);
  const std::pair<QString, QString> folders[] = {{windowsPath(path("out")), path("out")},
                                                 {"Q:\\big", path("big")}};
  for (const auto& [folder, onThisMachine] : folders) {
    writeFile("pack.zip", archive);
    zip.setZipFileName(path("pack.zip"));
    zip.SFXDefaultDir = folder;
    const WineRun result = run(convert(false));
    EXPECT_EQ(result.exitCode, 1) << folder.toStdString();
    EXPECT_TRUE(
        result.errors.startsWith("There is not enough free space for the files: they take "))
        << folder.toStdString() << ": " << result.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(onThisMachine)) << folder.toStdString();
  }
}

// An installer saved under a name that Windows takes for a device would read the device, not
// itself: the name is the problem, and renaming the file the cure. Said before the installer
// reads its settings, the refusal is a message box, answered here, and a line on standard error.
TEST_F(SfxStubWineTest, AnInstallerSavedUnderADeviceNameSaysToRenameIt) {
  writeFile("game/a.txt", "a");
  const QString exe = package({"/a.txt"});
  const std::pair<QString, QString> names[] = {
      {"CON.exe", "CON"}, {"aux.exe", "AUX"}, {"COM1.tar.exe", "COM1"}, {"lpt1 .exe", "LPT1"}};
  for (const auto& [name, device] : names) {
    ASSERT_TRUE(QFile::copy(exe, path(name)));
    const WineRun result = run(path(name), {}, {"Return"});
    EXPECT_EQ(result.exitCode, 4) << name.toStdString();
    EXPECT_EQ(
        result.errors,
        "This installer cannot work under its file name, which Windows takes for the device " +
            device + ". Please rename the file (to setup.exe, say) and start it again.\n");
    EXPECT_FALSE(QFileInfo::exists(path("out"))) << name.toStdString();
    QFile::remove(path(name));
  }
}

// What the installer cannot do is said for what it is: an archive of a kind it cannot open is
// not a download cut short, two entries of one name are refused before anything is written
// (neither replaces the other in silence), a name too long for Windows is too long.
TEST_F(SfxStubWineTest, RefusalsOfTheArchiveSayWhatIsWrongInPlainWords) {
  ZipBuilder::Entry encrypted{"main/secret.txt", "text"};
  encrypted.flags = formats::ZipEntry::Encrypted;
  ZipBuilder::Entry bzip2{"main/b.txt", "text"};
  bzip2.method = 12;
  const QByteArray longName = QByteArray(296, 'L') + ".txt";
  // Names that would reorder the report they stand in, or break its lines, are shown escaped.
  ZipBuilder::Entry reordering{"main/x\xE2\x80\xAEgpj.exe", "text"};
  reordering.flags = formats::ZipEntry::Utf8Name;
  ZipBuilder::Entry hiddenEncrypted{"main/\xE2\x80\xAEtxt.exe", "text"};
  hiddenEncrypted.flags = formats::ZipEntry::Utf8Name | formats::ZipEntry::Encrypted;
  const QString cannotOpen =
      "The archive in this package is one that this installer cannot open. Nothing has been "
      "extracted.\n\nDetails: ";
  const QString damaged =
      "This package is damaged or incomplete, perhaps because its download was cut short. "
      "Nothing has been extracted; please get the package again.\n\nDetails: ";
  const struct Case {
    QByteArray archive;
    bool split;  // the end record says the archive is one part of several
    int exitCode;
    QString errors;
    QStringList written;
  } cases[] = {
      {ZipBuilder().add("main/first.txt", "first").add(encrypted).build(),
       false,
       3,
       cannotOpen + "main/secret.txt: it is encrypted, which this program cannot extract.\n",
       {}},
      {ZipBuilder().add("main/first.txt", "first").add(bzip2).build(),
       false,
       3,
       cannotOpen + "main/b.txt: it is compressed with method 12, which this program cannot "
                    "extract.\n",
       {}},
      {ZipBuilder().add("main/first.txt", "first").build(),
       true,
       3,
       cannotOpen + "the archive is split over several files, which this program cannot read.\n",
       {}},
      {ZipBuilder().add("main/Readme.txt", "one").add("main/README.TXT", "two").build(),
       false,
       3,
       damaged + "the archive holds two entries that are one file on Windows: main/Readme.txt "
                 "and main/README.TXT.\n",
       {}},
      {ZipBuilder().add(reordering).add("main/line\nbreak.txt", "text").build(),
       false,
       1,
       "These files were not extracted:\n\nmain/x\\u202Egpj.exe: refused because it holds a "
       "character that reorders the text shown, which can disguise its extension.\n"
       "main/line\\x0Abreak.txt: refused because it holds a character that Windows does not "
       "allow in file names.\n",
       {}},
      {ZipBuilder().add(hiddenEncrypted).build(),
       false,
       3,
       cannotOpen + "main/\\u202Etxt.exe: it is encrypted, which this program cannot extract.\n",
       {}},
      {ZipBuilder().add(longName, "long").add("main/first.txt", "first").build(),
       false,
       1,
       "These files were not extracted:\n\n" + longName +
           ": its name is too long: Windows holds at most 255 characters in the name of a file "
           "or folder.\n",
       {"out/main/first.txt"}},
  };
  for (const Case& c : cases) {
    writeFile("pack.zip", c.archive);
    zip.setZipFileName(path("pack.zip"));
    const QString exe = convert(false);
    if (c.split) {
      QByteArray program = readFile(exe);
      ZipBuilder::setLe16(program, program.size() - 22 + 4, 1);
      writeFile("pack.exe", program);
    }
    const WineRun result = run(exe);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.errors.toStdString();
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(filesBelow(), c.written);
    QDir(path("out")).removeRecursively();
  }
}

}  // namespace
}  // namespace ostrune::test
