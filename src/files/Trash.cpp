#include "files/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "files/AtomicFile.h"

namespace ostrune {

namespace {

// Qt writes the trash record's Path= as the bare file name's bytes; the freedesktop trash keeps
// it URL-escaped as in a file:// URL ("Caf%C3%A9%20setup.zip"), and file managers read it so to
// put the file back. The record of the file now at inTrash is written again in that form.
void escapeTrashRecordPath(const QString& inTrash) {
  const QFileInfo file(inTrash);
  QDir trash = file.dir();
  if (!trash.cdUp()) {
    return;
  }
  const QString record =
      trash.filePath(QStringLiteral("info/") + file.fileName() + QStringLiteral(".trashinfo"));
  QFile in(record);
  if (!in.open(QIODevice::ReadOnly)) {
    return;
  }
  QList<QByteArray> lines = in.readAll().split('\n');
  in.close();
  bool changed = false;
  for (QByteArray& line : lines) {
    if (!line.startsWith("Path=")) {
      continue;
    }
    const QByteArray value = line.mid(5);
    const QByteArray escaped = value.toPercentEncoding("/");
    // Already in escaped form: nothing but plain characters, or a valid escape of itself.
    if (escaped == value ||
        (value.contains('%') &&
         QByteArray::fromPercentEncoding(value).toPercentEncoding("/") == value)) {
      return;
    }
    line = "Path=" + escaped;
    changed = true;
  }
  if (changed) {
    writeFileAtomically(record, lines.join('\n'));
  }
}

}  // namespace

bool moveToTrash(const QString& path) {
  // Qt takes the home trash from the user's data folder; when that folder is missing it does
  // not fail but moves the file into a "files" folder of the working directory. The folder is
  // made first, as the desktop would have made it.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty() || !QDir().mkpath(data)) {
    return false;
  }
  QString inTrash;
  if (!QFile::moveToTrash(path, &inTrash)) {
    return false;
  }
  if (QDir::isAbsolutePath(inTrash)) {
    escapeTrashRecordPath(inTrash);
    return true;
  }
  // The file went somewhere that is no trash: put it back.
  QFile::rename(inTrash, path);
  return false;
}

}  // namespace ostrune
