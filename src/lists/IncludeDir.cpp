#include "lists/IncludeDir.h"

#include <QDir>

namespace ostrune {

std::optional<QString> includeDirFor(const QString& folder, const QString& installDir) {
  // Only the leading install directory goes: removing it wherever it occurs would also cut it
  // out of folders below that repeat its path (install /kp, folder /kp/main/kpics).
  if (installDir.isEmpty() || !folder.startsWith(installDir, Qt::CaseSensitive)) {
    return std::nullopt;
  }
  return QDir::fromNativeSeparators(folder.mid(installDir.size()));
}

QString includeFileEntry(const QString& includeDir, const QString& fileName) {
  return includeDir + QLatin1Char('/') + fileName;
}

}  // namespace ostrune
