// Specifications come from list files that other people wrote: the engine never packs what
// lies outside the root, nor anything that is not a regular file, and never writes an entry
// name that leads anywhere but below the folder it is extracted into.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "EngineHarness.h"
#include "TestSupport.h"

namespace ostrune::test {
namespace {

using Strings = std::vector<std::string>;

class ZipEngineSafetyTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    writeFile("secret.txt", "outside the root");
    writeFile("kingpin/main/maps/city1.bsp", "map");
  }
  std::string root() const { return path("kingpin").toStdString(); }
  QString archivePath() const { return path("out.zip"); }

  // Adds the one specification next to a good one: the good one always goes in.
  EngineCall& add(const std::string& spec, bool recurse = false) {
    AddRequest request;
    request.archive = archivePath().toStdString();
    request.root = root();
    request.specs = {spec, "/main/maps/city1.bsp"};
    request.recurse = recurse;
    QFile::remove(archivePath());
    call_ = std::make_unique<EngineCall>(request);
    EXPECT_EQ(call_->run(), 1) << spec;
    expectArchiveValid(archivePath());
    EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/maps/city1.bsp"})) << spec;
    return *call_;
  }

 private:
  std::unique_ptr<EngineCall> call_;
};

TEST_F(ZipEngineSafetyTest, NamesThatLeadOutOfTheRootArePassedOverWithAReport) {
  for (const std::string spec : {"../secret.txt", "/main/../../secret.txt",
                                 "main\\..\\..\\secret.txt", "..", "C:/secret.txt", "c:secret.txt",
                                 "//server/share/secret.txt", "\\\\server\\share\\secret.txt"}) {
    EngineCall& call = add(spec);
    EXPECT_EQ(call.messages(),
              (Strings{"Passed over \"" + spec + "\": the name leads out of the root folder."}));
    EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageOutsideRoot}));
    EXPECT_EQ(call.progress(), "files 1, bytes 3 | main/maps/city1.bsp 3/3 | end");
  }
}

TEST_F(ZipEngineSafetyTest, DotsThatStayInsideTheRootAreNormalisedAway) {
  writeFile("kingpin/main/env/sky.tga", "sky");
  AddRequest request;
  request.archive = archivePath().toStdString();
  request.root = root();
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

#ifndef _WIN32
TEST_F(ZipEngineSafetyTest, LinksFifosAndFoldersWhereAFileIsExpectedArePassedOver) {
  namespace fs = std::filesystem;
  fs::create_symlink(path("secret.txt").toStdString(), path("kingpin/main/link.tga").toStdString());
  fs::create_symlink("maps/city1.bsp", path("kingpin/main/inside.bsp").toStdString());
  ASSERT_EQ(::mkfifo(path("kingpin/main/pipe.wav").toLocal8Bit().constData(), 0600), 0);
  QDir().mkpath(path("kingpin/main/folder.tga"));
  struct Case {
    std::string spec;
    std::string reason;
  };
  for (const Case& c :
       {Case{"main/link.tga", "not a regular file"}, Case{"main/inside.bsp", "not a regular file"},
        Case{"main/pipe.wav", "not a regular file"}, Case{"main/folder.tga", "a folder"}}) {
    EngineCall& call = add(c.spec);
    EXPECT_EQ(call.messages(), (Strings{"Passed over \"" + c.spec + "\": " + c.reason + "."}));
    EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageNotRegular}));
  }
}

TEST_F(ZipEngineSafetyTest, AFolderLinkOutOfTheRootIsNotFollowed) {
  namespace fs = std::filesystem;
  writeFile("elsewhere/data.txt", "private");
  fs::create_directory_symlink(path("elsewhere").toStdString(),
                               path("kingpin/main/linked").toStdString());
  for (const auto& [spec, recurse] : {std::pair<std::string, bool>{"main/linked/data.txt", false},
                                      std::pair<std::string, bool>{"main/linked", true}}) {
    EngineCall& call = add(spec, recurse);
    EXPECT_EQ(call.messages(),
              (Strings{"Passed over \"" + spec + "\": a link leads out of the root folder."}));
    EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageOutsideRoot}));
  }
}

TEST_F(ZipEngineSafetyTest, AFolderLinkInsideTheRootIsFollowed) {
  namespace fs = std::filesystem;
  writeFile("kingpin/main/real/data.txt", "data");
  fs::create_directory_symlink("real", path("kingpin/main/alias").toStdString());
  AddRequest request;
  request.archive = archivePath().toStdString();
  request.root = root();
  request.specs = {"main/alias/data.txt"};
  EngineCall call(request);
  EXPECT_EQ(call.run(), 1);
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/alias/data.txt"}));
}

TEST_F(ZipEngineSafetyTest, RecursionReportsWhatIsNotARegularFileAndNeverFollowsLinks) {
  namespace fs = std::filesystem;
  writeFile("elsewhere/data.txt", "private");
  fs::create_directory_symlink(path("elsewhere").toStdString(),
                               path("kingpin/main/maps/linked").toStdString());
  ASSERT_EQ(::mkfifo(path("kingpin/main/maps/pipe").toLocal8Bit().constData(), 0600), 0);
  AddRequest request;
  request.archive = archivePath().toStdString();
  request.root = root();
  request.specs = {"main/maps"};
  request.recurse = true;
  EngineCall call(request);
  EXPECT_EQ(call.run(), 1);
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/maps/city1.bsp"}));
  EXPECT_EQ(call.messages(), (Strings{"Passed over \"main/maps/linked\": not a regular file.",
                                      "Passed over \"main/maps/pipe\": not a regular file."}));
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
}

TEST_F(ZipEngineSafetyTest, NamesThatAreNotUtf8AreFoundAndKeptAsTheyAre) {
  const std::string name = "main/caf\xE9.wav";
  {
    std::FILE* file = std::fopen((root() + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("wav", file);
    std::fclose(file);
  }
  AddRequest request;
  request.archive = archivePath().toStdString();
  request.root = root();
  request.specs = {"main/CAF\xE9.WAV"};
  EngineCall call(request);
  EXPECT_EQ(call.run(), 1);
  expectArchiveValid(archivePath());
  ASSERT_EQ(call.reports.size(), 5u);
  EXPECT_EQ(call.reports[2].text, name);
}
#endif

}  // namespace
}  // namespace ostrune::test
