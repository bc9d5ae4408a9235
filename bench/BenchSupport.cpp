#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "BspBuilder.h"

namespace ostrune::bench {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
}

QByteArray bigBspMap(int seed) {
  test::BspBuilder builder;
  for (int i = 0; i < 6000; ++i) {
    builder.texture(QStringLiteral("city%1/wall_%2").arg(seed % 7).arg(i % 400).toLatin1());
  }
  QByteArray entities;
  entities += "{\n\"classname\" \"worldspawn\"\n\"sky\" \"night" + QByteArray::number(seed % 3) +
              "\"\n\"message\" \"A big city\"\n}\n";
  for (int i = 0; i < 3000; ++i) {
    entities += "{\n\"classname\" \"target_speaker\"\n\"origin\" \"" + QByteArray::number(i) +
                " 128 64\"\n\"noise\" \"world/amb" + QByteArray::number(i % 60) +
                ".wav\"\n\"volume\" \"0.5\"\n\"targetname\" \"t" + QByteArray::number(i) +
                "\"\n}\n";
  }
  builder.entities(entities);
  QByteArray map = builder.build();
  // Geometry the reader never looks at: it brings the file to its real size.
  map.append(QByteArray(2 * 1024 * 1024 - map.size(), '\x5a'));
  return map;
}

}  // namespace ostrune::bench
