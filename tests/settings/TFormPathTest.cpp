#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "FileSizeCap.h"
#include "ModalWidgets.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "settings/TDirectoryListBox.h"
#include "settings/TFormPath.h"
#include "settings/TFormPathDlg.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

using test::RecordingDialogs;
using Shown = RecordingDialogs::Shown;

class TFormPathTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    root_ = QDir::currentPath();  // as the system spells it
    state.AppDir = root_;
    settingsFile_ = root_ + "/ostrn.ini";
  }

  void fill(TFormPath& form, const QString& install, const QString& output, const QString& map) {
    form.EditInstall->setText(install);
    form.EditOutput->setText(output);
    form.EditMap->setText(map);
  }

  // Clicks a "..." button; act runs on the picker it opens, which act must close.
  static void throughPicker(QPushButton* button, std::function<void(TFormPathDlg&)> act) {
    test::onNextModal([act = std::move(act)](QWidget* modal) {
      auto* picker = qobject_cast<TFormPathDlg*>(modal);
      if (picker == nullptr) {
        ADD_FAILURE() << "the modal window is no folder picker";
        modal->close();
        return;
      }
      act(*picker);
      if (picker->isVisible()) {
        picker->close();
      }
    });
    QTest::mouseClick(button, Qt::LeftButton);
  }

  RecordingDialogs dialogs;
  SharedState state;
  QString root_;
  QString settingsFile_;
};

