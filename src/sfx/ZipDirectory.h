#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include "formats/ZipLayout.h"

namespace ostrune {

// How entry names are read and written: cpOEM takes them in the DOS code page.
enum CodePageOpts { cpAuto, cpNone, cpOEM };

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

// Writes the 32-bit little-endian value at offset of bytes, which must hold it.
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
