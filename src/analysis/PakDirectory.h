#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace ostrune {

// The game's archive format "PACK": a 12-byte header, the files' contents, and a directory of
// fixed-size entries somewhere in the file. All integers are 32-bit little-endian and signed.
namespace PakLayout {
constexpr char Magic[4] = {'P', 'A', 'C', 'K'};
constexpr qint64 MagicSize = 4;
constexpr qint64 HeaderSize = 12;
constexpr qint64 HeaderDirectoryOffset = 4;  // where the directory begins in the file
constexpr qint64 HeaderDirectoryLength = 8;  // the directory's size in bytes
constexpr qint64 EntrySize = 64;
constexpr qint64 EntryName = 0;  // the file's name, NUL-padded, "/" separators
constexpr qint64 EntryNameSize = 56;
constexpr qint64 EntryFileOffset = 56;  // where the file's contents begin
constexpr qint64 EntryFileLength = 60;  // the contents' size in bytes
}  // namespace PakLayout

// One file of a pak, as its directory entry describes it.
struct PakEntry {
  QString name;  // as stored, "/" separators, decoded by decodeText
  qint64 offset = 0;
  qint64 length = 0;
  bool operator==(const PakEntry&) const = default;
};

// What reading a pak's directory gave: its entries in directory order, or why it could not be
// read.
struct PakDirectory {
  std::vector<PakEntry> entries;
  QString error;  // empty when the directory was read; otherwise a message naming the file
  bool ok() const { return error.isEmpty(); }
};

// Reads the directory of the pak file at path: the header and the directory only, never the
// files' contents, so a pak of any size is read in one short pass. Failures are returned, never
// thrown:
//   "Cannot open file <path>" / "Cannot read file <path>" when the file cannot be opened or read
//   ("Cannot open file <path>: it is not a regular file" for a FIFO or device, which is never
//   waited on);
//   "Damaged pak file <path>: <what is wrong>" for a file that is not a well-formed pak: shorter
//   than the header, another magic, a negative directory offset or length, a directory length that
//   is not a whole number of entries, or a directory or an entry's contents reaching past the end
//   of the file.
// A name that fills all 56 bytes of its field without a NUL is accepted as those 56 bytes: the
// field's size bounds it, so nothing is ambiguous. Bytes after a name's NUL are ignored.
PakDirectory readPakDirectory(const QString& path);

// The same for a pak held in memory; fileName only names the file in messages.
PakDirectory readPakDirectory(QByteArrayView bytes, const QString& fileName);

}  // namespace ostrune
