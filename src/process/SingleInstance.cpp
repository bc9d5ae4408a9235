#include "process/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace ostrune {

QString SingleInstance::markerPathFor(const QString& name) {
  QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (directory.isEmpty()) {
    directory = QDir::tempPath();
  }
  return QDir(directory).filePath(name);
}

SingleInstance::SingleInstance(const QString& name) : path_(markerPathFor(name)) {
  lock_ = std::make_unique<QLockFile>(path_);
  // The marker is held for the whole run, however long: only a dead owner makes it stale.
  lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
  if (held_) {
    lock_->unlock();
  }
}

bool SingleInstance::tryAcquire() {
  if (!held_) {
    held_ = lock_->tryLock(0);
  }
  return held_;
}

}  // namespace ostrune
