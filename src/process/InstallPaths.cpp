#include "process/InstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace ostrune {
namespace {

QString below(const QString& programDir, const char* relative) {
  if (programDir.isEmpty()) {
    return {};
  }
  return QDir::cleanPath(QDir(programDir).filePath(QString::fromUtf8(relative)));
}

}  // namespace

QString installedDataDirectory(const QString& programDir) {
  return below(programDir, OSTRUNE_BIN_TO_DATA);
}

QString installedLibraryDirectory(const QString& programDir) {
  return below(programDir, OSTRUNE_BIN_TO_LIBRARIES);
}

QString programDirectory() {
  return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath()
                                                 : QString();
}

QStringList shippedDataFiles() {
  return QString::fromUtf8(OSTRUNE_SHIPPED_DATA).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString userConfigDirectory() {
#ifdef Q_OS_UNIX
  // A relative value is not taken: it would name a folder below whatever the working
  // directory happens to be. Nor is one that is not UTF-8, which would reach the file system as
  // the name of another folder.
  const QByteArray value = qgetenv("XDG_CONFIG_HOME");
  const QString xdg = QString::fromUtf8(value);
  const bool usable = QDir::isAbsolutePath(xdg) && xdg.toUtf8() == value;
  const QString base = usable ? xdg : QDir::homePath() + QStringLiteral("/.config");
#else
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
  return QDir::cleanPath(base + QStringLiteral("/ostrune"));
}

}  // namespace ostrune
