#include "process/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace ostrune {

QString SingleInstance::markerPathFor(const QString& name) {
  QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (directory.isEmpty()) {
    // Qt found no runtime folder of the user's own (it gives none when its fallback below the
    // temporary folder is taken by another user). The temporary folder itself is open to every
    // local user, who could hold the marker there or listen on its socket: a folder of the
    // user's cache serves instead, one for each machine, as runtime folders are.
    directory = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                    .filePath(QStringLiteral("ostrune/runtime-") + QSysInfo::machineHostName());
    if (QDir().mkpath(directory)) {
      QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
      // No home folder to write to either (HOME unset): the temporary folder, as before, rather
      // than a marker that can never be taken and a program that never starts.
      directory = QDir::tempPath();
    }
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

std::future<std::unique_ptr<SingleInstance>> SingleInstance::tryAcquireAside() {
  return std::async(std::launch::async, [] {
    auto marker = std::make_unique<SingleInstance>();
    marker->tryAcquire();
    return marker;
  });
}

}  // namespace ostrune
