#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "settings/TDirectoryListBox.h"
#include "settings/TFormPathDlg.h"

namespace ostrune {
namespace {

using test::RecordingDialogs;
using Shown = RecordingDialogs::Shown;

const QString kNoKingpin =
    "Can not locate kingpin.exe in your selected directory, \r\nplease try again!";

class TFormPathDlgTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    root_ = QDir::currentPath();  // as the system spells it
  }

  // A picker with caption, opened at the working directory and shown (not modally, so that
  // the test can go on driving it).
  std::unique_ptr<TFormPathDlg> openPicker(const QString& caption) {
    auto picker = std::make_unique<TFormPathDlg>(dialogs);
    picker->setWindowTitle(caption);
    picker->show();
    return picker;
  }

  static int rowOf(const TDirectoryListBox& list, const QString& text) {
    const auto found = list.findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list.row(found.first());
  }

  RecordingDialogs dialogs;
  QString root_;
};

TEST_F(TFormPathDlgTest, CurrentFolderFieldAndDriveBoxFollowTheList) {
  ASSERT_TRUE(QDir().mkpath(path("sub")));
  auto picker = openPicker("Select Default Map Directory");
  EXPECT_EQ(picker->EditCurrDir->text(), root_);
  EXPECT_TRUE(picker->EditCurrDir->isReadOnly());
  EXPECT_EQ(picker->DriveComboBox->currentText(), TDirectoryListBox::driveOf(root_));
  EXPECT_EQ(picker->DriveComboBox->count(), QDir::drives().size());

  picker->DirectoryListBox->setDirectory(path("sub"));
  EXPECT_EQ(picker->EditCurrDir->text(), root_ + "/sub");
  EXPECT_EQ(QDir::currentPath(), root_ + "/sub");
}

TEST_F(TFormPathDlgTest, CreateMakesAPlainNameAndRefusesTheRest) {
  enum class Before { Nothing, Folder, File };
  struct Case {
    QString name;
    Before before;
    std::vector<Shown> shown;
    bool folderAfter;
    QString editAfter;
  };
  const Shown forbidden{MessageIcon::Error, "Error", "Can't contain \\ / : * ? \" < > |"};
  std::vector<Case> cases = {
      {"", Before::Nothing, {}, false, ""},
      {"Fresh", Before::Nothing, {}, true, ""},
      {"Have", Before::Folder, {}, true, ""},  // created nothing, said nothing
      {"Taken",
       Before::File,
       {{MessageIcon::Error, "Ostrune v1.5", "Cannot create directory."}},
       false,
       "Taken"},
  };
  for (const QChar c : QString("\\/:*?\"<>|")) {
    cases.push_back({QString("a") + c + "b", Before::Nothing, {forbidden}, false, ""});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString folder = QString("case%1").arg(&c - cases.data());
    ASSERT_TRUE(QDir().mkpath(path(folder)));
    ASSERT_TRUE(QDir::setCurrent(path(folder)));
    if (c.before == Before::Folder) {
      ASSERT_TRUE(QDir().mkdir(c.name));
    } else if (c.before == Before::File) {
      writeFile(folder + "/" + c.name, "x");
    }
    const QStringList entriesBefore = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    dialogs.clear();
    auto picker = openPicker("Select Default Output Directory");
    const QString current = picker->DirectoryListBox->directory();

    QTest::keyClicks(picker->EditDir, c.name);
    QTest::mouseClick(picker->BtnCreate, Qt::LeftButton);

    EXPECT_EQ(dialogs.shown(), c.shown);
    EXPECT_EQ(picker->EditDir->text(), c.editAfter);
    EXPECT_EQ(picker->DirectoryListBox->directory(), current);
    EXPECT_TRUE(picker->isVisible());
    const bool isFolder = !c.name.isEmpty() && QFileInfo(current + "/" + c.name).isDir();
    EXPECT_EQ(isFolder, c.folderAfter);
    EXPECT_EQ(
        rowOf(*picker->DirectoryListBox, c.name) > picker->DirectoryListBox->currentFolderRow(),
        c.folderAfter);  // listed among the subfolders
    QStringList entriesAfter = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (c.before == Before::Nothing && c.folderAfter) {
      entriesAfter.removeOne(c.name);
    }
    EXPECT_EQ(entriesAfter, entriesBefore);  // nothing else made
  }
}

TEST_F(TFormPathDlgTest, InstallPickerClosesOnlyWhereTheGameProgramIs) {
  struct Case {
    const char* name;
    QString caption;
    const char* file;       // made in the folder, nullptr for none
    const char* highlight;  // a subfolder clicked once before OK, nullptr for none
    bool closes;
  } cases[] = {
      {"no program", TFormPathDlg::installDirectoryCaption(), nullptr, nullptr, false},
      {"exact name", TFormPathDlg::installDirectoryCaption(), "Kingpin.exe", nullptr, true},
      {"other letter case", TFormPathDlg::installDirectoryCaption(), "KINGPIN.EXE", nullptr, true},
      {"a folder of that name", TFormPathDlg::installDirectoryCaption(), "kingpin.exe/x", nullptr,
       false},
      {"only in a highlighted subfolder", TFormPathDlg::installDirectoryCaption(),
       "game/Kingpin.exe", "game", false},
      {"other caption", "Select Default Map Directory", nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = QString("case%1").arg(&c - cases);
    ASSERT_TRUE(QDir().mkpath(path(folder)));
    if (c.file != nullptr) {
      writeFile(folder + "/" + c.file, "MZ");
    }
    ASSERT_TRUE(QDir::setCurrent(path(folder)));
    dialogs.clear();
    auto picker = openPicker(c.caption);
    TDirectoryListBox& list = *picker->DirectoryListBox;
    if (c.highlight != nullptr) {
      const int row = rowOf(list, c.highlight);
      ASSERT_GT(row, list.currentFolderRow());
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                        list.visualItemRect(list.item(row)).center());
    }

    QTest::mouseClick(picker->BtnOK, Qt::LeftButton);

    EXPECT_EQ(picker->isVisible(), !c.closes);
    EXPECT_EQ(picker->result(), c.closes ? QDialog::Accepted : QDialog::Rejected);
    const std::vector<Shown> warned = {{MessageIcon::Warning, "Warning", kNoKingpin}};
    EXPECT_EQ(dialogs.shown(), c.closes ? std::vector<Shown>{} : warned);
    EXPECT_EQ(list.directory(), root_ + "/" + folder);
  }
}

TEST_F(TFormPathDlgTest, EnterOpensTheEntryAndNoKeyClosesThePicker) {
  ASSERT_TRUE(QDir().mkpath(path("sub")));
  auto picker = openPicker("Select Default Map Directory");  // where OK would close at once
  // A button that has had the focus stays the dialog's default; Enter in the list must still
  // go to the list.
  picker->BtnOK->setDefault(true);
  TDirectoryListBox& list = *picker->DirectoryListBox;
  list.setFocus();
  list.setCurrentRow(rowOf(list, "sub"));
  QTest::keyClick(&list, Qt::Key_Return);
  EXPECT_EQ(list.directory(), root_ + "/sub");
  EXPECT_EQ(picker->EditCurrDir->text(), root_ + "/sub");
  EXPECT_TRUE(picker->isVisible());
  QTest::keyClick(picker.get(), Qt::Key_Escape);
  EXPECT_TRUE(picker->isVisible());
}

}  // namespace
}  // namespace ostrune
