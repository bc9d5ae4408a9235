// The "Also Include..." dialog, driven directly: where it opens, IncludeDir as the folder moves,
// the notice outside the install directory, OK and the rule's Add.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "ListTestSupport.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "base/UserError.h"
#include "lists/TFileListBox.h"
#include "lists/TFilterComboBox.h"
#include "lists/TFormInclude.h"
#include "settings/TDirectoryListBox.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

using test::click;
using test::clickRow;
using test::RecordingDialogs;
using test::rowOf;
using Shown = RecordingDialogs::Shown;

class TFormIncludeTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    root_ = QDir::currentPath();  // the temporary folder as the system spells it
    state.GameInstallDir = root_ + "/Kingpin";
    QDir().mkpath(state.GameInstallDir + "/main/pics");
  }

  // The dialog, opened at the install directory and shown (not modally, so that the test can
  // drive it).
  std::unique_ptr<TFormInclude> open(const QStringList& mapList = {}) {
    auto dialog = std::make_unique<TFormInclude>(state, includeList, mapList, dialogs);
    dialog->openAtInstallDirectory();
    dialog->show();
    return dialog;
  }
  // Opens folder from the directory list as the user does: a double-click on its entry.
  static void enter(TDirectoryListBox* list, const QString& name) {
    const int row = rowOf(list, name);
    ASSERT_GE(row, 0) << name.toStdString();
    const QRect place = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
  }
  QStringList includeEntries() const { return test::entriesOf(includeList); }
  static bool insideState(const TFormInclude& dialog) {
    EXPECT_EQ(dialog.FilterComboBox->isVisible(), dialog.FileListBox->isVisible());
    EXPECT_NE(dialog.MemoSorry->isVisible(), dialog.FileListBox->isVisible());
    return dialog.FileListBox->isVisible();
  }

  SharedState state;
  QListWidget includeList;
  RecordingDialogs dialogs;
  QString root_;
};

