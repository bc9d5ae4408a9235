/*
 * Saves whole contents through a QSaveFile in two steps, write then commit, where the flag left by
 * write decides whether commit may replace the target.
 */
#include "platform/AtomicFile.h"

namespace ostrune {

AtomicFile::AtomicFile(const QString& path) : path_(path), file_(path) {
  file_.setDirectWriteFallback(false);
}

bool AtomicFile::write(const QByteArray& bytes) {
  ok_ = file_.open(QIODevice::WriteOnly) && file_.write(bytes) == bytes.size() && file_.flush() &&
        file_.error() == QFileDevice::NoError;
  if (!ok_ && file_.isOpen()) {
    file_.cancelWriting();
  }
  return ok_;
}

bool AtomicFile::commit() {
  if (!ok_) {
    return false;
  }
  // Cleared first, so a second commit without another write returns false.
  ok_ = false;
  return file_.commit();
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
  AtomicFile file(path);
  return file.write(bytes) && file.commit();
}

}  // namespace ostrune
