#pragma once

#include <QString>
#include <QStringList>

namespace ostrune {

// The map list and include list files: text, one entry per line. Each line is decoded on its own
// (UTF-8, or else Windows-1252, as files from Windows hold it); entries are written in UTF-8.

// Reads a list file: lines end at CR LF, CR or LF, a NUL ends the text, every line is trimmed
// of leading and trailing characters with codes up to 32, and empty lines are dropped.
// Throws UserError("Cannot open file <path>") when the file cannot be opened or read, or is no
// regular file (a directory, a FIFO, which is never waited on, or a device such as /dev/zero);
// with ": it is larger than 64 MB" after it for a file too large to be a list.
QStringList readListFile(const QString& path);

// The entries of a list file's text, read as readListFile reads them.
QStringList listFileEntries(const QByteArray& text);

// Writes each entry followed by CR LF, replacing the file atomically. Throws
// UserError("Cannot create file <path>") when it cannot be written; the old file then stays.
void writeListFile(const QString& path, const QStringList& entries);

}  // namespace ostrune
