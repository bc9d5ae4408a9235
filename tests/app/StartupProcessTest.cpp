// Starts the real program as a separate process to check the single-instance rule as users
// meet it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "TestSupport.h"
#include "platform/SingleInstance.h"

namespace ostrune {
namespace {

class StartupProcessTest : public test::TempDirTest {
 protected:
  // Starts the program in the test's folder, with this process's runtime directory.
  void start(QProcess& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir());
    program.start(QStringLiteral(OSTRUNE_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
  }
};

TEST_F(StartupProcessTest, SecondInstanceQuitsAtOnceAndSilently) {
  SingleInstance running;  // stands for the first instance
  ASSERT_TRUE(running.tryAcquire());
  // Without a settings file a start that went on would wait in the Directories dialog.
  QProcess second;
  start(second);
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(path("ostrn.ini")));
  EXPECT_TRUE(running.held());
}

TEST_F(StartupProcessTest, MarkerOfADeadInstanceDoesNotBlockAStart) {
  SingleInstance probe;
  {
    QFile stale(probe.markerPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("99999999\nostrune\n\n");
  }
  writeFile("ostrn.ini", "[Path]\r\n");
  for (const char* name : {"skys.txt", "sounds.txt", "textures.txt"}) {
    writeFile(name, "");
  }
  QProcess program;
  start(program);
  // The new instance takes the marker over: its own process id appears in it.
  const QByteArray pid = QByteArray::number(program.processId());
  QDeadlineTimer deadline(30000);
  QByteArray marker;
  while (!deadline.hasExpired() && program.state() == QProcess::Running) {
    QFile file(probe.markerPath());
    if (file.open(QIODevice::ReadOnly)) {
      marker = file.readLine().trimmed();
      if (marker == pid) {
        break;
      }
    }
    QThread::msleep(20);
  }
  EXPECT_EQ(marker, pid);
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  program.waitForFinished(10000);
}

}  // namespace
}  // namespace ostrune
