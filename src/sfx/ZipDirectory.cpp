#include "sfx/ZipDirectory.h"

#include <algorithm>

#include "base/TextDecoding.h"
#include "formats/ByteReader.h"
#include "formats/TextEncoding.h"
#include "sfx/EZipArchiver.h"

namespace ostrune {

void setZipU32(QByteArray& bytes, qint64 offset, quint32 value) {
  Q_ASSERT(offset >= 0 && offset + 4 <= bytes.size());
  formats::putU32le(reinterpret_cast<unsigned char*>(bytes.data()) + offset, value);
}

namespace {

using namespace formats::ZipLayout;

// Reads exactly length bytes at the file's position, or throws the given failure.
QByteArray readExactly(QIODevice& file, qint64 length, int failure) {
  QByteArray bytes = file.read(length);
  if (bytes.size() != length) {
    throw EZipArchiver(failure);
  }
  return bytes;
}

// The Zip64 end record of an archive whose 22-byte end record stands at position, if it has one:
// right in front of the locator when the archive stands where its offsets say, else where the
// locator says it is.
bool readZip64(QIODevice& file, ZipEndRecord& end) {
  if (end.position < Zip64LocatorSize + Zip64EndRecordSize) {
    return false;
  }
  if (!file.seek(end.position - Zip64LocatorSize)) {
    throw EZipArchiver(11008);
  }
  const QByteArray locatorBytes = readExactly(file, Zip64LocatorSize, 11011);
  const formats::ByteReader locator(locatorBytes);
  if (locator.u32le(0) != Zip64LocatorSignature) {
    return false;
  }
  const qint64 behind = end.position - Zip64LocatorSize - Zip64EndRecordSize;
  const quint64 stated = locator.u64le(Zip64LocatorRecordOffset);
  for (const quint64 candidate : {quint64(behind), stated}) {
    if (candidate > quint64(end.position) || !file.seek(qint64(candidate))) {
      continue;
    }
    const QByteArray recordBytes = file.read(Zip64EndRecordSize);
    const formats::ByteReader record(recordBytes);
    if (recordBytes.size() == Zip64EndRecordSize && record.u32le(0) == Zip64EndSignature) {
      end.zip64 = true;
      end.directoryEnd = qint64(candidate);
      end.entryCount = record.u64le(Zip64EndEntryCount);
      end.directorySize = record.u64le(Zip64EndDirectorySize);
      end.directoryOffset = record.u64le(Zip64EndDirectoryOffset);
      return true;
    }
  }
  return false;
}

}  // namespace

QString fromDosCodePage(const QByteArray& bytes) {
  // The self-extractor reads names without the UTF-8 flag the same way.
  return QString::fromStdString(
      formats::cp437ToUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))));
}

ZipEndRecord findEndRecord(QIODevice& file, const QString& name) {
  ZipEndRecord end;
  end.fileSize = file.size();
  const qint64 size = end.fileSize;
  bool found = false;
  if (size >= EndRecordSize) {
    if (!file.seek(size - EndRecordSize)) {
      throw EZipArchiver(11008);
    }
    const QByteArray last = readExactly(file, EndRecordSize, 11011);
    if (formats::ByteReader(last).u32le(0) == EndSignature) {
      found = true;
      end.position = size - EndRecordSize;
      end.archiveEnd = size;
      end.record = last;
    }
  }
  if (!found) {
    const qint64 length = std::min<qint64>(size, EndSearchSize);
    const qint64 base = size - length;
    if (!file.seek(base)) {
      throw EZipArchiver(11008);
    }
    const QByteArray tail = readExactly(file, length, 11011);
    for (qint64 i = length - EndRecordSize - 1; i >= 0 && !found; --i) {
      if (tail.at(i) != 'P' || tail.at(i + 1) != 'K' || tail.at(i + 2) != 5 ||
          tail.at(i + 3) != 6) {
        continue;
      }
      found = true;
      end.position = base + i;
      end.record = tail.mid(i, EndRecordSize);
      const qint64 commentEnd =
          i + EndRecordSize + formats::ByteReader(end.record).u16le(EndCommentLength);
      end.comment = tail.mid(i + EndRecordSize, commentEnd - i - EndRecordSize);
      if (commentEnd < length) {
        end.archiveEnd = base + commentEnd;
        // Some writers pad an archive with zeros to a whole number of 512-byte blocks.
        const QByteArray rest = tail.mid(commentEnd);
        const bool zeroFilling =
            size % 512 == 0 && rest.size() < 512 &&
            std::all_of(rest.cbegin(), rest.cend(), [](char c) { return c == 0; });
        end.foreignTrailer = !zeroFilling;
      } else {
        // The comment reaches the end of the file, or is cut short by it.
        end.archiveEnd = size;
      }
    }
  }
  if (!found) {
    throw EZipArchiver(11036, name);
  }
  end.directoryEnd = end.position;
  const formats::ByteReader record(end.record);
  end.entryCount = record.u16le(EndEntryCount);
  end.directorySize = record.u32le(EndDirectorySize);
  end.directoryOffset = record.u32le(EndDirectoryOffset);
  // Only an end record that overflowed points to a Zip64 one.
  if (end.entryCount == 0xFFFF || end.directorySize == 0xFFFFFFFF ||
      end.directoryOffset == 0xFFFFFFFF) {
    readZip64(file, end);
  }
  return end;
}

ZipDirectoryEntry readDirectoryEntry(QIODevice& file, CodePageOpts codePage) {
  ZipDirectoryEntry entry;
  entry.header = readExactly(file, CentralHeaderSize, 11013);
  const formats::ByteReader header(entry.header);
  if (header.u32le(0) != CentralSignature) {
    throw EZipArchiver(11015);
  }
  const QByteArray name = readExactly(file, header.u16le(CentralNameLength), 11017);
  entry.extra = readExactly(file, header.u16le(CentralExtraLength), 10201);
  const formats::ByteReader extra(entry.extra);
  const QByteArray comment = readExactly(file, header.u16le(CentralCommentLength), 11022);

  const quint16 madeBy = header.u16le(CentralVersionMadeBy);
  const int host = madeBy >> 8;
  const int version = madeBy & 0xFF;
  const bool utf8 = (header.u16le(CentralFlags) & FlagUtf8) != 0;
  // DOS, OS/2 and old Windows NT writers use the DOS code page; a name flagged as UTF-8 is one.
  const bool dos = !utf8 && (codePage == cpOEM || host == 6 || (host == 11 && version == 50) ||
                             (codePage == cpAuto && host == 0));
  entry.name = dos ? fromDosCodePage(name) : decodeText(name);
  entry.comment = dos ? fromDosCodePage(comment) : decodeText(comment);

  entry.localHeaderOffset = header.u32le(CentralLocalHeaderOffset);
  if (entry.localHeaderOffset == 0xFFFFFFFF) {
    // The Zip64 extra data holds, in this order, only the values that overflowed.
    qint64 at = 0;
    while (at + 4 <= entry.extra.size()) {
      const quint16 id = extra.u16le(at);
      const quint16 length = extra.u16le(at + 2);
      if (id == Zip64ExtraId) {
        qint64 field = at + 4;
        if (header.u32le(CentralUncompressedSize) == 0xFFFFFFFF) {
          field += 8;
        }
        if (header.u32le(CentralCompressedSize) == 0xFFFFFFFF) {
          field += 8;
        }
        if (field + 8 <= at + 4 + length && field + 8 <= entry.extra.size()) {
          entry.localHeaderOffset = extra.u64le(field);
        }
        break;
      }
      at += 4 + length;
    }
  }
  return entry;
}

}  // namespace ostrune
