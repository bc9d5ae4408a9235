// The Make Zip command against a fake engine: what it hands the component in each pass, the
// description file's checks, the progress view, the status text and the final message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <system_error>

#include "FakeEngine.h"
#include "IconBuilder.h"
#include "RecordingDialogs.h"
#include "StubBuilder.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archiver/PackingProgressView.h"
#include "archiver/TZipArchiver.h"
#include "archiver/ZipMessages.h"
#include "base/UserError.h"
#include "files/OutputFiles.h"
#include "packaging/MakeZip.h"
#include "sfx/SfxHeader.h"
#include "state/SharedState.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace ostrune {
namespace {

using test::FakeAdd;
using test::FakeReport;

// A progress view that tells the test what happened to it.
struct ViewLog {
  int created = 0;
  int displayed = 0;
  int destroyed = 0;
  QStringList files;
};

class LoggingView : public PackingProgressView {
 public:
  explicit LoggingView(ViewLog& log) : log_(log) { ++log_.created; }
  ~LoggingView() override { ++log_.destroyed; }
  void display() override { ++log_.displayed; }
  void setFileBeingZipped(const QString& name) override { log_.files.append(name); }
  void setCurrentPosition(int) override {}
  void setTotalPosition(int) override {}
  void setStatusPanel(int, const QString&) override {}

 private:
  ViewLog& log_;
};

class MakeZipTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    QDir().mkpath(path("program"));
    QDir().mkpath(path("out"));
    zip.setProgramDir(path("program"));
    zip.setDLLDirectory(test::fakeEngineDirectory());
    state.AppDir = path("app");
    state.GameInstallDir = path("game");
    state.DefaultOutputDir = path("out");
    state.PackageList.add(QStringLiteral("/main/maps/city1.bsp"));
    state.PackageList.add(QStringLiteral("/main/env/citybk.tga"));
    writeFile("game/main/maps/city1.bsp", "bsp");
    writeFile("game/main/env/citybk.tga", "tga");
    runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    ASSERT_FALSE(runtime.isEmpty());
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("home")));  // the test's own trash
  }
  void TearDown() override {
    QFile::remove(runtime + "/File_Id.diz");
    QFile::remove(runtime + "/file_id.DIZ");
    TempDirTest::TearDown();
  }

  // Every name in the output folder, hidden ones included.
  QStringList outputFolder() const {
    return QDir(path("out")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }
  // The archive the engine was told to write: a temporary name beside the chosen one.
  static bool isTemporaryBeside(const std::optional<std::string>& written, const QString& chosen) {
    const QFileInfo name(QString::fromStdString(written.value_or("")));
    return name.absolutePath() == QFileInfo(chosen).absolutePath() &&
           temporaryTargetName(name.fileName().toStdString()) ==
               QFileInfo(chosen).fileName().toStdString();
  }

  MakeZip::Host host() {
    MakeZip::Host h;
    h.descriptionFile = [this] { return descriptionFile; };
    h.autoConvert = [this] { return autoConvert; };
    h.createProgressView = [this] { return std::make_unique<LoggingView>(views); };
    h.setStatusText = [this](const QString& text) { statusTexts.append(text); };
    return h;
  }

  // Writes a file outside the test's folder (in the runtime folder).
  static void writeAbsolute(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    out.write(bytes);
  }

  test::FakeEngine engine;
  test::RecordingDialogs dialogs;
  SharedState state;
  TZipArchiver zip{dialogs};
  bool descriptionFile = false;
  bool autoConvert = false;
  ViewLog views;
  QStringList statusTexts;
  QString runtime;
};

TEST_F(MakeZipTest, TheSaveDialogAndACancel) {
  writeFile("out/old.zip", "old");
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.run();
  EXPECT_TRUE(result.cancelled);
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  const test::RecordingDialogs::FileRequest& request = dialogs.fileRequests().front();
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.options.title, "Save to ...");
  EXPECT_EQ(request.options.filter, "Zip Files (*.zip)|*.zip");
  EXPECT_EQ(request.options.initialDir, path("out"));
  EXPECT_EQ(request.options.defaultSuffix, "zip");
  // The question comes after the refusals, from the command itself.
  EXPECT_FALSE(request.options.confirmOverwrite);
  EXPECT_FALSE(request.options.clearFileName);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(engine->adds.empty());
  EXPECT_TRUE(statusTexts.isEmpty());
  EXPECT_EQ(views.created, 0);
  EXPECT_EQ(readFile(path("out/old.zip")), "old");
  EXPECT_FALSE(command.running());
}

TEST_F(MakeZipTest, ThePackagePassKeepsFolderNamesUnderTheInstallDirectory) {
  engine->result = 2;
  engine->reports = {{EngineActionFileBegins, 3, "main/maps/city1.bsp"},
                     {EngineActionBatchEnd, 0, ""}};
  writeFile("out/pack.zip", "an old archive of that name");
  dialogs.answerFileDialog(path("out/pack.zip"));
  dialogs.answerQuestion(true);
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.run();
  EXPECT_EQ(dialogs.questions(),
            QStringList{path("out/pack.zip") + " already exists.\nDo you want to replace it?"});

  const FakeAdd& add = engine.onlyAdd();
  // The new archive is written under a temporary name, so the old one stays under its name
  // until the new one is whole; nothing of the old is added to the new.
  EXPECT_TRUE(isTemporaryBeside(add.zipFileName, path("out/pack.zip")))
      << add.zipFileName.value_or("");
  EXPECT_EQ(add.params.noDirNames, 0);
  EXPECT_EQ(add.params.compLevel, 9);
  ASSERT_EQ(add.specs.size(), 2u);
  EXPECT_EQ(add.specs[0].spec, "/main/env/citybk.tga");  // in the package list's order
  EXPECT_EQ(add.specs[1].spec, "/main/maps/city1.bsp");
  EXPECT_EQ(add.specs[0].rootDir, (path("game") + "/").toStdString());
  // What the engine wrote took the old archive's place, and nothing else is left.
  EXPECT_EQ(readFile(path("out/pack.zip")).left(4), "PK\x05\x06");
  EXPECT_EQ(outputFolder(), QStringList{"pack.zip"});

  EXPECT_EQ(result.added, 2);
  EXPECT_TRUE(result.succeeded());
  EXPECT_TRUE(result.leftOut.isEmpty());
  EXPECT_TRUE(result.missing.isEmpty());
  EXPECT_EQ(dialogs.shown(),
            (std::vector<test::RecordingDialogs::Shown>{
                {MessageIcon::Information, "Information", "Files have been succssfully zipped."}}));
  EXPECT_EQ(statusTexts, (QStringList{"Packing...", ""}));
  EXPECT_EQ(views.created, 1);
  EXPECT_EQ(views.displayed, 1);
  EXPECT_EQ(views.destroyed, 1);
  EXPECT_EQ(views.files, (QStringList{"main/maps/city1.bsp", ""}));
  EXPECT_EQ(command.progress().view(), nullptr);
  EXPECT_EQ(zip.ZipFileName(), path("out/pack.zip"));
  EXPECT_TRUE(zip.AddOptions.testFlag(AddDirNames));
}

