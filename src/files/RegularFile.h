#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ostrune {

// The most the program reads of a text file from outside (a list file, a map source, a stock
// list, the settings file): far more than any real one holds, and little enough to hold in
// memory. A larger file, or a device with no end (/dev/zero), is refused instead of read.
constexpr qint64 kMaxTextFileSize = qint64(64) * 1024 * 1024;

// Why a file from outside was not read.
enum class ReadFailure {
  None,
  CannotOpen,      // missing, no permission, ...
  NotRegularFile,  // a directory, FIFO, socket or device stands at the path
  TooLarge,        // larger than the limit the caller gave
  ReadError,       // the system failed a read
};

// What follows a message's file name, such as ": it is not a regular file"; empty for a file
// that cannot be opened or read, whose message says enough.
QString readFailureReason(ReadFailure failure, qint64 maxSize = kMaxTextFileSize);

// The same for a message that keeps its own wording for a file it cannot use (a folder, a FIFO
// or a device is then a file that cannot be opened) and adds a reason only for a file too large.
QString tooLargeReason(ReadFailure failure, qint64 maxSize = kMaxTextFileSize);

// Opens path for reading only when it is a regular file. On systems with FIFOs and devices the
// file is opened without waiting and checked before it is used, so a FIFO at the path never
// holds up the program, and nothing can be swapped in between the check and the reading. extra
// adds to the read-only mode (Unbuffered, for a reader that reads in large blocks).
ReadFailure openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode extra = {});

// The whole contents of a regular file of at most maxSize bytes.
struct FileBytes {
  QByteArray bytes;
  ReadFailure failure = ReadFailure::None;
  bool ok() const { return failure == ReadFailure::None; }
};
FileBytes readRegularFile(const QString& path, qint64 maxSize = kMaxTextFileSize);

}  // namespace ostrune
