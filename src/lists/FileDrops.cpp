/*
 * Sorts file paths into what a map list or an include list takes and what is refused, with a
 * reason for each refusal. Drops on either list go through sortDrop, which checks the file itself
 * and picks out the list file, then asks a callback holding that list's own rule. Both rules use
 * relativePathBelow to find where a file lies under the configured directory. sortOpenedFiles is
 * the coarser step: it chooses a list by extension alone and passes the paths on unchanged.
 */
#include "lists/FileDrops.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "lists/IncludeDir.h"

namespace ostrune {
namespace {

bool hasExtension(const QFileInfo& file, QLatin1String extension) {
  // The suffix is what follows the last dot, without the dot, so extensions are passed as "bsp",
  // and "A.BSP" matches too.
  return file.suffix().compare(extension, Qt::CaseInsensitive) == 0;
}

// Why a dropped path is no file to take, or an empty text when it is one.
QString whyNoFile(const QFileInfo& file) {
  // isFile() is false for missing paths and folders as well, so these two are tested first to get
  // their own reasons.
  if (!file.exists()) {
    return QStringLiteral("there is no such file");
  }
  if (file.isDir()) {
    return QStringLiteral("it is a folder");
  }
  if (!file.isFile()) {
    return QStringLiteral("it is not a regular file");
  }
  return {};
}

// What a list makes of a dropped file that is neither missing nor its list file: the entry it
// takes, or why it takes none.
struct Taken {
  // An empty why means the entry is taken; sortDrop looks at why alone to decide.
  QString entry;
  QString why;
};

// Sorts the dropped files for one list: what is no regular file is refused, the first file of
// the list's own extension is the list file to load and the others of it are refused, and take
// decides on the rest.
DroppedFiles sortDrop(const QStringList& files, QLatin1String listExtension,
                      const QString& listName, const std::function<Taken(const QFileInfo&)>& take) {
  DroppedFiles sorted;
  for (const QString& path : files) {
    const QFileInfo file(path);
    // An empty why means the file is still acceptable. Each path ends in one place: as the list
    // file, among the entries, or in refused once a reason is set.
    QString why = whyNoFile(file);
    if (why.isEmpty() && hasExtension(file, listExtension)) {
      if (sorted.listFile.isEmpty()) {
        sorted.listFile = QDir::toNativeSeparators(file.absoluteFilePath());
        continue;
      }
      // Setting the reason here also keeps a second list file away from take.
      why = QStringLiteral("one %1 is loaded at a time").arg(listName);
    }
    if (why.isEmpty()) {
      Taken taken = take(file);
      if (taken.why.isEmpty()) {
        sorted.entries.append(std::move(taken.entry));
        continue;
      }
      why = std::move(taken.why);
    }
    sorted.refused.append(QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
  }
  return sorted;
}

}  // namespace

QString relativePathBelow(const QFileInfo& file, const QString& folder) {
  const auto below = [](const QString& path, const QString& directory) -> QString {
    if (directory.isEmpty() || path.isEmpty()) {
      return {};
    }
    const QString relative = QDir(directory).relativeFilePath(path);
    // What lies outside comes back starting with "../", or as an absolute path when it is on
    // another Windows drive. From /g/maps, the file /g/maps/a/b.bsp gives "a/b.bsp", but /g/x.bsp
    // gives "../x.bsp" and so an empty result. The slash in the test lets a name such as "..x.bsp"
    // pass.
    if (relative.isEmpty() || relative == QLatin1String(".") ||
        relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") ||
        QDir::isAbsolutePath(relative)) {
      return {};
    }
    return relative;
  };
  // The path as written is tried first, so a link inside the folder counts under its own name even
  // when its target lies elsewhere.
  const QString written = below(QDir::cleanPath(file.absoluteFilePath()), QDir::cleanPath(folder));
  if (!written.isEmpty()) {
    return written;
  }
  // With links resolved on both sides, a file reached by another route to the same folder is still
  // found. A missing file or folder has an empty canonical path, which gives an empty result.
  return below(file.canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
}

QString DroppedFiles::refusalText(const QString& listName) const {
  if (refused.isEmpty()) {
    return {};
  }
  return QStringLiteral("These files were not added to the %1:\n").arg(listName) +
         refused.join(QLatin1Char('\n'));
}

DroppedFiles sortMapListDrop(const QStringList& files, const QString& mapDir) {
  return sortDrop(files, QLatin1String("kml"), QStringLiteral("map list"),
                  [&](const QFileInfo& file) -> Taken {
                    if (!hasExtension(file, QLatin1String("bsp")) &&
                        !hasExtension(file, QLatin1String("map"))) {
                      return {{},
                              QStringLiteral("it is neither a map (.bsp, .map) nor a map "
                                             "list (.kml)")};
                    }
                    if (mapDir.isEmpty()) {
                      return {{}, QStringLiteral("no map directory is set (Option > Directories)")};
                    }
                    // The map list names files of the map directory itself, by their names.
                    if (relativePathBelow(file, mapDir) != file.fileName()) {
                      // A file in a subfolder ends here too: "sub/a.bsp" differs from "a.bsp",
                      // just as the empty result for a file outside does.
                      return {{},
                              QStringLiteral("it is not in the map directory %1")
                                  .arg(QDir::toNativeSeparators(mapDir))};
                    }
                    return {file.fileName(), {}};
                  });
}

DroppedFiles sortIncludeListDrop(const QStringList& files, const QString& installDir) {
  return sortDrop(
      files, QLatin1String("kil"), QStringLiteral("include list"),
      [&](const QFileInfo& file) -> Taken {
        if (installDir.isEmpty()) {
          return {{}, QStringLiteral("no install directory is set (Option > Directories)")};
        }
        const QString relative = relativePathBelow(file, installDir);
        if (relative.isEmpty()) {
          return {{},
                  QStringLiteral("it is not in the install directory %1")
                      .arg(QDir::toNativeSeparators(installDir))};
        }
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        // The folder gets a leading slash and no trailing one. "textures/a.tga" has its slash at 8
        // and splits into "/textures" and "a.tga"; "a.tga" has none, so slash is -1, the folder is
        // empty and mid(0) keeps the whole name.
        const QString folder = slash < 0 ? QString() : QLatin1Char('/') + relative.left(slash);
        return {includeFileEntry(folder, relative.mid(slash + 1)), {}};
      });
}

OpenedFiles sortOpenedFiles(const QStringList& files) {
  OpenedFiles sorted;
  for (const QString& path : files) {
    const QFileInfo file(path);
    // Whether the file exists is not checked here, and several list files may go to the same list.
    if (hasExtension(file, QLatin1String("kml")) || hasExtension(file, QLatin1String("bsp")) ||
        hasExtension(file, QLatin1String("map"))) {
      sorted.forMapList.append(path);
    } else if (hasExtension(file, QLatin1String("kil"))) {
      sorted.forIncludeList.append(path);
    } else {
      sorted.refused.append(QDir::toNativeSeparators(path) +
                            QStringLiteral(": it is neither a map (.bsp, .map), nor a map list "
                                           "(.kml), nor an include list (.kil)"));
    }
  }
  return sorted;
}

}  // namespace ostrune
