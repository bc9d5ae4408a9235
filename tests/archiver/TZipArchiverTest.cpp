// The archive component against a fake engine: the steps and refusals of an add, loading and
// releasing the engine, the callback, the messages, deleting files and the busy cursor.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <limits>
#include <system_error>

#include "FakeEngine.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "archiver/EngineLibrary.h"
#include "archiver/TZipArchiver.h"
#include "archiver/ZipMessages.h"
#include "formats/WindowsName.h"
#include "process/InstallPaths.h"
#include "ui/BusyCursor.h"

namespace ostrune {
namespace {

using test::FakeReport;

// One OnProgress call, kept whole. The defaulted comparison lets a test compare the entire
// sequence of events at once, order included, and the 64-bit size keeps values above 2147483647
// exact.
struct Progress {
  ProgressType type;
  QString name;
  qint64 size;
  bool operator==(const Progress&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Progress. Without it, a failed comparison would print raw bytes instead of the event.
void PrintTo(const Progress& p, std::ostream* os) {
  *os << "{" << int(p.type) << ", \"" << p.name.toStdString() << "\", " << p.size << "}";
}

// The order of the members matters: zip is constructed with a reference to dialogs, so dialogs
// must be declared before it and is destroyed after it. The two vectors that the handlers fill
// come after zip, and are filled only by calls made during a test.
class TZipArchiverTest : public test::TempDirTest {
 protected:
  // Points the component at an empty program folder and at the fake engine's folder, then records
  // both kinds of event. Tests that need another engine, or a handler of their own, replace these
  // settings afterwards.
  void SetUp() override {
    TempDirTest::SetUp();
    QDir().mkpath(path("program"));
    // Nothing is found next to this test program, whatever the build put there.
    zip.setProgramDir(path("program"));
    zip.setDLLDirectory(test::fakeEngineDirectory());
    // The name arrives by reference and is copied into the record, so it stays valid after the
    // engine's report is gone.
    zip.OnProgress = [this](ProgressType type, const QString& name, qint64 size) {
      progress.push_back({type, name, size});
    };
    zip.OnMessage = [this](int code, const QString& text) {
      messages.append(QString::number(code) + QLatin1Char(' ') + text);
    };
  }
  // Gives the component a valid archive name and two files, the least an add needs. Tests call it
  // again before a further add, because an add that reached the engine empties FSpecArgs. Setting
  // the name also reads the archive's directory, so a test that counts directory reads has to
  // allow for one read here.
  void prepareAdd() {
    zip.setZipFileName(path("out/pack.zip"));
    zip.FSpecArgs = {QStringLiteral("/main/maps/a.bsp"), QStringLiteral("/main/env/b.tga")};
  }

  test::FakeEngine engine;
  test::RecordingDialogs dialogs;
  TZipArchiver zip{dialogs};
  std::vector<Progress> progress;
  QStringList messages;
};

TEST_F(TZipArchiverTest, DefaultsAndTheSettingsThatKeepTheirForm) {
  EXPECT_EQ(TZipArchiver::VersionInfo(), "1.60");
  EXPECT_FALSE(zip.Verbose);
  EXPECT_FALSE(zip.Trace);
  EXPECT_EQ(zip.AddCompLevel, 9);
  EXPECT_EQ(zip.AddOptions, AddOpts());
  EXPECT_EQ(zip.SFXOptions, SFXOpts(SFXCheckSize));
  EXPECT_EQ(zip.SFXPath, "SfxStub.bin");
  EXPECT_EQ(zip.SFXOverWriteMode, OvrConfirm);
  EXPECT_EQ(zip.SFXCaption, "Self-extracting Archive");
  EXPECT_EQ(zip.CodePage, cpAuto);
  EXPECT_EQ(zip.HowToDelete, htdAllowUndo);
  EXPECT_EQ(zip.AddStoreSuffixes, kDefaultStoreSuffixes);
  EXPECT_FALSE(zip.AddStoreSuffixes.testFlag(assEXE));
  EXPECT_TRUE(zip.AddStoreSuffixes.testFlag(assJAR));
  EXPECT_EQ(zip.AddedCount(), 0);
  EXPECT_FALSE(zip.Busy());

  // The root folder is kept with a closing separator: one is appended where it is missing, not
  // doubled where it is present, and not added to an empty root, which would otherwise turn into
  // "/".
  zip.setRootDir(QStringLiteral("/games/kingpin"));
  EXPECT_EQ(zip.RootDir(), "/games/kingpin/");
  zip.setRootDir(QStringLiteral("/games/kingpin/"));
  EXPECT_EQ(zip.RootDir(), "/games/kingpin/");
  zip.setRootDir(QString());
  EXPECT_EQ(zip.RootDir(), "");
  // The engine folder is kept the other way round, without its closing separator. Exactly one is
  // removed, so "//" at the end leaves "/", and a lone "/" stays, since removing it would turn the
  // root folder into an empty setting.
  zip.setDLLDirectory(QStringLiteral("/opt/engine/"));
  EXPECT_EQ(zip.DLLDirectory(), "/opt/engine");
  zip.setDLLDirectory(QStringLiteral("/opt/engine//"));
  EXPECT_EQ(zip.DLLDirectory(), "/opt/engine/");  // one separator only
  zip.setDLLDirectory(QStringLiteral("/"));
  EXPECT_EQ(zip.DLLDirectory(), "/");
}

// Each call clears the obstacle that stopped the one before, so the messages show the order of the
// checks: first the file list, then the archive name, then the password. The checks come before
// the engine is loaded, hence no version call, and a refused add leaves FSpecArgs for the caller
// to try again.
TEST_F(TZipArchiverTest, RefusalsComeInOrderAndKeepTheFileSpecifications) {
  zip.AddFiles();  // nothing named at all: the empty list is reported first
  zip.FSpecArgs = {QStringLiteral("a.bsp")};
  zip.AddFiles();
  // The file does not exist, yet the next add gets past 10102: for an add a name is enough, as the
  // archive may still have to be created.
  zip.setZipFileName(path("pack.zip"));
  zip.AddOptions = AddEncrypt;
  // Unattended silences the boxes but not OnMessage. That is why the third refusal is in messages
  // and not in dialogs, which holds two texts against three.
  zip.Unattended = true;
  zip.AddFiles();
  EXPECT_EQ(dialogs.texts(), (QStringList{"There are no files to add (10301).",
                                          "No archive: its name is empty or the file does not "
                                          "exist (10102)."}));
  EXPECT_EQ(messages, (QStringList{"0 There are no files to add (10301).",
                                   "0 No archive: its name is empty or the file does not exist "
                                   "(10102).",
                                   "0 Files cannot be encrypted without a password when nobody "
                                   "is asked for one (10302)."}));
  EXPECT_EQ(zip.AddedCount(), 0);
  EXPECT_EQ(zip.FSpecArgs, QStringList{"a.bsp"});
  EXPECT_TRUE(engine->adds.empty());
  EXPECT_EQ(engine->versionCalls, 0);
}

TEST_F(TZipArchiverTest, WithoutAnEngineEveryAddShows10604AndKeepsItsFiles) {
  QDir().mkpath(path("empty"));
  zip.setDLLDirectory(path("empty"));
  prepareAdd();
  // The second round runs without another prepareAdd, so it relies on the files the first one
  // kept. Had they been dropped, it would report 10301 instead of 10604.
  for (int i = 0; i < 2; ++i) {
    zip.AddFiles();
    ASSERT_EQ(dialogs.shown().size(), size_t(i + 1));
    const test::RecordingDialogs::Shown& shown = dialogs.shown().back();
    EXPECT_EQ(shown.icon, MessageIcon::None);
    EXPECT_EQ(shown.caption, "Ostrune v1.5");
    // Only the start is compared, because the lines after the number are not fixed by this test.
    EXPECT_TRUE(shown.text.startsWith("Cannot load the zip engine library (10604).\n"))
        << shown.text.toStdString();
    EXPECT_EQ(zip.AddedCount(), 0);
    EXPECT_EQ(zip.FSpecArgs.size(), 2);
    EXPECT_FALSE(zip.engineLoaded());
  }
  EXPECT_TRUE(engine->adds.empty());
}

TEST_F(TZipArchiverTest, BrokenEnginesAreReportedAndReleased) {
  // A file with the right name that is no library has to end in the same 10604 as an empty folder.
  // The other two cases do load and fail only when an entry point is looked up.
  writeFile("garbage/libzipengine.so", "not a library");
  struct Case {
    QString directory;
    QString text;
  } cases[] = {
      {test::fakeEngineDirectory("no-exec"),
       "The zip engine library has no entry point ZipEngineExec (10602)."},
      {test::fakeEngineDirectory("no-version"),
       "The zip engine library has no entry point GetZipEngineVersion (10603)."},
      {path("garbage"), "Cannot load the zip engine library (10604)."},
  };
  for (const Case& c : cases) {
    dialogs.clear();
    zip.setDLLDirectory(c.directory);
    prepareAdd();
    zip.AddFiles();
    ASSERT_EQ(dialogs.texts().size(), 1) << c.text.toStdString();
    EXPECT_TRUE(dialogs.texts().first().startsWith(c.text))
        << dialogs.texts().first().toStdString();
    // A library that loaded but lacks an entry point must be let go as well. If it stayed loaded,
    // the next round's folder could be passed over in favour of the engine already held.
    EXPECT_FALSE(zip.engineLoaded());
    EXPECT_EQ(zip.FSpecArgs.size(), 2);
    EXPECT_FALSE(zip.Busy());
  }
}

TEST_F(TZipArchiverTest, AnAddLoadsTheEngineAsksItsVersionOnceAndReleasesIt) {
  // The engine's result is the number of files it added, which comes back through AddedCount.
  engine->result = 2;
  prepareAdd();
  zip.FSpecArgsExcl = {QStringLiteral("*.bak")};
  zip.AddFiles();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(engine->versionCalls, 1);
  // Both lists reach the engine in their order, and the component passes its own address along in
  // the parameters. The lists are emptied only after the engine has run, and the library is
  // released again, so nothing stays loaded between two adds.
  const test::FakeAdd& add = engine.onlyAdd();
  EXPECT_EQ(add.zipFileName, path("out/pack.zip").toStdString());
  ASSERT_EQ(add.specs.size(), 2u);
  EXPECT_EQ(add.specs[0].spec, "/main/maps/a.bsp");
  EXPECT_EQ(add.specs[1].spec, "/main/env/b.tga");
  EXPECT_EQ(add.excludes, std::vector<std::string>{"*.bak"});
  EXPECT_EQ(add.params.component, &zip);
  EXPECT_EQ(zip.AddedCount(), 2);
  EXPECT_TRUE(zip.FSpecArgs.isEmpty());
  EXPECT_TRUE(zip.FSpecArgsExcl.isEmpty());
  EXPECT_FALSE(zip.engineLoaded());
  EXPECT_FALSE(zip.Busy());

  // Trace tells that the library was loaded, and the add goes on.
  zip.Trace = true;
  // The component loads the engine afresh for this add and asks its version again, which takes the
  // count from 1 to 2. The list of files was emptied by the first add and has to be filled again.
  prepareAdd();
  zip.AddFiles();
  EXPECT_EQ(dialogs.texts(), QStringList{"The zip engine library is loaded (10601)."});
  EXPECT_EQ(engine->adds.size(), 2u);
  EXPECT_EQ(engine->versionCalls, 2);
}

TEST_F(TZipArchiverTest, ARelativeEngineFolderIsTakenInTheProgramsFolderNotTheWorkingOne) {
  QDir().mkpath(path("program/engines"));
  ASSERT_TRUE(QFile::link(test::fakeEngineDirectory() + "/libzipengine.so",
                          path("program/engines/libzipengine.so")));
  // A decoy that cannot be loaded. If the relative folder were resolved against the working
  // directory, the add would end in a box with 10604 instead of one recorded add.
  writeFile("engines/libzipengine.so", "planted in the working directory");
  zip.setDLLDirectory(QStringLiteral("engines"));
  prepareAdd();
  zip.AddFiles();
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();
  EXPECT_EQ(engine->adds.size(), 1u);

  const QString name = EngineLibrary::fileName();
  EXPECT_EQ(name, "libzipengine.so");
  // The contents do not matter from here on: location() only works out a path and loads nothing,
  // so a file of one letter is enough to be found.
  writeFile("program/libzipengine.so", "x");
  // The table follows the search order. The engine folder comes first, a relative one being taken
  // under the program's folder; then the program's own folder; then the installed library folder;
  // and when none of them holds the file, the bare file name is left. With no program folder a
  // relative engine folder cannot be resolved, so it is skipped.
  struct Case {
    QString dllDirectory;
    QString programDir;
    QString location;
  } cases[] = {
      {"engines", path("program"), path("program/engines/") + name},
      {path("program/engines"), "", path("program/engines/") + name},
      {"", path("program"), path("program/") + name},
      {path("nowhere"), path("program"), path("program/") + name},
      {"engines", "", name},  // never the working directory's "engines"
      {"", path("nowhere"), name},
      // Installed: in the library folder under the program's prefix, unless one lies beside it.
      {"", path("prefix/bin"), installedLibraryDirectory(path("prefix/bin")) + "/" + name},
      {"", path("both/bin"), path("both/bin/") + name},
  };
  // The library folder's name depends on the installation, so it is asked for and not written out.
  // The assertion makes sure it lies inside the test's folder before a file is written there;
  // writeFile takes a path relative to that folder.
  for (const char* prefix : {"prefix", "both"}) {
    const QString libraries = installedLibraryDirectory(path(prefix + QStringLiteral("/bin")));
    ASSERT_TRUE(libraries.startsWith(path(prefix)));
    writeFile(QDir(dir()).relativeFilePath(libraries + "/" + name), "x");
  }
  // "both" now has the library in two places, which shows that the one beside the program wins.
  // "prefix" has it only in the library folder.
  writeFile("both/bin/" + name, "x");
  for (const Case& c : cases) {
    EXPECT_EQ(EngineLibrary::location(c.dllDirectory, c.programDir), c.location)
        << c.dllDirectory.toStdString() << " in " << c.programDir.toStdString();
  }
}

TEST_F(TZipArchiverTest, ReportsBecomeEventsWithTheirTextsCleanedUp) {
  // Covers what the callback does to a text: trailing blanks, tabs and line ends are cut off,
  // slashes become the platform's separator, and a text of 600 characters is cut to
  // EngineReportTextSize. The 7 is the message's own number, handed on to OnMessage.
  engine->reports = {
      {EngineActionTotalFiles, 2, ""},
      {EngineActionTotalBytes, 3000, ""},
      {EngineActionFileBegins, 1000, "main/maps/a.bsp  \t\r\n"},
      {EngineActionBytesDone, 1000, "ignored"},
      {EngineActionMessage, 0, "skipped main/x.wav ", 7},
      {EngineActionNewName, 0, "new name"},
      {EngineActionOverwrite, 0, "overwrite?"},
      {EngineActionFileBegins, 2000, std::string(600, 'n')},
      {EngineActionBatchEnd, 0, ""},
  };
  prepareAdd();
  zip.AddFiles();
  const QString sep = QDir::separator();
  // Nine reports give six progress events and one message. The requests for a new name and for
  // overwriting raise no event, and the text that came with the byte count is dropped.
  const std::vector<Progress> expected = {
      {ptTotalFiles, "", 2},
      {ptTotalBytes, "", 3000},
      {ptFileStart, "main" + sep + "maps" + sep + "a.bsp", 1000},
      {ptBytesDone, "", 1000},
      {ptFileStart, QString(EngineReportTextSize, 'n'), 2000},
      {ptBatchEnd, "", 0},
  };
  EXPECT_EQ(progress, expected);
  EXPECT_EQ(messages, QStringList{"7 skipped main" + sep + "x.wav"});
  EXPECT_TRUE(dialogs.shown().empty());  // engine messages never reach a box
  // An answer of 0 tells the engine to go on. Each of the nine reports gets one, also those that
  // raise no event.
  EXPECT_EQ(engine.onlyAdd().answers, std::vector<int32_t>(9, 0));

  // Without a handler nothing is called, and the engine goes on.
  zip.OnProgress = nullptr;
  prepareAdd();
  zip.AddFiles();
  EXPECT_EQ(engine->adds.back().answers, std::vector<int32_t>(9, 0));
}

// The engine's reports hold 32 bits and cap larger sizes; the component has the file list and
// gives the true sizes, so that the window shows the batch's true total and moves its bars in
// proportion.
TEST_F(TZipArchiverTest, SizesBeyondTheEnginesThirtyTwoBitsAreTheTrueOnes) {
  // Both sizes exceed 2147483647, the most a signed 32-bit report can hold. The files are sparse,
  // so they have these lengths without taking up the space.
  constexpr qint64 big = 2469606196;     // 2.3 GB
  constexpr qint64 bigger = 3221225472;  // 3 GB
  makeSparseFile("game/main/big.pak", big);
  makeSparseFile("game/main/Bigger.pak", bigger);
  writeFile("game/main/small.txt", "0123456789");
  constexpr qint32 capped = std::numeric_limits<qint32>::max();
  // These are the figures a 32-bit engine would send: each size too large for the field arrives as
  // 2147483647. Only the 10 bytes of small.txt are already right.
  engine->reports = {{EngineActionTotalBytes, capped, ""},
                     {EngineActionFileBegins, capped, "main/big.pak"},
                     {EngineActionFileBegins, capped, "main/Bigger.pak"},
                     {EngineActionFileBegins, 10, "main/small.txt"},
                     {EngineActionFileBegins, capped, "main/gone.pak"}};
  zip.setZipFileName(path("out/pack.zip"));
  zip.setRootDir(path("game"));
  // Found as the engine finds them: without regard to case, each file once.
  zip.FSpecArgs = {"/main/big.pak", "/main/BIGGER.pak", "/main/small.txt", "/main/big.pak",
                   "|/main/missing.pak"};
  zip.AddFiles();
  const QString sep = QDir::separator();
  // The total is 2469606196 + 3221225472 + 10 = 5690831678: big.pak is named twice but counted
  // once, and the missing file adds nothing. A reported name is looked up among the files found
  // for the batch. Since gone.pak is not one of them, its capped size is passed on as it came.
  EXPECT_EQ(progress, (std::vector<Progress>{
                          {ptTotalBytes, "", big + bigger + 10},
                          {ptFileStart, "main" + sep + "big.pak", big},
                          {ptFileStart, "main" + sep + "Bigger.pak", bigger},
                          {ptFileStart, "main" + sep + "small.txt", 10},
                          {ptFileStart, "main" + sep + "gone.pak", capped},
                      }));
}

TEST_F(TZipArchiverTest, ACancelStopsTheEngineAtTheReportItWasAskedIn) {
  engine->reports = {{EngineActionTotalFiles, 3, ""},
                     {EngineActionFileBegins, 1, "a"},
                     {EngineActionFileBegins, 1, "b"}};
  // The flag is set inside the handler and has to be looked at after the handler returns, so that
  // this same report already carries the refusal.
  zip.OnProgress = [this](ProgressType type, const QString&, qint32) {
    if (type == ptFileStart) {
      zip.CancelRequested = true;
    }
  };
  prepareAdd();
  zip.AddFiles();
  // The first report is answered with 0, the first file's with -1, and the engine never sends the
  // one for "b". The flag is cleared when the add ends; otherwise the next add would stop at its
  // first report.
  EXPECT_EQ(engine.onlyAdd().answers, (std::vector<int32_t>{0, -1}));
  EXPECT_FALSE(zip.CancelRequested);
}

// What a request asks for serves its own call alone: the next call without one has the
// component's own handler, reads the directory again and stops only when CancelRequested says so.
TEST_F(TZipArchiverTest, ARequestServesItsOwnCallAlone) {
  // A result of 2 would normally lead to a directory read after the add. The request turns that
  // off, so a count of 0 reads comes from the request and not from an add that added nothing.
  engine->result = 2;
  engine->reports = {{EngineActionMessage, 0, "the engine's word", 7}};
  QStringList requested;
  int reads = 0;
  zip.OnDirUpdate = [&] { ++reads; };
  TZipArchiver::AddRequest request;
  request.onMessage = [&](int code, const QString& text) {
    requested.append(QString::number(code) + QLatin1Char(' ') + text);
  };
  request.stopRequested = [] { return true; };
  request.readDirectory = false;
  prepareAdd();
  // Counted from here because prepareAdd has just set the archive's name, and that reads the
  // directory too.
  reads = 0;
  zip.AddFiles(request);
  // The message is delivered although the same report is answered with -1: a wish to stop does not
  // swallow what the engine had to say.
  EXPECT_EQ(requested, QStringList{"7 the engine's word"});
  EXPECT_EQ(engine->adds.back().answers, std::vector<int32_t>{-1});
  EXPECT_EQ(reads, 0);

  prepareAdd();
  reads = 0;
  zip.AddFiles();
  // One entry, not two: the first add's message went to the request's handler instead of the
  // component's, not to both.
  EXPECT_EQ(messages, QStringList{"7 the engine's word"});
  EXPECT_EQ(engine->adds.back().answers, std::vector<int32_t>{0});
  EXPECT_EQ(reads, 1);

  // The conversion's messages go the same way.
  zip.setZipFileName(path("out/none.zip"));
  // Both lists start empty, so that each of the two refused conversions can be matched with the
  // one handler it went to.
  messages.clear();
  requested.clear();
  EXPECT_EQ(zip.MakeSelfExtractor(request), SfxResult::kRefused);
  EXPECT_EQ(zip.MakeSelfExtractor(), SfxResult::kRefused);
  const QString refusal = zipMessageText(10102);
  EXPECT_EQ(requested, QStringList{"0 " + refusal});
  EXPECT_EQ(messages, QStringList{"0 " + refusal});
}

// The engine's records of what it passed over reach the request whole, however long the name;
// a file specification number the record does not hold is none. An add that takes no records, or an
// engine without them, gets the engine's words.
TEST_F(TZipArchiverTest, WhatTheEnginePassesOverComesAsRecordsWithTheWholeName) {
  const std::string longName = "/main/" + std::string(522, 'x');
  // The first two reports carry a record, which ends with the system's error number and the number
  // of the file specification. The batch has two files, so 1 is valid and 7 is not; 7 has to come
  // out as -1. The third report has no record and can only travel as a message.
  engine->reports = {
      {EngineActionMessage, 0, longName, EngineMessageNotRegular, true, EnginePassNotRegular, 0, 1},
      {EngineActionMessage, 0, "/main/a.bsp", EngineMessageUnreadable, true, EnginePassUnreadable,
       EIO, 7},
      {EngineActionMessage, 0, "Not found: \"/main/env/b.tga\".", EngineMessageNotFound}};
  std::vector<PassedOverFile> passed;
  TZipArchiver::AddRequest request;
  request.onPassedOver = [&](const PassedOverFile& file) { passed.push_back(file); };
  request.mirror = path("out/copy.zip");
  prepareAdd();
  zip.AddFiles(request);
  EXPECT_EQ(passed,
            (std::vector<PassedOverFile>{
                {EngineMessageNotRegular,
                 EnginePassNotRegular,
                 0,
                 1,
                 QByteArray::fromStdString(longName),
                 {}},
                {EngineMessageUnreadable, EnginePassUnreadable, EIO, -1, "/main/a.bsp", {}}}));
  // The reason comes from the record's own code when the system gave no error. The unreadable file
  // further down carries EIO and is explained in the system's words.
  EXPECT_EQ(passedOverReason(passed.front()), "not a regular file");
  // A name the installer would refuse is told in the installer's words.
  EXPECT_EQ(passedOverReason({EngineMessageWindowsName,
                              EnginePassWindowsName,
                              0,
                              0,
                              "con.tga",
                              {},
                              static_cast<int>(formats::WindowsNameFault::DeviceName)}),
            "a name Windows cannot hold (it is the name of a Windows device)");
  EXPECT_EQ(passedOverReason(passed.back()),
            QString::fromStdString(std::system_category().message(EIO)));
  EXPECT_TRUE(engine.onlyAdd().takesRecords);
  EXPECT_EQ(engine.onlyAdd().mirror, path("out/copy.zip").toStdString());
  // With a handler for records in place, a report without one still goes to OnMessage, so nothing
  // the engine said is lost.
  EXPECT_EQ(messages, QStringList{"1 Not found: \"/main/env/b.tga\"."});

  // The same component again, without a request: neither the wish for records nor the copy's path
  // may be left over from the call before.
  prepareAdd();
  zip.AddFiles();
  EXPECT_FALSE(engine->adds.back().takesRecords);
  EXPECT_EQ(engine->adds.back().mirror, std::nullopt);

  // An engine without records: its words become records, of the file specification they name.
  test::FakeEngine older(QStringLiteral("no-extras"));
  zip.setDLLDirectory(test::fakeEngineDirectory(QStringLiteral("no-extras")));
  // Here the component has to read the engine's sentences. The quoted name is compared with the
  // batch, in which a.bsp is number 0 and b.tga number 1, and what follows the colon becomes the
  // reason, without its full stop.
  older->reports = {
      {EngineActionMessage, 0, "Passed over \"/main/env/b.tga\": a folder.",
       EngineMessageNotRegular},
      {EngineActionMessage, 0, "Not found: \"/main/maps/a.bsp\".", EngineMessageNotFound},
      {EngineActionMessage, 0, "Not found: \"elsewhere\".", EngineMessageNotFound}};
  passed.clear();
  prepareAdd();
  zip.AddFiles(request);
  // The record's code and error number are 0, as words alone do not supply them. "elsewhere" is
  // not in the batch and gets -1, but it is still reported.
  EXPECT_EQ(passed, (std::vector<PassedOverFile>{
                        {EngineMessageNotRegular, 0, 0, 1, "/main/env/b.tga", "a folder"},
                        {EngineMessageNotFound, 0, 0, 0, "/main/maps/a.bsp", {}},
                        {EngineMessageNotFound, 0, 0, -1, "elsewhere", {}}}));
  EXPECT_EQ(passedOverReason(passed.front()), "a folder");
}

TEST_F(TZipArchiverTest, EventsAreProcessedDuringTheAddAndANestedAddReturnsAtOnce) {
  engine->reports = {{EngineActionTotalFiles, 1, ""}, {EngineActionBatchEnd, 0, ""}};
  bool timerRan = false;
  bool busyInside = false;
  // A timer of 0 ms fires only when events are processed. No event loop runs in this test, so the
  // timer can run only if the add itself processes events while the engine reports.
  QTimer::singleShot(0, [&] {
    timerRan = true;
    busyInside = zip.Busy();
    const QStringList before = zip.FSpecArgs;
    // The nested call has to return before any check or message. It leaves the list alone, shows
    // no box and does not reach the engine, so the counts below stay at 1 and AddedCount is the
    // outer add's.
    zip.AddFiles();  // as a second command would, while the first one runs
    EXPECT_EQ(zip.FSpecArgs, before);
  });
  prepareAdd();
  engine->result = 2;
  zip.AddFiles();
  EXPECT_TRUE(timerRan);
  EXPECT_TRUE(busyInside);
  EXPECT_EQ(engine->adds.size(), 1u);
  EXPECT_EQ(engine->versionCalls, 1);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(zip.AddedCount(), 2);
}

// A batch of many small files reports far more often than a window needs its events: they are
// processed at the first report, and then only once some milliseconds have passed, while every
// report is still asked whether to stop.
TEST_F(TZipArchiverTest, EventsAreProcessedAtTheFirstReportAndNotAtEveryOne) {
  constexpr int kReports = 2000;
  engine->reports.assign(kReports, FakeReport{EngineActionBytesDone, 1, ""});
  int rounds = 0;
  QTimer everyRound;
  // A timer without an interval is due at each round of event processing, so counting its timeouts
  // counts the rounds.
  everyRound.setInterval(0);
  QObject::connect(&everyRound, &QTimer::timeout, [&] { ++rounds; });
  everyRound.start();
  int asked = 0;
  TZipArchiver::AddRequest request;
  // Asked once per report, whether or not events are processed at that report. A cancel therefore
  // takes effect without waiting for the next round.
  request.stopRequested = [&] {
    ++asked;
    return false;
  };
  prepareAdd();
  engine->result = 2;
  zip.AddFiles(request);
  everyRound.stop();
  EXPECT_EQ(asked, kReports);
  EXPECT_GE(rounds, 1);
  // Each round is at least kEventInterval after the one before: kReports / 2 rounds would take
  // the fake engine's reports 20 seconds.
  EXPECT_LT(rounds, kReports / 2);
}

TEST_F(TZipArchiverTest, AFailingHandlerStopsTheEngineAndIsReported) {
  engine->reports = {{EngineActionTotalFiles, 1, ""}, {EngineActionBatchEnd, 0, ""}};
  // The exception must not pass through the engine's code, so it is held back in the callback, the
  // engine is told to stop with -1, and the text is shown below message 10101 once the engine has
  // returned.
  zip.OnProgress = [](ProgressType, const QString&, qint32) {
    throw std::runtime_error("the window is gone");
  };
  prepareAdd();
  zip.AddFiles();
  EXPECT_EQ(engine.onlyAdd().answers, std::vector<int32_t>{-1});
  EXPECT_EQ(dialogs.texts(), QStringList{"The zip engine failed while adding the files (10101).\n"
                                         "the window is gone"});
  // Unlike a refusal or an engine that cannot be loaded, a failure while the engine is at work
  // uses up the list. The busy state and the library are released on this path too.
  EXPECT_TRUE(zip.FSpecArgs.isEmpty());
  EXPECT_FALSE(zip.Busy());
  EXPECT_FALSE(zip.engineLoaded());
}

TEST_F(TZipArchiverTest, AnOldEngineThatCannotTakeTheBatchIsReported) {
  // With this version the component fills the older parameter record, which has a fixed number of
  // places for names.
  engine->version = 150;
  prepareAdd();
  // One name more than the old record can hold. The batch is turned down as a whole before the
  // engine is called, not cut short, and the list is emptied as after any failed add.
  zip.FSpecArgs = QStringList(EngineParamsOldSpecCapacity + 1, QStringLiteral("x"));
  zip.AddFiles();
  EXPECT_EQ(dialogs.texts(), QStringList{"The zip engine failed while adding the files (10101).\n"
                                         "this zip engine takes at most 4097 files at once"});
  EXPECT_TRUE(engine->adds.empty());
  EXPECT_TRUE(zip.FSpecArgs.isEmpty());

  prepareAdd();
  zip.AddFiles();
  ASSERT_EQ(engine->adds.size(), 1u);
  EXPECT_TRUE(engine->adds[0].oldRecord);
  EXPECT_EQ(engine->adds[0].oldSpecs,
            (std::vector<std::string>{"/main/maps/a.bsp", "/main/env/b.tga"}));
  EXPECT_EQ(engine->adds[0].oldSeven, 7);
}

TEST_F(TZipArchiverTest, AnAddThatAddedFilesReadsTheNewDirectory) {
  // The archive the fake engine leaves behind. It has two files and a folder entry between them,
  // to show that skipping the folder does not disturb the order of the others.
  engine->writeArchive = test::ZipBuilder()
                             .add("main/maps/a.bsp", "a")
                             .folder("main/env/")
                             .add("b.tga", "b")
                             .build()
                             .toStdString();
  int directoryReads = 0;
  zip.OnDirUpdate = [&] { ++directoryReads; };
  QDir().mkpath(path("out"));
  prepareAdd();
  EXPECT_EQ(directoryReads, 1);  // the name's own read: no file yet
  // With a result of 0 the archive is taken as unchanged, and the read after the add is left out.
  engine->result = 0;
  zip.AddFiles();
  EXPECT_EQ(directoryReads, 1);  // nothing added: nothing read
  EXPECT_TRUE(zip.ZipContents.isEmpty());
  prepareAdd();
  engine->result = 2;
  zip.AddFiles();
  // One read from the first prepareAdd, one from the second, which sets the same name again, and
  // one after the add that added files: 3.
  EXPECT_EQ(directoryReads, 3);
  ASSERT_EQ(zip.ZipContents.size(), 2);  // the folder entry names no file
  EXPECT_EQ(zip.ZipContents[0].name, "main/maps/a.bsp");
  EXPECT_EQ(zip.ZipContents[1].name, "b.tga");
  EXPECT_EQ(zip.ArchivePath, path("out/pack.zip"));
}

TEST_F(TZipArchiverTest, MessagesShowTheirNumber) {
  // Each of these numbers must have a text that ends in its number and has its placeholder filled.
  // A number without a text would give the fallback, which does not end this way.
  for (int number : {10101, 10102, 10103, 10201, 10202, 10203, 10204, 10301, 10302,
                     10304, 10601, 10602, 10603, 10604, 10801, 10802, 10803, 11001,
                     11003, 11004, 11008, 11011, 11013, 11015, 11017, 11022, 11036}) {
    const QString text = zipMessageText(number, QStringLiteral("X"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("(%1).").arg(number))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("%1"))) << text.toStdString();
  }
  EXPECT_EQ(zipMessageText(11036, "/tmp/a.zip"),
            "/tmp/a.zip is not a zip archive: it has no end record (11036).");
  // A number without a text yields a fallback that names it, so that it can still be traced.
  EXPECT_EQ(zipMessageText(10305),
            "The message texts are probably not linked to the executable\n"
            "Missing String ID is: 10305");

  // The second argument is appended to the text. Once Unattended is set, the next message reaches
  // OnMessage alone.
  zip.ReportMessage(10305, QStringLiteral(" and more"));
  zip.Unattended = true;
  zip.ReportMessage(10301);
  EXPECT_EQ(dialogs.texts(), QStringList{"The message texts are probably not linked to the "
                                         "executable\nMissing String ID is: 10305 and more"});
  EXPECT_EQ(messages, (QStringList{"0 The message texts are probably not linked to the "
                                   "executable\nMissing String ID is: 10305 and more",
                                   "0 There are no files to add (10301)."}));
}

TEST_F(TZipArchiverTest, ShellDeleteFile) {
  // The desktop's trash lies under this folder, so it is moved into the test's own before the
  // first delete that can be undone. Otherwise the files would land in the user's real trash.
  qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
  writeFile("final.txt", "x");
  writeFile("undo.txt", "y");
  writeFile("bare.txt", "z");
  QDir().mkpath(path("folder"));
  // A missing file and a folder both give -1, and the folder is left in place: only files are
  // deleted here.
  EXPECT_EQ(zip.ShellDeleteFile(path("missing.txt"), htdFinal), -1);
  EXPECT_EQ(zip.ShellDeleteFile(path("folder"), htdFinal), -1);
  EXPECT_TRUE(QFileInfo(path("folder")).isDir());
  EXPECT_EQ(zip.ShellDeleteFile(path("final.txt"), htdFinal), 0);
  EXPECT_FALSE(QFile::exists(path("final.txt")));
  EXPECT_EQ(zip.ShellDeleteFile(path("undo.txt"), htdAllowUndo), 0);
  EXPECT_FALSE(QFile::exists(path("undo.txt")));
  // The file has to turn up in the trash with its contents. That it is gone from its old place
  // would be just as true of a final delete.
  EXPECT_EQ(readFile(path("data/Trash/files/undo.txt")), "y");
  // A bare name is taken in the working directory.
  EXPECT_EQ(zip.ShellDeleteFile(QStringLiteral("bare.txt"), htdAllowUndo), 0);
  EXPECT_EQ(readFile(path("data/Trash/files/bare.txt")), "z");
  // The trash's "files" folder must not appear beside the file, which a wrong handling of a name
  // without a folder could cause.
  EXPECT_FALSE(QFile::exists(path("files")));
}

// Keeps the calls in order, so a test sees a missing, doubled or misplaced show or restore.
class RecordingCursor : public BusyCursor {
 public:
  void show() override { calls.append("show"); }
  void restore() override { calls.append("restore"); }
  QStringList calls;
};

TEST_F(TZipArchiverTest, TheBusyCursorNests) {
  RecordingCursor cursor;
  zip.setBusyCursor(&cursor);
  // An end without a begin must not count below zero; if it did, the next begin would only bring
  // the count back to 0 and the cursor would not be shown.
  zip.BusyCursorEnd();  // without a begin: nothing
  // The depth goes 1, 2, 1, 0. Only the first begin shows the cursor and only the end that reaches
  // 0 restores it, so an inner operation cannot take it away from the outer one.
  zip.BusyCursorBegin();
  zip.BusyCursorBegin();
  zip.BusyCursorEnd();
  EXPECT_EQ(cursor.calls, QStringList{"show"});
  zip.BusyCursorEnd();
  zip.BusyCursorEnd();
  EXPECT_EQ(cursor.calls, (QStringList{"show", "restore"}));
  // A directory read shows it for its length.
  writeFile("a.zip", test::ZipBuilder().add("a", "a").build());
  zip.setZipFileName(path("a.zip"));
  EXPECT_EQ(cursor.calls, (QStringList{"show", "restore", "show", "restore"}));
}

}  // namespace
}  // namespace ostrune
