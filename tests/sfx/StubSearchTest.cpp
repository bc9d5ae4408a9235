/*
 * Checks in which order the places for the self-extractor's stub are searched and which file is
 * taken. The fixture makes one folder for each place and one outside them; the first test compares
 * the list of candidates, the second puts real files into the folders and looks for them.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "TestSupport.h"
#include "sfx/StubSearch.h"

namespace ostrune {
namespace {

class StubSearchTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* folder : {"start", "program", "data", "dll", "elsewhere"}) {
      QDir().mkpath(path(folder));
    }
    places = {path("start"), path("program"), path("data"), path("dll")};
  }
  StubSearchPlaces places;
};

TEST_F(StubSearchTest, CandidatesInOrderNeverTheWorkingDirectory) {
  // The name as written is tried in the first two places, then the one in capitals in all four.
  EXPECT_EQ(stubCandidates("SfxStub.bin", places),
            (QStringList{path("start/SfxStub.bin"), path("program/SfxStub.bin"),
                         path("start/SFXSTUB.BIN"), path("program/SFXSTUB.BIN"),
                         path("data/SFXSTUB.BIN"), path("dll/SFXSTUB.BIN")}));
  places.dllDirectory.clear();
  // An absolute path is tried as it is, the emptied folder drops out, and the fallback stays
  // SFXSTUB.BIN, not MY.BIN.
  EXPECT_EQ(stubCandidates(path("elsewhere/my.bin"), places),
            (QStringList{path("elsewhere/my.bin"), path("start/SFXSTUB.BIN"),
                         path("program/SFXSTUB.BIN"), path("data/SFXSTUB.BIN")}));
  EXPECT_EQ(stubCandidates("stubs/../my.bin", places).first(), path("start/my.bin"));
}

TEST_F(StubSearchTest, TheFirstExistingFileWinsWhateverItsLetterCase) {
  // One in the working directory is not looked at: the folder pickers move it.
  writeFile("SfxStub.bin", "in the working directory");
  EXPECT_EQ(findStub("SfxStub.bin", places), "");

  writeFile("dll/sfxstub.bin", "dll");
  EXPECT_EQ(findStub("SfxStub.bin", places), path("dll/sfxstub.bin"));
  // This file and the next lie in earlier places, so each takes over from the one before.
  writeFile("data/SfxStub.Bin", "data");
  EXPECT_EQ(findStub("SfxStub.bin", places), path("data/SfxStub.Bin"));
  writeFile("program/SFXSTUB.BIN", "program");
  EXPECT_EQ(findStub("SfxStub.bin", places), path("program/SFXSTUB.BIN"));
  // A folder of the name does not count.
  QDir().mkpath(path("start/SfxStub.bin"));
  EXPECT_EQ(findStub("SfxStub.bin", places), path("program/SFXSTUB.BIN"));
  writeFile("elsewhere/mine.bin", "mine");
  EXPECT_EQ(findStub(path("elsewhere/MINE.bin"), places), path("elsewhere/mine.bin"));
}

}  // namespace
}  // namespace ostrune
