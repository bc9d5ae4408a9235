// Runs the tests of one executable inside one application object on the offscreen platform,
// with a runtime directory, a data directory (the trash) and a working directory of the
// process's own, so that test processes can run in parallel without seeing each other's files
// or single-instance marker, and never touch the user's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "TestSupport.h"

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

#if defined(__SANITIZE_THREAD__) && defined(__linux__)
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

// GCC 12's ThreadSanitizer intercepts clone() and, in the child, runs what it runs after a fork
// (ignore every interceptor and every lock from then on, in the hope of an exec soon), also for
// a child that shares the parent's memory and thread state (CLONE_VM). Qt starts every QProcess
// with CLONE_VM | CLONE_VFORK, so once a test had run a program (unzip, 7z) the sanitizer no
// longer saw the locks the starting thread took, and reported each access another thread made
// under the same lock as a race. Such a clone goes to the C library directly here, past the
// sanitizer: the child only prepares the exec, on the parent's memory, while the parent waits.
extern "C" int clone(int (*entry)(void*), void* stack, int flags, void* argument, ...) {
  va_list rest;
  va_start(rest, argument);
  pid_t* parentTid = va_arg(rest, pid_t*);
  void* tls = va_arg(rest, void*);
  pid_t* childTid = va_arg(rest, pid_t*);
  va_end(rest);
  using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
  static const auto intercepted = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
  static const auto plain =
      reinterpret_cast<Clone>(dlsym(dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD), "clone"));
  const Clone target = (flags & CLONE_VM) != 0 ? plain : intercepted;
  return target(entry, stack, flags, argument, parentTid, tls, childTid);
}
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
  // Every temporary file of the run, and of the programs it starts, lies below this folder, which
  // goes when the run ends. A death test's child is this program started again: it makes its
  // own folders below the parent's and ends with _exit, which removes nothing, so without this
  // each such test left its pictures and game folders in the system's temporary folder.
  const QString systemTemp = QDir::tempPath();
  qputenv("TMPDIR", QFile::encodeName(root.path()));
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
  QDir::setCurrent(systemTemp);
  ostrune::test::removeTree(QFile::encodeName(root.path()));
  return result;
}