TEST_F(MakeZipTest, ARunThatAddsNothingLeavesTheOldArchiveAsItWas) {
  writeFile("out/pack.zip", "the old archive");
  engine->result = 0;
  engine->writeArchive = "whatever the failed run left";
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.pack(path("out/pack.zip"));
  EXPECT_TRUE(result.oldArchiveKept);
  EXPECT_EQ(readFile(path("out/pack.zip")), "the old archive");
  EXPECT_EQ(outputFolder(), QStringList{"pack.zip"});
  EXPECT_EQ(dialogs.texts(),
            QStringList{"No files were added to the archive " + path("out/pack.zip") +
                        ".\nThe archive that was there before is left as it was."});
}

TEST_F(MakeZipTest, BothSeparatorsOfAnEntryNameTheSameFolder) {
  state.PackageList.add(QStringLiteral("\\main\\pics\\logo.pcx"));
  MakeZip command(state, zip, dialogs, host());
  engine->result = 3;
  command.pack(path("out/pack.zip"));
  const FakeAdd& add = engine.onlyAdd();
  ASSERT_EQ(add.specs.size(), 3u);
  EXPECT_EQ(add.specs[2].spec, "/main/pics/logo.pcx");
}

// The promise of the product: every file the table marks "Yes" is in the archive, or the user
// is told which one is not and why. Files marked "No" are told as missing.
TEST_F(MakeZipTest, EveryFileLeftOutIsToldWithItsReasonAndEveryMissingOneAfterTheFinalMessage) {
  QFile::remove(path("game/main/env/citybk.tga"));
  writeFile("game/main/textures/a|b.tga", "a name Windows cannot hold");
  writeFile("game/main/sound/a<pw.wav", "the engine's password syntax");
  writeFile("game/main/sound/x.wav", "a FIFO by the time the engine looks");
  writeFile("game/main/sound/gone.wav", "removed by the time the engine looks");
  writeFile("game/main/sound/locked.wav", "unreadable by the time the engine looks");
  writeFile("game/main/sound/grew.wav", "written to while the engine reads it");
  for (const char* entry : {"/main/textures/a|b.tga", "/main/sound/a<pw.wav", "/main/sound/x.wav",
                            "/main/sound/gone.wav", "/main/sound/locked.wav",
                            "/main/sound/grew.wav", "/main/maps/what?.bsp"}) {
    state.PackageList.add(QString::fromUtf8(entry));
  }
  engine->result = 1;
  // The engine's records name the file specification and say why in codes; the words are ours.
  const auto passedOver = [](const char* path, int kind, int reason, int error, int spec) {
    return FakeReport{EngineActionMessage, 0, path, kind, true, reason, error, spec};
  };
  engine->reports = {
      passedOver("/main/sound/x.wav", EngineMessageNotRegular, EnginePassNotRegular, 0, 5),
      passedOver("/main/sound/gone.wav", EngineMessageNotFound, EnginePassNotFound, 0, 2),
      passedOver("/main/sound/locked.wav", EngineMessageUnreadable, EnginePassUnreadable, EACCES,
                 4),
      passedOver("/main/sound/grew.wav", EngineMessageChanged, EnginePassChanged, 0, 3),
      // Missing already: told as missing only.
      passedOver("/main/env/citybk.tga", EngineMessageNotFound, EnginePassNotFound, 0, 0)};
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.pack(path("out/pack.zip"));

  // Names the engine would read as its own syntax never reach it.
  QStringList specs;
  for (const test::FakeSpec& spec : engine.onlyAdd().specs) {
    specs.append(QString::fromStdString(spec.spec.value_or("")));
  }
  EXPECT_EQ(specs,
            (QStringList{"/main/env/citybk.tga", "/main/maps/city1.bsp", "/main/sound/gone.wav",
                         "/main/sound/grew.wav", "/main/sound/locked.wav", "/main/sound/x.wav"}));
  EXPECT_TRUE(engine.onlyAdd().takesRecords);
  const QString denied = QString::fromStdString(std::system_category().message(EACCES));
  const QString character =
      "a name Windows cannot hold (it holds a character that Windows does not allow in file "
      "names)";
  EXPECT_EQ(
      result.leftOut,
      (QList<MakeZip::LeftOut>{{"/main/sound/a<pw.wav", character, "main/sound/a<pw.wav"},
                               {"/main/sound/gone.wav", "it was gone when the archive was written"},
                               {"/main/sound/grew.wav", "it changed while it was read"},
                               {"/main/sound/locked.wav", denied},
                               {"/main/sound/x.wav", "not a regular file"},
                               {"/main/textures/a|b.tga", character, "main/textures/a|b.tga"}}));
  EXPECT_EQ(result.missing, (QStringList{"/main/env/citybk.tga", "/main/maps/what?.bsp"}));
  EXPECT_EQ(dialogs.shown(),
            (std::vector<test::RecordingDialogs::Shown>{
                {MessageIcon::Information, "Information", "Files have been succssfully zipped."},
                {MessageIcon::Warning, "Warning",
                 "6 files that exist were left out of the archive:\n"
                 "main/sound/a<pw.wav: " +
                     character +
                     "\n"
                     "main/sound/gone.wav: it was gone when the archive was written\n"
                     "main/sound/grew.wav: it changed while it was read\n"
                     "main/sound/locked.wav: " +
                     denied +
                     "\n"
                     "main/sound/x.wav: not a regular file\n"
                     "main/textures/a|b.tga: " +
                     character},
                {MessageIcon::Warning, "Warning",
                 "The package names 2 files that do not exist:\nmain/env/citybk.tga\n"
                 "main/maps/what?.bsp"}}));
  for (const char* name : {"a:b", "a\"b", "a|b", "a*b", "a>b", "tab\there"}) {
    EXPECT_TRUE(MakeZip::isUnsafeEntryName(QString::fromUtf8(name))) << name;
  }
  EXPECT_FALSE(MakeZip::isUnsafeEntryName(QString::fromUtf8("/main/maps/café (2).bsp")));
  EXPECT_EQ(MakeZip::shownEntryName("\\main\\pics\\logo.pcx"), "main/pics/logo.pcx");
}

