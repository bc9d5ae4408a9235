#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>

class QIODevice;

namespace ostrune {

// Copying a zip archive behind other bytes. A zip archive's central directory and end record
// give positions from the first byte of the file, so when the archive moves by shift bytes,
// every local-header offset in the central directory and the end record's directory offset
// move with it. Positions of the zip format are 32 bits wide.
namespace ZipLayout {
constexpr quint32 kEndSignature = 0x06054B50;
constexpr quint32 kDirectorySignature = 0x02014B50;
constexpr quint32 kZip64LocatorSignature = 0x07064B50;
constexpr qsizetype kEndBytes = 22;
constexpr qsizetype kZip64LocatorBytes = 20;
constexpr qsizetype kDirectoryHeaderBytes = 46;
// In the end record.
constexpr qsizetype kEndDiskEntries = 8;  // the number of entries on this disk
constexpr qsizetype kEndEntries = 10;     // the total number of entries
constexpr qsizetype kEndDirectorySize = 12;
constexpr qsizetype kEndDirectoryOffset = 16;
constexpr qsizetype kEndCommentLength = 20;
// In a central directory header.
constexpr qsizetype kNameLength = 28;
constexpr qsizetype kExtraLength = 30;
constexpr qsizetype kCommentLength = 32;
constexpr qsizetype kLocalHeaderOffset = 42;
constexpr quint64 kMaxPosition = 0xFFFFFFFFu;
}  // namespace ZipLayout

// Copies count bytes (everything up to the source's end when count is -1) in blocks of 8192
// bytes through one buffer, calling afterBlock after each block. A read that gives fewer bytes
// than asked ends the copy without an error (the caller's length check notices a short source).
// Returns false when a write fell short.
bool copyBlocks(QIODevice& from, QIODevice& to, qint64 count,
                const std::function<void()>& afterBlock);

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
// one and copies the archive comment after it.
ShiftResult rewriteCentralDirectory(QIODevice& from, QIODevice& to, const QByteArray& endRecord,
                                    qint64 shift, const std::function<void()>& afterBlock);

// Copies the archive that begins at archiveStart in from, whose end record the search found,
// into to with every position moved by shift: the bytes from archiveStart up to the central
// directory unchanged, then the directory and the end record rewritten. A shift of -archiveStart
// takes the archive out of the program it is part of; a positive one puts it behind new bytes.
ShiftResult copyArchiveShifted(QIODevice& from, qint64 archiveStart, const QByteArray& endRecord,
                               QIODevice& to, qint64 shift,
                               const std::function<void()>& afterBlock);

}  // namespace ostrune
