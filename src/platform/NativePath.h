#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace ostrune {

// Joins a directory and a name with the native separator, by plain concatenation: a directory
// that already ends with a separator (a file-system root) gives a doubled one, as the Windows
// program did with its backslashes.
QString joinNative(const QString& directory, const QString& name);

// The path with every "/" and every "\" turned into the native separator, so that both
// spellings of a game path name the same file.
QString withNativeSeparators(QString path);

// The parts of a path as the platform's path functions take them; the delimiters are the
// native separator (and on Windows also "/" and the drive colon).
// The text from the last "." on, provided no delimiter stands after it; otherwise empty.
QString extractFileExt(const QString& path);
// What follows the last delimiter.
QString extractFileName(const QString& path);
// Everything before the last delimiter, without it, except that a separator right after a
// drive colon or after another separator stays (so a file at a root gives the root).
QString extractFileDir(const QString& path);

// Finds files the way the game and the Windows file system do: without regard to letter case.
// A path is resolved one component at a time, taking the exact name when it exists and
// otherwise the name that equals it without regard to case. Directory listings are kept for
// the object's lifetime, so one object serves a batch of look-ups cheaply.
class CaseInsensitivePaths {
 public:
  // The path as it is spelled on disk, or an empty string when nothing of that name exists. A
  // path that ends in a separator names a folder and resolves only to one.
  QString resolve(const QString& path);
  // Whether a file (not a directory) of that path exists.
  bool isFile(const QString& path);
  // Whether a directory of that path exists.
  bool isDirectory(const QString& path);

 private:
  // The names of a directory by their case-folded spelling (the first in name order when
  // several fold alike).
  const QHash<QString, QString>& listing(const QString& directory);

  // Resolve paths in "/" form; a directory's resolution is kept for the batch.
  QString resolveNormal(QString normal);
  QString resolveDirectory(const QString& normal);

  QHash<QString, QHash<QString, QString>> listings_;
  QHash<QString, QString> directories_;
};

// Single look-ups, without a cache.
QString resolvePathIgnoringCase(const QString& path);
bool fileExistsIgnoringCase(const QString& path);

}  // namespace ostrune