TEST_F(TFormIncludeTest, OpensAtTheInstallDirectoryWithItsControls) {
  writeFile("Kingpin/readme.txt", "");
  writeFile("Kingpin/Kingpin.exe", "");
  state.IncludeDir = "/left/from/before";
  auto dialog = open();
  EXPECT_EQ(dialog->windowTitle(), "Also Include...");
  EXPECT_EQ(dialog->DirectoryListBox->directory(), state.GameInstallDir);
  EXPECT_EQ(dialog->FileListBox->directory(), state.GameInstallDir);
  EXPECT_EQ(dialog->FileListBox->mask(), "*.*");
  EXPECT_EQ(dialog->FileListBox->count(), 2);
  EXPECT_EQ(state.IncludeDir, "");
  EXPECT_EQ(dialog->EditRule->text(), "/");
  EXPECT_TRUE(insideState(*dialog));

  const QStringList filters = {"All files (*.*)",         "Text files (*.txt)",
                               "Map files (*.bsp;*.map)", "Targa files (*.tga)",
                               "PCX files (*.pcx)",       "Model files (*.md2;*.mdx)"};
  ASSERT_EQ(dialog->FilterComboBox->count(), filters.size());
  for (int i = 0; i < filters.size(); ++i) {
    EXPECT_EQ(dialog->FilterComboBox->itemText(i), filters.at(i));
  }
  dialog->FilterComboBox->setCurrentIndex(1);
  EXPECT_EQ(dialog->FileListBox->count(), 1);

  EXPECT_EQ(dialog->MemoSorry->text(),
            "\nSorry folks!\nPlease stay in \nKingpin install \ndirectory, click \nhere bring you "
            "\nback.");
  EXPECT_EQ(dialog->MemoSorry->font().family(), "Arial");
  EXPECT_EQ(dialog->MemoSorry->font().pixelSize(), 19);
  EXPECT_EQ(dialog->GroupBox1->title(), "OR...Specify Include Rule Here");
  EXPECT_EQ(dialog->MemoUsage->text(),
            "<MAP> will be replaced with the map file name with no extension, and apply to \n"
            "each of maps in map lists when produce custom lists. '/' or '\\' are both accepted. "
            "\nNotice: the rule is case insensitive.\nEx:\n/main/maps/Readme_<Map>.txt\n"
            "/main/pics\\<MAP>.pcx");
  EXPECT_EQ(dialog->MemoUsage->textFormat(), Qt::PlainText);

  QTest::keyClick(dialog->EditRule, Qt::Key_Return);
  QTest::keyClick(dialog->EditRule, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  click(dialog->BtnCancel);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(includeEntries().isEmpty());
}

TEST_F(TFormIncludeTest, OkAddsThePickedFilesUnderTheirGamePath) {
  writeFile("Kingpin/main/pics/Logo.pcx", "");
  writeFile("Kingpin/main/pics/back.pcx", "");
  writeFile("Kingpin/main/pics/skip.pcx", "");
  writeFile("Kingpin/readme.txt", "");
  state.PackageList.add("/main/pics/logo.PCX");  // the same to the package, in other case

  // A file of the install directory itself.
  auto first = open();
  clickRow(first->FileListBox, rowOf(first->FileListBox, "readme.txt"));
  first->EditRule->setText("/ignored/<MAP>.txt");  // OK takes files only
  click(first->BtnOK);
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(first->result(), QDialog::Accepted);
  EXPECT_EQ(includeEntries(), QStringList{"/readme.txt"});

  // Files of a folder below it, two of three, in list order.
  auto second = open();
  enter(second->DirectoryListBox, "main");
  EXPECT_EQ(state.IncludeDir, "/main");
  EXPECT_EQ(second->EditRule->text(), "/main/");
  enter(second->DirectoryListBox, "pics");
  EXPECT_EQ(state.IncludeDir, "/main/pics");
  EXPECT_EQ(second->EditRule->text(), "/main/pics/");
  clickRow(second->FileListBox, rowOf(second->FileListBox, "Logo.pcx"));
  clickRow(second->FileListBox, rowOf(second->FileListBox, "back.pcx"), Qt::ControlModifier);
  click(second->BtnOK);
  EXPECT_EQ(includeEntries(),
            (QStringList{"/readme.txt", "/main/pics/back.pcx", "/main/pics/Logo.pcx"}));
  EXPECT_EQ(state.PackageList.items(),
            (QStringList{"/main/pics/back.pcx", "/main/pics/logo.PCX", "/readme.txt"}));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(TFormIncludeTest, OkWithoutASelectionAsksForOneAndStaysOpen) {
  writeFile("Kingpin/readme.txt", "");
  auto dialog = open();
  click(dialog->BtnOK);
  EXPECT_EQ(
      dialogs.shown(),
      (std::vector<Shown>{{MessageIcon::Information, "Information", "Please select file(s)."}}));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(includeEntries().isEmpty());
}

TEST_F(TFormIncludeTest, IncludeDirTakesOffTheLeadingInstallPathOnly) {
  struct Case {
    QString installDir;
    QString folder;
    QString includeDir;
  };
  // The install path recurs below it: it is taken off once, at the front.
  const QString recurring = root_ + "/kp";
  const std::vector<Case> cases = {
      {recurring, recurring + "/main" + recurring, "/main" + recurring},
      // A sibling whose name begins with the install directory's counts as inside.
      {root_ + "/Kingpin", root_ + "/Kingpin2", "2"},
      {root_ + "/Kingpin", root_ + "/Kingpin2/main", "2/main"},
      // An install directory at the root gives names without a leading "/".
      {"/", root_, root_.mid(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    ASSERT_TRUE(QDir().mkpath(c.installDir));
    ASSERT_TRUE(QDir().mkpath(c.folder));
    state.GameInstallDir = c.installDir;
    auto dialog = open();
    dialog->DirectoryListBox->setDirectory(c.folder);
    EXPECT_EQ(state.IncludeDir, c.includeDir);
    EXPECT_EQ(dialog->EditRule->text(), c.includeDir + "/");
    EXPECT_TRUE(insideState(*dialog));
  }
}

TEST_F(TFormIncludeTest, AnInstallDirectoryBehindALinkStillCountsAsInside) {
  ASSERT_TRUE(QDir().mkpath(path("real/main/pics")));
  ASSERT_TRUE(QFile::link(path("real"), path("link")));
  writeFile("real/main/pics/logo.pcx", "");
  state.GameInstallDir = path("link");
  auto dialog = open();
  EXPECT_TRUE(insideState(*dialog));
  EXPECT_EQ(state.IncludeDir, "");
  dialog->DirectoryListBox->setDirectory(path("link/main/pics"));
  EXPECT_EQ(state.IncludeDir, "/main/pics");
  clickRow(dialog->FileListBox, 0);
  click(dialog->BtnOK);
  EXPECT_EQ(includeEntries(), QStringList{"/main/pics/logo.pcx"});
}

TEST_F(TFormIncludeTest, OutsideTheInstallDirectoryTheNoticeLeadsBack) {
  writeFile("elsewhere/other.txt", "");
  writeFile("Kingpin/readme.txt", "");
  auto dialog = open();
  enter(dialog->DirectoryListBox, "main");
  dialog->EditRule->setText("/main/maps/Readme_<MAP>.txt");
  dialog->DirectoryListBox->setDirectory(path("elsewhere"));
  EXPECT_FALSE(insideState(*dialog));
  EXPECT_EQ(state.IncludeDir, "/main");  // kept, as is the rule box
  EXPECT_EQ(dialog->EditRule->text(), "/main/maps/Readme_<MAP>.txt");
  EXPECT_EQ(dialog->FileListBox->directory(), path("elsewhere"));  // read again, unselected
  EXPECT_EQ(dialog->MemoSorry->cursor().shape(), Qt::PointingHandCursor);

  click(dialog->BtnOK);
  EXPECT_EQ(dialogs.texts(), QStringList{"Please select file(s)."});
  EXPECT_TRUE(dialog->isVisible());

  // The notice goes back to the install directory itself, not to main.
  click(dialog->MemoSorry);
  EXPECT_TRUE(insideState(*dialog));
  EXPECT_EQ(dialog->DirectoryListBox->directory(), state.GameInstallDir);
  EXPECT_EQ(state.IncludeDir, "");
  EXPECT_EQ(dialog->EditRule->text(), "/");
  EXPECT_EQ(dialog->FileListBox->count(), 1);
}

TEST_F(TFormIncludeTest, TheRuleBoxAddsOneCompleteRuleAndItsExpansions) {
  auto dialog = open({"city1.bsp", "City2.map"});
  for (const QString& incomplete : {QString("/"), QString(""), QString("/main/pics\\")}) {
    dialogs.clear();
    dialog->EditRule->setText(incomplete);
    click(dialog->BtnAdd);
    EXPECT_EQ(dialogs.shown(),
              (std::vector<Shown>{{MessageIcon::Information, "Information", "Incomplete rule."}}));
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_TRUE(includeEntries().isEmpty());

  dialog->EditRule->clear();
  QTest::keyClicks(dialog->EditRule, "/main/maps/Readme_<Map>.txt");
  click(dialog->BtnAdd);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(includeEntries(), QStringList{"/main/maps/Readme_<Map>.txt"});
  EXPECT_EQ(state.PackageList.items(),
            (QStringList{"/main/maps/Readme_city1.txt", "/main/maps/Readme_City2.txt"}));

  // Without maps a rule reaches the package contents only with the next full rebuild.
  state.PackageList.clear();
  auto again = open();
  again->EditRule->setText("/main/pics\\<MAP>.pcx");
  click(again->BtnAdd);
  EXPECT_EQ(includeEntries().last(), "/main/pics\\<MAP>.pcx");
  EXPECT_TRUE(state.PackageList.isEmpty());
}

TEST_F(TFormIncludeTest, AnInstallDirectoryThatCannotBeEnteredIsReported) {
  const std::pair<QString, QString> cases[] = {
      {path("gone"), "Cannot open directory " + path("gone")},
      {"", "The Kingpin install directory is not set (Option > Directories)"},
  };
  for (const auto& [installDir, message] : cases) {
    state.GameInstallDir = installDir;
    TFormInclude dialog(state, includeList, {}, dialogs);
    try {
      dialog.openAtInstallDirectory();
      ADD_FAILURE() << "opened at " << installDir.toStdString();
    } catch (const UserError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

}  // namespace
}  // namespace ostrune
