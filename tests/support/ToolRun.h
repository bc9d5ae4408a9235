#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ostrune::test {

// What a run of a command-line program gave.
struct ToolResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs program with arguments in workingDir under the given locale (LC_ALL), waiting as long as
// it takes (or, where it might hang, at most waitMs milliseconds before it is killed); a
// program that does not end on its own fails the test.
inline ToolResult runTool(const QString& program, const QStringList& arguments,
                          const QString& workingDir,
                          const QString& locale = QStringLiteral("C.UTF-8"), int waitMs = -1) {
  QProcess process;
  process.setWorkingDirectory(workingDir);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), locale);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(waitMs)) {
    ADD_FAILURE() << "the program did not end: " << process.errorString().toStdString();
    process.kill();
    process.waitForFinished(-1);
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The entry names of a zip archive as zipinfo lists them, after unzip and 7z have both tested
// the archive (a failed test fails the test).
inline QStringList checkedArchiveEntries(const QString& archive) {
  for (const QStringList& check :
       {QStringList{"unzip", "-tq", archive}, QStringList{"7z", "t", archive}}) {
    QProcess tester;
    tester.start(check.first(), check.mid(1));
    EXPECT_TRUE(tester.waitForFinished(60000)) << check.first().toStdString();
    EXPECT_EQ(tester.exitCode(), 0)
        << check.first().toStdString() << ": " << tester.readAllStandardOutput().toStdString();
  }
  QProcess zipinfo;
  zipinfo.start("zipinfo", {"-1", archive});
  EXPECT_TRUE(zipinfo.waitForFinished(60000));
  return QString::fromUtf8(zipinfo.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace ostrune::test
