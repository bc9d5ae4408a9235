// Make Zip's conversion step: the self-extractor settings of the settings file go into the
// archive component, which then converts the archive; or, where it can, the engine writes the
// program itself and the zip for the trash is taken out of it.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archiver/TZipArchiver.h"
#include "base/UserError.h"
#include "files/FileCopy.h"
#include "files/IniFile.h"
#include "files/OutputFiles.h"
#include "files/RegularFile.h"
#include "files/WriteSteps.h"
#include "formats/ByteReader.h"
#include "packaging/MakeZip.h"
#include "settings/PathSettings.h"
#include "sfx/ArchiveShift.h"
#include "sfx/EZipArchiver.h"
#include "sfx/SfxSettings.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

// Below this many bytes of files, the program's positions cannot reach what 32 bits hold, even
// with the stub in front, the headers of every entry and data that does not compress.
constexpr qint64 kProgramBytesLimit = qint64(3) << 30;
// Below this many files, the archive needs no Zip64 count.
constexpr qsizetype kProgramFilesLimit = 65000;

// Brings a file that was written without a sync onto the disk.
bool syncFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadWrite) && syncToDisk(file);
}

}  // namespace

TZipArchiver::SfxChoice MakeZip::sfxChoiceOfSettings() const {
  const MakeZipSfxSettings settings =
      readMakeZipSfxSettings(IniFile(settingsFilePath(state_.AppDir)), state_.AppDir);
  TZipArchiver::SfxChoice choice = archiver_.sfxChoice();
  choice.caption = settings.caption;
  choice.message = settings.message;
  choice.commandLine = settings.commandLine;
  if (settings.overwriteMode) {
    choice.overwriteMode = *settings.overwriteMode;
  }
  // An icon file that cannot be loaded ends the command here, in the general error box.
  choice.icon = settings.iconPath.isEmpty() ? SfxIcon() : SfxIcon::loadFromFile(settings.iconPath);
  return choice;
}

void MakeZip::applySfxSettings() {
  archiver_.setSfxChoice(sfxChoiceOfSettings());
}

int MakeZip::convertToSelfExtractor(QString& refusal) {
  applySfxSettings();
  TZipArchiver::Request request;
  // The component's own numbered messages, which say why a conversion was refused.
  request.onMessage = [&refusal](int errCode, const QString& text) {
    if (errCode == EngineMessageNotice) {
      refusal = text;
    }
  };
  request.stopRequested = [this] { return stopRequested(); };
  // Noted in the program's lock, so that a later run clears it away should this one die.
  request.temporaryMade = [this](const QString& temporary) {
    outputLocks_[1].noteTemporary(temporary);
  };
  return archiver_.MakeSelfExtractor(request);
}

std::optional<MakeZip::Program> MakeZip::beginProgram(qsizetype entries, qint64 bytes,
                                                      const QString& zipName) {
  if (entries >= kProgramFilesLimit || bytes >= kProgramBytesLimit) {
    return std::nullopt;
  }

  // The component's settings change only when the conversion is done; until then the choice
  // is handed to it for the job alone.
  std::optional<SfxWriteJob> job;
  Program program;
  try {
    program.choice = sfxChoiceOfSettings();
    TZipArchiver::SfxRefusal refusal;
    job = archiver_.selfExtractorJob(zipName, program.choice, refusal);
  } catch (const UserError&) {
    // The icon fails again when the packed archive is converted, and ends the command there.
  }
  if (!job) {
    return std::nullopt;  // refused: the conversion after the packing says why
  }

  program.job = *job;
  // Noted in the program's lock, so that a later run clears it away should this one die; the
  // run removes it through that lock too.
  if (!outputLocks_[1].held()) {
    return std::nullopt;
  }
  program.temporary = QDir::toNativeSeparators(outputLocks_[1].newTemporary());
  // The stub, the icon and the block, with an end record of no entries that the engine replaces
  // with the archive; the engine syncs the whole program once it is written.
  SfxWriteJob front = *job;
  front.emptyMode = true;
  front.outputPath = program.temporary;
  front.steps.sync = [](QFileDevice&) { return true; };
  QFile written;
  if (writeSelfExtractor(front) != SfxResult::kDone ||
      openRegularFile(written, program.temporary) != ReadFailure::None) {
    QFile::remove(program.temporary);
    return std::nullopt;  // an icon that does not fit: the conversion after says so
  }
  program.front = written.readAll().chopped(formats::ZipLayout::EndRecordSize);
  return program;
}

MakeZip::ProgramEnd MakeZip::finishProgram(Run& run) {
  const Program& program = *run.direct;
  QFile file;
  bool bareZip = false;
  const std::optional<ZipEndRecord> end = readWrittenProgram(program, file, bareZip);
  if (bareZip) {
    // An engine that does not keep what stands in front of the archive wrote a bare zip.
    file.close();
    if (renameOver(program.temporary, run.temporary)) {
      return ProgramEnd::PlainZip;
    }
  }
  if (!end) {
    file.close();
    QFile::remove(program.temporary);
    failRun(run.result, run.zipName,
            QStringLiteral("The self-extracting program was not written."));
    return ProgramEnd::Failed;
  }
  const bool copied = writeZipForTrash(file, *end, program.front.size(), run.temporary);
  file.close();
  return copied ? putProgramInPlace(run) : keepProgramAsZip(run, *end);
}

