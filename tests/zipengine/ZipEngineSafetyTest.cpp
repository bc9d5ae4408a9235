// File specifications come from list files that other people wrote: the engine never packs a name
// that leads out of the root, nor anything that is not a regular file, and never writes an
// entry name that leads anywhere but below the folder it is extracted into.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "CentralEntry.h"
#include "EngineHarness.h"
#include "TestSupport.h"
#include "formats/WindowsName.h"

namespace ostrune::test {
namespace {

using Strings = std::vector<std::string>;

class ZipEngineSafetyTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // It lies beside the root, so "../secret.txt" names a file that exists: without the refusal it
    // would be packed, not merely reported as not found.
    writeFile("secret.txt", "outside the root");
    writeFile("kingpin/main/maps/city1.bsp", "map");
  }
  std::string root() const { return path("kingpin").toStdString(); }
  QString archivePath() const { return path("out.zip"); }

  // Adds the one file specification next to a good one: the good one always goes in. With records,
  // what is passed over is told in records instead of message reports.
  EngineCall& add(const std::string& spec, bool recurse = false, bool records = false) {
    AddRequest request;
    request.archive = archivePath().toStdString();
    request.root = root();
    request.specs = {spec, "/main/maps/city1.bsp"};
    request.recurse = recurse;
    QFile::remove(archivePath());
    call_ = std::make_unique<EngineCall>(request);
    call_->takeRecords = records;
    EXPECT_EQ(call_->run(), 1) << spec;
    expectArchiveValid(archivePath());
    EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/maps/city1.bsp"})) << spec;
    return *call_;
  }

 private:
  std::unique_ptr<EngineCall> call_;
};

TEST_F(ZipEngineSafetyTest, NamesThatLeadOutOfTheRootArePassedOverWithAReport) {
  // Both separators count as steps, and a drive or a server name is refused as well.
  // "/main/../../secret.txt" goes one folder down and two up, which ends one above the root.
  for (const std::string spec : {"../secret.txt", "/main/../../secret.txt",
                                 "main\\..\\..\\secret.txt", "..", "C:/secret.txt", "c:secret.txt",
                                 "//server/share/secret.txt", "\\\\server\\share\\secret.txt"}) {
    EngineCall& call = add(spec);
    EXPECT_EQ(call.messages(),
              (Strings{"Passed over \"" + spec + "\": the name leads out of the root folder."}));
    EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageOutsideRoot}));
    // A refused name is left out of the totals too: one file, and the 3 bytes of "map".
    EXPECT_EQ(call.progress(), "files 1, bytes 3 | main/maps/city1.bsp 3/3 | end");
  }
}

TEST_F(ZipEngineSafetyTest, DotsThatStayInsideTheRootAreNormalisedAway) {
  writeFile("kingpin/main/env/sky.tga", "sky");
  AddRequest request;
  request.archive = archivePath().toStdString();
  request.root = root();
  // The first name steps into main, stays, enters maps, goes back to main, enters env and ignores
  // the doubled slash, giving main/env/sky.tga. The folder maps must exist for this, as the next
  // test shows.
  request.specs = {"/main/./maps/../env//sky.tga", "./main/maps/city1.bsp"};
  EngineCall call(request);
  EXPECT_EQ(call.run(), 2);
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/env/sky.tga", "main/maps/city1.bsp"}));
  EXPECT_TRUE(call.messages().empty());
}

TEST_F(ZipEngineSafetyTest, NothingIsFoundBelowAFileNorThroughAFolderThatIsNotThere) {
  // As the contents table finds files: a name that ends in a separator is a folder's, and a
  // step below a file, even "." or "..", leads nowhere.
  for (const std::string spec :
       {"main/maps/city1.bsp/", "main/maps/city1.bsp/.", "main/maps/city1.bsp/../city1.bsp",
        "main/nothing/../maps/city1.bsp"}) {
    AddRequest request;
    request.archive = archivePath().toStdString();
    request.root = root();
    request.specs = {spec};
    request.verbose = true;
    EngineCall call(request);
    EXPECT_EQ(call.run(), 0) << spec;
    EXPECT_EQ(call.messages(), (Strings{"Not found: \"" + spec + "\".", "No files to add."}));
  }
}