// An engine without records tells in words what it passed over; a report whose text field cut
// it short is still told, by as much of the name as it gives.
TEST_F(MakeZipTest, AnEngineWithoutRecordsIsReadFromItsWordsAndNoneOfThemIsDropped) {
  test::FakeEngine older(QStringLiteral("no-extras"));
  zip.setDLLDirectory(test::fakeEngineDirectory(QStringLiteral("no-extras")));
  QString longEntry = QStringLiteral("/main/sound");
  for (int i = 0; i < 4; ++i) {
    longEntry += QLatin1Char('/') + QString(120, QLatin1Char('d'));
  }
  longEntry += QStringLiteral("/long.wav");
  for (const QString& entry : {QStringLiteral("/main/sound/x.wav"), longEntry}) {
    writeFile("game" + entry, "a FIFO by the time the engine looks");
    state.PackageList.add(entry);
  }
  older->result = 1;
  const std::string reason = "\": not a regular file.";
  older->reports = {
      {EngineActionMessage, 0, "Passed over \"/main/sound/x.wav" + reason, EngineMessageNotRegular},
      {EngineActionMessage, 0, "Passed over \"" + longEntry.toStdString() + reason,
       EngineMessageNotRegular}};
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.pack(path("out/pack.zip"));
  ASSERT_EQ(older->adds.size(), 1u);
  EXPECT_FALSE(older->adds.front().extras);
  // The whole field, after 'Passed over "'.
  const QString cut = longEntry.left(EngineReportTextSize - 13);
  EXPECT_EQ(result.leftOut, (QList<MakeZip::LeftOut>{{"/main/sound/x.wav", "not a regular file"},
                                                     {cut, "the zip engine passed it over"}}));
  EXPECT_TRUE(engine->adds.empty());
}

// The installer refuses to write a name Windows cannot hold, so such a file never reaches the
// engine: it is left out and told, under the name the archive would have held (the disk's), with
// the installer's reason, in the window's warning after the final message.
TEST_F(MakeZipTest, AFileWhoseNameWindowsCannotHoldIsLeftOutUnderItsNameOnDisk) {
  writeFile("game/main/textures/t/Con.tga", "a device");
  writeFile("game/main/textures/t/trail.tga.", "a trailing dot");
  writeFile("game/main/textures/t/bidi\u202egpj.tga", "reordered");
  for (const char* entry : {"/main/textures/t/con.tga", "/main/textures/t/trail.tga",
                            "/main/textures/t/bidi\u202egpj.tga"}) {
    state.PackageList.add(QString::fromUtf8(entry));
  }
  engine->result = 2;
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.pack(path("out/pack.zip"));

  QStringList specs;
  for (const test::FakeSpec& spec : engine.onlyAdd().specs) {
    specs.append(QString::fromStdString(spec.spec.value_or("")));
  }
  EXPECT_EQ(specs, (QStringList{"/main/env/citybk.tga", "/main/maps/city1.bsp"}));
  const QString device = "a name Windows cannot hold (it is the name of a Windows device)";
  const QString dot =
      "a name Windows cannot hold (a part of it ends in a dot or a space, which Windows does not "
      "allow)";
  const QString reorders =
      "a name Windows cannot hold (it holds a character that reorders the text shown, which can "
      "disguise its extension)";
  EXPECT_EQ(
      result.leftOut,
      (QList<MakeZip::LeftOut>{
          {"/main/textures/t/bidi\u202egpj.tga", reorders, "main/textures/t/bidi\u202egpj.tga"},
          {"/main/textures/t/con.tga", device, "main/textures/t/Con.tga"},
          {"/main/textures/t/trail.tga", dot, "main/textures/t/trail.tga."}}));
  EXPECT_TRUE(result.missing.isEmpty());
  EXPECT_EQ(dialogs.texts(), (QStringList{"Files have been succssfully zipped.",
                                          "3 files that exist were left out of the archive:\n"
                                          "main/textures/t/bidi\u202egpj.tga: " +
                                              reorders + "\nmain/textures/t/Con.tga: " + device +
                                              "\nmain/textures/t/trail.tga.: " + dot}));
}

TEST_F(MakeZipTest, NothingAddedIsAnErrorThatSaysWhy) {
  engine->result = 0;
  engine->reports = {{EngineActionMessage, 0, "a notice", 0},
                     {EngineActionMessage, 0, "Cannot write pack.zip: File too large", 7}};
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.pack(path("out/pack.zip"));
  EXPECT_FALSE(result.succeeded());
  EXPECT_EQ(result.engineErrors, QStringList{"Cannot write pack.zip: File too large"});
  ASSERT_FALSE(dialogs.shown().empty());
  EXPECT_EQ(
      dialogs.shown().front(),
      (test::RecordingDialogs::Shown{MessageIcon::Error, "Error",
                                     "No files were added to the archive " + path("out/pack.zip") +
                                         ".\nCannot write pack.zip: File too large"}));
  EXPECT_EQ(outputFolder(), QStringList{});
  EXPECT_EQ(zip.OnMessage, nullptr);
}

// An output that is a file the run reads would be replaced by an archive without it: refused
// before anything is written, whatever name leads to that file.
TEST_F(MakeZipTest, AnOutputThatIsAFileTheRunReadsIsRefusedBeforeAnythingIsWritten) {
  writeFile("game/main/maps/city1.bsp", "the map");
  writeFile("game/main/textures/brick.tga", "the texture");
  state.PackageList.add(QStringLiteral("/main/textures/Brick.TGA"));
  writeFile("maps/city1.map", "the map source");
  writeFile("lists/mine.kml", "city1.map\r\n");
  writeFile("app/ostrn.ini", "[Path]\r\n");
  ASSERT_TRUE(QFile::link(path("game/main/textures/brick.tga"), path("out/link.zip")));
  QList<MakeZip::ReadFile> read{{path("maps/city1.map"), "the map city1.map"},
                                {path("lists/mine.kml"), "the map list"}};
  writeAbsolute(runtime + "/File_Id.diz", "About this map");
  descriptionFile = true;
  struct Case {
    QString output;
    QString what;
  };
  for (const Case& c :
       {Case{path("game/main/maps/city1.bsp"), "the package file main/maps/city1.bsp"},
        Case{path("game/main/textures/brick.tga"), "the package file main/textures/Brick.TGA"},
        Case{path("out/link.zip"), "the package file main/textures/Brick.TGA"},
        Case{path("game/main/../main/maps/city1.bsp"), "the package file main/maps/city1.bsp"},
        Case{path("maps/city1.map"), "the map city1.map"},
        Case{path("lists/mine.kml"), "the map list"},
        Case{runtime + "/File_Id.diz", "the description file"},
        Case{path("app/ostrn.ini"), "the settings file"}}) {
    MakeZip::Host h = host();
    h.filesRead = [&read] { return read; };
    MakeZip command(state, zip, dialogs, h);
    dialogs.clear();
    const QByteArray before = readFile(c.output);
    const MakeZip::Result result = command.pack(c.output);
    EXPECT_TRUE(result.refused) << c.output.toStdString();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The archive cannot be written to " + c.output + ": that is " + c.what +
                          ", which the archive is made from."});
    EXPECT_EQ(readFile(c.output), before);
  }
  EXPECT_TRUE(engine->adds.empty());
  EXPECT_TRUE(QFileInfo(path("out/link.zip")).isSymLink());
  EXPECT_EQ(views.created, 0);

  // A folder of the chosen name is refused too.
  QDir().mkpath(path("out/folder.zip"));
  MakeZip command(state, zip, dialogs, host());
  dialogs.clear();
  EXPECT_TRUE(command.pack(path("out/folder.zip")).refused);
  EXPECT_EQ(dialogs.texts(),
            QStringList{path("out/folder.zip") +
                        " is a folder: no archive can be written under its name."});
}

