/*
 * Drives the self-extractor options dialog by mouse clicks and set texts, and checks what it
 * shows, which messages it raises and what it leaves in ostrn.ini. The form shares the program's
 * folder and the picked icon's path with the tests through SharedState, and sends messages and
 * file dialogs to RecordingDialogs, which records them and gives the answer set beforehand. Tests
 * that need stored settings therefore write the file before they build the form, and set a file
 * answer before the click that asks for it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include "IconBuilder.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "files/IniFile.h"
#include "sfx/SfxSettings.h"
#include "sfx/TSfxForm.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

using test::RecordingDialogs;
using Shown = RecordingDialogs::Shown;

class TSfxFormTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The base fixture has made the test's folder the working directory, so AppDir and path() name
    // the same folder, and a file written as ostrn.ini is the one the form reads.
    state.AppDir = QDir::currentPath();
    settingsFile_ = state.AppDir + "/ostrn.ini";
    // Both stock icons lie in AppDir, so the OSTRN and SFX choices have a picture to show.
    for (const char* name : {"ostrn.ico", "sfx.ico"}) {
      QFile::copy(QStringLiteral(OSTRUNE_DATA_DIR "/") + name, path(name));
    }
  }

  static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // The image the preview shows now.
  static QImage preview(const TSfxForm& form) {
    // Brought to ARGB32 like the image in iconImage, because comparing two QImages also compares
    // their pixel formats.
    return form.ImgIcon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  }
  static QImage iconImage(const QString& file) {
    return QImage(file, "ico").convertToFormat(QImage::Format_ARGB32);
  }

  // Reads the six values back through a fresh IniFile, so what counts is the file on disk. A key
  // that was not written shows as "(missing)", which keeps it apart from one written with an empty
  // value.
  QString sfxSection() const {
    const IniFile ini(settingsFile_);
    QStringList values;
    for (const QString& key :
         {SfxSettings::kCaption, SfxSettings::kMessage, SfxSettings::kMessageType,
          SfxSettings::kCommandLine, SfxSettings::kOverwriteMode, SfxSettings::kIcon}) {
      values << key + "=" + ini.readString(SfxSettings::kSection, key, "(missing)");
    }
    return values.join('\n');
  }

  RecordingDialogs dialogs;
  // One state serves all forms of a test, so CustomIconPath can be checked from outside the dialog
  // and is still there for a form opened later.
  SharedState state;
  QString settingsFile_;
};

TEST_F(TSfxFormTest, NoSectionShowsTheDefaultsAndOkWritesThem) {
  writeFile("ostrn.ini", "[Path]\r\nGameInstallDir=/games\r\n");
  TSfxForm form(state, dialogs);
  form.show();
  EXPECT_EQ(form.windowTitle(), "SFX Options");
  EXPECT_EQ(form.size(), QSize(567, 371));
  EXPECT_EQ(form.EditCaption->text(), "Install Kingpin Map");
  EXPECT_EQ(form.EditPop->text(), "<none>");
  EXPECT_EQ(form.EditCommand->text(), "<none>");
  EXPECT_TRUE(form.RBOk->isChecked());
  EXPECT_TRUE(form.RBConfirm->isChecked());
  EXPECT_TRUE(form.RBOstrn->isChecked());
  EXPECT_FALSE(form.BtnCustom->isEnabled());
  EXPECT_TRUE(form.ImgIcon->isVisible());
  EXPECT_EQ(preview(form), iconImage(path("ostrn.ico")));
  // A default or auto-default button would be pressed by Enter in a text box, which would close
  // the dialog.
  EXPECT_FALSE(form.BtnOK->isDefault() || form.BtnOK->autoDefault());
  EXPECT_FALSE(form.BtnCancel->isDefault() || form.BtnCancel->autoDefault());

  click(form.BtnOK);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Comparing raw bytes shows that the [Path] section stays as it was and that the new lines end
  // in \r\n.
  EXPECT_EQ(readFile(settingsFile_),
            "[Path]\r\nGameInstallDir=/games\r\n[SFX]\r\nCaption=Install Kingpin Map\r\n"
            "Message=<none>\r\nMessageType=Standard\r\nCommandLine=<none>\r\n"
            "OverwriteMode=Confirm\r\nIcon=ostrn\r\n");
}

TEST_F(TSfxFormTest, StoredChoicesReopenAndOkWritesWhatTheDialogShows) {
  struct Case {
    const char* type;
    const char* overwrite;
    const char* icon;
    // The buttons are given as pointers to members, because the form that holds them is built anew
    // for each case.
    QRadioButton* TSfxForm::*style;
    QRadioButton* TSfxForm::*mode;
    QRadioButton* TSfxForm::*iconChoice;
    // What OK writes for this case; it differs from the stored value where that one is not known.
    const char* writtenType;
    const char* writtenMode;
  } cases[] = {
      {"Information", "Always", "sfx", &TSfxForm::RBOkCancel, &TSfxForm::RBAlways, &TSfxForm::RBSfx,
       "Information", "Always"},
      {"Confirmation", "Never", "ostrn", &TSfxForm::RBYesNo, &TSfxForm::RBNever, &TSfxForm::RBOstrn,
       "Confirmation", "Never"},
      // Values compare with letter case: unknown ones leave the first choice.
      {"confirmation", "never", "ostrn", &TSfxForm::RBOk, &TSfxForm::RBConfirm, &TSfxForm::RBOstrn,
       "Standard", "Confirm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Written anew for each case, over what OK saved in the case before. The lines end in a bare
    // \n here, which is read as well as \r\n.
    writeFile("ostrn.ini", QByteArray("[SFX]\nCaption=My map\nMessage=Read me\nMessageType=") +
                               c.type + "\nCommandLine=notepad.exe|><Readme.txt\nOverwriteMode=" +
                               c.overwrite + "\nIcon=" + c.icon + "\n");
    TSfxForm form(state, dialogs);
    form.show();
    EXPECT_EQ(form.EditCaption->text(), "My map");
    EXPECT_EQ(form.EditPop->text(), "Read me");
    EXPECT_EQ(form.EditCommand->text(), "notepad.exe|><Readme.txt");
    EXPECT_TRUE((form.*c.style)->isChecked());
    EXPECT_TRUE((form.*c.mode)->isChecked());
    EXPECT_TRUE((form.*c.iconChoice)->isChecked());
    EXPECT_FALSE(form.BtnCustom->isEnabled());
    EXPECT_EQ(preview(form), iconImage(path(QString(c.icon) == "sfx" ? "sfx.ico" : "ostrn.ico")));
    click(form.BtnOK);
    // OK writes what the checked buttons mean, not the text that was read: in the third case
    // "confirmation" and "never" come back as Standard and Confirm.
    EXPECT_EQ(sfxSection(), QString("Caption=My map\nMessage=Read me\nMessageType=%1\n"
                                    "CommandLine=notepad.exe|><Readme.txt\nOverwriteMode=%2\n"
                                    "Icon=%3")
                                .arg(c.writtenType, c.writtenMode, c.icon));
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

// The installer's texts are Windows-1252: OK says which characters it would show as "?", and
// saves the texts as typed.
TEST_F(TSfxFormTest, OkWarnsOfCharactersThatTheSelfExtractorCannotShow) {
  TSfxForm form(state, dialogs);
  form.show();
  // Ω and 测 are not in Windows-1252 but € is, so the warning lists two of the three signs.
  form.EditCaption->setText(QString::fromUtf8("Ω 测 Map €"));
  form.EditCommand->setText(QString::fromUtf8("notepad.exe|><Lisez-moi ✓.txt"));
  click(form.BtnOK);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // One message covers both texts, parted by an empty line; the message text still holds its
  // default and is not named.
  EXPECT_EQ(dialogs.shown(),
            (std::vector<Shown>{
                {MessageIcon::None, "Ostrune v1.5",
                 QString::fromUtf8("The caption \"Ω 测 Map €\" holds characters that the "
                                   "self-extractor cannot show, which become \"?\" in it: Ω 测.\n\n"
                                   "The command line \"notepad.exe|><Lisez-moi ✓.txt\" holds "
                                   "characters that the self-extractor cannot show, which become "
                                   "\"?\" in it: ✓.")}}));
  EXPECT_TRUE(sfxSection().startsWith(QString::fromUtf8("Caption=Ω 测 Map €\n")));
}

// An Icon value that is neither of the two stock names counts as a path: the custom choice is
// checked, the file is loaded at once, its path goes into CustomIconPath, and OK writes the same
// path back.
TEST_F(TSfxFormTest, AStoredIconPathReopensWithOtherChosen) {
  const QString mine = writeFile("icons/mine.ico", test::iconFile32(0x9a));
  writeFile("ostrn.ini", ("[SFX]\nIcon=" + mine + "\n").toUtf8());
  TSfxForm form(state, dialogs);
  form.show();
  EXPECT_TRUE(form.RBCustom->isChecked());
  EXPECT_TRUE(form.BtnCustom->isEnabled());
  EXPECT_TRUE(form.ImgIcon->isVisible());
  EXPECT_EQ(preview(form), iconImage(mine));
  EXPECT_EQ(state.CustomIconPath, mine);
  click(form.BtnOK);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(IniFile(settingsFile_).readString("SFX", "Icon", ""), mine);
}

TEST_F(TSfxFormTest, OtherWithoutAFileAsksForOne) {
  TSfxForm form(state, dialogs);
  form.show();
  click(form.RBCustom);
  EXPECT_TRUE(form.BtnCustom->isEnabled());
  // With no file picked yet there is nothing to preview, so the image is hidden rather than left
  // showing the icon chosen before.
  EXPECT_FALSE(form.ImgIcon->isVisible());
  click(form.BtnOK);
  EXPECT_EQ(
      dialogs.shown(),
      (std::vector<Shown>{{MessageIcon::None, "Ostrune v1.5", "Please select a custom icon."}}));
  EXPECT_TRUE(form.isVisible());
  // The test started without a settings file, so its absence shows that OK stopped before writing
  // anything.
  EXPECT_FALSE(QFileInfo::exists(settingsFile_));

  // Picking a file and then OK writes its full path.
  const QString mine = writeFile("mine.ico", test::iconFile32(0x34));
  // The answer must be in place before the click, which asks for the file and goes on with it at
  // once.
  dialogs.answerFileDialog(mine);
  click(form.BtnCustom);
  // An ASSERT, because the lines below index the first request.
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  EXPECT_FALSE(dialogs.fileRequests()[0].save);
  EXPECT_EQ(dialogs.fileRequests()[0].options.title, "Select An Icon");
  EXPECT_EQ(dialogs.fileRequests()[0].options.filter, "Icon files (*.ico)|*.ICO");
  EXPECT_EQ(dialogs.fileRequests()[0].options.initialDir, state.AppDir);
  EXPECT_TRUE(form.ImgIcon->isVisible());
  EXPECT_EQ(preview(form), iconImage(mine));
  // Drops the message of the first OK, so the check below tells of the second one alone.
  dialogs.clear();
  click(form.BtnOK);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(IniFile(settingsFile_).readString("SFX", "Icon", ""), mine);
}

TEST_F(TSfxFormTest, ChoosingOtherAgainForgetsThePickedFile) {
  const QString mine = writeFile("mine.ico", test::iconFile32(0x34));
  TSfxForm form(state, dialogs);
  form.show();
  click(form.RBCustom);
  dialogs.answerFileDialog(mine);
  click(form.BtnCustom);
  EXPECT_EQ(state.CustomIconPath, mine);
  click(form.RBOstrn);
  EXPECT_FALSE(form.BtnCustom->isEnabled());
  EXPECT_EQ(preview(form), iconImage(path("ostrn.ico")));
  click(form.RBCustom);
  // The click on RBCustom itself empties the path, so coming back to this choice does not bring
  // mine.ico back, and OK asks for a file again.
  EXPECT_TRUE(state.CustomIconPath.isEmpty());
  click(form.BtnOK);
  EXPECT_EQ(dialogs.texts(), QStringList{"Please select a custom icon."});
  EXPECT_FALSE(QFileInfo::exists(settingsFile_));

  // A cancelled pick changes nothing.
  dialogs.answerFileDialog(std::nullopt);
  click(form.BtnCustom);
  EXPECT_TRUE(state.CustomIconPath.isEmpty());
  EXPECT_FALSE(form.ImgIcon->isVisible());
}

// The icon picker is a dialog of its own: it starts with an empty name box (not the list file
// or archive last named elsewhere), in the settings' folder, and then in the folder of the icon
// last picked, also when the options are opened again; the working directory, which folder
// pickers move, plays no part.
TEST_F(TSfxFormTest, TheIconPickerStartsEmptyInTheFolderOfTheLastIcon) {
  const QString mine = writeFile("icons/mine.ico", test::iconFile32(0x34));
  QDir().mkpath(path("elsewhere"));
  QDir::setCurrent(path("elsewhere"));
  // The order of the two folders matters: the first round has no earlier pick and starts in
  // AppDir, the second starts in the folder of the icon picked in the first.
  for (const QString& expectedDir : {state.AppDir, path("icons")}) {
    TSfxForm form(state, dialogs);
    form.show();
    click(form.RBCustom);
    dialogs.answerFileDialog(mine);
    click(form.BtnCustom);
    ASSERT_FALSE(dialogs.fileRequests().empty());
    // The requests of both rounds pile up in dialogs; the newest is the last.
    const FileDialogOptions& asked = dialogs.fileRequests().back().options;
    EXPECT_EQ(asked.initialDir, expectedDir);
    EXPECT_TRUE(asked.clearFileName);
    EXPECT_EQ(state.CustomIconPath, mine);
    // Cancelled, and yet the next round starts in the icon's folder: that folder is remembered
    // when a file is picked, not when OK saves.
    click(form.BtnCancel);
  }
}

TEST_F(TSfxFormTest, CancelWritesNothing) {
  const QByteArray before = "[SFX]\r\nCaption=Old\r\n";
  writeFile("ostrn.ini", before);
  TSfxForm form(state, dialogs);
  form.show();
  form.EditCaption->setText("New");
  click(form.RBYesNo);
  click(form.RBNever);
  click(form.RBSfx);
  click(form.BtnCancel);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
  // Byte for byte the old file, although a text and all three groups of choices were changed in
  // the form.
  EXPECT_EQ(readFile(settingsFile_), before);
}

TEST_F(TSfxFormTest, AnEmptiedMessageIsWrittenEmpty) {
  TSfxForm form(state, dialogs);
  form.show();
  form.EditPop->clear();
  form.EditCommand->clear();
  click(form.RBOkCancel);
  click(form.BtnOK);
  EXPECT_EQ(sfxSection(),
            "Caption=Install Kingpin Map\nMessage=\nMessageType=Information\nCommandLine=\n"
            "OverwriteMode=Confirm\nIcon=ostrn");
  // Make Zip then gives the self-extractor a message of the prefix alone.
  EXPECT_EQ(readMakeZipSfxSettings(IniFile(settingsFile_), state.AppDir).message,
            QString(QChar(1)));
}

TEST_F(TSfxFormTest, IconsThatCannotBeShownAreReported) {
  // The icon files are found without regard to letter case.
  QFile::rename(path("sfx.ico"), path("Sfx.ICO"));
  // With ostrn.ico gone the default choice fails to load, while the renamed Sfx.ICO must still be
  // found for the other one.
  QFile::remove(path("ostrn.ico"));
  TSfxForm form(state, dialogs);
  form.show();
  // The dialog opens all the same, with the OSTRN choice.
  EXPECT_EQ(dialogs.shown(), (std::vector<Shown>{{MessageIcon::Error, "Ostrune v1.5",
                                                  "Cannot open file " + path("ostrn.ico") + "."}}));
  EXPECT_TRUE(form.RBOstrn->isChecked());
  click(form.RBSfx);
  EXPECT_EQ(preview(form), iconImage(path("Sfx.ICO")));

  // A picked file that is no icon: the error, and the button and preview stay as they were.
  dialogs.clear();
  // The name ends in .ico, so the contents alone show that this is no icon.
  const QString text = writeFile("notes.ico", "no icon");
  click(form.RBCustom);
  dialogs.answerFileDialog(text);
  click(form.BtnCustom);
  EXPECT_EQ(
      dialogs.shown(),
      (std::vector<Shown>{{MessageIcon::Error, "Ostrune v1.5", text + " is not a valid icon."}}));
  // As before the pick means hidden here, since the click on RBCustom had already taken the SFX
  // icon away.
  EXPECT_FALSE(form.ImgIcon->isVisible());
  EXPECT_TRUE(state.CustomIconPath.isEmpty());

  // A stored path that cannot be loaded leaves the custom path empty, so OK asks for one.
  writeFile("ostrn.ini", ("[SFX]\nCaption=Kept\nIcon=" + path("gone.ico") + "\n").toUtf8());
  dialogs.clear();
  // A second form beside the first, on the same state; it reads the settings file written just
  // above.
  TSfxForm again(state, dialogs);
  again.show();
  EXPECT_EQ(dialogs.texts(), QStringList{"Cannot open file " + path("gone.ico") + "."});
  // The failed icon does not cost the other settings: the caption is read and the custom choice
  // stays checked.
  EXPECT_EQ(again.EditCaption->text(), "Kept");
  EXPECT_TRUE(again.RBCustom->isChecked());
  EXPECT_TRUE(again.BtnCustom->isEnabled());
  EXPECT_TRUE(state.CustomIconPath.isEmpty());
  dialogs.clear();
  click(again.BtnOK);
  EXPECT_EQ(dialogs.texts(), QStringList{"Please select a custom icon."});
}

TEST_F(TSfxFormTest, APastedLineBreakStaysInsideItsValue) {
  TSfxForm form(state, dialogs);
  form.show();
  // Written line by line as it stands, this text would open a [Path] section and set the game's
  // folder in it.
  form.EditCaption->setText("Map\n[Path]\nGameInstallDir=/evil");
  click(form.BtnOK);
  const IniFile ini(settingsFile_);
  // The default "none" comes back, so no such key came into being.
  EXPECT_EQ(ini.readString("Path", "GameInstallDir", "none"), "none");
}

// Every control of a group stands below the group's title and its frame's top line: in the
// system's style the line ran under a title of the form's larger face, and the first radio
// buttons ("Confirm", "OSTRN") were drawn over it.
TEST_F(TSfxFormTest, TheControlsOfEachGroupStandClearOfItsTopLine) {
  TSfxForm form(state, dialogs);
  form.show();
  for (QGroupBox* group : {form.GroupBox4, form.GroupBox5, form.GroupBox2, form.GroupBox3}) {
    QStyleOptionGroupBox option;
    // initFrom takes the rectangle, state and font metrics from the widget but knows nothing of a
    // title, so the text and the parts to lay out are set by hand; the style needs them to place
    // the label and the frame.
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxFrame, group);
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    // Direct children only: their geometry() counts from the group's corner, as the two rectangles
    // do, while that of a deeper widget would count from its own parent.
    for (const QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // More than one pixel below the frame's top edge, which leaves the line itself free.
      EXPECT_GT(control->geometry().top(), frame.top() + 1)
          << group->title().toStdString() << ": " << control->metaObject()->className();
      // QRect::bottom() is the title's last row of pixels, so a control may begin on that row but
      // not above it.
      EXPECT_GE(control->geometry().top(), title.bottom())
          << group->title().toStdString() << ": " << control->metaObject()->className();
    }
  }
}

}  // namespace
}  // namespace ostrune
