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
// it takes; a program that does not end normally fails the test.
inline ToolResult runTool(const QString& program, const QStringList& arguments,
                          const QString& workingDir,
                          const QString& locale = QStringLiteral("C.UTF-8")) {
  QProcess process;
  process.setWorkingDirectory(workingDir);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), locale);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(-1)) << process.errorString().toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
  return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace ostrune::test
