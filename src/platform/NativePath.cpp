/*
 * Splits and joins paths as text, and finds on disk the path that matches a given one apart from
 * letter case. A path that exists as given is returned at once; otherwise resolve walks it
 * component by component, trying the exact name first and searching the folder's listing when that
 * is missing. Listings stay cached in the object, so a name created after its folder was first
 * listed can be missed by the search.
 */
#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>

namespace ostrune {

QString joinNative(const QString& directory, const QString& name) {
  return directory + QDir::separator() + name;
}

QString withNativeSeparators(QString path) {
  const QChar native = QDir::separator();
  for (QChar& c : path) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
      c = native;
    }
  }
  return path;
}

namespace {

bool isDelimiter(QChar c) {
#ifdef Q_OS_WIN
  return c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':');
#else
  return c == QLatin1Char('/');
#endif
}

// Index of the last delimiter, or -1.
qsizetype lastDelimiter(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    if (isDelimiter(path.at(i))) {
      return i;
    }
  }
  return -1;
}

}  // namespace

QString extractFileExt(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot before the last delimiter belongs to a folder: "a.b/c" has its dot at 1 and its
  // delimiter at 3, so it has no extension.
  if (dot < 0 || dot < lastDelimiter(path)) {
    return {};
  }
  return path.mid(dot);
}

QString extractFileName(const QString& path) {
  return path.mid(lastDelimiter(path) + 1);
}

QString extractFileDir(const QString& path) {
  qsizetype end = lastDelimiter(path) + 1;  // keeps the delimiter for now
  // "a/b" gives end 2, cut to 1, hence "a"; "/b" gives end 1 and keeps its slash as the root.
  if (end > 1 && path.at(end - 1) != QLatin1Char(':') && !isDelimiter(path.at(end - 2))) {
    --end;
  }
  return path.left(end);
}

const QStringList& CaseInsensitivePaths::listing(const QString& directory) {
  auto it = listings_.find(directory);
  if (it == listings_.end()) {
    const QDir dir(directory);
    // Without the hidden and system flags, dot files could not be matched by case. The name order
    // settles which entry wins when several differ in case alone.
    it = listings_.insert(directory, dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                       QDir::NoDotAndDotDot,
                                                   QDir::Name));
  }
  return it.value();
}

QString CaseInsensitivePaths::resolve(const QString& path) {
  if (path.isEmpty()) {
    return {};
  }
  if (QFileInfo::exists(path)) {
    return path;
  }
  const QString normal = QDir::fromNativeSeparators(path);
  const QStringList parts = normal.split(QLatin1Char('/'));
  QString current;
  qsizetype first = 0;
  if (normal.startsWith(QLatin1Char('/'))) {
    current = QStringLiteral("/");
    first = 1;
  } else if (parts.first().endsWith(QLatin1Char(':'))) {
    current = parts.first() + QLatin1Char('/');  // a drive
    first = 1;
  }
  for (qsizetype i = first; i < parts.size(); ++i) {
    const QString& part = parts.at(i);
    if (part.isEmpty() || part == QLatin1String(".")) {
      continue;
    }
    // An empty current means a relative path still at its start: "." is what gets listed, but it
    // is not added to the result.
    const QString base = current.isEmpty() ? QStringLiteral(".") : current;
    const QString exact = current.isEmpty() || current.endsWith(QLatin1Char('/'))
                              ? current + part
                              : current + QLatin1Char('/') + part;
    // ".." is taken without a look at the disk, since the listings leave it out and a search for
    // it would fail.
    if (part == QLatin1String("..") || QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    QString found;
    for (const QString& name : listing(base)) {
      if (name.compare(part, Qt::CaseInsensitive) == 0) {
        found = name;
        break;
      }
    }
    if (found.isEmpty()) {
      return {};
    }
    current = current.isEmpty() || current.endsWith(QLatin1Char('/'))
                  ? current + found
                  : current + QLatin1Char('/') + found;
  }
  return QDir::toNativeSeparators(current);
}

bool CaseInsensitivePaths::isFile(const QString& path) {
  const QString found = resolve(path);
  return !found.isEmpty() && QFileInfo(found).isFile();
}

bool CaseInsensitivePaths::isDirectory(const QString& path) {
  const QString found = resolve(path);
  return !found.isEmpty() && QFileInfo(found).isDir();
}

QString resolvePathIgnoringCase(const QString& path) {
  return CaseInsensitivePaths().resolve(path);
}

bool fileExistsIgnoringCase(const QString& path) {
  return CaseInsensitivePaths().isFile(path);
}

}  // namespace ostrune
