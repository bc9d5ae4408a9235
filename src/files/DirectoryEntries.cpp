#include "files/DirectoryEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "base/TextDecoding.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace ostrune {
namespace {

#ifndef Q_OS_UNIX
EntryKind kindOf(const QFileInfo& entry) {
  return entry.isSymLink() ? EntryKind::Link
         : entry.isFile()  ? EntryKind::File
         : entry.isDir()   ? EntryKind::Directory
                           : EntryKind::Other;
}
#endif

}  // namespace

QByteArray nativePathOf(const QString& path) {
#ifdef Q_OS_UNIX
  return QFile::encodeName(path);
#else
  return path.toUtf8();
#endif
}

bool listDirectory(const QByteArray& nativeDirectory,
                   const std::function<void(const DirectoryEntry& entry)>& found) {
#ifdef Q_OS_UNIX
  DirectoryEntry entry;
  return listFolder(nativeDirectory.isEmpty() ? std::string(".") : nativeDirectory.toStdString(),
                    NativeFile::FinalLink::Refuse, [&](std::string_view name, EntryKind kind) {
                      entry.native = QByteArray(name.data(), qsizetype(name.size()));
                      entry.name = decodeName(entry.native);
                      entry.foreign = QFile::encodeName(entry.name) != entry.native;
                      entry.kind = kind;
                      found(entry);
                    });
#else
  const QString directory = QString::fromUtf8(nativeDirectory);
  if (!QDir(directory.isEmpty() ? QStringLiteral(".") : directory).isReadable()) {
    return false;
  }
  QDirIterator entries(directory.isEmpty() ? QStringLiteral(".") : directory,
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  DirectoryEntry entry;
  while (entries.hasNext()) {
    entries.next();
    entry.name = entries.fileName();
    entry.native = entry.name.toUtf8();
    entry.foreign = false;
    entry.kind = kindOf(entries.fileInfo());
    found(entry);
  }
  return true;
#endif
}

std::optional<EntryKind> kindOfNativePath(const QByteArray& nativePath) {
#ifdef Q_OS_UNIX
  struct stat status {};
  if (::stat(nativePath.isEmpty() ? "." : nativePath.constData(), &status) != 0) {
    return std::nullopt;
  }
  return S_ISREG(status.st_mode)   ? EntryKind::File
         : S_ISDIR(status.st_mode) ? EntryKind::Directory
                                   : EntryKind::Other;
#else
  const QFileInfo info(QString::fromUtf8(nativePath));
  if (!info.exists()) {
    return std::nullopt;
  }
  return info.isFile() ? EntryKind::File : info.isDir() ? EntryKind::Directory : EntryKind::Other;
#endif
}

}  // namespace ostrune
