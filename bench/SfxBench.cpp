// Speed of turning an archive into a self-extracting program: a 64 MB archive of 1,000 entries
// behind a 40 KB stub, copied in 8192-byte blocks with the waiting events processed after each
// block and the central directory rewritten. The yardstick is the least work that gives a file of
// the same size: one copy of the stub and the archive's bytes, in one piece each; "vs_copy" is
// our time over the yardstick's.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "StubBuilder.h"
#include "ZipBuilder.h"
#include "packaging/SfxHeader.h"
#include "packaging/SfxWriter.h"

namespace ostrune::bench {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
}

std::optional<ZipEndRecord> lastEndRecord(QIODevice& archive) {
  return findEndRecord(archive, QStringLiteral("pack.zip"));
}

void BM_WriteSelfExtractor(benchmark::State& run) {
  QTemporaryDir dir;
  const QByteArray stub = test::StubBuilder().padTo(40000).build();
  test::ZipBuilder zip;
  for (int i = 0; i < 1000; ++i) {
    zip.add(QStringLiteral("main/textures/set%1/t%2.tga").arg(i / 50).arg(i).toUtf8(),
            QByteArray(65536, char(i)), 0);
  }
  const QByteArray archive = zip.build();
  writeFile(dir.filePath("SfxStub.bin"), stub);
  writeFile(dir.filePath("pack.zip"), archive);

  SfxWriteJob job;
  job.outputPath = dir.filePath("pack.exe");
  job.stubPath = dir.filePath("SfxStub.bin");
  job.header = *buildSfxHeader({"Install Kingpin Map", "", "", ""}, 0);
  job.archivePath = dir.filePath("pack.zip");
  job.findEndRecord = lastEndRecord;
  job.processMessages = [] { QCoreApplication::processEvents(); };
  job.removeOldOutput = [](const QString& path) { return QFile::remove(path); };

  qint64 ours = 0;
  qint64 yardstick = 0;
  for (auto _ : run) {
    QElapsedTimer clock;
    clock.start();
    if (writeSelfExtractor(job) != 0) {
      run.SkipWithError("conversion failed");
      break;
    }
    ours += clock.nsecsElapsed();

    clock.restart();
    {
      QFile in(dir.filePath("pack.zip"));
      QFile stubIn(dir.filePath("SfxStub.bin"));
      QFile out(dir.filePath("copy.exe"));
      if (!in.open(QIODevice::ReadOnly) || !stubIn.open(QIODevice::ReadOnly) ||
          !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        run.SkipWithError("cannot copy");
        break;
      }
      out.write(stubIn.readAll());
      out.write(job.header);
      out.write(in.readAll());
    }
    yardstick += clock.nsecsElapsed();
  }
  if (QFile(job.outputPath).size() != QFile(dir.filePath("copy.exe")).size()) {
    run.SkipWithError("the two files differ in size");
  }
  run.counters["vs_copy"] = yardstick > 0 ? double(ours) / double(yardstick) : 0.0;
  run.SetBytesProcessed(run.iterations() * archive.size());
}
BENCHMARK(BM_WriteSelfExtractor)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace ostrune::bench
