#include <gtest/gtest.h>

#include <QDir>

#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "analysis/StockLists.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

class StockListsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.AppDir = dir();
  }
  SharedState state;
  test::RecordingDialogs dialogs;
};

TEST_F(StockListsTest, AllMissingGiveThreeWarningsInOrder) {
  LoadStockLists(state, dialogs);
  const std::vector<test::RecordingDialogs::Shown> expected = {
      {MessageIcon::Warning, "Warning", "File skys.txt access error"},
      {MessageIcon::Warning, "Warning", "File sounds.txt access error"},
      {MessageIcon::Warning, "Warning", "File textures.txt access error"},
  };
  EXPECT_EQ(dialogs.shown(), expected);
  EXPECT_TRUE(state.StockSkies.isEmpty());
  EXPECT_TRUE(state.StockSounds.isEmpty());
  EXPECT_TRUE(state.StockTextures.isEmpty());
}

TEST_F(StockListsTest, ReadsEachFileInTheListFormat) {
  writeFile("skys.txt", "cp\r\nHL\rpv\nty");  // mixed breaks, no final one
  writeFile("sounds.txt", QByteArray("world/city.wav \r\nWorld/City.wav\r\n\0misc/x.wav\r\n", 46));
  writeFile("textures.txt", "");
  LoadStockLists(state, dialogs);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(state.StockSkies.items(), (QStringList{"cp", "HL", "pv", "ty"}));
  EXPECT_TRUE(state.StockSkies.contains(u"hl"));
  // Nothing is trimmed and repeats in other letter case stay; the NUL ends the text. A name is
  // found in any letter case, as it is written: a trailing blank is part of it.
  EXPECT_EQ(state.StockSounds.items(), (QStringList{"world/city.wav ", "World/City.wav"}));
  EXPECT_TRUE(state.StockSounds.contains(u"WORLD/city.wav"));
  EXPECT_TRUE(state.StockSounds.contains(u"WORLD/city.wav "));
  EXPECT_FALSE(state.StockSounds.contains(u"world/city.wav  "));
  EXPECT_FALSE(state.StockSounds.contains(u" world/city.wav"));
  EXPECT_TRUE(state.StockTextures.isEmpty());
}

TEST_F(StockListsTest, AnUnreadableFileWarnsAndTheOthersLoad) {
  writeFile("skys.txt", "cp\r\n");
  QDir().mkpath(path("sounds.txt"));  // a folder of that name cannot be read as a file
  writeFile("textures.txt", "bricks/brick1.tga\r\n");
  LoadStockLists(state, dialogs);
  EXPECT_EQ(dialogs.texts(), QStringList{"File sounds.txt access error"});
  EXPECT_EQ(state.StockSkies.size(), 1);
  EXPECT_EQ(state.StockTextures.items(), QStringList{"bricks/brick1.tga"});
}

// A FIFO or a huge file where a stock list should be: a warning, never a wait or a read.
TEST_F(StockListsTest, OnlyARegularFileOfSensibleSizeIsRead) {
  makeFifo("skys.txt");
  makeSparseFile("sounds.txt", 64 * 1024 * 1024 + 1);
  writeFile("textures.txt", "bricks/brick1.tga\r\n");
  LoadStockLists(state, dialogs);
  EXPECT_EQ(dialogs.texts(),
            (QStringList{"File skys.txt access error",
                         "File sounds.txt access error: it is larger than 64 MB"}));
  EXPECT_TRUE(state.StockSkies.isEmpty());
  EXPECT_TRUE(state.StockSounds.isEmpty());
  EXPECT_EQ(state.StockTextures.size(), 1);
}

}  // namespace
}  // namespace ostrune