TEST_F(TFormPathTest, OkStopsAtTheFirstEmptyFieldInItsOwnOrder) {
  struct Case {
    const char* install;
    const char* output;
    const char* map;
    const char* message;
  } cases[] = {
      {"", "", "", "Incomplete Kingpin Install Directory!"},
      {"", "/o", "/m", "Incomplete Kingpin Install Directory!"},
      {"/i", "", "", "Incomplete Output Directory!"},  // not the map's, though empty too
      {"/i", "", "/m", "Incomplete Output Directory!"},
      {"/i", "/o", "", "Incomplete Map Directory!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    dialogs.clear();
    TFormPath form(state, dialogs);
    form.show();
    fill(form, c.install, c.output, c.map);
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(), (std::vector<Shown>{{MessageIcon::Error, "Error", c.message}}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(QFileInfo::exists(settingsFile_));
    EXPECT_TRUE(state.GameInstallDir.isEmpty() && state.DefaultOutputDir.isEmpty() &&
                state.DefaultMapDir.isEmpty());
  }
}

TEST_F(TFormPathTest, OkWritesThePathSectionAndSetsTheSharedValues) {
  TFormPath form(state, dialogs);
  form.show();
  fill(form, "/games/kp", "/games/out", "/games/kp/main/maps");
  QTest::mouseClick(form.BtnOK, Qt::LeftButton);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(readFile(settingsFile_),
            "[Path]\nGameInstallDir=/games/kp\nDefaultOutputDir=/games/out\n"
            "DefaultMapDir=/games/kp/main/maps\n");
  EXPECT_EQ(state.GameInstallDir, "/games/kp");
  EXPECT_EQ(state.DefaultOutputDir, "/games/out");
  EXPECT_EQ(state.DefaultMapDir, "/games/kp/main/maps");
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(TFormPathTest, OpensWithTheFileValuesAndKeepsEveryOtherLine) {
  writeFile("ostrn.ini",
            "; kept\r\n[SFX]\r\nCaption=My map\r\nodd line\r\n\r\n[path]\r\n"
            "gameinstalldir=/old\r\n\r\n[Other]\r\nKey = spaced \r\n");
  state.GameInstallDir = "/read/at/start-up";
  TFormPath form(state, dialogs);
  form.show();
  EXPECT_EQ(form.EditInstall->text(), "/old");
  EXPECT_EQ(form.EditOutput->text(), "");
  EXPECT_EQ(form.EditMap->text(), "");

  fill(form, "/new", "/out", "/maps");
  QTest::mouseClick(form.BtnOK, Qt::LeftButton);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(readFile(settingsFile_),
            "; kept\r\n[SFX]\r\nCaption=My map\r\nodd line\r\n\r\n[path]\r\n"
            "gameinstalldir=/new\r\nDefaultOutputDir=/out\r\nDefaultMapDir=/maps\r\n"
            "\r\n[Other]\r\nKey = spaced \r\n");
  EXPECT_EQ(state.GameInstallDir, "/new");
}

TEST_F(TFormPathTest, AnUnwritableSettingsFileIsReportedAndTheDialogGoesOn) {
  // A folder where the settings file should be: nothing can be written there.
  writeFile("ostrn.ini/kept", "kept");
  state.GameInstallDir = "/before";
  TFormPath form(state, dialogs);
  form.show();
  fill(form, "/i", "/o", "/m");
  QTest::mouseClick(form.BtnOK, Qt::LeftButton);
  const std::vector<Shown> expected = {
      {MessageIcon::Error, "Ostrune v1.5", "Unable to write to " + settingsFile_ + "."}};
  EXPECT_EQ(dialogs.shown(), expected);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(state.GameInstallDir, "/before");
  EXPECT_TRUE(QFileInfo(settingsFile_).isDir());
  EXPECT_EQ(readFile(settingsFile_ + "/kept"), "kept");

  // Once the obstacle is gone, the same dialog writes.
  ASSERT_TRUE(QDir(settingsFile_).removeRecursively());
  dialogs.clear();
  QTest::mouseClick(form.BtnOK, Qt::LeftButton);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(state.GameInstallDir, "/i");
  EXPECT_FALSE(form.isVisible());
}

#ifdef Q_OS_UNIX
// A write that fails part-way (here at the size cap; a full disk alike) must be reported, and a
// buffered save file notices that only when it flushes.
TEST_F(TFormPathTest, AFailedWriteKeepsTheKeysWrittenBeforeIt) {
  state.GameInstallDir = state.DefaultOutputDir = state.DefaultMapDir = "/before";
  TFormPath form(state, dialogs);
  form.show();
  fill(form, "/i", "/o", "/m");
  const QByteArray firstKey = "[Path]\nGameInstallDir=/i\n";
  {
    // Room for the first key, not for the second.
    const test::FileSizeCap cap(static_cast<rlim_t>(firstKey.size() + 5));
    QTest::mouseClick(form.BtnOK, Qt::LeftButton);
  }
  const std::vector<Shown> expected = {
      {MessageIcon::Error, "Ostrune v1.5", "Unable to write to " + settingsFile_ + "."}};
  EXPECT_EQ(dialogs.shown(), expected);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(readFile(settingsFile_), firstKey);  // the failed write left the file as it was
  EXPECT_EQ(state.GameInstallDir, "/i");
  EXPECT_EQ(state.DefaultOutputDir, "/before");
  EXPECT_EQ(state.DefaultMapDir, "/before");
}
#endif

TEST_F(TFormPathTest, FirstInstallChoiceComposesTheMapDirectory) {
  ASSERT_TRUE(QDir().mkpath(path("kp")));
  struct Case {
    QString mapBefore;
    QString chosen;
    QString mapAfter;
  } cases[] = {
      {"", root_ + "/kp", root_ + "/kp/main/maps"},  // whether or not that folder exists
      {"", "/", "//main/maps"},                      // a root keeps its own separator
      {"/my/maps", root_ + "/kp", "/my/maps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    ASSERT_TRUE(QDir::setCurrent(root_));
    TFormPath form(state, dialogs);
    form.show();
    form.EditMap->setText(c.mapBefore);
    throughPicker(form.BtnInstall, [&](TFormPathDlg& picker) {
      picker.DirectoryListBox->setDirectory(c.chosen);
      picker.close();  // however it closes, its folder is the choice
    });
    EXPECT_EQ(form.EditInstall->text(), c.chosen);
    EXPECT_EQ(form.EditMap->text(), c.mapAfter);
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(TFormPathTest, EachPickerStartsWhereItsRulesSay) {
  for (const char* folder : {"kp", "maps", "out"}) {
    ASSERT_TRUE(QDir().mkpath(path(folder)));
  }
  writeFile("kp/Kingpin.exe", "MZ");
  const QString kp = root_ + "/kp", maps = root_ + "/maps", out = root_ + "/out";
  const QString gone = root_ + "/gone";
  enum class Button { Install, Map, Output };
  struct Case {
    const char* name;
    Button button;
    QString install;
    QString field;  // the field of the button (install, map or output)
    QString start;
    QString caption;
  };
  const QString installCaption = "Select Kingpin Install Directory";
  const QString mapCaption = "Select Default Map Directory";
  const QString outputCaption = "Select Default Output Directory";
  const Case cases[] = {
      {"install at its field", Button::Install, kp, kp, kp, installCaption},
      {"install, field gone", Button::Install, gone, gone, root_, installCaption},
      {"map at its field", Button::Map, kp, maps, maps, mapCaption},
      {"map empty: at install", Button::Map, kp, "", kp, mapCaption},
      {"map gone: not at install", Button::Map, kp, gone, root_, mapCaption},
      {"map empty, install gone", Button::Map, gone, "", root_, mapCaption},
      {"output at its field", Button::Output, kp, out, out, outputCaption},
      {"output empty: at install", Button::Output, kp, "", kp, outputCaption},
      {"output gone: not at install", Button::Output, kp, gone, root_, outputCaption},
      {"output empty, install gone", Button::Output, gone, "", root_, outputCaption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir::setCurrent(root_));
    TFormPath form(state, dialogs);
    form.show();
    QLineEdit* field = c.button == Button::Install ? form.EditInstall
                       : c.button == Button::Map   ? form.EditMap
                                                   : form.EditOutput;
    QPushButton* button = c.button == Button::Install ? form.BtnInstall
                          : c.button == Button::Map   ? form.BtnMap
                                                      : form.BtnOutput;
    form.EditInstall->setText(c.install);
    field->setText(c.field);
    const QString mapBefore = form.EditMap->text();
    QString start, shownFolder, caption;
    bool newFolderControls = false;
    throughPicker(button, [&](TFormPathDlg& picker) {
      start = picker.DirectoryListBox->directory();
      shownFolder = picker.EditCurrDir->text();
      caption = picker.windowTitle();
      newFolderControls = !picker.EditDir->isHidden() && !picker.BtnCreate->isHidden();
      QTest::mouseClick(picker.BtnOK, Qt::LeftButton);
    });
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(shownFolder, c.start);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(newFolderControls, c.button != Button::Install);
    // OK at once: the field takes the folder the picker opened at.
    EXPECT_EQ(field->text(), c.start);
    if (c.button != Button::Install) {
      EXPECT_EQ(form.EditMap->text(), c.button == Button::Map ? c.start : mapBefore);
    }
  }
  // Only the install picker opened away from the game's program complains, once, and stays
  // open until closed.
  EXPECT_EQ(dialogs.texts(),
            QStringList{"Can not locate kingpin.exe in your selected directory, \r\nplease try "
                        "again!"});
}

// Right-aligned, each label ends at x 129 and keeps a margin on its left, which the longest
// caption, narrowed to fit, used to fill to the dialog's edge. The three are in one face: each
// narrowed on its own, they read as three sizes.
TEST_F(TFormPathTest, TheLabelsEndAtTheirColumnAndShowTheirWholeTextInOneFace) {
  TFormPath form(state, dialogs);
  form.show();
  QStringList captions;
  const QList<QLabel*> labels = form.findChildren<QLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  for (const QLabel* label : labels) {
    EXPECT_EQ(label->font(), labels.first()->font()) << label->text().toStdString();
    captions.append(label->text());
    EXPECT_EQ(label->geometry().right() + 1, 129) << label->text().toStdString();
    EXPECT_GE(label->geometry().left(), 8) << label->text().toStdString();
    // Right-aligned: the text is whole when its ink, first column included, fits the label.
    const QFontMetrics metrics = label->fontMetrics();
    const int drawn = std::max(metrics.horizontalAdvance(label->text()),
                               metrics.boundingRect(label->text()).width());
    EXPECT_LE(drawn, label->width() - 2) << label->text().toStdString();
  }
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"Default Map Directory:", "Default Output Directory:",
                                   "Kingpin Install Directory:"}));
}

}  // namespace
}  // namespace ostrune