// A map source may name a texture of any length: however many folders deep a name goes, it is
// followed one step at a time, in work and memory that grow with its length alone. A name of a
// megabyte whose folders are not there is passed over as it was given.
TEST_F(ZipEngineSafetyTest, ANameOfAnyDepthIsFollowedOneStepAtATime) {
  std::string missing = "main";
  std::string dots = "main/maps";
  for (int i = 0; i < 500000; ++i) {
    missing += "/d";
    dots += "/.";
  }
  missing += "/x.tga";
  dots += "/city1.bsp";
  std::string upAndDown = "main";
  for (int i = 0; i < 120000; ++i) {
    upAndDown += "/maps/..";
  }
  upAndDown += "/maps/city1.bsp";
  EXPECT_EQ(
      add(missing, false, true).passedOver,
      (std::vector<PassedOverRecord>{{EngineMessageNotFound, EnginePassNotFound, 0, 0, missing}}));
  // Found, as the same file as the file specification after it.
  EXPECT_EQ(add(dots, false, true).passedOver, std::vector<PassedOverRecord>{});
  EXPECT_EQ(add(upAndDown, false, true).passedOver, std::vector<PassedOverRecord>{});
}

#ifndef _WIN32
// Mappers link shared texture and sound folders into the game's folder: a link is followed
// wherever it leads, and the archive holds the bytes under the name below the root. What is
// refused is decided by the name, and by what the link leads to.
TEST_F(ZipEngineSafetyTest, LinksAreFollowedAndTheirFilesPackedUnderTheNameBelowTheRoot) {
  namespace fs = std::filesystem;
  writeFile("shared/textures/brick.tga", "shared brick");
  fs::create_directory_symlink(path("shared/textures").toStdString(),
                               path("kingpin/main/textures").toStdString());
  fs::create_symlink(path("secret.txt").toStdString(), path("kingpin/main/link.tga").toStdString());
  fs::create_symlink("maps/city1.bsp", path("kingpin/main/inside.bsp").toStdString());
  fs::create_symlink("link.tga", path("kingpin/main/chain.tga").toStdString());
  AddRequest request;
  request.archive = archivePath().toStdString();
  request.root = root();
  request.specs = {"main/textures/BRICK.tga", "main/link.tga", "/main/inside.bsp", "main/chain.tga",
                   "main/textures/../maps/city1.bsp"};
  EngineCall call(request);
  EXPECT_EQ(call.run(), 5);
  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()),
            (Strings{"main/textures/brick.tga", "main/link.tga", "main/inside.bsp",
                     "main/chain.tga", "main/maps/city1.bsp"}));
  EXPECT_EQ(entryBytes(archivePath(), "main/textures/brick.tga"), "shared brick");
  EXPECT_EQ(entryBytes(archivePath(), "main/link.tga"), "outside the root");
  EXPECT_EQ(entryBytes(archivePath(), "main/chain.tga"), "outside the root");
  EXPECT_EQ(zipinfo(archivePath(), QStringLiteral("-l")).count("lrwx"), 0);  // no link entries
  EXPECT_EQ(call.messages(), Strings{});
}

TEST_F(ZipEngineSafetyTest, WhatIsNoRegularFileIsPassedOverAndADanglingLinkIsNotFound) {
  namespace fs = std::filesystem;
  makeFifo("kingpin/main/pipe.wav");
  QDir().mkpath(path("kingpin/main/folder.tga"));
  fs::create_symlink("pipe.wav", path("kingpin/main/to-pipe.wav").toStdString());
  fs::create_symlink("/dev/zero", path("kingpin/main/zero.tga").toStdString());
  fs::create_symlink("gone.tga", path("kingpin/main/dangling.tga").toStdString());
  struct Case {
    std::string spec;
    std::string message;
    int code;
    int reason;
  };
  for (const Case& c :
       {Case{"main/pipe.wav", "Passed over \"main/pipe.wav\": not a regular file.",
             EngineMessageNotRegular, EnginePassNotRegular},
        Case{"main/to-pipe.wav", "Passed over \"main/to-pipe.wav\": not a regular file.",
             EngineMessageNotRegular, EnginePassNotRegular},
        Case{"main/zero.tga", "Passed over \"main/zero.tga\": not a regular file.",
             EngineMessageNotRegular, EnginePassNotRegular},
        Case{"main/folder.tga", "Passed over \"main/folder.tga\": a folder.",
             EngineMessageNotRegular, EnginePassFolder},
        Case{"main/dangling.tga", "Not found: \"main/dangling.tga\".", EngineMessageNotFound,
             EnginePassNotFound},
        Case{"main/nothing.tga", "Not found: \"main/nothing.tga\".", EngineMessageNotFound,
             EnginePassNotFound},
        Case{"../secret.txt",
             "Passed over \"../secret.txt\": the name leads out of the root folder.",
             EngineMessageOutsideRoot, EnginePassOutsideRoot}}) {
    EngineCall& call = add(c.spec);
    EXPECT_EQ(call.messages(), (Strings{c.message}));
    EXPECT_EQ(call.messageCodes(), (std::vector<int>{c.code}));
    EXPECT_TRUE(call.passedOver.empty());
    // The same as a record, of the first file specification.
    EngineCall& recorded = add(c.spec, false, true);
    EXPECT_EQ(recorded.messages(), Strings{});
    EXPECT_EQ(recorded.passedOver,
              (std::vector<PassedOverRecord>{{c.code, c.reason, 0, 0, c.spec}}));
  }
}

