#include "sfx/StubSearch.h"

#include <QDir>

#include "files/NativePath.h"

namespace ostrune {
namespace {

void addUnder(QStringList& candidates, const QString& folder, const QString& name) {
  if (folder.isEmpty()) {
    return;
  }
  const QString path = QDir::cleanPath(QDir(folder).filePath(name));
  if (!candidates.contains(path)) {
    candidates.append(path);
  }
}

}  // namespace

QStringList stubCandidates(const QString& sfxPath, const StubSearchPlaces& places) {
  QStringList candidates;
  if (!sfxPath.isEmpty()) {
    if (QDir::isAbsolutePath(sfxPath)) {
      candidates.append(QDir::cleanPath(sfxPath));
    } else {
      addUnder(candidates, places.appDir, sfxPath);
      addUnder(candidates, places.programDir, sfxPath);
    }
  }
  addUnder(candidates, places.appDir, kStubFileName);
  addUnder(candidates, places.programDir, kStubFileName);
  addUnder(candidates, places.dataDir, kStubFileName);
  addUnder(candidates, places.dllDirectory, kStubFileName);
  return candidates;
}

QString findStub(const QString& sfxPath, const StubSearchPlaces& places) {
  CaseInsensitivePaths paths;
  for (const QString& candidate : stubCandidates(sfxPath, places)) {
    if (paths.isFile(candidate)) {
      return QDir::toNativeSeparators(paths.resolve(candidate));
    }
  }
  return {};
}

}  // namespace ostrune
