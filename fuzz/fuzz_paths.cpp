// Fuzzes the case-insensitive path lookup with hostile names, inside a temporary folder. Each line
// of the input that begins with "+" makes a file of that name (its raw bytes: any encoding,
// control characters) in a scratch folder, or a folder when it ends with "/"; every other line is
// looked up below the temporary folder. A look-up gives nothing or a path that exists; a path
// that ends in "/" only a folder; nothing is both a file and a folder; the bytes of what is found
// (names in another encoding among them) name something on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/TextDecoding.h"
#include "files/NativePath.h"

namespace {

// The fixed part of the tree: names in several letter cases and encodings, a file where a
// folder might be expected, and a nested folder.
void makeTree(const QString& root) {
  for (const char* file : {"Kingpin/Main/Maps/City1.BSP", "Kingpin/main/maps/city2.bsp",
                           "Kingpin/Main/env/NIGHTbk.tga", "caf\xC3\xA9/\xC3\x89T\xC3\x89.tga",
                           "STRASSE/stra\xC3\x9F"
                           "e.wav",
                           "a b/ c .txt"}) {
    const QString path = root + QLatin1Char('/') + QString::fromUtf8(file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile(path).open(QIODevice::WriteOnly);
  }
  QDir().mkpath(root + QStringLiteral("/Kingpin/Main/Textures/Walls"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir root;
  static const bool made = (makeTree(root.path()), true);
  (void)made;
  const QByteArray scratch = QFile::encodeName(root.path()) + "/scratch";
  ::mkdir(scratch.constData(), 0700);

  const QList<QByteArray> lines =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
  QList<QByteArray> made_names;
  QStringList lookups;
  for (const QByteArray& line : lines) {
    if (line.startsWith('+')) {
      // A name of one path component: no separator, no NUL, not "." or "..".
      QByteArray name = line.mid(1);
      const bool folder = name.endsWith('/');
      name.replace('/', "").replace('\0', "");
      if (name.isEmpty() || name == "." || name == ".." || name.size() > 200 ||
          made_names.size() >= 4) {
        continue;
      }
      const QByteArray full = scratch + '/' + name;
      if (folder ? ::mkdir(full.constData(), 0700) == 0
                 : ::close(::open(full.constData(), O_CREAT | O_WRONLY | O_EXCL, 0600)) == 0) {
        made_names.append(full);
      }
    } else if (lookups.size() < 8) {
      lookups.append(root.path() + QLatin1Char('/') + ostrune::decodeText(line));
    }
  }

  ostrune::CaseInsensitivePaths paths;
  for (const QString& lookup : lookups) {
    const QString found = paths.resolve(lookup);
    if (!found.isEmpty() && !QFileInfo::exists(found)) {
      std::abort();  // a look-up gave a path that does not exist
    }
    if (!found.isEmpty() && lookup.endsWith(QLatin1Char('/')) && !QFileInfo(found).isDir()) {
      std::abort();  // a path ending in "/" gave a file
    }
    if (paths.isFile(lookup) && paths.isDirectory(lookup)) {
      std::abort();
    }
    // The bytes found, also through names in another encoding, name something on disk.
    struct stat status {};
    const QByteArray native = paths.resolveNative(lookup);
    if (!native.isEmpty() && ::lstat(native.constData(), &status) != 0) {
      std::abort();
    }
    const QByteArray below = paths.nativeNameBelow(root.path(), lookup.mid(root.path().size() + 1));
    if (!below.isEmpty() &&
        ::lstat((QFile::encodeName(root.path()) + '/' + below).constData(), &status) != 0) {
      std::abort();
    }
  }

  for (auto it = made_names.crbegin(); it != made_names.crend(); ++it) {
    ::remove(it->constData());
  }
  return 0;
}
