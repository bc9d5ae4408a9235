// Runs the tests of one executable inside one application object on the offscreen platform,
// with a runtime directory, a data directory (the trash) and a working directory of the
// process's own, so that test processes can run in parallel without seeing each other's files
// or single-instance marker, and never touch the user's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

// The application object is the least that the room's tests need, so that the tests of a room
// link nothing above it: OSTRUNE_TEST_APPLICATION is 0 for QCoreApplication, 1 for
// QGuiApplication (pictures, fonts) and 2 for the widgets' guarded application.
#if OSTRUNE_TEST_APPLICATION == 2
#include "ui/GuardedApplication.h"
using TestApplication = ostrune::GuardedApplication;
#elif OSTRUNE_TEST_APPLICATION == 1
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QTemporaryDir root;
  if (!root.isValid()) {
    return 2;
  }
  const QString runtime = root.filePath(QStringLiteral("runtime"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  // Whatever a test moves to the trash goes to a trash of the process's own, never the user's.
  const QString data = root.filePath(QStringLiteral("data"));
  QDir().mkpath(data);
  qputenv("XDG_DATA_HOME", QFile::encodeName(data));
  const QString work = root.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  QDir::setCurrent(work);

  // Orders and comparisons must not depend on the machine's LANG.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  TestApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  QDir::setCurrent(QDir::tempPath());
  return result;
}