#ifdef Q_OS_UNIX
// A package file whose name on disk is not UTF-8 (found by its Windows spelling) is one the run
// reads too.
TEST_F(MakeZipTest, AnOutputThatLeadsToAPackageFileNamedInAnotherEncodingIsRefused) {
  QDir().mkpath(path("game/main/sound"));
  const QByteArray raw = QFile::encodeName(path("game/main/sound")) + "/caf\xE9.wav";
  std::FILE* file = std::fopen(raw.constData(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("the sound", file);
  std::fclose(file);
  ASSERT_EQ(::symlink(raw.constData(), QFile::encodeName(path("out/link.zip")).constData()), 0);
  state.PackageList.add(QStringLiteral("/main/sound/caf\u00E9.wav"));
  MakeZip command(state, zip, dialogs, host());
  EXPECT_TRUE(command.pack(path("out/link.zip")).refused);
  EXPECT_EQ(dialogs.texts(),
            QStringList{"The archive cannot be written to " + path("out/link.zip") +
                        ": that is the package file main/sound/caf\u00E9.wav, "
                        "which the archive is made from."});
  EXPECT_TRUE(engine->adds.empty());
}
#endif

#ifdef Q_OS_UNIX
// Only a regular file is ever replaced: a FIFO, a device (where the test may make one) or a link
// to one is refused before anything is written, packed or chosen in the save dialog, as the
// archive or as the program that the conversion writes.
TEST_F(MakeZipTest, AnOutputThatIsNoRegularFileIsRefusedBeforeAnythingIsWritten) {
  QStringList outputs{makeFifo("out/fifo.zip")};
  ASSERT_TRUE(QFile::link(path("out/fifo.zip"), path("out/link.zip")));
  outputs.append(path("out/link.zip"));
  if (::geteuid() == 0) {
    ASSERT_EQ(
        ::mknod(QFile::encodeName(path("out/nul.zip")).constData(), S_IFCHR | 0666, makedev(1, 3)),
        0);
    outputs.append(path("out/nul.zip"));
  }
  MakeZip command(state, zip, dialogs, host());
  for (const QString& output : outputs) {
    SCOPED_TRACE(output.toStdString());
    const QString refusal = output +
                            " is not a regular file: no archive can be written under its "
                            "name.";
    dialogs.clear();
    EXPECT_TRUE(command.pack(output).refused);
    dialogs.answerFileDialog(output);
    EXPECT_TRUE(command.run().refused);
    EXPECT_EQ(dialogs.texts(), (QStringList{refusal, refusal}));
    EXPECT_TRUE(dialogs.questions().isEmpty());
  }
  makeFifo("out/pack.exe");
  autoConvert = true;
  dialogs.clear();
  EXPECT_TRUE(command.pack(path("out/pack.zip")).refused);
  EXPECT_EQ(dialogs.texts(),
            QStringList{path("out/pack.exe") +
                        " is not a regular file: no archive can be written under its name."});
  EXPECT_TRUE(engine->adds.empty());
  QStringList names{"fifo.zip", "link.zip", "pack.exe"};
  if (outputs.size() > 2) {
    names.append("nul.zip");
  }
  names.sort();
  EXPECT_EQ(outputFolder(), names);
  for (const QString& output : outputs + QStringList{path("out/pack.exe")}) {
    EXPECT_FALSE(QFileInfo(output).isFile()) << output.toStdString();
  }
}
#endif

// The program's own files, which every later run reads, and the names of the package that are
// not on disk yet, which the next run would pack the archive as, are refused like the files the
// run reads, and for that reason first: the window refuses before it asks whether to replace.
TEST_F(MakeZipTest, TheProgramsOwnFilesAndNamesOfThePackageAreNeverOutputs) {
  for (const char* name : {"app/skys.txt", "app/Sounds.txt", "app/ostrn.ico", "app/sfx.ico"}) {
    writeFile(name, "the program's own");
  }
  writeFile("program/SfxStub.bin", "the stub");
  writeFile("program/ostrune-cli", "the tool");
  writeFile("engine/libzipengine.so", "the engine");
  zip.setDLLDirectory(path("engine"));
  state.PackageList.add(QStringLiteral("/main/textures/ostrune/missing.tga"));
  QDir().mkpath(path("game/main/textures/ostrune"));
  struct Case {
    QString output;
    QString why;
  };
  const QString own = ", one of the program's own files.";
  const QString notYet = ", a file of the package that does not exist yet.";
  for (const Case& c : {
           Case{path("app/skys.txt"), "the stock list skys.txt" + own},
           Case{path("app/Sounds.txt"), "the stock list sounds.txt" + own},
           Case{path("app/ostrn.ico"), "the icon file ostrn.ico" + own},
           Case{path("app/sfx.ico"), "the icon file sfx.ico" + own},
           Case{path("program/SfxStub.bin"), "the self-extractor stub SfxStub.bin" + own},
           Case{path("program/ostrune-cli"), "the program ostrune-cli" + own},
           Case{path("engine/libzipengine.so"), "the zip engine libzipengine.so" + own},
           Case{path("game/main/textures/ostrune/missing.tga"),
                "main/textures/ostrune/missing.tga" + notYet},
           Case{path("game/Main/../main/textures/ostrune/MISSING.tga"),
                "main/textures/ostrune/missing.tga" + notYet},
           // As the game finds a name: a trailing dot or blank and the letter case do not
           // count, so the next run would take the archive for that file.
           Case{path("game/main/textures/ostrune/missing.tga."),
                "main/textures/ostrune/missing.tga" + notYet},
           Case{path("game/main/textures/ostrune/Missing.TGA "),
                "main/textures/ostrune/missing.tga" + notYet},
           Case{path("game/main/maps/city1.bsp"),
                "the package file main/maps/city1.bsp, which the archive is made from."},
           Case{path("game/main/maps/CITY1.bsp"),
                "the package file main/maps/city1.bsp, which the archive is made from."},
           Case{path("game/main/maps/city1.bsp."),
                "the package file main/maps/city1.bsp, which the archive is made from."},
       }) {
    SCOPED_TRACE(c.output.toStdString());
    QDir().mkpath(path("game/Main"));
    const QByteArray before = readFile(c.output);
    MakeZip command(state, zip, dialogs, host());
    dialogs.clear();
    EXPECT_TRUE(command.pack(c.output).refused);
    dialogs.answerFileDialog(c.output);
    EXPECT_TRUE(command.run().refused);
    const QString refusal = "The archive cannot be written to " + c.output + ": that is " + c.why;
    EXPECT_EQ(dialogs.texts(), (QStringList{refusal, refusal}));
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(readFile(c.output), before);
  }
  EXPECT_EQ(QDir(path("game/main/textures/ostrune")).entryList(QDir::Files | QDir::Hidden),
            QStringList());
  EXPECT_EQ(QDir(path("game/main/maps")).entryList(QDir::Files), QStringList{"city1.bsp"});
  EXPECT_TRUE(engine->adds.empty());
}

// What stands at the path of a file the package names and is no regular file is said with the
// missing file.
TEST_F(MakeZipTest, AMissingFileThatIsNoRegularFileSaysSo) {
  QDir().mkpath(path("game/main/sound/drip.wav"));
  state.PackageList.add(QStringLiteral("/main/sound/drip.wav"));
  state.PackageList.add(QStringLiteral("/main/sound/gone.wav"));
#ifdef Q_OS_UNIX
  makeFifo("game/main/sound/pipe.wav");
  state.PackageList.add(QStringLiteral("/main/sound/pipe.wav"));
  ASSERT_TRUE(QFile::link("nowhere.wav", path("game/main/sound/link.wav")));
  state.PackageList.add(QStringLiteral("/main/sound/link.wav"));
#endif
  engine->result = 2;
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.pack(path("out/pack.zip"));
  QHash<QString, QString> reasons{{"/main/sound/drip.wav", "not a regular file"}};
  QString shown = "main/sound/drip.wav: not a regular file\nmain/sound/gone.wav";
#ifdef Q_OS_UNIX
  reasons.insert("/main/sound/pipe.wav", "not a regular file");
  shown =
      "main/sound/drip.wav: not a regular file\nmain/sound/gone.wav\nmain/sound/link.wav\n"
      "main/sound/pipe.wav: not a regular file";
#endif
  EXPECT_EQ(result.missingReasons, reasons);
  EXPECT_EQ(
      dialogs.texts().value(1),
      QStringLiteral("The package names %1 files that do not exist:\n").arg(result.missing.size()) +
          shown);
}

TEST_F(MakeZipTest, ASecondRunToTheSameNameIsTurnedAwayAtOnce) {
  writeFile("out/pack.zip", "the first run's archive");
  OutputLock first;
  ASSERT_EQ(first.take(path("out/pack.zip")), OutputLock::Outcome::Taken);
  MakeZip command(state, zip, dialogs, host());
  engine->result = 2;
  const MakeZip::Result result = command.pack(path("out/pack.zip"));
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(dialogs.shown(), (std::vector<test::RecordingDialogs::Shown>{
                                 {MessageIcon::Warning, "Warning",
                                  path("out/pack.zip") + " is being written by another run."}}));
  EXPECT_TRUE(engine->adds.empty());
  EXPECT_EQ(readFile(path("out/pack.zip")), "the first run's archive");
  // The program of a conversion is locked as well.
  first.release();
  ASSERT_EQ(first.take(path("out/pack.exe")), OutputLock::Outcome::Taken);
  autoConvert = true;
  dialogs.clear();
  EXPECT_TRUE(command.pack(path("out/pack.zip")).refused);
  EXPECT_EQ(dialogs.texts(),
            QStringList{path("out/pack.exe") + " is being written by another run."});
  first.release();
  // Once the first run has ended, the name is free, and its lock goes with it.
  autoConvert = false;
  dialogs.clear();
  EXPECT_TRUE(command.pack(path("out/pack.zip")).succeeded());
  EXPECT_EQ(outputFolder(), QStringList{"pack.zip"});
}

TEST_F(MakeZipTest, AFolderThatCannotBeWrittenIsSaidOnce) {
  MakeZip command(state, zip, dialogs, host());
  const MakeZip::Result result = command.pack(path("gone/pack.zip"));
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(dialogs.texts(),
            QStringList{"Cannot write to folder " + path("gone") + ": No such file or directory."});
  EXPECT_TRUE(engine->adds.empty());
}

// What a dead run's lock record names is cleared away before this run takes the name; files of
// the user's that only look like ours stay.
TEST_F(MakeZipTest, WhatRunsThatDiedLeftInTheFolderIsClearedAway) {
  writeFile("out/pack.zip", "the old archive");
  writeFile("out/.pack.zip.ostrune-lock",
            "ostrune-lock 1\nprocess 4242\ntemporary .pack.ostrune-tmp-12.zip\n");
  writeFile("out/.pack.ostrune-tmp-12.zip", "a killed run's new archive");
  writeFile("out/..pack.ostrune-tmp-12.ostrune-tmp-34.zip", "the engine's part of it");
  writeFile("out/.pack.ostrune-tmp-123.zip", "the user's, named as ours");
  writeFile("out/.notes.ostrune-tmp-backup.txt", "the user's notes");
  writeFile("out/.other.zip.ostrune-lock", "");
  writeFile("out/.pack.zip.1234", "not ours");
  engine->result = 2;
  MakeZip command(state, zip, dialogs, host());
  EXPECT_TRUE(command.pack(path("out/pack.zip")).succeeded());
  EXPECT_EQ(outputFolder(),
            (QStringList{".notes.ostrune-tmp-backup.txt", ".other.zip.ostrune-lock",
                         ".pack.ostrune-tmp-123.zip", ".pack.zip.1234", "pack.zip"}));
}

#ifdef Q_OS_UNIX
// A run that fails because its folder was moved away while it packed leaves nothing in that
// folder: its new archive and its lock go through the folder it opened.
TEST_F(MakeZipTest, ARunWhoseFolderWasMovedAwayTakesWhatItWroteFromThere) {
  writeFile("out/pack.zip", "the old archive");
  engine->result = 2;
  engine->writeArchive = "the new archive";
  engine->reports = {{EngineActionTotalFiles, 2, ""}};
  MakeZip command(state, zip, dialogs, host());
  zip.OnProgress = [this](ProgressType, const QString&, qint64) {
    QDir().rename(path("out"), path("moved"));
  };
  const MakeZip::Result result = command.pack(path("out/pack.zip"));
  EXPECT_EQ(result.added, 0);
  EXPECT_EQ(dialogs.texts().value(0),
            "No files were added to the archive " + path("out/pack.zip") +
                ".\nThe new archive could not be put in place of the old one.");
  EXPECT_EQ(QDir(path("moved")).entryList(QDir::Files | QDir::Hidden), QStringList{"pack.zip"});
  EXPECT_EQ(readFile(path("moved/pack.zip")), "the old archive");
}
#endif

TEST_F(MakeZipTest, ARunAskedToStopChangesNothingAndSaysNothing) {
  writeFile("out/pack.zip", "the old archive");
  bool stop = false;
  engine->result = 0;
  engine->writeArchive = "half an archive";
  engine->reports = {{EngineActionTotalFiles, 2, ""},
                     {EngineActionFileBegins, 3, "main/a"},
                     {EngineActionBytesDone, 3, ""}};
  MakeZip::Host h = host();
  h.stopRequested = [&stop] { return stop; };
  MakeZip command(state, zip, dialogs, h);
  zip.OnProgress = [&](ProgressType type, const QString&, qint64) {
    stop = stop || type == ptFileStart;
  };
  const MakeZip::Result result = command.pack(path("out/pack.zip"));
  EXPECT_TRUE(result.stopped);
  // The engine was asked to stop at the report after the file began.
  EXPECT_EQ(engine.onlyAdd().answers, (std::vector<int32_t>{0, -1}));
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(readFile(path("out/pack.zip")), "the old archive");
  EXPECT_EQ(outputFolder(), QStringList{"pack.zip"});
}

TEST_F(MakeZipTest, MissingFilesCanBeMadeToStopTheRunBeforeItWrites) {
  QFile::remove(path("game/main/env/citybk.tga"));
  MakeZip::Host h = host();
  h.refuseMissingFiles = true;
  MakeZip command(state, zip, dialogs, h);
  const MakeZip::Result result = command.pack(path("out/pack.zip"));
  EXPECT_TRUE(result.refused);
  EXPECT_EQ(result.missing, QStringList{"/main/env/citybk.tga"});
  EXPECT_EQ(dialogs.texts(),
            (QStringList{"The archive " + path("out/pack.zip") +
                             " is not written: the package names 1 file that does not exist.",
                         "The package names 1 file that does not exist:\nmain/env/citybk.tga"}));
  EXPECT_TRUE(engine->adds.empty());
  EXPECT_EQ(outputFolder(), QStringList{});
}

TEST_F(MakeZipTest, TheDescriptionPassAddsTheUsersFileAtTheTopLevelAndThenTrashesIt) {
  writeAbsolute(runtime + "/File_Id.diz", "About this map");
  descriptionFile = true;
  engine->result = 2;
  MakeZip command(state, zip, dialogs, host());
  EXPECT_EQ(command.descriptionDir(), runtime);
  MakeZip::Result result = command.pack(path("out/pack.zip"));
  ASSERT_EQ(engine->adds.size(), 2u);
  const FakeAdd& second = engine->adds[1];
  EXPECT_EQ(second.params.noDirNames, -1);
  ASSERT_EQ(second.specs.size(), 1u);
  EXPECT_EQ(second.specs[0].spec, "File_Id.diz");
  EXPECT_EQ(second.specs[0].rootDir, (runtime + "/").toStdString());
  // Into the new archive, before it takes the chosen name.
  EXPECT_EQ(second.zipFileName, engine->adds[0].zipFileName);
  EXPECT_EQ(result.descriptionAdded, 2);
  // The user's own file: it goes where it can be had back.
  EXPECT_FALSE(QFile::exists(runtime + "/File_Id.diz"));
  EXPECT_EQ(readFile(path("home/Trash/files/File_Id.diz")), "About this map");
  EXPECT_FALSE(zip.AddOptions.testFlag(AddDirNames));

  // A file that the pass did not add stays, and the user is told; its name is found without
  // regard to case.
  writeAbsolute(runtime + "/file_id.DIZ", "About");
  engine->results = {2, 0};
  engine->reports = {{EngineActionMessage, 0, "Cannot write the archive: File too large", 7}};
  dialogs.clear();
  result = command.pack(path("out/pack.zip"));
  ASSERT_EQ(engine->adds.size(), 4u);
  EXPECT_EQ(engine->adds[3].specs[0].spec, "file_id.DIZ");
  EXPECT_TRUE(QFile::exists(runtime + "/file_id.DIZ"));
  EXPECT_EQ(result.descriptionErrors, QStringList{"Cannot write the archive: File too large"});
  EXPECT_EQ(result.engineErrors, QStringList{"Cannot write the archive: File too large"});
  ASSERT_GE(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0],
            (test::RecordingDialogs::Shown{MessageIcon::Warning, "Warning",
                                           "File_Id.diz could not be added to the archive.\n"
                                           "Cannot write the archive: File too large"}));
  EXPECT_EQ(dialogs.shown()[1],
            (test::RecordingDialogs::Shown{MessageIcon::Information, "Information",
                                           "Files have been succssfully zipped."}));
  // The next run keeps folder names again.
  EXPECT_EQ(engine->adds[2].params.noDirNames, 0);
  EXPECT_EQ(engine->adds[2].specs[0].rootDir, (path("game") + "/").toStdString());

  // An archive that received nothing gets no description either, and the file stays.
  engine->results = {0};
  command.pack(path("out/pack.zip"));
  EXPECT_EQ(engine->adds.size(), 5u);
  EXPECT_TRUE(QFile::exists(runtime + "/file_id.DIZ"));
}

TEST_F(MakeZipTest, TheArchiveIsReadBackOnceInItsPlace) {
  writeAbsolute(runtime + "/File_Id.diz", "About this map");
  descriptionFile = true;
  engine->result = 2;
  QStringList reads;
  zip.OnDirUpdate = [&] {
    if (QFileInfo(zip.ZipFileName()).isFile()) {
      reads.append(zip.ZipFileName());
    }
  };
  MakeZip command(state, zip, dialogs, host());
  EXPECT_TRUE(command.pack(path("out/pack.zip")).succeeded());
  EXPECT_EQ(engine->adds.size(), 2u);
  EXPECT_EQ(reads, QStringList{path("out/pack.zip")});
  EXPECT_EQ(zip.ArchivePath, path("out/pack.zip"));
  // The run leaves the component nothing: on its own it still reads the archive after an add.
  reads.clear();
  zip.setZipFileName(path("out/other.zip"));
  zip.FSpecArgs = QStringList{"/main/maps/city1.bsp"};
  zip.AddFiles();
  EXPECT_EQ(reads, QStringList{path("out/other.zip")});
}

TEST_F(MakeZipTest, WithoutADescriptionFileThePassAddsNothing) {
  descriptionFile = true;
  engine->result = 2;
  MakeZip command(state, zip, dialogs, host());
  command.pack(path("out/pack.zip"));
  EXPECT_EQ(engine->adds.size(), 1u);
  EXPECT_EQ(dialogs.texts(), QStringList{"Files have been succssfully zipped."});
}

TEST_F(MakeZipTest, ALinkOrSomeoneElsesFileIsNeverPublished) {
  descriptionFile = true;
  engine->result = 1;
  writeFile("secret.txt", "the user's own secret");
  ASSERT_TRUE(QFile::link(path("secret.txt"), runtime + "/File_Id.diz"));
  MakeZip command(state, zip, dialogs, host());
  command.pack(path("out/pack.zip"));
  EXPECT_EQ(engine->adds.size(), 1u);
  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Warning);
  EXPECT_EQ(dialogs.shown()[0].text, runtime +
                                         "/File_Id.diz is not added to the archive: it is "
                                         "not a regular file of your own.");
  EXPECT_TRUE(QFileInfo(runtime + "/File_Id.diz").isSymLink());
  EXPECT_EQ(readFile(path("secret.txt")), "the user's own secret");
  QFile::remove(runtime + "/File_Id.diz");

#ifdef Q_OS_UNIX
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only the superuser can give a file to another user";
  }
  writeAbsolute(runtime + "/File_Id.diz", "planted");
  ASSERT_EQ(::chown(QFile::encodeName(runtime + "/File_Id.diz").constData(), 65534, 65534), 0);
  dialogs.clear();
  command.pack(path("out/pack.zip"));
  EXPECT_EQ(engine->adds.size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(QFile::exists(runtime + "/File_Id.diz"));
#endif
}

