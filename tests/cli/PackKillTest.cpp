// "ostrune-cli pack" killed at random moments while it packs a package of some hundred
// megabytes: the chosen name holds an archive others read at every moment (the old one or the
// new one), what a killed run leaves never piles up, and the next run that ends clears it
// away. A slow test.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <random>

#include "SlowPackTest.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "nativefile/TemporaryFiles.h"

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace ostrune {
namespace {

class PackKillTest : public test::SlowPackTest {
 protected:
  void SetUp() override {
    SlowPackTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    // About 100 MB that does not compress: many files for the workers, and two large ones
    // that are streamed.
    QByteArray includes;
    for (int i = 0; i < 24; ++i) {
      const QString name = QStringLiteral("/main/textures/set/t%1.tga").arg(i);
      writeFile("game" + name, test::randomBytes(3 << 20, static_cast<std::uint32_t>(i)));
      includes += name.toUtf8() + "\r\n";
    }
    for (int i = 0; i < 2; ++i) {
      const QString name = QStringLiteral("/main/sound/big%1.wav").arg(i);
      writeFile("game" + name, test::randomBytes(14 << 20, static_cast<std::uint32_t>(100 + i)));
      includes += name.toUtf8() + "\r\n";
    }
    writeFile("app/package.kil", includes);
  }

  // The names of our temporary files and lock files in the output folder.
  QStringList leftBehind() const {
    QStringList ours;
    for (const QString& name : QDir(path("out")).entryList(QDir::Files | QDir::Hidden)) {
      if (temporaryTargetName(name.toStdString()) || lockTargetName(name.toStdString())) {
        ours.append(name);
      }
    }
    return ours;
  }
  void expectArchiveWhole(const QString& when) {
    const test::ToolResult tested = test::runTool("unzip", {"-tq", path("out/pack.zip")}, {},
                                                  QStringLiteral("C.UTF-8"), test::kZipToolWaitMs);
    EXPECT_EQ(tested.exitCode, 0) << when.toStdString() << ": " << tested.out.toStdString();
  }
};

#ifdef Q_OS_UNIX
TEST_F(PackKillTest, AKilledRunLeavesTheArchiveWholeAndTheNextOneClearsUp) {
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(test::runTool(OSTRUNE_CLI_PATH, arguments(), dir()).exitCode, 0);
  const qint64 runMs = clock.elapsed();
  expectArchiveWhole("the first archive");

  std::mt19937 random(20261221);
  std::uniform_int_distribution<qint64> moment(0, runMs);
  int killedWhileWriting = 0;
  for (int run = 0; run < 20; ++run) {
    QProcess tool;
    tool.setWorkingDirectory(dir());
    tool.start(OSTRUNE_CLI_PATH, arguments());
    ASSERT_TRUE(tool.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(moment(random)));
    killedWhileWriting += leftBehind().isEmpty() ? 0 : 1;
    ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString when = QStringLiteral("after kill %1").arg(run);
    expectArchiveWhole(when);
    // Each run clears away what the one before it left, so at most one run's files remain:
    // its new archive, the engine's part of it and the lock.
    EXPECT_LE(leftBehind().size(), 3)
        << when.toStdString() << ": " << leftBehind().join(' ').toStdString();
  }
  EXPECT_GT(killedWhileWriting, 0) << "no run was killed while it wrote";

  ASSERT_EQ(test::runTool(OSTRUNE_CLI_PATH, arguments(), dir()).exitCode, 0);
  expectArchiveWhole("after the next run");
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"pack.zip"});
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.zip")).size(), 26);
}
#endif

}  // namespace
}  // namespace ostrune
