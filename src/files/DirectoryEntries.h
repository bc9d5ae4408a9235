#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "nativefile/NativeFile.h"

namespace ostrune {

// One entry of a directory listing. Its kind is as the directory itself tells it: a symbolic
// link is reported as a link, whatever it points to.
struct DirectoryEntry {
  // The entry's name as text: as UTF-8, a U+FEFF at its start kept, or, when its bytes are not
  // valid UTF-8 (a name an old archive left in Windows-1252), as the program decodes outside
  // names (decodeName), so that a map's Windows spelling of it finds it.
  QString name;
  // The name's bytes as the directory holds them.
  QByteArray native;
  // Whether name is no spelling that opens the entry: its bytes are not in the file-name
  // encoding, so only native names it.
  bool foreign = false;
  EntryKind kind = EntryKind::Other;
};

// A path as the file system takes it: its bytes (on Windows, UTF-8).
QByteArray nativePathOf(const QString& path);

// Calls found(entry) for every entry of the directory whose path is nativeDirectory (bytes, as
// nativePathOf gives them, or as listings built them) but "." and "..", hidden ones and broken
// links included, in the order the directory gives them. Returns false when the directory cannot
// be listed. On Unix the kinds come from the listing itself, so listing a folder of any size
// costs no look-up per entry.
bool listDirectory(const QByteArray& nativeDirectory,
                   const std::function<void(const DirectoryEntry& entry)>& found);

// What the path (bytes) names, links followed: File, Directory or Other; nullopt when nothing
// exists there (a link to nothing among them).
std::optional<EntryKind> kindOfNativePath(const QByteArray& nativePath);

}  // namespace ostrune