TEST_F(MakeZipTest, ARuntimeFolderThatOthersMayEnterIsNotUsed) {
  state.AppDir = path("app");
  QDir().mkpath(path("shared"));
  QFile::setPermissions(path("shared"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path("shared")));
  MakeZip command(state, zip, dialogs, host());
  EXPECT_EQ(command.descriptionDir(), path("app"));
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(command.descriptionDir(), path("app"));
  qputenv("XDG_RUNTIME_DIR", saved);
  EXPECT_EQ(command.descriptionDir(), runtime);
}

// The self-extractor's stub where the program started and the settings file's section SFX.
class MakeZipConversionTest : public MakeZipTest {
 protected:
  void SetUp() override {
    MakeZipTest::SetUp();
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("home")));  // the test's own trash
    writeFile("app/SfxStub.bin", test::StubBuilder().build());
    zip.setStartDir(path("app"));
    autoConvert = true;
    engine->result = 2;
    engine->writeArchive =
        test::ZipBuilder().add("main/maps/city1.bsp", "bsp").build().toStdString();
  }
  void TearDown() override { MakeZipTest::TearDown(); }
  void settings(const QByteArray& section) {
    writeFile("app/ostrn.ini",
              "[Path]\r\nGameInstallDir=" + path("game").toUtf8() + "\r\n" + section);
  }
  // The settings block of the program written.
  QByteArray block() {
    const QByteArray program = readFile(path("out/pack.exe"));
    const qsizetype at = test::StubBuilder().build().size();
    return program.mid(at, quint8(program.at(at + 6)) | quint8(program.at(at + 7)) << 8);
  }
};

