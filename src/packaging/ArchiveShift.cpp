#include "packaging/ArchiveShift.h"

#include <QIODevice>
#include <algorithm>
#include <array>

#include "packaging/ZipDirectory.h"

namespace ostrune {
namespace {

constexpr qint64 kBlockBytes = 8192;
// 0xFFFFFFFF in a position says that the real value stands in a Zip64 field.
constexpr quint32 kZip64Marker = 0xFFFFFFFFu;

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

}  // namespace

bool copyBlocks(QIODevice& from, QIODevice& to, qint64 count,
                const std::function<void()>& afterBlock) {
  std::array<char, kBlockBytes> buffer;
  qint64 left = count;
  while (count < 0 || left > 0) {
    const qint64 want = count < 0 ? kBlockBytes : std::min(left, kBlockBytes);
    const qint64 got = from.read(buffer.data(), want);
    if (got <= 0) {
      break;
    }
    if (to.write(buffer.data(), got) != got) {
      return false;
    }
    left -= got;
    if (afterBlock) {
      afterBlock();
    }
    if (got < want) {
      break;
    }
  }
  return true;
}

QByteArray emptyEndRecord(quint32 position) {
  QByteArray record(ZipLayout::EndRecordSize, '\0');
  setZipU32(record, 0, ZipLayout::EndSignature);
  setZipU32(record, ZipLayout::EndDirectoryOffset, position);
  return record;
}

bool needsZip64(const QByteArray& endRecord, const QByteArray& bytesBeforeEndRecord) {
  using namespace ZipLayout;
  if (zipU16(endRecord, EndEntryCount) == 0xFFFF ||
      zipU16(endRecord, EndDiskEntryCount) == 0xFFFF ||
      zipU32(endRecord, EndDirectorySize) == kZip64Marker ||
      zipU32(endRecord, EndDirectoryOffset) == kZip64Marker) {
    return true;
  }
  return bytesBeforeEndRecord.size() >= Zip64LocatorSize &&
         zipU32(bytesBeforeEndRecord, bytesBeforeEndRecord.size() - Zip64LocatorSize) ==
             Zip64LocatorSignature;
}

ShiftResult rewriteCentralDirectory(QIODevice& from, QIODevice& to, const QByteArray& endRecord,
                                    qint64 shift, const std::function<void()>& afterBlock) {
  using namespace ZipLayout;
  if (endRecord.size() < EndRecordSize) {
    return ShiftResult::Failed;
  }
  const int entries = zipU16(endRecord, EndEntryCount);
  for (int i = 0; i < entries; ++i) {
    QByteArray header = from.read(CentralHeaderSize);
    if (header.size() != CentralHeaderSize || zipU32(header, 0) != CentralSignature) {
      return ShiftResult::Failed;
    }
    const qint64 offset = moved(zipU32(header, CentralLocalHeaderOffset), shift);
    if (offset < 0) {
      return ShiftResult::TooLarge;
    }
    setZipU32(header, CentralLocalHeaderOffset, static_cast<quint32>(offset));
    const qint64 rest = qint64(zipU16(header, CentralNameLength)) +
                        zipU16(header, CentralExtraLength) + zipU16(header, CentralCommentLength);
    if (!writeAll(to, header) || !copyBlocks(from, to, rest, afterBlock)) {
      return ShiftResult::Failed;
    }
  }

  if (from.read(EndRecordSize).size() != EndRecordSize) {
    return ShiftResult::Failed;
  }
  QByteArray record = endRecord.left(EndRecordSize);
  const qint64 directory = moved(zipU32(endRecord, EndDirectoryOffset), shift);
  if (directory < 0) {
    return ShiftResult::TooLarge;
  }
  setZipU32(record, EndDirectoryOffset, static_cast<quint32>(directory));
  if (!writeAll(to, record) ||
      !copyBlocks(from, to, zipU16(endRecord, EndCommentLength), afterBlock)) {
    return ShiftResult::Failed;
  }
  return ShiftResult::Done;
}

ShiftResult copyArchiveShifted(QIODevice& from, const QByteArray& endRecord, QIODevice& to,
                               qint64 shift, const std::function<void()>& afterBlock) {
  if (endRecord.size() < ZipLayout::EndRecordSize) {
    return ShiftResult::Failed;
  }
  const qint64 directory = zipU32(endRecord, ZipLayout::EndDirectoryOffset);
  if (!from.seek(0) || !copyBlocks(from, to, directory, afterBlock) || from.pos() != directory) {
    return ShiftResult::Failed;
  }
  return rewriteCentralDirectory(from, to, endRecord, shift, afterBlock);
}

}  // namespace ostrune
