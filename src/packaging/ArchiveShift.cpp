#include "packaging/ArchiveShift.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <array>

#include "analysis/ByteReader.h"

namespace ostrune {
namespace {

constexpr qint64 kBlockBytes = 8192;

// The moved position, or -1 when it leaves the 32-bit range. 0xFFFFFFFF itself says that the
// real value stands in a Zip64 field, which cannot be moved here.
qint64 moved(quint32 position, qint64 shift) {
  const qint64 result = qint64(position) + shift;
  if (position == ZipLayout::kMaxPosition || result < 0 ||
      result >= qint64(ZipLayout::kMaxPosition)) {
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
  QByteArray record(ZipLayout::kEndBytes, '\0');
  qToLittleEndian(ZipLayout::kEndSignature, record.data());
  qToLittleEndian(position, record.data() + ZipLayout::kEndDirectoryOffset);
  return record;
}

bool needsZip64(const QByteArray& endRecord, const QByteArray& bytesBeforeEndRecord) {
  using namespace ZipLayout;
  const ByteReader end(endRecord);
  if (end.u16le(kEndEntries) == 0xFFFF || end.u16le(kEndDiskEntries) == 0xFFFF ||
      end.u32le(kEndDirectorySize) == kMaxPosition ||
      end.u32le(kEndDirectoryOffset) == kMaxPosition) {
    return true;
  }
  return bytesBeforeEndRecord.size() >= kZip64LocatorBytes &&
         qFromLittleEndian<quint32>(bytesBeforeEndRecord.constData() + bytesBeforeEndRecord.size() -
                                    kZip64LocatorBytes) == kZip64LocatorSignature;
}

ShiftResult rewriteCentralDirectory(QIODevice& from, QIODevice& to, const QByteArray& endRecord,
                                    qint64 shift, const std::function<void()>& afterBlock) {
  using namespace ZipLayout;
  if (endRecord.size() < kEndBytes) {
    return ShiftResult::Failed;
  }
  const ByteReader end(endRecord);
  const int entries = end.u16le(kEndEntries);
  for (int i = 0; i < entries; ++i) {
    QByteArray header = from.read(kDirectoryHeaderBytes);
    if (header.size() != kDirectoryHeaderBytes) {
      return ShiftResult::Failed;
    }
    const ByteReader fields(header);
    if (fields.u32le(0) != kDirectorySignature) {
      return ShiftResult::Failed;
    }
    const qint64 offset = moved(fields.u32le(kLocalHeaderOffset), shift);
    if (offset < 0) {
      return ShiftResult::TooLarge;
    }
    qToLittleEndian(static_cast<quint32>(offset), header.data() + kLocalHeaderOffset);
    const qint64 rest = qint64(fields.u16le(kNameLength)) + fields.u16le(kExtraLength) +
                        fields.u16le(kCommentLength);
    if (!writeAll(to, header) || !copyBlocks(from, to, rest, afterBlock)) {
      return ShiftResult::Failed;
    }
  }

  if (from.read(kEndBytes).size() != kEndBytes) {
    return ShiftResult::Failed;
  }
  QByteArray record = endRecord.left(kEndBytes);
  const qint64 directory = moved(end.u32le(kEndDirectoryOffset), shift);
  if (directory < 0) {
    return ShiftResult::TooLarge;
  }
  qToLittleEndian(static_cast<quint32>(directory), record.data() + kEndDirectoryOffset);
  if (!writeAll(to, record) || !copyBlocks(from, to, end.u16le(kEndCommentLength), afterBlock)) {
    return ShiftResult::Failed;
  }
  return ShiftResult::Done;
}

ShiftResult copyArchiveShifted(QIODevice& from, qint64 archiveStart, const QByteArray& endRecord,
                               QIODevice& to, qint64 shift,
                               const std::function<void()>& afterBlock) {
  if (endRecord.size() < ZipLayout::kEndBytes) {
    return ShiftResult::Failed;
  }
  const qint64 directory = ByteReader(endRecord).u32le(ZipLayout::kEndDirectoryOffset);
  if (directory < archiveStart || !from.seek(archiveStart) ||
      !copyBlocks(from, to, directory - archiveStart, afterBlock) || from.pos() != directory) {
    return ShiftResult::Failed;
  }
  return rewriteCentralDirectory(from, to, endRecord, shift, afterBlock);
}

}  // namespace ostrune