TEST_F(MakeZipConversionTest, OnlyAnArchiveThatReceivedFilesIsConverted) {
  engine->result = 0;
  MakeZip make(state, zip, dialogs, host());
  MakeZip::Result result = make.pack(path("out/pack.zip"));
  EXPECT_FALSE(result.sfxResult.has_value());
  EXPECT_FALSE(QFileInfo::exists(path("out/pack.exe")));
}

TEST_F(MakeZipConversionTest, TheSectionSfxGoesIntoTheProgram) {
  settings(
      "[SFX]\r\nCaption=My map\r\nMessage=Read me\r\nMessageType=Confirmation\r\n"
      "CommandLine=notepad.exe|><Readme.txt\r\nOverwriteMode=Always\r\nIcon=ostrn\r\n");
  writeFile("app/OSTRN.ICO", test::iconFile32(0x66));
  MakeZip make(state, zip, dialogs, host());
  const MakeZip::Result result = make.pack(path("out/pack.zip"));
  EXPECT_EQ(result.sfxResult, 0);
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(dialogs.shown(), (std::vector<test::RecordingDialogs::Shown>{
                                 {MessageIcon::Information, "Information",
                                  "Files have been successfully zipped and\r\nconverted to "
                                  "self-extractable."}}));
  EXPECT_EQ(block(),
            *buildSfxHeader(
                {"My map", "", "notepad.exe|><Readme.txt", QString(QChar(2)) + "Read me"}, 0x08));
  EXPECT_EQ(readFile(path("out/pack.exe")).mid(test::StubBuilder().iconImagePosition(), 744),
            test::iconFile32(0x66).mid(22));
  EXPECT_FALSE(QFileInfo::exists(path("out/pack.zip")));
  EXPECT_EQ(zip.ZipFileName(), path("out/pack.exe"));
}

