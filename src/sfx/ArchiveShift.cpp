#include "sfx/ArchiveShift.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <algorithm>

#include "formats/ByteReader.h"
#include "sfx/ZipDirectory.h"

namespace ostrune {
namespace {

// 0xFFFFFFFF in a position says that the real value stands in a Zip64 field.
constexpr quint32 kZip64Marker = formats::ZipLayout::Zip64Marker;

// The moved position, or -1 when it leaves the 32-bit range or marks a Zip64 field, which
// cannot be moved here.
qint64 moved(quint32 position, qint64 shift) {
  const qint64 result = qint64(position) + shift;
  if (position == kZip64Marker || result < 0 || result >= qint64(kZip64Marker)) {
    return -1;
  }
  return result;
}

bool writeAll(QIODevice& to, const QByteArray& bytes) {
  return to.write(bytes) == bytes.size();
}

// Copies count bytes of the directory (a header's name, extra field and comment, the archive's
// comment: less than 200 KB) as far as the source gives them; false when the write fell short.
bool copyField(QIODevice& from, QIODevice& to, qint64 count) {
  return count == 0 || writeAll(to, from.read(count));
}

}  // namespace

QByteArray emptyEndRecord(quint32 position) {
  QByteArray record(formats::ZipLayout::EndRecordSize, '\0');
  setZipU32(record, 0, formats::ZipLayout::EndSignature);
  setZipU32(record, formats::ZipLayout::EndDirectoryOffset, position);
  return record;
}

bool needsZip64(const QByteArray& endRecord, const QByteArray& bytesBeforeEndRecord) {
  using namespace formats::ZipLayout;
  const formats::ByteReader end(endRecord);
  if (end.u16le(EndEntryCount) == Zip64Marker16 || end.u16le(EndDiskEntryCount) == Zip64Marker16 ||
      end.u32le(EndDirectorySize) == Zip64Marker || end.u32le(EndDirectoryOffset) == Zip64Marker) {
    return true;
  }
  return bytesBeforeEndRecord.size() >= Zip64LocatorSize &&
         formats::ByteReader(bytesBeforeEndRecord)
                 .u32le(bytesBeforeEndRecord.size() - Zip64LocatorSize) == Zip64LocatorSignature;
}

ShiftResult rewriteCentralDirectory(QIODevice& from, QIODevice& to, const QByteArray& endRecord,
                                    qint64 shift, const AfterPiece& afterPiece) {
  using namespace formats::ZipLayout;
  if (endRecord.size() < EndRecordSize) {
    return ShiftResult::Failed;
  }
  const formats::ByteReader end(endRecord);
  const int entries = end.u16le(EndEntryCount);
  for (int i = 0; i < entries; ++i) {
    QByteArray header = from.read(CentralHeaderSize);
    if (header.size() != CentralHeaderSize) {
      return ShiftResult::Failed;
    }
    const formats::ByteReader fields(header);
    if (fields.u32le(0) != CentralSignature) {
      return ShiftResult::Failed;
    }
    const qint64 offset = moved(fields.u32le(CentralLocalHeaderOffset), shift);
    if (offset < 0) {
      return ShiftResult::TooLarge;
    }
    const qint64 rest = qint64(fields.u16le(CentralNameLength)) + fields.u16le(CentralExtraLength) +
                        fields.u16le(CentralCommentLength);
    setZipU32(header, CentralLocalHeaderOffset, static_cast<quint32>(offset));
    if (!writeAll(to, header) || !copyField(from, to, rest)) {
      return ShiftResult::Failed;
    }
  }

  if (from.read(EndRecordSize).size() != EndRecordSize) {
    return ShiftResult::Failed;
  }
  QByteArray record = endRecord.left(EndRecordSize);
  const qint64 directory = moved(end.u32le(EndDirectoryOffset), shift);
  if (directory < 0) {
    return ShiftResult::TooLarge;
  }
  setZipU32(record, EndDirectoryOffset, static_cast<quint32>(directory));
  if (!writeAll(to, record) || !copyField(from, to, end.u16le(EndCommentLength)) ||
      (afterPiece && !afterPiece())) {
    return ShiftResult::Failed;
  }
  return ShiftResult::Done;
}

ShiftResult copyArchiveShifted(QIODevice& from, const QByteArray& endRecord, QIODevice& to,
                               qint64 shift, const AfterPiece& afterPiece, qint64 pieceBytes,
                               qint64 start, WriteBack writeBack) {
  if (endRecord.size() < formats::ZipLayout::EndRecordSize) {
    return ShiftResult::Failed;
  }
  const qint64 directory =
      formats::ByteReader(endRecord).u32le(formats::ZipLayout::EndDirectoryOffset);
  if (directory < start || !from.seek(start) ||
      !copyBytes(from, to, directory - start, afterPiece, pieceBytes, writeBack) ||
      from.pos() != directory) {
    return ShiftResult::Failed;
  }
  return rewriteCentralDirectory(from, to, endRecord, shift, afterPiece);
}

namespace {

// The directory, the end record and the comment from the position of from, each position moved
// by shift; empty when they do not hold together.
QByteArray movedDirectory(QIODevice& from, const QByteArray& endRecord, qint64 shift) {
  QByteArray tail = from.readAll();
  QBuffer in(&tail);
  QByteArray moved;
  QBuffer out(&moved);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
      rewriteCentralDirectory(in, out, endRecord, shift, nullptr) != ShiftResult::Done) {
    return {};
  }
  return moved;
}

}  // namespace

bool moveDirectoryInPlace(QFileDevice& file, qint64 at, const QByteArray& endRecord, qint64 shift) {
  const qint64 size = file.size();
  if (!file.seek(at)) {
    return false;
  }
  const QByteArray moved = movedDirectory(file, endRecord, shift);
  return !moved.isEmpty() && at + moved.size() == size && file.seek(at) &&
         file.write(moved) == moved.size() && file.flush();
}

bool moveArchiveToFront(QFileDevice& file, const QByteArray& endRecord, qint64 front) {
  if (endRecord.size() < formats::ZipLayout::EndRecordSize || front < 0) {
    return false;
  }
  const qint64 directory =
      formats::ByteReader(endRecord).u32le(formats::ZipLayout::EndDirectoryOffset);
  if (directory < front || !file.seek(directory)) {
    return false;
  }
  // The directory, the end record and the comment are small: they are rewritten in memory
  // before the entries move over the place where they were read from.
  const QByteArray moved = movedDirectory(file, endRecord, -front);
  if (moved.isEmpty()) {
    return false;
  }
  // Forwards, piece by piece: each piece is read before anything is written over it.
  constexpr qint64 kPiece = qint64(1) << 20;
  QByteArray piece;
  for (qint64 at = front; at < directory;) {
    const qint64 want = std::min(kPiece, directory - at);
    if (!file.seek(at) || (piece = file.read(want)).size() != want || !file.seek(at - front) ||
        file.write(piece) != want) {
      return false;
    }
    at += want;
  }
  return file.seek(directory - front) && file.write(moved) == moved.size() && file.flush() &&
         file.resize(directory - front + moved.size());
}

}  // namespace ostrune
