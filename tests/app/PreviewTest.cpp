// The preview of the selected row: pictures shown, sounds played, the same file never loaded or
// played twice in a row; and the sample installation seen through the whole window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "RecordingDialogs.h"
#include "RecordingSound.h"
#include "TestSupport.h"
#include "app/TMainForm.h"
#include "files/NativePath.h"
#include "grid/TSortableGrid.h"
#include "sample/Pixels.h"
#include "sample/SampleInstallation.h"
#include "sample/TgaWriter.h"
#include "sample/WavWriter.h"
#include "sound/LoadedSoundPlayer.h"
#include "ui/TImage.h"

namespace ostrune {
namespace {

class PreviewTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    form.InitContentsTable();
    form.setSound(&sound);
  }
  // A picture file of width x height below the test's folder.
  void writePicture(const QString& relative, int width, int height) {
    writeFile(relative,
              sample::writeTga(
                  sample::paintPicture(width, height, [](int, int) { return 0xff2080c0; }), {}));
  }
  // Rows of the table: name, type and the directory below the test's folder.
  void setRows(const std::vector<std::array<QString, 3>>& rows) {
    std::vector<QStringList> cells;
    for (const auto& [name, type, directory] : rows) {
      cells.push_back({name, type, path(directory), QStringLiteral("Yes")});
    }
    form.SortGridFiles->setDataRows(std::move(cells));
  }
  void select(int row) { form.SortGridFiles->selectCell(0, row); }
  QSize shownPicture() const { return form.Image->picture().size(); }
  QString file(const QString& relative) const { return joinNative(dir(), relative); }

  test::RecordingDialogs dialogs;
  test::RecordingSound sound;
  TMainForm form{dialogs};
};

TEST_F(PreviewTest, APictureIsLoadedOnceForTheSamePathInAnyRow) {
  writePicture("tex/a.tga", 3, 2);
  setRows({{"a", "tga", "tex"}, {"a", "tga", "tex"}, {"b", "tga", "tex"}});
  select(1);
  EXPECT_EQ(shownPicture(), QSize(3, 2));
  EXPECT_EQ(form.state().LastPreviewPath, file("tex/a.tga"));
  EXPECT_EQ(sound.calls, QStringList{"stop"});

  // Gone from the disk: a load would now give nothing, so a kept picture shows none took place.
  QFile::remove(path("tex/a.tga"));
  select(1);
  select(2);
  EXPECT_EQ(shownPicture(), QSize(3, 2));
  EXPECT_EQ(sound.calls, QStringList{"stop"});

  // Another file, missing too: the picture goes.
  select(3);
  EXPECT_TRUE(form.Image->picture().isNull());
  EXPECT_EQ(form.state().LastPreviewPath, file("tex/b.tga"));
  EXPECT_EQ(sound.calls, (QStringList{"stop", "stop"}));
}

TEST_F(PreviewTest, ASoundPlaysEmptiesThePictureAndReplaysOnlyAfterAnotherFile) {
  writePicture("tex/a.tga", 3, 2);
  setRows(
      {{"hum", "wav", "snd"}, {"a", "tga", "tex"}, {"drip", "WAV", "snd"}, {"tick", "Wav", "snd"}});
  select(2);
  sound.calls.clear();
  select(1);
  EXPECT_TRUE(form.Image->picture().isNull());
  select(1);  // right away again: not replayed
  select(2);  // a picture stops the sound
  EXPECT_EQ(shownPicture(), QSize(3, 2));
  select(1);  // after another file: played again
  select(3);
  select(4);
  const QString hum = "play " + file("snd/hum.wav");
  EXPECT_EQ(sound.calls, (QStringList{hum, "stop", hum, "play " + file("snd/drip.WAV"),
                                      "play " + file("snd/tick.Wav")}));
  EXPECT_TRUE(form.Image->picture().isNull());
}

// What keeps a sound from being heard stands in the status bar until a sound is heard again; a
// text that something else put there stays.
TEST_F(PreviewTest, WhatKeepsASoundFromBeingHeardStandsInTheStatusBar) {
  writeFile("snd/hum.wav", sample::writeWav(sample::fadingTone(440, 50, 22050, 8000), 22050));
  writeFile("snd/drip.wav", sample::writeWav(sample::fadingTone(440, 50, 22050, 8000), 22050));
  setRows({{"hum", "wav", "snd"}, {"drip", "wav", "snd"}, {"hum", "wav", "snd"}});
  LoadedSoundPlayer missing({path("no-module-here")});
  form.setSound(&missing);
  select(1);
  EXPECT_EQ(form.StatusText->text(), "Sounds cannot be played: the sound player " +
                                         LoadedSoundPlayer::moduleFileName() + " is missing");
  form.setSound(&sound);
  select(2);
  EXPECT_EQ(form.StatusText->text(), "");
  form.setSound(&missing);
  select(3);
  form.StatusText->setText("Packing...");
  form.setSound(&sound);
  select(2);
  EXPECT_EQ(form.StatusText->text(), "Packing...");
}

