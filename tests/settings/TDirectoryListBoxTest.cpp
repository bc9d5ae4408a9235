#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "settings/TDirectoryListBox.h"

namespace ostrune {
namespace {

using test::RecordingDialogs;

class TDirectoryListBoxTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* folder : {"top/Beta", "top/alpha", "top/Gamma", "top/.hidden"}) {
      ASSERT_TRUE(QDir().mkpath(path(folder)));
    }
    writeFile("top/file.txt", "x");
    ASSERT_TRUE(QDir::setCurrent(path("top")));
    // The folder as the system spells the working directory (the temporary folder may lie
    // behind a link).
    top_ = QDir::currentPath();
  }

  // The texts of the entries below the current folder.
  static QStringList subfolderTexts(const TDirectoryListBox& list) {
    QStringList texts;
    for (int row = list.currentFolderRow() + 1; row < list.count(); ++row) {
      texts.append(list.item(row)->text());
    }
    return texts;
  }

  static int rowOf(const TDirectoryListBox& list, const QString& text) {
    const auto found = list.findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list.row(found.first());
  }

  RecordingDialogs dialogs;
  QString top_;
};

TEST_F(TDirectoryListBoxTest, ShowsTheBranchDownToTheWorkingDirectoryAndItsSubfolders) {
  TDirectoryListBox list(dialogs);
  EXPECT_EQ(list.directory(), top_);
  // The root, one entry per folder down to the current one, and the current one selected.
  const int depth = static_cast<int>(top_.split('/', Qt::SkipEmptyParts).size());
  EXPECT_EQ(list.currentFolderRow(), depth);
  EXPECT_EQ(list.currentRow(), depth);
  EXPECT_EQ(list.item(0)->text(), "/");
  EXPECT_EQ(list.entryPath(0), "/");
  EXPECT_EQ(list.item(depth)->text(), "top");
  EXPECT_EQ(list.entryPath(depth - 1), QFileInfo(top_).path());
  // Subfolders ignore letter case in their order; files and hidden folders stay out.
  EXPECT_EQ(subfolderTexts(list), (QStringList{"alpha", "Beta", "Gamma"}));
  EXPECT_EQ(list.entryPath(list.count() - 1), top_ + "/Gamma");
}

TEST_F(TDirectoryListBoxTest, DoubleClickOrEnterOpensAnEntryAndASingleClickOnlyHighlights) {
  enum class Gesture { DoubleClick, ClickThenEnter, Click };
  struct Case {
    const char* name;
    Gesture gesture;
    const char* entry;  // the entry's text; "<parent>" for the folder above the current one
    bool opens;
  } cases[] = {
      {"double-click a subfolder", Gesture::DoubleClick, "alpha", true},
      {"Enter on a highlighted subfolder", Gesture::ClickThenEnter, "Beta", true},
      {"double-click the parent", Gesture::DoubleClick, "<parent>", true},
      {"single click", Gesture::Click, "Gamma", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir::setCurrent(top_));
    TDirectoryListBox list(dialogs);
    list.resize(300, 400);
    list.show();
    QSignalSpy changed(&list, &TDirectoryListBox::changed);
    const bool parent = QByteArray(c.entry) == "<parent>";
    const int row = parent ? list.currentFolderRow() - 1 : rowOf(list, c.entry);
    ASSERT_GE(row, 0);
    const QString target = list.entryPath(row);
    const QPoint at = list.visualItemRect(list.item(row)).center();

    switch (c.gesture) {
      case Gesture::DoubleClick:
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        break;
      case Gesture::ClickThenEnter:
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(&list, Qt::Key_Return);
        break;
      case Gesture::Click:
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        break;
    }

    const QString expected = c.opens ? target : top_;
    EXPECT_EQ(list.directory(), expected);
    EXPECT_EQ(QDir::currentPath(), expected);
    EXPECT_EQ(changed.count(), c.opens ? 1 : 0);
    if (!c.opens) {
      EXPECT_EQ(list.currentRow(), row);  // highlighted
    }
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(TDirectoryListBoxTest, AFolderThatCannotBeOpenedIsReportedAndTheListStays) {
  TDirectoryListBox list(dialogs);
  list.resize(300, 400);
  list.show();
  const int row = rowOf(list, "alpha");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(QDir(top_).rmdir("alpha"));  // gone since the list was read
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                     list.visualItemRect(list.item(row)).center());
  EXPECT_EQ(list.directory(), top_);
  EXPECT_EQ(QDir::currentPath(), top_);
  const std::vector<RecordingDialogs::Shown> expected = {
      {MessageIcon::Error, "Ostrune v1.5", "Cannot open directory " + top_ + "/alpha."}};
  EXPECT_EQ(dialogs.shown(), expected);
}

}  // namespace
}  // namespace ostrune
