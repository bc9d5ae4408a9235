#include "files/AtomicFile.h"

#include <QFileInfo>
#include <utility>

#include "files/OutputFiles.h"

namespace ostrune {

namespace {

// The file that a write to path replaces: path itself, or the end of its chain of links.
QString replacedFile(const QString& path, AtomicFile::Links links) {
  const QFileInfo info(path);
  if (links == AtomicFile::Links::Follow && info.isSymLink()) {
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty()) {
      return target;
    }
  }
  return info.absoluteFilePath();
}

}  // namespace

AtomicFile::AtomicFile(const QString& path, WriteSteps steps, Links links)
    : path_(path), target_(replacedFile(path, links)), steps_(std::move(steps)) {
  const QFileInfo info(target_);
  // A hidden name of our temporary kind in the same folder, so that the rename stays on one
  // file system and one that a killed run left can be cleared away.
  file_.setFileTemplate(info.absolutePath() + QLatin1Char('/') +
                        temporaryFileNameOf(info.fileName(), QStringLiteral("XXXXXX")));
  file_.setAutoRemove(true);
}

bool AtomicFile::open() {
  synced_ = false;
  // A folder under the name can never be replaced by a file: fail before anything is written.
  if (QFileInfo(target_).isDir()) {
    return false;
  }
  // Locked at once, so that a run clearing away what dead runs left sees that this one lives;
  // should such a run have taken the name meanwhile, another is made.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!file_.open()) {
      return false;
    }
    if (lockOpenFile(openHandle(file_)) &&
        pathNamesOpenFile(fileSystemPath(file_.fileName()), openHandle(file_))) {
      return true;
    }
    file_.setAutoRemove(false);  // the name may be another's now
    file_.close();
    file_.setAutoRemove(true);
  }
  return false;
}

bool AtomicFile::flushToDisk() {
  synced_ = file_.isOpen() && file_.flush() && file_.error() == QFileDevice::NoError &&
            steps_.sync(file_);
  return synced_;
}

bool AtomicFile::write(const QByteArray& bytes) {
  return open() && file_.write(bytes) == bytes.size() && flushToDisk();
}

bool AtomicFile::commit() {
  if (!synced_) {
    return false;
  }
  synced_ = false;
  const QFileInfo old(target_);
  const QFileDevice::Permissions permissions =
      old.exists() ? old.permissions()
                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                         QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  file_.setPermissions(permissions);
#ifdef Q_OS_WIN
  // Windows renames no file that is open.
  file_.close();
#endif
  // Elsewhere the file keeps its lock until it has its name.
  if (!steps_.replace(file_.fileName(), target_)) {
    return false;  // the temporary file goes when the object does
  }
  file_.setAutoRemove(false);
  file_.close();
  syncFolderOf(target_);
  return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, WriteSteps steps) {
  AtomicFile file(path, std::move(steps));
  return file.write(bytes) && file.commit();
}

}  // namespace ostrune
