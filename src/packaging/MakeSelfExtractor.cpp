// The conversion of a zip archive into a self-extracting program: the checks and messages of
// the archive component, then the writer.
#include <QCoreApplication>
#include <QFileInfo>

#include "base/ScopeExit.h"
#include "files/NativePath.h"
#include "packaging/EZipArchiver.h"
#include "packaging/SfxHeader.h"
#include "packaging/SfxWriter.h"
#include "packaging/StubSearch.h"
#include "packaging/TZipArchiver.h"
#include "packaging/ZipDirectory.h"
#include "process/InstallPaths.h"

namespace ostrune {

int TZipArchiver::MakeSelfExtractor() {
  if (!MakingEmptySfx && !QFileInfo(zipFileName_).isFile()) {
    ReportMessage(10102);
    return SfxResult::kRefused;
  }

  const SfxTexts texts{SFXCaption, SFXDefaultDir, SFXCommandLine, SFXMessage};
  if (!sfxTextsFit(texts)) {
    ReportMessage(
        10801, QStringLiteral("\r\nSFXCaption + SFXDefaultDir + SFXCommandLine + SFXMessage = %1")
                   .arg(sfxHeaderLength(texts) + 1));
    return SfxResult::kRefused;
  }

  // Never the working directory: the folder pickers move it. A stub that is not found leaves
  // SFXPath as it was set.
  const QString stub = findStub(
      SFXPath, {startDir_, programDir_, installedDataDirectory(programDir_), dllDirectory_});
  if (stub.isEmpty()) {
    ReportMessage(10802);
    return SfxResult::kRefused;
  }
  SFXPath = stub;

  BusyCursorBegin();
  ScopeExit busyEnd([this] { BusyCursorEnd(); });
  SfxWriteJob job;
  job.header = *buildSfxHeader(texts, sfxFlags(SFXOptions, SFXOverWriteMode));
  if (MakingEmptySfx) {
    job.outputPath = zipFileName_;
    job.emptyMode = true;
  } else {
    const QString extension = extractFileExt(zipFileName_);
    if (extension.compare(QLatin1String(".zip"), Qt::CaseInsensitive) != 0) {
      ReportMessage(10803);
      return SfxResult::kRefused;
    }
    job.outputPath =
        zipFileName_.left(zipFileName_.size() - extension.size()) + QStringLiteral(".exe");
  }
  job.stubPath = stub;
  job.icon = SFXIcon;
  job.archivePath = ArchivePath;
  job.offsetMismatch = OffsetMismatch;
  // The end record is found again as the directory read finds it, with its warning about data
  // after the archive.
  job.findEndRecord = [this](QIODevice& archive) -> std::optional<ZipEndRecord> {
    try {
      ZipEndRecord end = findEndRecord(archive, ArchivePath);
      if (end.foreignTrailer) {
        ReportMessage(10204);
      }
      return end;
    } catch (const EZipArchiver&) {
      return std::nullopt;
    }
  };
  job.processMessages = [this] {
    if (QCoreApplication::instance() != nullptr) {
      QCoreApplication::processEvents();
    }
    return !stopRequested();
  };
  job.removeOldOutput = [this](const QString& path) {
    return ShellDeleteFile(path, HowToDelete) == 0;
  };

  const int result = writeSelfExtractor(job);
  if (result == SfxResult::kDone && !MakingEmptySfx) {
    ShellDeleteFile(zipFileName_, HowToDelete);
    setZipFileName(job.outputPath);
  }
  return result;
}

}  // namespace ostrune
