// "ostrune-cli pack" while a large texture is cut to half its size at a random moment: the
// archive holds the file as it stood for the whole time it was read, or the file is named as
// left out and the exit status says so; never an entry cut short, and never a lost package. A
// slow test.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <random>

#include "SlowPackTest.h"
#include "TestSupport.h"
#include "ToolRun.h"

namespace ostrune {
namespace {

class PackChangeTest : public test::SlowPackTest {
 protected:
  void SetUp() override {
    SlowPackTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    writeFile("game/main/textures/small.tga", "a texture that stays as it is");
    writeFile("app/package.kil", "/main/textures/big.tga\r\n/main/textures/small.tga\r\n");
  }

  QByteArray entry(const QString& name) const {
    return test::runTool("unzip", {"-p", path("out/pack.zip"), name}, {}, QStringLiteral("C.UTF-8"),
                         test::kZipToolWaitMs)
        .out;
  }
};

TEST_F(PackChangeTest, AFileCutShortWhileItIsPackedIsNeverStoredShort) {
  const QByteArray whole = test::randomBytes(120 << 20, 27);
  const QByteArray half = whole.left(60 << 20);
  writeFile("game/main/textures/big.tga", whole);
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(test::runTool(OSTRUNE_CLI_PATH, arguments(), dir()).exitCode, 0);
  const qint64 runMs = clock.elapsed();

  std::mt19937 random(20270104);
  std::uniform_int_distribution<qint64> moment(0, runMs);
  int leftOut = 0;
  for (int run = 0; run < 20; ++run) {
    const std::string when = "run " + std::to_string(run);
    QFile::remove(path("out/pack.zip"));
    writeFile("game/main/textures/big.tga", whole);
    QProcess tool;
    tool.setWorkingDirectory(dir());
    tool.start(OSTRUNE_CLI_PATH, arguments());
    ASSERT_TRUE(tool.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(moment(random)));
    ASSERT_TRUE(QFile::resize(path("game/main/textures/big.tga"), half.size()));
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QByteArray err = tool.readAllStandardError();
    const QStringList entries = test::checkedArchiveEntries(path("out/pack.zip"));
    EXPECT_EQ(entry("main/textures/small.tga"), "a texture that stays as it is") << when;
    if (tool.exitCode() == 3) {
      ++leftOut;
      EXPECT_EQ(err, "left out: main/textures/big.tga: it changed while it was read\n") << when;
      EXPECT_EQ(entries, QStringList{"main/textures/small.tga"}) << when;
      continue;
    }
    // Cut before it was looked at, or after it was read: as it stood for the whole read.
    ASSERT_EQ(tool.exitCode(), 0) << when << ": " << err.toStdString();
    EXPECT_EQ(err, "") << when;
    const QByteArray packed = entry("main/textures/big.tga");
    EXPECT_TRUE(packed == whole || packed == half) << when << ": " << packed.size() << " bytes";
  }
  EXPECT_GT(leftOut, 0) << "the file was never cut while it was read";
}

}  // namespace
}  // namespace ostrune
