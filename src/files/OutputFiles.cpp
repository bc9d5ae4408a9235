#include "files/OutputFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace ostrune {

std::string fileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
  return path.toStdString();
#else
  return QFile::encodeName(path).toStdString();
#endif
}

namespace {

QString fromFileSystem(const std::string& name) {
#ifdef Q_OS_WIN
  return QString::fromStdString(name);
#else
  return QFile::decodeName(QByteArray::fromStdString(name));
#endif
}

}  // namespace

std::intptr_t openHandle(QFileDevice& file) {
#ifdef Q_OS_WIN
  return _get_osfhandle(file.handle());
#else
  return file.handle();
#endif
}

std::optional<FileIdentity> fileIdentityOf(const QString& path) {
  return fileIdentity(fileSystemPath(path));
}

QString temporaryFileNameOf(const QString& fileName, const QString& tag) {
  return fromFileSystem(temporaryFileName(fileSystemPath(fileName), tag.toStdString()));
}

QString OutputLock::lockPathOf(const QString& path) {
  const QFileInfo info(path);
  return info.absolutePath() + QLatin1Char('/') +
         fromFileSystem(lockFileName(fileSystemPath(info.fileName())));
}

OutputLock::Outcome OutputLock::take(const QString& path) {
  path_ = path;
  return lock_.take(fileSystemPath(lockPathOf(path)));
}

QString OutputLock::newTemporary() {
  const QString name = temporaryPathBeside(path_);
  lock_.record(fileSystemPath(QFileInfo(name).fileName()));
  return name;
}

void OutputLock::noteTemporary(const QString& path) {
  lock_.record(fileSystemPath(QFileInfo(path).fileName()));
}

QString temporaryPathBeside(const QString& path) {
  const QFileInfo info(path);
  for (;;) {
    const QString tag = QString::number(QRandomGenerator::global()->bounded(1000000000u));
    const QString candidate =
        info.absolutePath() + QLatin1Char('/') + temporaryFileNameOf(info.fileName(), tag);
    if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
      return candidate;
    }
  }
}

QStringList removeAbandonedFilesIn(const QString& folder) {
  QStringList names;
  for (const std::string& name : removeAbandonedFiles(fileSystemPath(folder))) {
    names.append(fromFileSystem(name));
  }
  return names;
}

}  // namespace ostrune
