// The engine's inner paths, reached with limits of a test's choosing: files streamed through
// libzip (the way of every file above the whole-file limit, files over 4 GB among them), a
// memory budget that lets one file through at a time, many threads on many files, and the
// report channel's caps.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "EngineHarness.h"
#include "TestSupport.h"
#include "zipengine/ReportChannel.h"
#include "zipengine/ZipEngine.h"

namespace ostrune::test {
namespace {

using Strings = std::vector<std::string>;
using zipengine::EngineLimits;
using zipengine::ZipEngine;

class ZipEngineLimitsTest : public TempDirTest {
 protected:
  std::string root() const { return path("kingpin").toStdString(); }
  QString archivePath() const { return path("out.zip"); }
  AddRequest request(Strings specs) const {
    AddRequest r;
    r.archive = archivePath().toStdString();
    r.root = root();
    r.specs = std::move(specs);
    return r;
  }
  std::int32_t run(EngineCall& call, const EngineLimits& limits) {
    return ZipEngine(limits).exec(call.params());
  }
  // Files of every kind and several sizes, one above the read step of 1 MiB.
  Strings writeMixedFiles() {
    writeFile("kingpin/main/big.txt", QByteArray("a long line of text, again\n").repeated(120000));
    writeFile("kingpin/main/noise.wav", randomBytes(700000, 5));
    writeFile("kingpin/main/empty.txt", "");
    writeFile("kingpin/main/pic.png", randomBytes(1000, 6));
    return {"main/big.txt", "main/noise.wav", "main/empty.txt", "main/pic.png"};
  }
  void expectMixedFiles() {
    expectArchiveValid(archivePath());
    EXPECT_EQ(entryBytes(archivePath(), "main/big.txt"),
              QByteArray("a long line of text, again\n").repeated(120000));
    EXPECT_EQ(entryBytes(archivePath(), "main/noise.wav"), randomBytes(700000, 5));
  }
};

TEST_F(ZipEngineLimitsTest, FilesAboveTheWholeFileLimitAreStreamedThroughLibzip) {
  // With the limit at 0 every file takes the path of files over 4 GB: read in steps while
  // libzip compresses and writes it, and the sizes it knows up front decide on Zip64.
  AddRequest r = request(writeMixedFiles());
  r.storeSuffixes = ".png";
  EngineCall call(r);
  EngineLimits limits;
  limits.wholeFileLimit = 0;
  EXPECT_EQ(run(call, limits), 4);
  expectMixedFiles();
  EXPECT_EQ(entryMethod(archivePath(), "main/big.txt"), "defX");
  EXPECT_EQ(entryMethod(archivePath(), "main/pic.png"), "stor");
  EXPECT_EQ(call.progress(),
            "files 4, bytes 3941000 | main/big.txt 3240000/3240000 | "
            "main/noise.wav 700000/700000 | main/empty.txt 0/0 | "
            "main/pic.png 1000/1000 | end");
  // The big file was reported step by step as it was read.
  int steps = 0;
  for (std::size_t i = 3;
       i < call.reports.size() && call.reports[i].action == EngineActionBytesDone; ++i) {
    ++steps;
  }
  EXPECT_EQ(steps, 4);
}

TEST_F(ZipEngineLimitsTest, AStopRequestWhileAFileIsStreamedAddsNothing) {
  writeMixedFiles();
  EngineCall call(request({"main/big.txt"}));
  call.stopAt = 4;  // the second step of the big file
  EngineLimits limits;
  limits.wholeFileLimit = 0;
  EXPECT_EQ(run(call, limits), 0);
  EXPECT_FALSE(QFile::exists(archivePath()));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageCancelled}));
}

TEST_F(ZipEngineLimitsTest, ABudgetOfOneFileAtATimeStillPacksEverything) {
  EngineCall call(request(writeMixedFiles()));
  EngineLimits limits;
  limits.threads = 4;
  limits.memoryBudget = 1;
  EXPECT_EQ(run(call, limits), 4);
  expectMixedFiles();
}

