// The engine's inner paths, reached with limits of a test's choosing: files cut into pieces that
// are compressed side by side (the way of every file above the piece size, files over 4 GB among
// them), files that are not the size they were planned with, a memory budget that lets one piece
// through at a time, many threads on many files, and the report channel's caps.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <filesystem>

#include "EngineHarness.h"
#include "TestSupport.h"
#include "nativefile/NativeFile.h"
#include "zipengine/ArchiveWriter.h"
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
  // Files of every kind and several sizes, one above the read step of 1 MiB, and a stored one
  // above the archive's write buffer of 1 MiB (libzip goes back to its header once it is out).
  Strings writeMixedFiles() {
    writeFile("kingpin/main/big.txt", QByteArray("a long line of text, again\n").repeated(120000));
    writeFile("kingpin/main/noise.wav", randomBytes(700000, 5));
    writeFile("kingpin/main/empty.txt", "");
    writeFile("kingpin/main/pic.png", randomBytes(1500000, 6));
    return {"main/big.txt", "main/noise.wav", "main/empty.txt", "main/pic.png"};
  }
  void expectMixedFiles() {
    expectArchiveValid(archivePath());
    EXPECT_EQ(entryBytes(archivePath(), "main/big.txt"),
              QByteArray("a long line of text, again\n").repeated(120000));
    EXPECT_EQ(entryBytes(archivePath(), "main/noise.wav"), randomBytes(700000, 5));
    EXPECT_EQ(entryBytes(archivePath(), "main/pic.png"), randomBytes(1500000, 6));
  }
};

TEST_F(ZipEngineLimitsTest, FilesAboveThePieceSizeAreCompressedInPiecesAndJoined) {
  // big.txt is 50 pieces, noise.wav 11 (their compressed pieces end on stored blocks), the
  // stored picture is read while libzip writes it.
  AddRequest r = request(writeMixedFiles());
  r.storeSuffixes = ".png";
  EngineCall call(r);
  EngineLimits limits;
  limits.threads = 4;
  limits.pieceSize = 65536;
  EXPECT_EQ(run(call, limits), 4);
  expectMixedFiles();
  EXPECT_EQ(entryMethod(archivePath(), "main/big.txt"), "defX");
  EXPECT_EQ(entryMethod(archivePath(), "main/noise.wav"), "defX");
  EXPECT_EQ(entryMethod(archivePath(), "main/pic.png"), "stor");
  EXPECT_EQ(call.progress(),
            "files 4, bytes 5440000 | main/big.txt 3240000/3240000 | "
            "main/noise.wav 700000/700000 | main/empty.txt 0/0 | "
            "main/pic.png 1500000/1500000 | end");
  // The big file was reported piece by piece as it was joined.
  int steps = 0;
  for (std::size_t i = 3;
       i < call.reports.size() && call.reports[i].action == EngineActionBytesDone; ++i) {
    ++steps;
  }
  EXPECT_GE(steps, 50);
}

TEST_F(ZipEngineLimitsTest, AStopRequestWhilePiecesAreJoinedAddsNothing) {
  writeMixedFiles();
  EngineCall call(request({"main/big.txt"}));
  call.stopAt = 4;  // the second byte report of the big file
  EngineLimits limits;
  limits.pieceSize = 65536;
  EXPECT_EQ(run(call, limits), 0);
  EXPECT_FALSE(QFile::exists(archivePath()));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageCancelled}));
}