// A message report's text field holds 511 bytes; a record holds the whole name.
TEST_F(ZipEngineSafetyTest, ARecordHoldsTheWholeNameOfWhatWasPassedOver) {
  std::string spec = "main";
  while (spec.size() < 400) {
    spec += "/" + std::string(100, 'd');
  }
  ASSERT_TRUE(QDir().mkpath(path("kingpin/" + QString::fromStdString(spec))));
  spec += "/" + std::string(527 - spec.size(), 'p');
  ASSERT_EQ(spec.size(), 528u);
  makeFifo("kingpin/" + QString::fromStdString(spec));
  EngineCall& call = add(spec, false, true);
  EXPECT_EQ(call.messages(), Strings{});
  EXPECT_EQ(
      call.passedOver,
      (std::vector<PassedOverRecord>{{EngineMessageNotRegular, EnginePassNotRegular, 0, 0, spec}}));
}

TEST_F(ZipEngineSafetyTest, RecursionFollowsLinksButNotBackIntoAFolderThatHoldsThem) {
  namespace fs = std::filesystem;
  writeFile("elsewhere/data.txt", "shared");
  fs::create_directory_symlink(path("elsewhere").toStdString(),
                               path("kingpin/main/maps/linked").toStdString());
  fs::create_directory_symlink("..", path("kingpin/main/maps/loop").toStdString());
  makeFifo("kingpin/main/maps/pipe");
  AddRequest request;
  request.archive = archivePath().toStdString();
  request.root = root();
  request.specs = {"main/maps"};
  request.recurse = true;
  EngineCall call(request);
  EXPECT_EQ(call.run(), 2);
  EXPECT_EQ(zipEntries(archivePath()),
            (Strings{"main/maps/city1.bsp", "main/maps/linked/data.txt"}));
  EXPECT_EQ(
      call.messages(),
      (Strings{
          "Passed over \"main/maps/loop/maps\": a link leads back into a folder that holds it.",
          "Passed over \"main/maps/pipe\": not a regular file."}));
  // As records, each below the file specification it came from.
  EngineCall recorded(request);
  recorded.takeRecords = true;
  EXPECT_EQ(recorded.run(), 2);
  EXPECT_EQ(recorded.passedOver,
            (std::vector<PassedOverRecord>{
                {EngineMessageNotRegular, EnginePassLinkLoop, 0, 0, "main/maps/loop/maps"},
                {EngineMessageNotRegular, EnginePassNotRegular, 0, 0, "main/maps/pipe"}}));
}

TEST_F(ZipEngineSafetyTest, AFileThatCannotBeReadIsPassedOverWithTheReason) {
  writeFile("kingpin/main/locked.txt", "locked");
  QFile::setPermissions(path("kingpin/main/locked.txt"), QFileDevice::Permissions());
  if (QFile(path("kingpin/main/locked.txt")).open(QIODevice::ReadOnly)) {
    GTEST_SKIP() << "this user reads files whatever their permissions";
  }
  EngineCall& call = add("main/locked.txt");
  EXPECT_EQ(call.messages(), (Strings{"Passed over \"main/locked.txt\": Permission denied."}));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageUnreadable}));
  EXPECT_EQ(add("main/locked.txt", false, true).passedOver,
            (std::vector<PassedOverRecord>{
                {EngineMessageUnreadable, EnginePassUnreadable, EACCES, 0, "main/locked.txt"}}));
}