TEST_F(MakeZipConversionTest, MissingKeysAndEarlierRunsGiveWayToTheDefaults) {
  // An earlier run with a message, a command, a mode and an icon ...
  settings("[SFX]\r\nMessage=Hi\r\nCommandLine=run.exe\r\nOverwriteMode=Never\r\nIcon=" +
           writeFile("mine.ico", test::iconFile32(0x11)).toUtf8() + "\r\n");
  MakeZip make(state, zip, dialogs, host());
  ASSERT_EQ(make.pack(path("out/pack.zip")).sfxResult, 0);
  // ... then one whose settings hold none of them: no message, no command, the stub's own
  // icon, and the overwrite mode of a value that is no mode stays as it was.
  settings("[SFX]\r\nMessage=<none>\r\nCommandLine=<none>\r\nOverwriteMode=never\r\n");
  dialogs.clear();
  ASSERT_EQ(make.pack(path("out/pack.zip")).sfxResult, 0);
  EXPECT_EQ(block(), *buildSfxHeader({"Install Kingpin Map", "", "", ""}, 0x10));
  EXPECT_EQ(readFile(path("out/pack.exe")).left(test::StubBuilder().build().size()),
            test::StubBuilder().build());
}

TEST_F(MakeZipConversionTest, AFailedConversionIsAnErrorWithItsResult) {
  QFile::remove(path("app/SfxStub.bin"));
  MakeZip make(state, zip, dialogs, host());
  const MakeZip::Result result = make.pack(path("out/pack.zip"));
  EXPECT_EQ(result.sfxResult, -9);
  EXPECT_FALSE(result.succeeded());
  EXPECT_EQ(dialogs.shown(), (std::vector<test::RecordingDialogs::Shown>{
                                 {MessageIcon::None, "Ostrune v1.5",
                                  "The self-extractor stub SfxStub.bin was not found (10802)."},
                                 {MessageIcon::Error, "Error",
                                  "The files have been zipped, but the archive could not be "
                                  "converted to a self-extracting program: the self-extractor "
                                  "stub SfxStub.bin was not found (10802) (result -9)."}}));
  EXPECT_TRUE(QFileInfo::exists(path("out/pack.zip")));
}

// Each result of the conversion is said in words that tell what to do, its number kept.
TEST_F(MakeZipConversionTest, AFailedConversionSaysWhatToDo) {
  settings("[SFX]\r\nIcon=" +
           writeFile("small.ico", test::iconFile({test::IconImage{16, 16, 4, 0x22}})).toUtf8() +
           "\r\n");
  MakeZip make(state, zip, dialogs, host());
  const MakeZip::Result result = make.pack(path("out/pack.zip"));
  EXPECT_EQ(result.sfxResult, -12);
  EXPECT_EQ(dialogs.texts(),
            QStringList{"The files have been zipped, but the archive could not be converted to a "
                        "self-extracting program: the icon must be a single 32 x 32 image with 16 "
                        "colours (766 bytes) (result -12)."});
  EXPECT_TRUE(QFileInfo::exists(path("out/pack.zip")));
  EXPECT_FALSE(QFileInfo::exists(path("out/pack.exe")));
  struct Case {
    int result;
    const char* text;
  };
  for (const Case& c : {Case{-9,
                             "the archive is too large for a self-extracting program (more "
                             "than 4 GB or 65,535 files)"},
                        Case{-10, "the stub has no icon to replace"}}) {
    EXPECT_EQ(sfxResultText(c.result), c.text);
  }
}

// A program is what the conversion would make: packed into one, there is nothing to convert.
TEST_F(MakeZipConversionTest, AnArchiveNamedAsAProgramIsOneAlready) {
  MakeZip make(state, zip, dialogs, host());
  const MakeZip::Result result = make.pack(path("out/pack.exe"));
  EXPECT_EQ(result.sfxResult, 0);
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(dialogs.texts(), QStringList{"Files have been successfully zipped and\r\nconverted "
                                         "to self-extractable."});
  EXPECT_EQ(outputFolder(), QStringList{"pack.exe"});
}

