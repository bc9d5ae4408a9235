/*
 * Finds the zip engine's shared library, loads it and looks up its entry points. The search only
 * picks a path; loading and every lookup then go through the one library_ object, so function
 * pointers already handed out must not be called after release().
 */
#include "archiver/EngineLibrary.h"

#include <QDir>
#include <QFileInfo>

#include "process/InstallPaths.h"

namespace ostrune {

QString EngineLibrary::fileName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("zipengine.dll");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("libzipengine.dylib");
#else
  return QStringLiteral("libzipengine.so");
#endif
}

QString EngineLibrary::location(const QString& dllDirectory, const QString& programDir) {
  // The library inside folder, a relative folder being taken inside the program's folder;
  // empty when that would be the working directory.
  auto inside = [&](const QString& folder) -> QString {
    if (QDir::isAbsolutePath(folder)) {
      return QDir::cleanPath(QDir(folder).filePath(fileName()));
    }
    if (QDir::isAbsolutePath(programDir)) {
      // With programDir /opt/app, the folder "zip" gives /opt/app/zip/libzipengine.so on Linux.
      return QDir::cleanPath(QDir(programDir).filePath(folder + QLatin1Char('/') + fileName()));
    }
    return {};
  };
  const QString chosen = dllDirectory.isEmpty() ? QString() : inside(dllDirectory);
  // A chosen folder that lacks the library is no error; the search goes on below.
  if (!chosen.isEmpty() && QFileInfo(chosen).isFile()) {
    return chosen;
  }
  // Next to the program, then where an installed program keeps it.
  for (const QString& folder : {QStringLiteral("."), installedLibraryDirectory(programDir)}) {
    const QString candidate = folder.isEmpty() ? QString() : inside(folder);
    if (!candidate.isEmpty() && QFileInfo(candidate).isFile()) {
      return candidate;
    }
  }
  // No candidate is a file, so the bare name leaves the search to the system's loader.
  return fileName();
}

bool EngineLibrary::load(const QString& path) {
  library_.setFileName(path);
  return library_.load();
}

ZipEngineExecFn EngineLibrary::resolveExec() {
  // The lookup goes by exported name and gives null when the symbol is not found, so callers test
  // the pointer first.
  return reinterpret_cast<ZipEngineExecFn>(library_.resolve("ZipEngineExec"));
}

GetZipEngineVersionFn EngineLibrary::resolveVersion() {
  return reinterpret_cast<GetZipEngineVersionFn>(library_.resolve("GetZipEngineVersion"));
}

ZipEngineExecMirroredFn EngineLibrary::resolveExecMirrored() {
  return reinterpret_cast<ZipEngineExecMirroredFn>(library_.resolve("ZipEngineExecMirrored"));
}

ZipEngineExecExFn EngineLibrary::resolveExecEx() {
  return reinterpret_cast<ZipEngineExecExFn>(library_.resolve("ZipEngineExecEx"));
}

void EngineLibrary::release() {
  if (library_.isLoaded()) {
    library_.unload();
  }
  // Forgetting the name keeps a later resolve from loading the old library again.
  library_.setFileName(QString());
}

}  // namespace ostrune