TEST_F(ZipEngineLimitsTest, ManyThreadsOnManyFilesKeepTheFilesAndTheReportsInOrder) {
  Strings specs;
  std::string expected = "files 300, bytes ";
  std::string files;
  std::uint64_t bytes = 0;
  for (int i = 0; i < 300; ++i) {
    const int size = 1 + (i * 7919) % 40000;
    const QString name = QStringLiteral("main/textures/set%1/t%2.tga").arg(i % 7).arg(i);
    writeFile("kingpin/" + name, i % 2 == 0 ? randomBytes(size, static_cast<std::uint32_t>(i))
                                            : QByteArray("pixel").repeated(size / 5 + 1));
    specs.push_back(name.toStdString());
    const std::uint64_t written = i % 2 == 0 ? size : 5 * (size / 5 + 1);
    bytes += written;
    files +=
        " | " + name.toStdString() + " " + std::to_string(written) + "/" + std::to_string(written);
  }
  EngineCall call(request(specs));
  EngineLimits limits;
  limits.threads = 8;
  limits.memoryBudget = 200000;
  EXPECT_EQ(run(call, limits), 300);
  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()), specs);
  EXPECT_EQ(call.progress(), expected + std::to_string(bytes) + files + " | end");
  EXPECT_EQ(entryBytes(archivePath(), specs[42]), randomBytes(1 + (42 * 7919) % 40000, 42));
}

TEST_F(ZipEngineLimitsTest, WaitingForAWorkerKeepsReportingAndSeesAStopRequest) {
  writeFile("kingpin/main/noise.wav", randomBytes(4 << 20, 9));
  EngineCall call(request({"main/noise.wav"}));
  call.stopAt = 3;  // the first byte report
  EngineLimits limits;
  limits.heartbeatMs = 1;
  EXPECT_EQ(run(call, limits), 0);
  EXPECT_FALSE(QFile::exists(archivePath()));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageCancelled}));
}

TEST_F(ZipEngineLimitsTest, ReportSizesAreCappedAtThirtyTwoBitsAndTextsCutAtACharacter) {
  struct Seen {
    std::vector<int> sizes;
    std::vector<std::string> texts;
  } seen;
  const auto record = [](EngineReport* report) -> std::int32_t {
    auto* s = static_cast<Seen*>(report->component);
    s->sizes.push_back(report->size);
    s->texts.push_back(report->text);
    return 0;
  };
  zipengine::ReportChannel channel(record, &seen);
  channel.send(EngineActionTotalBytes, 5000000000ull);
  channel.send(EngineActionTotalBytes, 2147483647ull);
  // 510 ASCII bytes and a two-byte letter do not fit 511: the letter is left out whole.
  channel.send(EngineActionFileBegins, 1, std::string(510, 'a') + "\xC3\xA4");
  EXPECT_EQ(seen.sizes, (std::vector<int>{2147483647, 2147483647, 1}));
  EXPECT_EQ(seen.texts[2], std::string(510, 'a'));
}

// Packs a sparse file of more than 4 GB: Zip64 end to end. It takes about a minute, so it runs
// only when asked for (--gtest_also_run_disabled_tests).
TEST_F(ZipEngineLimitsTest, DISABLED_AFileOfMoreThanFourGigabytes) {
  const QString huge = writeFile("kingpin/huge.bin", "");
  std::filesystem::resize_file(huge.toStdString(), 4600000000ull);
  AddRequest r = request({"huge.bin"});
  r.level = 1;
  EngineCall call(r);
  EXPECT_EQ(call.run(), 1);
  expectArchiveValid(archivePath());
  // The 32-bit reports cap the sizes; the byte reports add up to the whole file all the same.
  EXPECT_EQ(call.progress(), "files 1, bytes 2147483647 | huge.bin 2147483647/4600000000 | end");
}

}  // namespace
}  // namespace ostrune::test
