#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>

#include "files/FileCopy.h"

class QFileDevice;
class QIODevice;

namespace ostrune {

// Copying a zip archive behind other bytes. A zip archive's central directory and end record
// give positions from the first byte of the file, so when the archive moves by shift bytes,
// every local-header offset in the central directory and the end record's directory offset
// move with it. Positions of the zip format are 32 bits wide.

// The empty archive that stands behind a self-extractor made before any file is added: an end
// record with no entries whose directory offset is its own position.
QByteArray emptyEndRecord(quint32 position);

// Whether the archive needs positions or counts beyond the 32-bit records (a Zip64 archive: 4 GB
// or more, or more than 65,535 entries), judged by its end record and the 20 bytes in front of
// it, which hold the Zip64 locator when there is one.
bool needsZip64(const QByteArray& endRecord, const QByteArray& bytesBeforeEndRecord);

enum class ShiftResult {
  Done,
  Failed,    // a short read or write, or a header without its signature
  TooLarge,  // a moved position would not fit in 32 bits, or the archive uses Zip64 fields
};

// Rewrites the central directory and the end record with every position moved by shift. from
// stands at the directory's first header; endRecord is the end record that the search found.
// Reads the end record's number of headers, each with its name, extra field and comment
// (copied unchanged), then passes over the archive's own 22-byte end record, writes the moved
// one and copies the archive comment after it. A name, field or comment cut short by the file's
// end is copied as far as it goes (the caller's length check notices). Calls afterPiece once
// at the end: the directory is small beside the entries.
ShiftResult rewriteCentralDirectory(QIODevice& from, QIODevice& to, const QByteArray& endRecord,
                                    qint64 shift, const AfterPiece& afterPiece);

// Copies the archive in from, whose end record the search found, into to with every position
// moved by shift: the bytes from start (where the archive's data begins in from) up to the
// central directory unchanged (in pieces of pieceBytes, afterPiece called after each), then the
// directory and the end record rewritten. A negative shift with start = -shift takes the archive
// out from behind what stands in front of it.
ShiftResult copyArchiveShifted(QIODevice& from, const QByteArray& endRecord, QIODevice& to,
                               qint64 shift, const AfterPiece& afterPiece,
                               qint64 pieceBytes = kCopyPieceBytes, qint64 start = 0,
                               WriteBack writeBack = WriteBack::Start);

// Rewrites, in place, the central directory that starts at position at of the file and the end
// record after it (endRecord as the search found it), every position moved by shift; the file
// keeps its length. False when a read or write failed or the directory does not hold together.
bool moveDirectoryInPlace(QFileDevice& file, qint64 at, const QByteArray& endRecord, qint64 shift);

// Turns the file, an archive behind front bytes of something else (its end record as the search
// found it), into the bare archive in place: its bytes moved to the front, every position moved
// back by front, the file cut after the end record's comment. Needs no room on the disk beyond
// what the file holds. False when a read or write failed; the file is then no archive.
bool moveArchiveToFront(QFileDevice& file, const QByteArray& endRecord, qint64 front);

}  // namespace ostrune