// A program beside the archive of the name the conversion writes, that is none of ours (the
// game's own Kingpin.exe beside Kingpin.zip), is replaced only after a question that names it,
// No the default; when the host decides (the command line, --force), it says so. Ours is
// replaced without a word.
TEST_F(MakeZipConversionTest, AProgramBesideTheArchiveThatIsNotOursIsReplacedOnlyWhenAgreedTo) {
  // An empty one of that name is none of ours either.
  writeFile("out/pack.exe", "");
  QStringList asked;
  MakeZip::Host refusing = host();
  refusing.mayReplace = [&asked](const QString& output, bool ours) {
    asked.append(output + (ours ? " (ours)" : ""));
    return false;
  };
  EXPECT_TRUE(MakeZip(state, zip, dialogs, refusing).pack(path("out/pack.zip")).refused);
  EXPECT_EQ(asked, QStringList{path("out/pack.exe")});
  asked.clear();

  const QByteArray game = "MZ the game's own program";
  writeFile("out/pack.exe", game);
  const QString question = path("out/pack.exe") +
                           " already exists and is not a self-extracting program made by "
                           "Ostrune.\nDo you want to replace it?";
  MakeZip make(state, zip, dialogs, host());
  dialogs.answerFileDialog(path("out/pack.zip"));
  EXPECT_TRUE(make.run().cancelled);
  EXPECT_EQ(dialogs.questions(), QStringList{question});
  EXPECT_TRUE(dialogs.shown().empty());

  EXPECT_TRUE(MakeZip(state, zip, dialogs, refusing).pack(path("out/pack.zip")).refused);
  EXPECT_EQ(asked, QStringList{path("out/pack.exe")});
  EXPECT_TRUE(engine->adds.empty());
  EXPECT_EQ(readFile(path("out/pack.exe")), game);
  EXPECT_FALSE(QFileInfo::exists(path("home/Trash/files/pack.exe")));

  // Yes: the program is replaced, the old one in the trash.
  dialogs.clear();
  dialogs.answerFileDialog(path("out/pack.zip"));
  dialogs.answerQuestion(true);
  EXPECT_EQ(make.run().sfxResult, 0);
  EXPECT_EQ(dialogs.questions(), QStringList{question});
  EXPECT_EQ(readFile(path("home/Trash/files/pack.exe")), game);
  // Once it is ours, it is replaced without a question; the archive chosen is asked about.
  writeFile("out/pack.zip", "an old archive");
  dialogs.clear();
  dialogs.answerFileDialog(path("out/pack.zip"));
  dialogs.answerQuestion(true);
  EXPECT_EQ(make.run().sfxResult, 0);
  EXPECT_EQ(dialogs.questions(),
            QStringList{path("out/pack.zip") + " already exists.\nDo you want to replace it?"});
  asked.clear();
  EXPECT_TRUE(MakeZip(state, zip, dialogs, refusing).pack(path("out/pack.zip")).refused);
  EXPECT_EQ(asked, QStringList{path("out/pack.exe") + " (ours)"});
}

// The temporary program that the conversion after the packing writes is noted in the program's
// lock as soon as it is there, so that a run killed while it writes one of some gigabytes leaves
// nothing that no later run clears away.
TEST_F(MakeZipConversionTest, TheConversionsTemporaryProgramIsNotedInTheProgramsLock) {
  QStringList noted;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    const std::vector<std::string> recorded =
        recordedTemporaries(readFile(path("out/.pack.exe.ostrune-lock")).toStdString());
    for (const QString& name : outputFolder()) {
      if (temporaryTargetName(name.toStdString()) == "pack.exe" && !noted.contains(name) &&
          std::find(recorded.begin(), recorded.end(), name.toStdString()) != recorded.end()) {
        noted.append(name);
      }
    }
  });
  look.start(0);
  MakeZip make(state, zip, dialogs, host());
  ASSERT_EQ(make.pack(path("out/pack.zip")).sfxResult, 0);
  EXPECT_EQ(noted.size(), 1) << noted.join(' ').toStdString();
  EXPECT_EQ(outputFolder(), QStringList{"pack.exe"});
}

// Once the new program has taken its name, a stop (a signal to the command-line tool) lets the
// run finish and say how it ended: the old program is in the trash by then.
TEST_F(MakeZipConversionTest, AStopOnceTheProgramIsInPlaceLetsTheRunFinish) {
  writeFile("out/pack.exe", "MZ an old program");
  MakeZip::Host h = host();
  int asked = 0;
  h.stopRequested = [this, &asked] {
    ++asked;
    return readFile(path("out/pack.exe")) != "MZ an old program";
  };
  MakeZip make(state, zip, dialogs, h);
  const MakeZip::Result result = make.pack(path("out/pack.zip"));
  EXPECT_GT(asked, 0);
  EXPECT_FALSE(result.stopped);
  EXPECT_TRUE(result.committed);
  EXPECT_EQ(result.sfxResult, 0);
  EXPECT_EQ(dialogs.texts(), QStringList{"Files have been successfully zipped and\r\nconverted to "
                                         "self-extractable."});
  EXPECT_EQ(outputFolder(), QStringList{"pack.exe"});
}

TEST_F(MakeZipConversionTest, AnIconThatCannotBeLoadedStopsTheCommand) {
  settings("[SFX]\r\nIcon=" + path("gone.ico").toUtf8() + "\r\n");
  MakeZip make(state, zip, dialogs, host());
  try {
    make.pack(path("out/pack.zip"));
    ADD_FAILURE() << "the failure should reach the general error box";
  } catch (const UserError& failure) {
    EXPECT_EQ(failure.message(), "Cannot open file " + path("gone.ico"));
  }
  // No conversion and no final message; the progress window is gone and the status cleared.
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(QFileInfo::exists(path("out/pack.zip")));
  EXPECT_FALSE(QFileInfo::exists(path("out/pack.exe")));
  EXPECT_EQ(views.destroyed, 1);
  EXPECT_EQ(statusTexts, (QStringList{"Packing...", ""}));
  EXPECT_FALSE(make.running());
}

TEST_F(MakeZipTest, ASecondRunWhileOneRunsDoesNothing) {
  engine->result = 2;
  engine->reports = {{EngineActionTotalFiles, 2, ""}};
  MakeZip command(state, zip, dialogs, host());
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    EXPECT_TRUE(command.running());
    const MakeZip::Result nested = command.run();
    EXPECT_FALSE(nested.cancelled);
    EXPECT_EQ(command.pack(path("out/other.zip")).added, 0);
  });
  command.pack(path("out/pack.zip"));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(dialogs.fileRequests().empty());
  EXPECT_EQ(engine->adds.size(), 1u);
  EXPECT_EQ(views.created, 1);
  EXPECT_EQ(dialogs.texts(), QStringList{"Files have been succssfully zipped."});
  EXPECT_FALSE(command.running());
}

}  // namespace
}  // namespace ostrune
