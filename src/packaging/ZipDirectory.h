#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include "packaging/ZipArchiverTypes.h"

namespace ostrune {

// The records of a zip archive's directory, as the zip format lays them out (little-endian).
namespace ZipLayout {
constexpr quint32 EndSignature = 0x06054B50;  // "PK", 5, 6
constexpr qint64 EndRecordSize = 22;
constexpr qint64 EndEntryCount = 10;       // 16 bits: entries in the whole directory
constexpr qint64 EndDirectorySize = 12;    // 32 bits
constexpr qint64 EndDirectoryOffset = 16;  // 32 bits: where the directory starts
constexpr qint64 EndCommentLength = 20;    // 16 bits
// The end record and its comment lie in the last bytes of the file: at most this many.
constexpr qint64 EndSearchSize = EndRecordSize + 65535;

constexpr quint32 Zip64LocatorSignature = 0x07064B50;
constexpr qint64 Zip64LocatorSize = 20;
constexpr qint64 Zip64LocatorRecordOffset = 8;  // 64 bits: where the Zip64 end record starts
constexpr quint32 Zip64EndSignature = 0x06064B50;
constexpr qint64 Zip64EndRecordSize = 56;   // without extensible data
constexpr qint64 Zip64EndRecordLength = 4;  // 64 bits: the record's size less 12
constexpr qint64 Zip64EndEntryCount = 32;   // 64 bits
constexpr qint64 Zip64EndDirectorySize = 40;
constexpr qint64 Zip64EndDirectoryOffset = 48;
constexpr quint16 Zip64ExtraId = 0x0001;

constexpr quint32 CentralSignature = 0x02014B50;
constexpr qint64 CentralHeaderSize = 46;
constexpr qint64 CentralVersionMadeBy = 4;  // low byte: version, high byte: host system
constexpr qint64 CentralFlags = 8;          // bit 11: name and comment in UTF-8
constexpr qint64 CentralCompressedSize = 20;
constexpr qint64 CentralUncompressedSize = 24;
constexpr qint64 CentralNameLength = 28;
constexpr qint64 CentralExtraLength = 30;
constexpr qint64 CentralCommentLength = 32;
constexpr qint64 CentralLocalHeaderOffset = 42;
constexpr quint16 FlagUtf8 = 1u << 11;
}  // namespace ZipLayout

// The end record of an archive, found by findEndRecord.
struct ZipEndRecord {
  qint64 position = 0;    // where its 22 bytes start
  qint64 archiveEnd = 0;  // just past the end record's comment: where the archive ends
  qint64 fileSize = 0;
  QByteArray record;   // the 22 bytes as they stand
  QByteArray comment;  // the archive's comment
  // Data other than zero filling (up to a multiple of 512 bytes) follows the archive.
  bool foreignTrailer = false;
  // The archive has Zip64 end records (4 GB or more, or more than 65,535 entries); the three
  // values below then come from the Zip64 end record.
  bool zip64 = false;
  qint64 directoryEnd = 0;  // where the central directory ends (the first end record)
  quint64 entryCount = 0;
  quint64 directorySize = 0;
  quint64 directoryOffset = 0;  // as stated; data in front of the archive makes it differ
};

// One entry of the central directory.
struct ZipDirectoryEntry {
  QByteArray header;  // the 46 fixed bytes
  QString name;
  QByteArray extra;
  QString comment;
  quint64 localHeaderOffset = 0;  // from the Zip64 extra data when the header holds 0xFFFFFFFF
};

// The 16-, 32- and 64-bit little-endian values at offset of bytes, which must hold them.
quint16 zipU16(const QByteArray& bytes, qint64 offset);
quint32 zipU32(const QByteArray& bytes, qint64 offset);
quint64 zipU64(const QByteArray& bytes, qint64 offset);
void setZipU32(QByteArray& bytes, qint64 offset, quint32 value);

// Finds the end record of the archive open in file (readable, random access): in the last 22
// bytes, or else searching backwards through the last 65,557 bytes for its signature. Throws
// EZipArchiver 11008 (seek failed), 11011 (read failed) or 11036 (no end record; the argument is
// name).
ZipEndRecord findEndRecord(QIODevice& file, const QString& name);

// Reads the central directory header at file's position and what follows it. Names and
// comments are decoded from the DOS code page when cpOEM is asked for or the entry comes from a
// system that writes that code page. Throws EZipArchiver 11013, 11015, 11017, 10201 or 11022.
ZipDirectoryEntry readDirectoryEntry(QIODevice& file, CodePageOpts codePage);

// Bytes ≥ 128 read as the DOS code page 437, the others as ASCII.
QString fromDosCodePage(const QByteArray& bytes);

}  // namespace ostrune