// A sound selected where there is no audio device plays silently; the status line says why
// until a picture is selected.
TEST_F(PreviewTest, ASoundWithoutAnAudioDeviceSaysSoInTheStatusLine) {
  writePicture("tex/a.tga", 3, 2);
  setRows({{"hum", "wav", "snd"}, {"a", "tga", "tex"}});
  sound.heard = false;
  select(1);
  EXPECT_EQ(form.StatusText->text(), "No audio device: sounds cannot be heard");
  select(2);
  EXPECT_EQ(form.StatusText->text(), "");
  sound.heard = true;
  select(1);
  EXPECT_EQ(form.StatusText->text(), "");
}

// The library is handed "noext.", which names the file noext as it does on Windows.
TEST_F(PreviewTest, TheEmptyRowAndAFileWithoutExtensionGoToTheImageLibrary) {
  writePicture("tex/noext", 3, 2);
  select(1);
  EXPECT_EQ(form.state().LastPreviewPath, joinNative(QString(), "."));
  EXPECT_TRUE(form.Image->picture().isNull());
  setRows({{"noext", "", "tex"}});
  select(1);
  EXPECT_EQ(form.state().LastPreviewPath, file("tex/noext."));
  EXPECT_EQ(shownPicture(), QSize(3, 2));
  EXPECT_EQ(sound.calls, (QStringList{"stop", "stop"}));
}

TEST_F(PreviewTest, TheSampleFillsTheTableAndItsRowsPreview) {
  sample::writeSampleInstallation(path("game"));
  SharedState& state = form.state();
  state.GameInstallDir = path("game");
  state.DefaultMapDir = path("game/main/maps");
  state.StockSkies.assign({"cp"});
  state.StockSounds.assign({"world/city.wav", "misc/w_pkup.wav"});
  form.show();
  form.ListBoxMaps->addItems({sample::SampleFiles::kCompiledMap, sample::SampleFiles::kMapSource});
  QTest::mouseClick(form.CBFileId, Qt::LeftButton, {}, QPoint(6, 8));  // ".txt": a full rebuild

  QStringList rows;
  TSortableGrid& grid = *form.SortGridFiles;
  for (int row = 1; row < grid.rowCount(); ++row) {
    rows.append(grid.cell(0, row) + "." + grid.cell(1, row) + " " + grid.cell(3, row));
  }
  EXPECT_EQ(rows, (QStringList{
                      "brick.tga Yes",
                      "crate.tga Yes",
                      "drip.wav Yes",
                      "grate.tga Yes",
                      "hum.wav Yes",
                      "metal.tga Yes",
                      "missing.tga No",
                      "ostrune1.bsp Yes",
                      "ostrune1.txt Yes",
                      "ostrune2.bsp No",
                      "ostrune2.txt No",
                      "ostskybk.tga Yes",
                      "ostskydn.tga Yes",
                      "ostskyft.tga Yes",
                      "ostskylf.tga Yes",
                      "ostskyrt.tga Yes",
                      "ostskyup.tga Yes",
                      "ostskywinrefl.tga No",
                  }));
  EXPECT_TRUE(dialogs.shown().empty());

  // The refill previewed the first row without a click: a texture, shown at its own size.
  EXPECT_EQ(form.state().LastPreviewPath,
            joinNative(path("game/main/textures/ostrune"), "brick.tga"));
  EXPECT_EQ(shownPicture(), QSize(64, 64));
  EXPECT_EQ(form.Image->shownRect(), QRect(38, 40, 64, 64));
  // A sky image is larger than the box: it comes scaled down to the box, and only so is held.
  grid.selectCell(0, int(rows.indexOf("ostskyft.tga Yes")) + 1);
  EXPECT_EQ(shownPicture(), QSize(141, 141));
  EXPECT_EQ(form.Image->shownRect(), QRect(0, 1, 141, 141));
  grid.selectCell(0, int(rows.indexOf("hum.wav Yes")) + 1);
  EXPECT_EQ(sound.calls.last(), "play " + joinNative(path("game/main/sound/ostrune"), "hum.wav"));
  EXPECT_TRUE(form.Image->picture().isNull());
}

}  // namespace
}  // namespace ostrune
