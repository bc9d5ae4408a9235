#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ostrune::bench {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
}

}  // namespace ostrune::bench