TEST_F(ZipEngineLimitsTest, AFileNotAsPlannedGivesTheWriteUpAndIsNeverWrittenShort) {
  // The writer reads no more than the planned size, and once a file is read it looks whether
  // its size and change time are still those planned: a file that shrank or grew, or that was
  // written over, gives the write up before anything is committed, and is named.
  const QByteArray bytes = QByteArray("piece by piece, line by line\n").repeated(10000);  // 290000
  const QString file = writeFile("kingpin/main/changing.txt", bytes);
  const FoundFile found = findRegularFile(file.toStdString());
  const struct {
    std::uint64_t planned;
    std::uint64_t pieceSize;
    bool store;
    std::int64_t changedBy;  // how far the planned change time is off the file's
  } cases[] = {
      {490000, 65536, false, 0},  // shrank: ended in the middle of a piece, three more planned
      {327680, 65536, false, 0},  // shrank: ended in the middle of the last piece
      {348000, 58000, false, 0},  // shrank: ended with a whole piece, the last one read nothing
      {196608, 65536, false, 0},  // grew: three whole pieces would have been taken
      {100001, 65536, false, 0},  // grew: the last piece would have been cut short
      {290000, 65536, false, 1},  // written over, its size the same
      {490000, 65536, true, 0},   // stored, shrank
      {100001, 65536, true, 0},   // stored, grew
      {290000, 65536, true, 1},   // stored, written over
  };
  for (const auto& c : cases) {
    QFile::remove(archivePath());
    zipengine::PlannedFile planned;
    planned.diskPath = file.toStdString();
    planned.entryName = "main/changing.txt";
    planned.size = c.planned;
    planned.identity = found.identity;
    planned.changed = found.changed - c.changedBy;
    planned.store = c.store;
    const std::vector<zipengine::PlannedFile> files{planned};
    EngineCall call(request({}));
    zipengine::ReportChannel reports(&EngineCall::record, call.params().component);
    EngineLimits limits;
    limits.threads = 3;
    limits.pieceSize = c.pieceSize;
    zipengine::ArchiveWriter writer(archivePath().toStdString(), limits, reports, {});
    EXPECT_EQ(writer.write(files, {}), 0) << c.planned;
    ASSERT_EQ(writer.leftOut().size(), 1u) << c.planned;
    EXPECT_EQ(writer.leftOut().front().file, &files.front());
    EXPECT_EQ(writer.leftOut().front().fault.reason, EnginePassChanged) << c.planned;
    EXPECT_FALSE(QFile::exists(archivePath())) << c.planned;
    EXPECT_EQ(call.messages(), Strings{}) << c.planned;
  }
}

#ifndef _WIN32
TEST_F(ZipEngineLimitsTest, AFileReplacedOrGoneSincePlanningIsNotReadAndIsLeftOut) {
  // The planner looked at each file once; the writer opens it without looking again, and takes
  // only the file that was found: another file or a FIFO in its place is never read (and the
  // FIFO never waited on), whether the file is compressed or stored.
  enum class Then { Replaced, Fifo, Gone };
  for (const char* name : {"main/a.txt", "main/a.png"}) {
    for (const Then then : {Then::Replaced, Then::Fifo, Then::Gone}) {
      QFile::remove(archivePath());
      const QString file = writeFile(QStringLiteral("kingpin/") + name, "the file that was found");
      zipengine::PlannedFile planned;
      planned.diskPath = file.toStdString();
      planned.entryName = name;
      planned.size = 23;
      planned.identity = fileIdentity(planned.diskPath).value();
      planned.store = QString::fromLatin1(name).endsWith(QLatin1String(".png"));
      // The found file lives on under another name, so that the new one cannot take its number.
      QFile::remove(path("kept"));
      ASSERT_TRUE(QFile::rename(file, path("kept")));
      if (then == Then::Fifo) {
        makeFifo(QStringLiteral("kingpin/") + name);
      } else if (then == Then::Replaced) {
        writeFile(QStringLiteral("kingpin/") + name, "another file of that name");
      }
      EngineCall call(request({}));
      zipengine::ReportChannel reports(&EngineCall::record, call.params().component);
      zipengine::ArchiveWriter writer(archivePath().toStdString(), {}, reports, {});
      EXPECT_EQ(writer.write({planned}, {}), 0) << name << int(then);
      EXPECT_FALSE(QFile::exists(archivePath())) << name << int(then);
      ASSERT_EQ(writer.leftOut().size(), 1u) << name << int(then);
      EXPECT_EQ(writer.leftOut().front().fault.reason,
                then == Then::Gone ? EnginePassNotFound : EnginePassChanged)
          << name << int(then);
      EXPECT_EQ(call.messages(), Strings{}) << name << int(then);
      QFile::remove(file);
    }
  }
}

