// Speed of turning an archive into a self-extracting program: a 64 MB archive of 1,000 entries
// behind a 40 KB stub, copied with the waiting events processed after each piece, the central
// directory rewritten and the new program synced to disk before it takes its name
// ("sfx.convert/ours"). The yardstick is the least work that gives a file of the same size on
// the disk: the stub, the settings block and the archive's bytes written in one piece each and
// synced once ("sfx.convert/bare"). RatioReporter prints the ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "BenchSupport.h"
#include "StubBuilder.h"
#include "ZipBuilder.h"
#include "files/WriteSteps.h"
#include "sfx/SfxHeader.h"
#include "sfx/SfxWriter.h"

namespace ostrune::bench {
namespace {

// The stub, the archive and the conversion's settings, made once for both cases.
struct Conversion {
  QTemporaryDir dir;
  qint64 archiveSize = 0;
  SfxWriteJob job;

  Conversion() {
    test::ZipBuilder zip;
    for (int i = 0; i < 1000; ++i) {
      zip.add(QStringLiteral("main/textures/set%1/t%2.tga").arg(i / 50).arg(i).toUtf8(),
              QByteArray(65536, char(i)), 0);
    }
    const QByteArray archive = zip.build();
    archiveSize = archive.size();
    writeFile(dir.filePath("SfxStub.bin"), test::StubBuilder().padTo(40000).build());
    writeFile(dir.filePath("pack.zip"), archive);
    job.outputPath = dir.filePath("pack.exe");
    job.stubPath = dir.filePath("SfxStub.bin");
    job.header = *buildSfxHeader({"Install Kingpin Map", "", "", ""}, 0);
    job.archivePath = dir.filePath("pack.zip");
    job.readEnd = [](QIODevice& file) -> std::optional<ZipEndRecord> {
      return readEndRecord(file, QStringLiteral("pack.zip"));
    };
    job.processMessages = [] {
      QCoreApplication::processEvents();
      return true;
    };
    job.removeOldOutput = [](const QString& path) { return QFile::remove(path); };
  }
};

Conversion& conversion() {
  static const std::unique_ptr<Conversion> made = std::make_unique<Conversion>();
  return *made;
}

void BM_ConvertOurs(benchmark::State& run) {
  Conversion& c = conversion();
  for (auto _ : run) {
    if (writeSelfExtractor(c.job) != 0) {
      run.SkipWithError("conversion failed");
      break;
    }
  }
  if (QFile(c.job.outputPath).size() != 40000 + c.job.header.size() + c.archiveSize) {
    run.SkipWithError("the program has the wrong size");
  }
  run.SetBytesProcessed(run.iterations() * c.archiveSize);
}

void BM_ConvertBare(benchmark::State& run) {
  Conversion& c = conversion();
  const QString copy = c.dir.filePath("copy.exe");
  for (auto _ : run) {
    QFile stub(c.job.stubPath);
    QFile archive(c.job.archivePath);
    QFile out(copy);
    if (!stub.open(QIODevice::ReadOnly) || !archive.open(QIODevice::ReadOnly) ||
        !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      run.SkipWithError("cannot copy");
      break;
    }
    out.write(stub.readAll());
    out.write(c.job.header);
    out.write(archive.readAll());
    if (!out.flush() || !syncToDisk(out)) {
      run.SkipWithError("cannot sync the copy");
      break;
    }
  }
  if (QFile(copy).size() != 40000 + c.job.header.size() + c.archiveSize) {
    run.SkipWithError("the copy has the wrong size");
  }
  run.SetBytesProcessed(run.iterations() * c.archiveSize);
}

BENCHMARK(BM_ConvertOurs)->Name("sfx.convert/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBare)->Name("sfx.convert/bare")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrune::bench