std::optional<ZipEndRecord> MakeZip::readWrittenProgram(const Program& program, QFile& file,
                                                        bool& bareZip) {
  std::optional<ZipEndRecord> end;
  if (openRegularFile(file, program.temporary) == ReadFailure::None) {
    try {
      end = readEndRecord(file, program.temporary);
    } catch (const EZipArchiver&) {
    }
  }
  // The directory of what the engine wrote, which Make Zip's adds leave unread.
  archiver_.setZipFileName(program.temporary);
  const bool read = archiver_.ArchivePath == program.temporary && !archiver_.OffsetMismatch &&
                    !archiver_.Zip64 && end && !end->zip64 && !end->foreignTrailer;
  bareZip = read && archiver_.FirstEntryOffset == 0;
  const qint64 front = program.front.size();
  if (!read || archiver_.FirstEntryOffset != front || end->archiveEnd != end->fileSize ||
      end->archiveEnd > 0xFFFFFFFE || !file.seek(0) || file.read(front) != program.front) {
    return std::nullopt;
  }
  return end;
}

bool MakeZip::writeZipForTrash(QFile& file, const ZipEndRecord& end, qint64 front,
                               const QString& zip) {
  // Not synced, since it goes to the trash.
  const qint64 directory =
      formats::ByteReader(end.record).u32le(formats::ZipLayout::EndDirectoryOffset);
  if (QFile mirror(zip);
      mirror.open(QIODevice::ReadWrite) && mirror.size() == end.archiveEnd - front) {
    // The copy's directory is the program's, byte for byte, before it moves.
    if (file.seek(directory) && mirror.seek(directory - front) &&
        mirror.readAll() == file.readAll() &&
        moveDirectoryInPlace(mirror, directory - front, end.record, -front)) {
      return true;
    }
  }
  QFile::remove(zip);
  QFile copy(zip);
  return copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
         copyArchiveShifted(file, end.record, copy, -front, nullptr, kCopyPieceBytes, front,
                            WriteBack::Leave) == ShiftResult::Done &&
         copy.flush() && copy.size() == end.archiveEnd - front;
}

MakeZip::ProgramEnd MakeZip::keepProgramAsZip(Run& run, const ZipEndRecord& end) {
  // As the conversion of a packed zip ends that cannot write its program.
  const Program& program = *run.direct;
  QFile::remove(run.temporary);
  QFile inPlace(program.temporary);
  if (inPlace.open(QIODevice::ReadWrite) &&
      moveArchiveToFront(inPlace, end.record, program.front.size())) {
    inPlace.close();
    if (renameOver(program.temporary, run.temporary)) {
      return keepZipOnly(run, run.temporary, SfxResult::kWriteFailed);
    }
  }
  QFile::remove(program.temporary);
  failRun(run.result, run.zipName, QStringLiteral("The new archive could not be written."));
  return ProgramEnd::Failed;
}

MakeZip::ProgramEnd MakeZip::putProgramInPlace(Run& run) {
  const Program& program = *run.direct;
  const QString& exe = program.job.outputPath;
  // As the conversion puts its program in place: the old one goes only now, and when it cannot,
  // or the rename fails, the zip stays.
  if (!removeOldProgram(program.job) || !program.job.steps.replace(program.temporary, exe)) {
    return keepZipOnly(run, run.temporary, SfxResult::kCannotCreate);
  }
  commit(run.result);
  syncFolderOf(exe);

  // The zip goes to the trash under its own name; where it cannot, it stays there, on the disk.
  if (!renameOver(run.temporary, run.zipName)) {
    QFile::remove(run.temporary);
  } else if (archiver_.ShellDeleteFile(run.zipName, archiver_.HowToDelete) != 0) {
    syncFile(run.zipName);
    syncFolderOf(run.zipName);
  }
  archiver_.adoptSelfExtractor(program.job, program.choice);
  run.result.sfxResult = SfxResult::kDone;
  return ProgramEnd::Done;
}

MakeZip::ProgramEnd MakeZip::keepZipOnly(Run& run, const QString& zip, int sfxResult) {
  QFile::remove(run.direct->temporary);
  if (!syncFile(zip) || !renameOver(zip, run.zipName)) {
    QFile::remove(zip);
    failRun(run.result, run.zipName,
            QStringLiteral("The new archive could not be put in place of the old one."));
    return ProgramEnd::Failed;
  }
  commit(run.result);
  syncFolderOf(run.zipName);
  archiver_.setZipFileName(run.zipName);
  run.result.sfxResult = sfxResult;
  return ProgramEnd::Done;
}

}  // namespace ostrune
