#include "sfx/SfxWriter.h"

#include <QFile>
#include <QFileInfo>

#include "files/AtomicFile.h"
#include "files/RegularFile.h"
#include "sfx/ArchiveShift.h"
#include "sfx/StubIcon.h"

namespace ostrune {
namespace {

// The last position that a 32-bit zip record can hold.
constexpr qint64 kMaxPosition = 0xFFFFFFFE;

// A stub this large is no stub; its icon is not looked for in memory.
constexpr qint64 kMaxStubBytesInMemory = 256 * 1024 * 1024;

// Puts the icon's image over the stub's 744-byte icon image in the output, whose first stubSize
// bytes are the stub. The write position is back at the output's end afterwards.
int replaceIcon(QFileDevice& output, qint64 stubSize, const SfxIcon& icon) {
  if (stubSize > kMaxStubBytesInMemory || !output.seek(0)) {
    output.seek(output.size());
    return SfxResult::kIconFailed;
  }
  const QByteArray stub = output.read(stubSize);
  int result = SfxResult::kDone;
  // NOLINTNEXTLINE(bugprone-branch-clone): a short read and a failed write (the last) fail alike
  if (stub.size() != stubSize) {
    result = SfxResult::kIconFailed;
  } else if (const std::optional<qint64> position = findStubIconImage(stub); !position) {
    result = SfxResult::kNoIconImage;
  } else if (const std::optional<QByteArray> image = icon.stubImage(); !image) {
    result = SfxResult::kWrongIcon;
  } else if (!output.seek(*position) || output.write(*image) != image->size()) {
    result = SfxResult::kIconFailed;
  }
  if (!output.seek(output.size()) && result == SfxResult::kDone) {
    result = SfxResult::kIconFailed;
  }
  return result;
}

// The archive part of the normal mode; archiveLength gets the length that the output's length
// check counts.
int writeArchive(const SfxWriteJob& job, QFileDevice& output, qint64 shift, qint64& archiveLength) {
  using namespace formats::ZipLayout;
  QFile archive;
  if (openRegularFile(archive, job.archivePath) != ReadFailure::None || !job.readEnd) {
    return SfxResult::kCannotRead;
  }
  const std::optional<ZipEndRecord> end = job.readEnd(archive);
  if (!end || end->record.size() != EndRecordSize) {
    return SfxResult::kCannotRead;
  }
  // The 20 bytes in front of the end record hold a Zip64 locator when the archive has one.
  const qint64 before = std::min<qint64>(end->position, Zip64LocatorSize);
  if (!archive.seek(end->position - before)) {
    return SfxResult::kCannotRead;
  }
  const QByteArray locator = archive.read(before);
  if (needsZip64(end->record, locator)) {
    return SfxResult::kRefused;
  }

  archiveLength = job.offsetMismatch ? end->fileSize : end->archiveEnd;
  if (shift + archiveLength > kMaxPosition) {
    return SfxResult::kRefused;  // the program would pass what 32-bit positions reach
  }
  if (!archive.seek(0)) {
    return SfxResult::kCannotRead;
  }
  if (job.offsetMismatch) {
    // The archive already has data in front of it: it is appended as it stands.
    return copyBytes(archive, output, -1, job.processMessages, job.pieceBytes)
               ? SfxResult::kDone
               : SfxResult::kWriteFailed;
  }
  switch (copyArchiveShifted(archive, end->record, output, shift, job.processMessages,
                             job.pieceBytes)) {
    case ShiftResult::Done:
      return SfxResult::kDone;
    case ShiftResult::TooLarge:
      return SfxResult::kRefused;
    case ShiftResult::Failed:
      break;
  }
  return SfxResult::kWriteFailed;
}

}  // namespace

int writeSelfExtractor(const SfxWriteJob& job) {
  // A link of the program's name is taken away with the old program, not written through.
  AtomicFile output(job.outputPath, job.steps, AtomicFile::Links::Replace);
  if (!output.open()) {
    return SfxResult::kCannotCreate;
  }
  QFileDevice& out = output.device();
  if (job.temporaryMade) {
    job.temporaryMade(out.fileName());
  }

  QFile stub;
  if (openRegularFile(stub, job.stubPath) != ReadFailure::None) {
    return SfxResult::kCannotRead;
  }
  const qint64 stubSize = stub.size();
  if (!copyBytes(stub, out, -1, job.processMessages, job.pieceBytes)) {
    return SfxResult::kWriteFailed;
  }
  stub.close();
  if (!job.icon.isEmpty()) {
    if (const int result = replaceIcon(out, stubSize, job.icon); result != SfxResult::kDone) {
      return result;
    }
  }

  if (out.write(job.header) != job.header.size()) {
    return SfxResult::kWriteFailed;
  }
  const qint64 shift = stubSize + job.header.size();
  qint64 archiveLength = 0;
  if (job.emptyMode) {
    if (shift >= kMaxPosition) {
      return SfxResult::kRefused;
    }
    const QByteArray end = emptyEndRecord(static_cast<quint32>(shift));
    if (out.write(end) != end.size()) {
      return SfxResult::kWriteFailed;
    }
    archiveLength = end.size();
  } else if (const int result = writeArchive(job, out, shift, archiveLength);
             result != SfxResult::kDone) {
    return result;
  }

  if (!output.flushToDisk()) {
    return SfxResult::kWriteFailed;
  }
  // A stub or archive that changed or ended early while it was copied shows here.
  if (out.size() != shift + archiveLength) {
    return SfxResult::kRefused;
  }
  if (!removeOldProgram(job)) {
    return SfxResult::kCannotCreate;
  }
  return output.commit() ? SfxResult::kDone : SfxResult::kCannotCreate;
}

bool removeOldProgram(const SfxWriteJob& job) {
  const QFileInfo old(job.outputPath);
  return !(old.exists() || old.isSymLink()) ||
         (job.removeOldOutput && job.removeOldOutput(job.outputPath));
}

}  // namespace ostrune
