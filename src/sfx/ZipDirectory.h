#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include "files/DeviceByteSource.h"
#include "formats/ByteSource.h"
#include "formats/ZipArchive.h"
#include "formats/ZipLayout.h"

namespace ostrune {

// How entry names are read and written: cpOEM takes them in the DOS code page.
enum CodePageOpts { cpAuto, cpNone, cpOEM };

// The end records of an archive as the archive component and the self-extractor writer keep
// them: formats::ZipEnd in Qt's types.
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

// How the archive component reads an archive through formats::ZipArchive: data in front of it
// and after it are allowed (and told), and its directory is listed as it stands.
formats::ZipReading componentReading();

// The end records of the archive open in file, read as the archive component reads them.
// Throws EZipArchiver 11036 (no end record; the argument is name) or 11011 (a read failed).
ZipEndRecord readEndRecord(QIODevice& file, const QString& name);
ZipEndRecord endRecordOf(const formats::ZipEnd& end);

// Throws the archive component's numbered failure for a failure of the reader: 11036 (no end
// record; the argument is name), 11013, 11015, 11017, 10201 or 11022 for a directory header, and
// unreadable for a read that failed. A failure without a number of its own is thrown as it is.
[[noreturn]] void throwComponentFailure(const formats::ZipError& failure, const QString& name,
                                        int unreadable);

// An entry as the archive component lists it. Names and comments are decoded from the DOS code
// page when cpOEM is asked for or the entry comes from a system that writes that code page.
ZipDirectoryEntry directoryEntryOf(const formats::ZipEntry& entry, CodePageOpts codePage);

// Bytes ≥ 128 read as the DOS code page 437, the others as ASCII.
QString fromDosCodePage(QByteArrayView bytes);

// What a file holds, as far as replacing it with an archive of ours goes.
enum class OutputKind {
  Absent,      // nothing of that name (a link that leads nowhere counts as nothing)
  Empty,       // an empty regular file
  Zip,         // a whole zip archive, with nothing in front of it or after it
  Installer,   // a self-extracting program of ours: a program, the settings block, an archive
  NotRegular,  // a folder, device, FIFO or socket
  OtherData,   // anything else: replacing it loses data
};
// Looks at the file at path (links followed) without waiting on a FIFO or a device.
OutputKind outputKindOf(const QString& path);

}  // namespace ostrune
