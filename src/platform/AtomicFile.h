#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace ostrune {

// A file whose new contents are written beside it and put in its place only when all of them
// reached the disk: a full disk, a size limit or a crash leaves the old file whole. (A plain
// buffered QSaveFile would miss a failure that shows only when its buffer is flushed at commit.)
class AtomicFile {
 public:
  explicit AtomicFile(const QString& path);

  const QString& path() const { return path_; }

  // Writes the whole new contents to the temporary file; false when that failed.
  bool write(const QByteArray& bytes);
  // Replaces the file with what was written; false, changing nothing, after any failure.
  bool commit();

 private:
  QString path_;
  QSaveFile file_;
  bool ok_ = false;
};

// The new contents of path in one step; false when the file could not be written, in which case
// it holds what it held before.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace ostrune
