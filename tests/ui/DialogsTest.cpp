#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ModalWidgets.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "base/UserError.h"
#include "ui/Dialogs.h"
#include "ui/GuardedApplication.h"
#include "ui/HandlerGuard.h"
#include "ui/QtDialogs.h"

namespace ostrune {
namespace {

using test::RecordingDialogs;

TEST(GeneralErrorText, AddsAPeriodOnlyAfterCharactersAboveIt) {
  struct Case {
    const char* failure;
    const char* shown;
  } cases[] = {
      {"Cannot create directory", "Cannot create directory."},
      {"Unable to write to /home/u/ostrn.ini", "Unable to write to /home/u/ostrn.ini."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},       // "!" is below "."
      {"Path /", "Path /."},    // "/" is just above "."
      {"Count 7", "Count 7."},  // digits are above "."
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(generalErrorText(QString::fromLatin1(c.failure)), QString::fromLatin1(c.shown))
        << c.failure;
  }
}

TEST(Dialogs, KindsHaveTheirCaptionsAndIcons) {
  RecordingDialogs dialogs;
  dialogs.warning("w");
  dialogs.error("e");
  dialogs.information("i");
  dialogs.plain("p");
  dialogs.generalError("g");
  const std::vector<RecordingDialogs::Shown> expected = {
      {MessageIcon::Warning, "Warning", "w"},         {MessageIcon::Error, "Error", "e"},
      {MessageIcon::Information, "Information", "i"}, {MessageIcon::None, "Ostrune v1.5", "p"},
      {MessageIcon::Error, "Ostrune v1.5", "g."},
  };
  EXPECT_EQ(dialogs.shown(), expected);
}

TEST(RunHandler, ShowsAnUncaughtFailureAndKeepsWhatWasDone) {
  RecordingDialogs dialogs;
  int steps = 0;
  EXPECT_FALSE(runHandler(dialogs, [&] {
    ++steps;
    throw UserError("Cannot create directory");
  }));
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(runHandler(dialogs, [&] { ++steps; }));
  EXPECT_EQ(steps, 2);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Ostrune v1.5");
  EXPECT_EQ(dialogs.shown()[0].icon, MessageIcon::Error);
  EXPECT_EQ(dialogs.shown()[0].text, "Cannot create directory.");
}

TEST(RunHandler, ReportsExhaustedMemory) {
  RecordingDialogs dialogs;
  runHandler(dialogs, [] { throw std::bad_alloc(); });
  EXPECT_EQ(dialogs.texts(), QStringList{"Out of memory."});
}

TEST(GuardedApplication, AFailureThatReachesTheEventLoopIsShownAndTheLoopGoesOn) {
  auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  RecordingDialogs dialogs;
  app->setDialogs(&dialogs);
  bool later = false;
  QTimer::singleShot(0, [] { throw UserError("Cannot create directory"); });
  QTimer::singleShot(0, [&] { later = true; });
  QTRY_VERIFY(later);
  app->setDialogs(nullptr);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0], (RecordingDialogs::Shown{MessageIcon::Error, "Ostrune v1.5",
                                                         "Cannot create directory."}));
}

TEST(QtDialogs, ABoxBeforeTheWindowIsShownIsCentredOnTheScreen) {
  // As the stock-list warnings at start-up: the owner exists but is not shown yet.
  QWidget window;
  window.setGeometry(0, 0, 640, 480);
  QtDialogs dialogs(&window);
  QRect shown;
  QString text;
  test::onNextModal([&](QWidget* modal) {
    shown = modal->frameGeometry();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      text = box->text();
    }
    modal->close();
  });
  dialogs.warning("File skys.txt access error");
  EXPECT_EQ(text, "File skys.txt access error");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(shown.topLeft(), screen.topLeft() + QPoint((screen.width() - shown.width()) / 2,
                                                       (screen.height() - shown.height()) / 2));
}

