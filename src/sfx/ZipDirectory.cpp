#include "sfx/ZipDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "base/TextDecoding.h"
#include "files/RegularFile.h"
#include "formats/ByteReader.h"
#include "formats/PeImage.h"
#include "formats/SfxHeader.h"
#include "formats/TextEncoding.h"
#include "sfx/EZipArchiver.h"

namespace ostrune {

using namespace formats::ZipLayout;

void setZipU32(QByteArray& bytes, qint64 offset, quint32 value) {
  Q_ASSERT(offset >= 0 && offset + 4 <= bytes.size());
  formats::putU32le(reinterpret_cast<unsigned char*>(bytes.data()) + offset, value);
}

formats::ZipReading componentReading() {
  formats::ZipReading reading;
  reading.checkEntries = false;
  return reading;
}

void throwComponentFailure(const formats::ZipError& failure, const QString& name, int unreadable) {
  using Kind = formats::ZipError::Kind;
  switch (failure.kind()) {
    case Kind::Missing:
    case Kind::NoEndRecord:
      throw EZipArchiver(11036, name);
    case Kind::Unreadable:
      throw EZipArchiver(unreadable);
    case Kind::HeaderCut:
      throw EZipArchiver(11013);
    case Kind::HeaderSignature:
      throw EZipArchiver(11015);
    case Kind::NameCut:
      throw EZipArchiver(11017);
    case Kind::ExtraCut:
      throw EZipArchiver(10201);
    case Kind::CommentCut:
      throw EZipArchiver(11022);
    case Kind::Unsupported:
    case Kind::Damaged:
      break;
  }
  throw failure;
}

ZipEndRecord endRecordOf(const formats::ZipEnd& end) {
  ZipEndRecord record;
  record.position = qint64(end.position);
  record.archiveEnd = qint64(end.archiveEnd);
  record.fileSize = qint64(end.sourceSize);
  record.record = QByteArray::fromStdString(end.record);
  record.comment = QByteArray::fromStdString(end.comment);
  record.foreignTrailer = end.foreignTrailer;
  record.zip64 = end.zip64;
  record.directoryEnd = qint64(end.directoryEnd());
  record.entryCount = end.entryCount;
  record.directorySize = end.directorySize;
  record.directoryOffset = end.directoryOffset;
  return record;
}

ZipEndRecord readEndRecord(QIODevice& file, const QString& name) {
  DeviceByteSource source(file);
  try {
    return endRecordOf(formats::ZipArchive::readEnd(source, componentReading()));
  } catch (const formats::ZipError& failure) {
    throwComponentFailure(failure, name, 11011);
  }
}

QString fromDosCodePage(QByteArrayView bytes) {
  // The self-extractor reads names without the UTF-8 flag the same way.
  return QString::fromStdString(
      formats::cp437ToUtf8(std::string_view(bytes.data(), size_t(bytes.size()))));
}

ZipDirectoryEntry directoryEntryOf(const formats::ZipEntry& entry, CodePageOpts codePage) {
  ZipDirectoryEntry listed;
  listed.header = QByteArray::fromStdString(entry.header);
  listed.extra = QByteArray::fromStdString(entry.extra);
  listed.localHeaderOffset = entry.recordedLocalHeader;
  const formats::ByteReader header(entry.header);
  const quint16 madeBy = header.u16le(CentralVersionMadeBy);
  const int host = madeBy >> 8;
  const int version = madeBy & 0xFF;
  const bool utf8 = (entry.flags & FlagUtf8) != 0;
  // DOS, OS/2 and old Windows NT writers use the DOS code page; a name flagged as UTF-8 is one.
  const bool dos = !utf8 && (codePage == cpOEM || host == 6 || (host == 11 && version == 50) ||
                             (codePage == cpAuto && host == 0));
  const QByteArrayView name(entry.rawName.data(), qsizetype(entry.rawName.size()));
  const QByteArrayView comment(entry.rawComment.data(), qsizetype(entry.rawComment.size()));
  listed.name = dos ? fromDosCodePage(name) : decodeText(name);
  if (!comment.isEmpty()) {
    listed.comment = dos ? fromDosCodePage(comment) : decodeText(comment);
  }
  return listed;
}

namespace {

// Whether the bytes are a whole zip archive that counts its offsets from its first byte, with
// nothing after it but zero filling.
bool isPlainZip(formats::ByteSource& source) {
  const formats::ZipArchive archive(source, formats::ZipReading{});
  return archive.shift() == 0 && !archive.end().foreignTrailer;
}

// Whether the bytes are a program with the settings block of ours right after its image and a
// whole archive after that, its offsets moved to count from the program's first byte.
bool isOurInstaller(formats::ByteSource& source) {
  const formats::SfxHeader header = formats::readSfxHeader(source, formats::peImageEnd(source));
  const formats::ZipArchive archive(source, formats::ZipReading{header.end(), true, true});
  return archive.shift() == 0;
}

}  // namespace

OutputKind outputKindOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    return OutputKind::Absent;
  }
  if (!info.isFile()) {
    return OutputKind::NotRegular;
  }
  QFile file;
  switch (openRegularFile(file, path)) {
    case ReadFailure::None:
      break;
    case ReadFailure::NotRegularFile:
      return OutputKind::NotRegular;
    default:
      return OutputKind::OtherData;  // what cannot be looked at may hold anything
  }
  if (file.size() == 0) {
    return OutputKind::Empty;
  }
  DeviceByteSource source(file);
  try {
    if (isPlainZip(source)) {
      return OutputKind::Zip;
    }
  } catch (const formats::FormatError&) {
  }
  try {
    if (isOurInstaller(source)) {
      return OutputKind::Installer;
    }
  } catch (const formats::FormatError&) {
  }
  return OutputKind::OtherData;
}

}  // namespace ostrune