// An archive never holds a name that its installer would refuse to write: such a file is passed
// over with the installer's reason, whether a file specification or a folder's walk names it.
TEST_F(ZipEngineSafetyTest, NamesWindowsCannotHoldArePassedOverWithTheReason) {
  writeFile("kingpin/main/con.wav", "device");
  writeFile("kingpin/main/trail.tga.", "dot");
  writeFile("kingpin/main/ok.wav", "ok");
  writeFile("kingpin/walk/Aux .txt", "device");
  writeFile("kingpin/walk/fine.txt", "fine");
  AddRequest request = AddRequest{};
  request.archive = archivePath().toStdString();
  request.root = root();
  request.specs = {"main/CON.wav", "main/trail.tga.", "main/ok.wav", "walk"};
  request.recurse = true;
  EngineCall call(request);
  EXPECT_EQ(call.run(), 2);
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/ok.wav", "walk/fine.txt"}));
  EXPECT_EQ(call.messages(),
            (Strings{"Passed over \"main/CON.wav\": a name Windows cannot hold (it is the name of "
                     "a Windows device).",
                     "Passed over \"main/trail.tga.\": a name Windows cannot hold (a part of it "
                     "ends in a dot or a space, which Windows does not allow).",
                     "Passed over \"walk/Aux .txt\": a name Windows cannot hold (it is the name "
                     "of a Windows device)."}));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>(3, EngineMessageWindowsName)));
  // As records, the fault of the name in their detail.
  EngineCall recorded(request);
  recorded.takeRecords = true;
  EXPECT_EQ(recorded.run(), 2);
  const auto windowsName = [](int spec, const char* name, formats::WindowsNameFault fault) {
    return PassedOverRecord{EngineMessageWindowsName, EnginePassWindowsName, 0, spec, name,
                            static_cast<int>(fault)};
  };
  EXPECT_EQ(recorded.passedOver,
            (std::vector<PassedOverRecord>{
                windowsName(0, "main/CON.wav", formats::WindowsNameFault::DeviceName),
                windowsName(1, "main/trail.tga.", formats::WindowsNameFault::TrailingDotOrBlank),
                windowsName(3, "walk/Aux .txt", formats::WindowsNameFault::DeviceName)}));
}

// A name that unzip left in Windows-1252 bytes is found by those bytes and stored as the game
// looks it up: decoded, in UTF-8, flagged as UTF-8 (bit 11), so that every reader, the installer
// among them, writes "café.wav".
TEST_F(ZipEngineSafetyTest, NamesThatAreNotUtf8OnDiskAreStoredDecodedInUtf8) {
  writeFile("kingpin/main/plain.wav", "plain");
  {
    std::FILE* file = std::fopen((root() + "/main/caf\xE9.wav").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("wav", file);
    std::fclose(file);
  }
  AddRequest request;
  request.archive = archivePath().toStdString();
  request.root = root();
  request.specs = {"main/CAF\xE9.WAV", "main/plain.wav"};
  EngineCall call(request);
  EXPECT_EQ(call.run(), 2);
  expectArchiveValid(archivePath());
  const std::string name = "main/caf\xC3\xA9.wav";
  EXPECT_EQ(zipEntries(archivePath()), (Strings{name, "main/plain.wav"}));
  EXPECT_EQ(entryBytes(archivePath(), name), "wav");
  ASSERT_TRUE(centralEntry(archivePath(), name) && centralEntry(archivePath(), "main/plain.wav"));
  EXPECT_EQ(centralEntry(archivePath(), name)->flags & formats::ZipEntry::Utf8Name,
            formats::ZipEntry::Utf8Name);
  EXPECT_EQ(centralEntry(archivePath(), "main/plain.wav")->flags & formats::ZipEntry::Utf8Name, 0);
  Strings begun;
  for (const Report& report : call.reports) {
    if (report.action == EngineActionFileBegins) {
      begun.push_back(report.text);
    }
  }
  EXPECT_EQ(begun, (Strings{name, "main/plain.wav"}));
}
#endif

}  // namespace
}  // namespace ostrune::test
