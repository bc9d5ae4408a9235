// Make Zip's conversion step: the self-extractor settings of the settings file go into the
// archive component, which then converts the archive; or, where it can, the engine writes the
// program itself and the zip for the trash is taken out of it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tuple>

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

void MakeZip::applySfxSettings() {
  const MakeZipSfxSettings settings =
      readMakeZipSfxSettings(IniFile(settingsFilePath(state_.AppDir)), state_.AppDir);
  archiver_.SFXCaption = settings.caption;
  archiver_.SFXMessage = settings.message;
  archiver_.SFXCommandLine = settings.commandLine;
  if (settings.overwriteMode) {
    archiver_.SFXOverWriteMode = *settings.overwriteMode;
  }
  // An icon file that cannot be loaded ends the command here, in the general error box.
  archiver_.SFXIcon =
      settings.iconPath.isEmpty() ? SfxIcon() : SfxIcon::loadFromFile(settings.iconPath);
}

int MakeZip::convertToSelfExtractor() {
  applySfxSettings();
  return archiver_.MakeSelfExtractor();
}

std::optional<MakeZip::Program> MakeZip::beginProgram(qsizetype entries, qint64 bytes,
                                                      const QString& zipName) {
  if (entries >= kProgramFilesLimit || bytes >= kProgramBytesLimit) {
    return std::nullopt;
  }

  // The component's settings change only when the conversion is done; until then they are
  // tried and put back.
  const auto saved =
      std::make_tuple(archiver_.SFXCaption, archiver_.SFXMessage, archiver_.SFXCommandLine,
                      archiver_.SFXOverWriteMode, archiver_.SFXIcon);
  std::optional<SfxWriteJob> job;
  Program program;
  try {
    applySfxSettings();
    TZipArchiver::SfxRefusal refusal;
    job = archiver_.selfExtractorJob(zipName, refusal);
    program.caption = archiver_.SFXCaption;
    program.message = archiver_.SFXMessage;
    program.commandLine = archiver_.SFXCommandLine;
    program.overwriteMode = archiver_.SFXOverWriteMode;
    program.icon = archiver_.SFXIcon;
  } catch (const UserError&) {
    // The icon fails again when the packed archive is converted, and ends the command there.
  }
  std::tie(archiver_.SFXCaption, archiver_.SFXMessage, archiver_.SFXCommandLine,
           archiver_.SFXOverWriteMode, archiver_.SFXIcon) = saved;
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

MakeZip::ProgramEnd MakeZip::finishProgram(const Program& program, const QString& zipName,
                                           const QString& zipTemporary, Result& result) {
  const qint64 front = program.front.size();
  const QString& exe = program.job.outputPath;
  // What the conversion after the packing leaves when it cannot write its program: the zip in
  // place, on the disk.
  const auto keepZipOnly = [&](const QString& zip, int sfxResult) {
    QFile::remove(program.temporary);
    if (!syncFile(zip) || !renameOver(zip, zipName)) {
      QFile::remove(zip);
      failRun(result, zipName,
              QStringLiteral("The new archive could not be put in place of the old one."));
      return ProgramEnd::Failed;
    }
    commit(result);
    syncFolderOf(zipName);
    archiver_.setZipFileName(zipName);
    result.sfxResult = sfxResult;
    return ProgramEnd::Done;
  };

  QFile file;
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
  if (read && archiver_.FirstEntryOffset == 0) {
    // An engine that does not keep what stands in front of the archive wrote a bare zip.
    file.close();
    if (renameOver(program.temporary, zipTemporary)) {
      return ProgramEnd::PlainZip;
    }
  }
  if (!read || archiver_.FirstEntryOffset != front || end->archiveEnd != end->fileSize ||
      end->archiveEnd > 0xFFFFFFFE || !file.seek(0) || file.read(front) != program.front) {
    file.close();
    QFile::remove(program.temporary);
    failRun(result, zipName, QStringLiteral("The self-extracting program was not written."));
    return ProgramEnd::Failed;
  }

  // The zip for the trash, not synced since it goes to the trash: the engine's copy of the
  // archive without the stub and the block, its directory's positions moved back, or else the
  // program's archive copied out of it.
  const qint64 directory =
      formats::ByteReader(end->record).u32le(formats::ZipLayout::EndDirectoryOffset);
  bool copied = false;
  if (QFile mirror(zipTemporary);
      mirror.open(QIODevice::ReadWrite) && mirror.size() == end->archiveEnd - front) {
    // The copy's directory is the program's, byte for byte, before it moves.
    copied = file.seek(directory) && mirror.seek(directory - front) &&
             mirror.readAll() == file.readAll() &&
             moveDirectoryInPlace(mirror, directory - front, end->record, -front);
  }
  if (!copied) {
    QFile::remove(zipTemporary);
    QFile zip(zipTemporary);
    copied = zip.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
             copyArchiveShifted(file, end->record, zip, -front, nullptr, kCopyPieceBytes, front,
                                WriteBack::Leave) == ShiftResult::Done &&
             zip.flush() && zip.size() == end->archiveEnd - front;
  }
  file.close();
  if (!copied) {
    // No room for a second copy: the program becomes the zip in place, as the conversion of a
    // packed zip ends that cannot write its program.
    QFile::remove(zipTemporary);
    QFile inPlace(program.temporary);
    if (inPlace.open(QIODevice::ReadWrite) && moveArchiveToFront(inPlace, end->record, front)) {
      inPlace.close();
      if (renameOver(program.temporary, zipTemporary)) {
        return keepZipOnly(zipTemporary, SfxResult::kWriteFailed);
      }
    }
    QFile::remove(program.temporary);
    failRun(result, zipName, QStringLiteral("The new archive could not be written."));
    return ProgramEnd::Failed;
  }

  // As the conversion puts its program in place: the old one goes only now, and when it cannot,
  // or the rename fails, the zip stays.
  if (!removeOldProgram(program.job) || !program.job.steps.replace(program.temporary, exe)) {
    return keepZipOnly(zipTemporary, SfxResult::kCannotCreate);
  }
  commit(result);
  syncFolderOf(exe);

  // The zip goes to the trash under its own name; where it cannot, it stays there, on the disk.
  if (!renameOver(zipTemporary, zipName)) {
    QFile::remove(zipTemporary);
  } else if (archiver_.ShellDeleteFile(zipName, archiver_.HowToDelete) != 0) {
    syncFile(zipName);
    syncFolderOf(zipName);
  }
  archiver_.SFXCaption = program.caption;
  archiver_.SFXMessage = program.message;
  archiver_.SFXCommandLine = program.commandLine;
  archiver_.SFXOverWriteMode = program.overwriteMode;
  archiver_.SFXIcon = program.icon;
  archiver_.SFXPath = program.job.stubPath;
  archiver_.archiveRenamedTo(exe);  // its directory was read before the rename
  result.sfxResult = SfxResult::kDone;
  return ProgramEnd::Done;
}

}  // namespace ostrune
