#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace ostrune::test {

// What a run of a command-line program gave.
struct ToolResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs program with arguments in workingDir (the current directory when empty) under the given
// locale (LC_ALL), waiting as long as it takes (or, where it might hang, at most waitMs
// milliseconds before it is killed); a program that does not end on its own fails the test.
// inChild, when given, runs in the new process just before the program starts (on Unix), to set
// a resource limit for it, say.
inline ToolResult runTool(const QString& program, const QStringList& arguments,
                          const QString& workingDir = {},
                          const QString& locale = QStringLiteral("C.UTF-8"), int waitMs = -1,
                          const std::function<void()>& inChild = {}) {
  QProcess process;
  process.setWorkingDirectory(workingDir);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), locale);
  process.setProcessEnvironment(environment);
#ifdef Q_OS_UNIX
  if (inChild) {
    process.setChildProcessModifier(inChild);
  }
#endif
  process.start(program, arguments);
  if (!process.waitForFinished(waitMs)) {
    ADD_FAILURE() << "the program did not end: " << process.errorString().toStdString();
    process.kill();
    process.waitForFinished(-1);
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// How long the zip tools below may take on a test's archive before they count as hung.
inline constexpr int kZipToolWaitMs = 120000;

// unzip and 7z both test a zip archive and find every entry whole (a failed test fails the
// test).
inline void expectArchiveValid(const QString& archive) {
  for (const QStringList& check :
       {QStringList{"unzip", "-tq", archive}, QStringList{"7z", "t", archive}}) {
    const ToolResult tested =
        runTool(check.first(), check.mid(1), {}, QStringLiteral("C.UTF-8"), kZipToolWaitMs);
    EXPECT_EQ(tested.exitCode, 0) << check.join(' ').toStdString() << "\n"
                                  << tested.out.toStdString();
  }
}

// The raw output of zipinfo for a zip archive with the given option ("-1" lists the names).
inline QByteArray zipinfo(const QString& archive, const QString& option) {
  return runTool(QStringLiteral("zipinfo"), {option, archive}, {}, QStringLiteral("C.UTF-8"),
                 kZipToolWaitMs)
      .out;
}

// The entry names of a zip archive as zipinfo lists them, after unzip and 7z have both tested
// the archive (a failed test fails the test).
inline QStringList checkedArchiveEntries(const QString& archive) {
  expectArchiveValid(archive);
  return QString::fromUtf8(zipinfo(archive, QStringLiteral("-1"))).split('\n', Qt::SkipEmptyParts);
}

}  // namespace ostrune::test
