#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "files/DirectoryEntries.h"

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
// The same parts as views into the path, for callers that take many of them.
QStringView fileExtOf(QStringView path);
QStringView fileNameOf(QStringView path);
QStringView fileDirOf(QStringView path);

// The key by which Windows finds one name in a folder: its letters in one case (nameKey) and
// its trailing dots and blanks dropped, unless nothing else is left ("." and ".." stay). Two
// names are found as one exactly when their keys are equal.
QString windowsLookupKey(QStringView name);
// Whether the name after the last delimiter of a native path, decoded as QFile::decodeName
// decodes it, has the look-up key key: a path of ASCII bytes is compared as it stands, without
// a decoded copy, as a package's thousands of paths are when one name is looked for among them.
bool nativeFileNameHasKey(QByteArrayView nativePath, QStringView key);

// Finds files the way the game and the Windows file system do: without regard to letter case,
// and with the trailing dots and blanks of each name dropped ("foo.txt." names foo.txt), the
// same in every language (nameKey). A path is resolved one component at a time, taking the exact
// name when it exists and otherwise the name that equals it so. Names on disk whose bytes are
// not UTF-8 (left in Windows-1252 by an old archive) are found by their Windows spelling; such a
// path has no text that opens it, only its bytes (resolveNative). A name on disk that itself ends
// in a dot or a blank, which Windows could not hold, is found by its own spelling, and by the one
// without them when no name that Windows can hold answers it: the file is there, and what packs
// it tells that its name cannot go to Windows. Directory listings are kept for the object's
// lifetime, so one object serves a batch of look-ups cheaply.
class CaseInsensitivePaths {
 public:
  CaseInsensitivePaths();
  ~CaseInsensitivePaths();

  // The path as it is spelled on disk, or an empty string when nothing of that name exists or
  // its spelling on disk is no text (a name in another encoding on the way). A path that ends
  // in a separator names a folder and resolves only to one.
  QString resolve(const QString& path);
  // The bytes of the path on disk, as the file system takes them, found as resolve() finds it,
  // also through names in another encoding; empty when nothing of that name exists.
  QByteArray resolveNative(const QString& path);
  // The bytes on disk of relative, a path below root of names between "/" or "\" (none of them
  // "." or ".."), each name found as resolve() finds it, root taken as it is spelled; the names
  // joined by "/". Empty when nothing of that name exists, root is no folder, or relative is no
  // such path (or ends in a separator).
  QByteArray nativeNameBelow(const QString& root, const QString& relative);
  // Whether a file (not a directory) of that path exists. A name inside a folder is answered
  // from the folder's listing, which tells the kind of each entry: after the folder has been
  // listed once, the answer costs no look-up at all, or one for a symbolic link.
  bool isFile(const QString& path);
  // The bytes of the path of the file that isFile() finds there, as the file system takes them,
  // found with the same look-ups; empty when isFile() is false.
  QByteArray nativeFilePath(const QString& path);
  // Lists the folders of the paths' last names side by side, each found as isFile() finds it,
  // for the look-ups of those paths to come.
  void listFoldersOf(const QStringList& paths);
  // Whether a directory of that path exists.
  bool isDirectory(const QString& path);

 private:
  // A path found on disk.
  struct Found {
    bool exists = false;
    QString text;       // in "/" form; it opens the file unless foreign
    QByteArray native;  // the bytes, as the file system takes them
    bool foreign = false;
  };
  struct Listing;

  // The exact path, when it exists, or the one resolve() finds; the whole path of resolve() and
  // resolveNative().
  Found find(const QString& path);
  // Resolve paths in "/" form; a directory's resolution is kept for the batch.
  Found resolveNormal(QString normal);
  Found resolveDirectory(const QString& normal);
  // A folder that does not exist as spelled, found from the root down: its folders as spelled
  // while they exist so, then each name in its folder's listing. Going down, not up, a path
  // that leads nowhere ends at its first missing name, however deep it goes.
  Found resolveFromRoot(const QString& normal);
  // The entry of the folder directory that name finds.
  Found child(const Found& directory, const QString& name);
  std::shared_ptr<const Listing> listing(const Found& directory);
  static std::shared_ptr<Listing> makeListing(const QByteArray& native);
  // nativeFilePath() for a name inside a folder that could be listed (empty when there is no
  // such file); nullopt for any other path.
  std::optional<QByteArray> fileByListing(const QString& path);

  // Listings by the folder's bytes, shared so that the last folder looked into can be kept at
  // hand.
  QHash<QByteArray, std::shared_ptr<const Listing>> listings_;
  QHash<QString, Found> directories_;
  QHash<QByteArray, bool> rootIsFolder_;  // of the roots that nativeNameBelow() was given
  // The folder of the last name that nativeNameBelow() found: its root, its text in the path
  // below the root, what it was found to be, its listing, and its bytes below the root with a
  // separator after them (empty for the root itself).
  struct Below {
    QString root;
    QString folderText;
    QByteArray rootNative;
    Found folder;
    std::shared_ptr<const Listing> listing;
    QByteArray relative;
  };
  std::optional<Below> lastBelow_;
  // The folder of the last name that fileByListing() answered: its spelling in the path, as
  // resolved, and its listing. A table lists the names of one folder one after another.
  QString lastParent_;
  Found lastDirectory_;
  std::shared_ptr<const Listing> lastListing_;
};

// Single look-ups, without a cache.
QString resolvePathIgnoringCase(const QString& path);
bool fileExistsIgnoringCase(const QString& path);

}  // namespace ostrune
