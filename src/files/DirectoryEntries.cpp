#include "files/DirectoryEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "base/TextDecoding.h"

#ifdef Q_OS_UNIX
#include <dirent.h>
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
  DIR* dir = ::opendir(nativeDirectory.isEmpty() ? "." : nativeDirectory.constData());
  if (dir == nullptr) {
    return false;
  }
  DirectoryEntry entry;
  while (const dirent* listed = ::readdir(dir)) {
    const char* name = listed->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      continue;
    }
    entry.native = QByteArray(name);
    entry.name = decodeName(entry.native);
    entry.foreign = QFile::encodeName(entry.name) != entry.native;
    switch (listed->d_type) {
      case DT_REG:
        entry.kind = EntryKind::File;
        break;
      case DT_DIR:
        entry.kind = EntryKind::Directory;
        break;
      case DT_LNK:
        entry.kind = EntryKind::Link;
        break;
      case DT_UNKNOWN: {  // a file system that does not keep kinds in its directories
        const QByteArray path =
            nativeDirectory.isEmpty() ? entry.native : nativeDirectory + '/' + entry.native;
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0) {
          entry.kind = EntryKind::Other;
        } else {
          entry.kind = S_ISLNK(status.st_mode)   ? EntryKind::Link
                       : S_ISREG(status.st_mode) ? EntryKind::File
                       : S_ISDIR(status.st_mode) ? EntryKind::Directory
                                                 : EntryKind::Other;
        }
        break;
      }
      default:
        entry.kind = EntryKind::Other;
    }
    found(entry);
  }
  ::closedir(dir);
  return true;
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
