/*
 * Copies a zip archive to another position and corrects the offsets stored in it.
 * copyArchiveShifted() copies everything before the central directory unchanged and leaves the
 * source at its first header, where rewriteCentralDirectory() reads on. Each stored offset goes
 * through moved(), whose refusal becomes TooLarge. Output is written as the copy proceeds, so a
 * result other than Done can leave a partial archive in the target.
 */
#include "packaging/ArchiveShift.h"

#include <QIODevice>
#include <algorithm>
#include <array>

#include "formats/ByteReader.h"
#include "packaging/ZipDirectory.h"

namespace ostrune {
namespace {

// Typed qint64 so that std::min() can compare it with the bytes left.
constexpr qint64 kBlockBytes = 8192;
// 0xFFFFFFFF in a position says that the real value stands in a Zip64 field.
constexpr quint32 kZip64Marker = formats::ZipLayout::Zip64Marker;

// The moved position, or -1 when it leaves the 32-bit range or marks a Zip64 field, which
// cannot be moved here.
qint64 moved(quint32 position, qint64 shift) {
  // Added in 64 bits, so nothing wraps: 1000 moved by -1200 gives -200 and is refused, as is
  // 0xFFFFFFF0 moved by 0x20. A result equal to the marker is refused too, since a reader would
  // look for a Zip64 field.
  const qint64 result = qint64(position) + shift;
  if (position == kZip64Marker || result < 0 || result >= qint64(kZip64Marker)) {
    return -1;
  }
  return result;
}

bool writeAll(QIODevice& to, const QByteArray& bytes) {
  return to.write(bytes) == bytes.size();
}

}  // namespace

// A count of 20000 is copied as 8192, 8192 and 3616 bytes; a count of 0 copies nothing and
// succeeds. False also comes back when afterBlock returns false, so a stop looks like a failed
// write.
bool copyBlocks(QIODevice& from, QIODevice& to, qint64 count, const AfterBlock& afterBlock) {
  std::array<char, kBlockBytes> buffer;
  qint64 left = count;
  while (count < 0 || left > 0) {
    const qint64 want = count < 0 ? kBlockBytes : std::min(left, kBlockBytes);
    const qint64 got = from.read(buffer.data(), want);
    // The end of the source and a read error both end the loop with true; a caller that needs the
    // full length must check it.
    if (got <= 0) {
      break;
    }
    if (to.write(buffer.data(), got) != got) {
      return false;
    }
    left -= got;
    if (afterBlock && !afterBlock()) {
      return false;
    }
    if (got < want) {
      break;
    }
  }
  return true;
}

QByteArray emptyEndRecord(quint32 position) {
  // The zero fill already gives the entry counts, directory size and comment length of an empty
  // archive.
  QByteArray record(formats::ZipLayout::EndRecordSize, '\0');
  setZipU32(record, 0, formats::ZipLayout::EndSignature);
  setZipU32(record, formats::ZipLayout::EndDirectoryOffset, position);
  return record;
}

bool needsZip64(const QByteArray& endRecord, const QByteArray& bytesBeforeEndRecord) {
  using namespace formats::ZipLayout;
  const formats::ByteReader end(endRecord);
  // One field at its marker value is enough, so exactly 65535 entries count as Zip64 too.
  if (end.u16le(EndEntryCount) == Zip64Marker16 || end.u16le(EndDiskEntryCount) == Zip64Marker16 ||
      end.u32le(EndDirectorySize) == Zip64Marker || end.u32le(EndDirectoryOffset) == Zip64Marker) {
    return true;
  }
  // The locator stands directly before the end record, so only the last 20 bytes are examined: in
  // 64 bytes the signature is looked for at 44.
  return bytesBeforeEndRecord.size() >= Zip64LocatorSize &&
         formats::ByteReader(bytesBeforeEndRecord)
                 .u32le(bytesBeforeEndRecord.size() - Zip64LocatorSize) == Zip64LocatorSignature;
}

ShiftResult rewriteCentralDirectory(QIODevice& from, QIODevice& to, const QByteArray& endRecord,
                                    qint64 shift, const AfterBlock& afterBlock) {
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
    // Checked before this header is written, though earlier headers are already in the target.
    const qint64 offset = moved(fields.u32le(CentralLocalHeaderOffset), shift);
    if (offset < 0) {
      return ShiftResult::TooLarge;
    }
    // The name, extra field and comment follow the fixed part directly; passing over exactly their
    // length brings the source to the next header.
    const qint64 rest = qint64(fields.u16le(CentralNameLength)) + fields.u16le(CentralExtraLength) +
                        fields.u16le(CentralCommentLength);
    setZipU32(header, CentralLocalHeaderOffset, static_cast<quint32>(offset));
    if (!writeAll(to, header) || !copyBlocks(from, to, rest, afterBlock)) {
      return ShiftResult::Failed;
    }
  }

  // Read only to bring the source to the archive comment; the record written comes from endRecord.
  if (from.read(EndRecordSize).size() != EndRecordSize) {
    return ShiftResult::Failed;
  }
  // Cut to the fixed part, because the comment is copied from the source and would otherwise
  // appear twice if endRecord held it.
  QByteArray record = endRecord.left(EndRecordSize);
  const qint64 directory = moved(end.u32le(EndDirectoryOffset), shift);
  if (directory < 0) {
    return ShiftResult::TooLarge;
  }
  setZipU32(record, EndDirectoryOffset, static_cast<quint32>(directory));
  if (!writeAll(to, record) || !copyBlocks(from, to, end.u16le(EndCommentLength), afterBlock)) {
    return ShiftResult::Failed;
  }
  return ShiftResult::Done;
}

ShiftResult copyArchiveShifted(QIODevice& from, const QByteArray& endRecord, QIODevice& to,
                               qint64 shift, const AfterBlock& afterBlock) {
  if (endRecord.size() < formats::ZipLayout::EndRecordSize) {
    return ShiftResult::Failed;
  }
  const qint64 directory =
      formats::ByteReader(endRecord).u32le(formats::ZipLayout::EndDirectoryOffset);
  // copyBlocks() reports a short source as success, so the position shows whether the directory
  // was really reached.
  if (!from.seek(0) || !copyBlocks(from, to, directory, afterBlock) || from.pos() != directory) {
    return ShiftResult::Failed;
  }
  return rewriteCentralDirectory(from, to, endRecord, shift, afterBlock);
}

}  // namespace ostrune