// Between the planning and the reading, where the batch's count and bytes are reported, a file
// is changed: it is left out and named, and the archive holds every other file, written again
// without it.
TEST_F(ZipEngineLimitsTest, AFileChangedWhileThePackRunsIsLeftOutAndTheOthersArePacked) {
  enum class Change { Shrink, Grow, WriteOver, Replace, Remove };
  const QByteArray keep = QByteArray("the file that stays\n").repeated(20000);
  const QByteArray before = QByteArray("the file that changes\n").repeated(20000);
  writeFile("kingpin/main/keep.txt", keep);
  for (const char* name : {"main/change.txt", "main/change.png"}) {
    for (const Change change :
         {Change::Shrink, Change::Grow, Change::WriteOver, Change::Replace, Change::Remove}) {
      for (const bool records : {false, true}) {
        const std::string context = std::string(name) + " " + std::to_string(int(change)) +
                                    (records ? " records" : " words");
        QFile::remove(archivePath());
        const QString file = writeFile(QStringLiteral("kingpin/") + name, before);
        AddRequest r = request({"main/keep.txt", name});
        r.storeSuffixes = ".png";
        EngineCall call(r);
        bool changed = false;
        call.onReport = [&](const Report& report) {
          if (report.action != EngineActionTotalBytes || changed) {
            return;
          }
          changed = true;
          switch (change) {
            case Change::Shrink:
              QFile::resize(file, before.size() / 2);
              break;
            case Change::Grow:
              writeFile(QStringLiteral("kingpin/") + name, before + "more");
              break;
            case Change::WriteOver: {
              // The same size, written in a later tick of the clock that stamps the change.
              QThread::msleep(20);
              QFile out(file);
              ASSERT_TRUE(out.open(QIODevice::ReadWrite));
              out.write("THE");
              break;
            }
            case Change::Replace:
              writeFile("other", before);
              ASSERT_TRUE(
                  std::rename(path("other").toUtf8().constData(), file.toUtf8().constData()) == 0);
              break;
            case Change::Remove:
              QFile::remove(file);
              break;
          }
        };
        EngineLimits limits;
        limits.pieceSize = 65536;
        ZipEngine engine(limits);
        if (records) {
          engine.setPassedOver(&EngineCall::recordPassedOver);
        }
        EXPECT_EQ(engine.exec(call.params()), 1) << context;
        expectArchiveValid(archivePath());
        EXPECT_EQ(zipEntries(archivePath()), Strings{"main/keep.txt"}) << context;
        EXPECT_EQ(entryBytes(archivePath(), "main/keep.txt"), keep) << context;
        const bool gone = change == Change::Remove;
        if (records) {
          EXPECT_EQ(call.messages(), Strings{}) << context;
          EXPECT_EQ(
              call.passedOver,
              (std::vector<PassedOverRecord>{
                  gone ? PassedOverRecord{EngineMessageNotFound, EnginePassNotFound, 0, 1, name}
                       : PassedOverRecord{EngineMessageChanged, EnginePassChanged, 0, 1, name}}))
              << context;
        } else {
          EXPECT_EQ(call.messages(), Strings{gone ? "Not found: \"" + std::string(name) + "\"."
                                                  : "Passed over \"" + std::string(name) +
                                                        "\": it changed while it was read."})
              << context;
          EXPECT_EQ(call.messageCodes(),
                    std::vector<int>{gone ? EngineMessageNotFound : EngineMessageChanged});
        }
        // The count and the bytes are told again for the files that are left.
        const std::string progress = call.progress();
        EXPECT_EQ(progress.substr(progress.rfind("files "), 21), "files 1, bytes 400000")
            << context;
        EXPECT_TRUE(progress.ends_with("| main/keep.txt 400000/400000 | end")) << progress;
      }
    }
  }
}
#endif

TEST_F(ZipEngineLimitsTest, ABudgetOfOnePieceAtATimeStillPacksEverything) {
  EngineCall call(request(writeMixedFiles()));
  EngineLimits limits;
  limits.threads = 4;
  limits.pieceSize = 100000;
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
  // The files are looked at on disk side by side; what is passed over is still told in the
  // order of the file specifications, whether the name or the look at the file found it wanting.
#ifndef _WIN32
  makeFifo(QStringLiteral("kingpin/main/textures/pipe.tga"));
  Strings given = specs;
  given.insert(given.begin() + 200, "main/textures/none.tga");
  given.insert(given.begin() + 100, "main/textures/pipe.tga");
#else
  const Strings given = specs;
#endif
  EngineCall call(request(given));
  EngineLimits limits;
  limits.threads = 8;
  limits.memoryBudget = 200000;
  EXPECT_EQ(run(call, limits), 300);
  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()), specs);
  EXPECT_EQ(call.progress(), expected + std::to_string(bytes) + files + " | end");
#ifndef _WIN32
  EXPECT_EQ(call.messages(), (Strings{"Passed over \"main/textures/pipe.tga\": not a regular file.",
                                      "Not found: \"main/textures/none.tga\"."}));
#endif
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