// Typing a name pops up the names that begin so under the name box: a window of its own. When
// the dialog closes, nothing of it may stay on screen, where it would swallow the next click; and
// a name chosen in one dialog is not the next open dialog's (the name box starts empty), while a
// save dialog that keeps its name shows the one chosen last.
TEST(QtDialogs, NothingOfAClosedFileDialogStaysAndOnlySavesKeepTheLastName) {
  QTemporaryDir folder;
  QFile(folder.filePath(QStringLiteral("Caf\u00e92.kml"))).open(QIODevice::WriteOnly);
  QWidget window;
  window.show();
  QtDialogs dialogs(&window);
  FileDialogOptions options;
  options.title = "Load Map List From...";
  options.initialDir = folder.path();
  options.filter = "Map list files (*.kml)|*.kml";

  bool popupShown = false;
  QString nameBoxAtStart;
  // Types name into the next file dialog's name box, waits for the popup where a file begins
  // so, and presses Return.
  const auto typeAndAccept = [&](const QString& name, bool popup) {
    test::onNextModal([&, name, popup](QWidget* modal) {
      auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      nameBoxAtStart = edit->text();
      // The dialog reads its folder in the background; names are proposed from what it has read.
      QElapsedTimer clock;
      clock.start();
      auto* files = modal->findChild<QFileSystemModel*>();
      ASSERT_NE(files, nullptr);
      const QModelIndex listed = files->index(folder.path());
      while (popup && files->rowCount(listed) == 0 && clock.elapsed() < 20000) {
        QTest::qWait(20);
      }
      edit->clear();
      QTest::keyClicks(edit, name.left(3));
      QCompleter* completer = edit->completer();
      while (popup && completer != nullptr && !completer->popup()->isVisible() &&
             clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
      }
      popupShown = completer != nullptr && completer->popup()->isVisible();
      edit->insert(name.mid(3));  // typed, as far as the name box can tell
      // Return presses Open or Save once the dialog has taken the name in.
      auto* buttons = modal->findChild<QDialogButtonBox*>();
      ASSERT_NE(buttons, nullptr);
      QPushButton* accept = buttons->button(QDialogButtonBox::Open) != nullptr
                                ? buttons->button(QDialogButtonBox::Open)
                                : buttons->button(QDialogButtonBox::Save);
      ASSERT_NE(accept, nullptr);
      while (!accept->isEnabled() && clock.elapsed() < 10000) {
        QTest::qWait(20);
      }
      QTest::keyClick(edit, Qt::Key_Return);
    });
  };

  typeAndAccept(QStringLiteral("Caf\u00e92.kml"), true);
  const std::optional<QString> loaded = dialogs.openFileName(options);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, QDir::toNativeSeparators(folder.filePath(QStringLiteral("Caf\u00e92.kml"))));
  EXPECT_TRUE(popupShown);
  QCoreApplication::processEvents();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_TRUE(top == &window || !top->isVisible()) << top->metaObject()->className();
  }

  // What the next dialog's name box holds when it opens; the dialog is then cancelled.
  const auto lookAndCancel = [&] {
    test::onNextModal([&](QWidget* modal) {
      auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      nameBoxAtStart = edit->text();
      static_cast<QDialog*>(modal)->reject();
    });
  };
  lookAndCancel();
  EXPECT_EQ(dialogs.openFileName(options), std::nullopt);
  EXPECT_EQ(nameBoxAtStart, "");

  FileDialogOptions save = options;
  save.clearFileName = false;
  typeAndAccept(QStringLiteral("new.kml"), false);
  dialogs.saveFileName(save);
  lookAndCancel();
  EXPECT_EQ(dialogs.saveFileName(save), std::nullopt);
  EXPECT_EQ(nameBoxAtStart, "new.kml");
}

// The files left out of an archive can be many: past a dozen lines they scroll, below the
// message's first line, in a box of the message's kind.
TEST(QtDialogs, ALongListScrollsBelowTheFirstLine) {
  QtDialogs dialogs;
  QStringList lines;
  for (int i = 0; i < 200; ++i) {
    lines.append(QStringLiteral("main/textures/t%1.tga: not a regular file").arg(i));
  }
  QString title;
  QString list;
  QStringList labels;
  int scrollRange = 0;
  bool plainBox = true;
  test::onNextModal([&](QWidget* modal) {
    title = modal->windowTitle();
    plainBox = qobject_cast<QMessageBox*>(modal) != nullptr;
    if (auto* edit = modal->findChild<QPlainTextEdit*>(QStringLiteral("messageList"))) {
      list = edit->toPlainText();
      scrollRange = edit->verticalScrollBar()->maximum();
      EXPECT_TRUE(edit->isReadOnly());
    }
    for (const QLabel* label : modal->findChildren<QLabel*>()) {
      labels.append(label->text());
    }
    modal->close();
  });
  dialogs.warning("200 files that exist were left out of the archive:\n" + lines.join('\n'));
  EXPECT_EQ(title, "Warning");
  EXPECT_FALSE(plainBox);
  EXPECT_EQ(list, lines.join('\n'));
  EXPECT_GT(scrollRange, 0);
  EXPECT_TRUE(labels.contains("200 files that exist were left out of the archive:"));

  // A short list stays in an ordinary box.
  test::onNextModal([&](QWidget* modal) {
    plainBox = qobject_cast<QMessageBox*>(modal) != nullptr;
    modal->close();
  });
  dialogs.warning("1 file that exists was left out of the archive:\n" + lines.first());
  EXPECT_TRUE(plainBox);
}

}  // namespace
}  // namespace ostrune
