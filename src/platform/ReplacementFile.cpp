#include "platform/ReplacementFile.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace ostrune {

ReplacementFile::ReplacementFile(QString finalPath) : finalPath_(std::move(finalPath)) {
  const QFileInfo info(finalPath_);
  // A hidden name in the same folder, so that the rename stays on one file system.
  file_.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
  file_.setAutoRemove(true);
}

bool ReplacementFile::open() {
  return file_.open();
}

bool ReplacementFile::flushToDisk() {
  if (!file_.flush()) {
    return false;
  }
#ifdef Q_OS_UNIX
  return ::fsync(file_.handle()) == 0;
#elif defined(Q_OS_WIN)
  return ::_commit(file_.handle()) == 0;
#else
  return true;
#endif
}

bool ReplacementFile::finalNameTaken() const {
  const QFileInfo info(finalPath_);
  return info.exists() || info.isSymLink();
}

bool ReplacementFile::putInPlace() {
  if (!file_.isOpen() || finalNameTaken()) {
    return false;
  }
  file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                       QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // Qt renames without replacing: a name taken since the check above makes it fail.
  if (!file_.rename(finalPath_)) {
    return false;
  }
  file_.setAutoRemove(false);
  return true;
}

}  // namespace ostrune
