// The conversion of a zip archive into a self-extracting program: the checks and messages of
// the archive component, then the writer.
#include <QCoreApplication>
#include <QFileInfo>
#include <utility>

#include "archiver/TZipArchiver.h"
#include "base/ScopeExit.h"
#include "files/NativePath.h"
#include "process/InstallPaths.h"
#include "sfx/EZipArchiver.h"
#include "sfx/SfxHeader.h"
#include "sfx/SfxWriter.h"
#include "sfx/StubSearch.h"
#include "sfx/ZipDirectory.h"

namespace ostrune {

TZipArchiver::SfxChoice TZipArchiver::sfxChoice() const {
  return {SFXCaption, SFXMessage, SFXCommandLine, SFXOverWriteMode, SFXIcon};
}

void TZipArchiver::setSfxChoice(const SfxChoice& choice) {
  SFXCaption = choice.caption;
  SFXMessage = choice.message;
  SFXCommandLine = choice.commandLine;
  SFXOverWriteMode = choice.overwriteMode;
  SFXIcon = choice.icon;
}

QString TZipArchiver::stubLocation() const {
  // Never the working directory: the folder pickers move it.
  return findStub(SFXPath,
                  {startDir_, programDir_, installedDataDirectory(programDir_), dllDirectory_});
}

std::optional<SfxWriteJob> TZipArchiver::selfExtractorJob(const QString& zipName,
                                                          const SfxChoice& choice,
                                                          SfxRefusal& refusal) {
  const SfxTexts texts{choice.caption, SFXDefaultDir, choice.commandLine, choice.message};
  if (!sfxTextsFit(texts)) {
    refusal = {10801,
               QStringLiteral("\r\nSFXCaption + SFXDefaultDir + SFXCommandLine + SFXMessage = %1")
                   .arg(sfxHeaderLength(texts) + 1),
               {}};
    return std::nullopt;
  }

  const QString stub = stubLocation();
  if (stub.isEmpty()) {
    refusal = {10802, {}, {}};
    return std::nullopt;
  }

  SfxWriteJob job;
  job.header = *buildSfxHeader(texts, sfxFlags(SFXOptions, choice.overwriteMode));
  if (MakingEmptySfx) {
    job.outputPath = zipName;
    job.emptyMode = true;
  } else {
    const QString extension = extractFileExt(zipName);
    if (extension.compare(QLatin1String(".zip"), Qt::CaseInsensitive) != 0) {
      refusal = {10803, {}, stub};
      return std::nullopt;
    }
    job.outputPath = zipName.left(zipName.size() - extension.size()) + QStringLiteral(".exe");
  }
  job.stubPath = stub;
  job.icon = choice.icon;
  job.archivePath = ArchivePath;
  job.offsetMismatch = OffsetMismatch;
  // The end record is found again as the directory read finds it, with its warning about data
  // after the archive.
  job.readEnd = [this](QIODevice& archive) -> std::optional<ZipEndRecord> {
    try {
      ZipEndRecord end = readEndRecord(archive, ArchivePath);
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
  return job;
}

void TZipArchiver::adoptSelfExtractor(const SfxWriteJob& job, const SfxChoice& choice) {
  setSfxChoice(choice);
  SFXPath = job.stubPath;
  archiveRenamedTo(job.outputPath);
}

int TZipArchiver::MakeSelfExtractor(const Request& request) {
  const Request* outer = std::exchange(request_, &request);
  ScopeExit backToOuter([&] { request_ = outer; });
  return makeSelfExtractor();
}

int TZipArchiver::makeSelfExtractor() {
  if (!MakingEmptySfx && !QFileInfo(zipFileName_).isFile()) {
    ReportMessage(10102);
    return SfxResult::kRefused;
  }

  SfxRefusal refusal;
  std::optional<SfxWriteJob> job = selfExtractorJob(zipFileName_, sfxChoice(), refusal);
  // Refusals of the texts and the stub come before the busy cursor, that of the name after it.
  if (!job && refusal.message != 10803) {
    ReportMessage(refusal.message, refusal.detail);
    return SfxResult::kRefused;
  }
  // A stub that is not found leaves SFXPath as it was set; one that is found is kept.
  SFXPath = job ? job->stubPath : refusal.stubPath;
  BusyCursorBegin();
  ScopeExit busyEnd([this] { BusyCursorEnd(); });
  if (!job) {
    ReportMessage(refusal.message, refusal.detail);
    return SfxResult::kRefused;
  }

  job->temporaryMade = request_ != nullptr ? request_->temporaryMade : nullptr;
  const int result = writeSelfExtractor(*job);
  if (result == SfxResult::kDone && !MakingEmptySfx) {
    ShellDeleteFile(zipFileName_, HowToDelete);
    setZipFileName(job->outputPath);
  }
  return result;
}

}  // namespace ostrune
