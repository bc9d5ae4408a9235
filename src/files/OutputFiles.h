#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

#include "nativefile/NativeFile.h"
#include "nativefile/TemporaryFiles.h"

namespace ostrune {

// The Qt side of the temporary files and lock files that writes of ours keep beside a file
// (nativefile/TemporaryFiles.h).

// A path as the plain file layer takes it: the file system's bytes (UTF-8 on Windows).
std::string fileSystemPath(const QString& path);

// The handle of an open file as the plain file layer takes it (a descriptor, or a Windows handle).
std::intptr_t openHandle(QFileDevice& file);

// The temporary name of our kind for the file name fileName, made from tag (temporaryFileName).
QString temporaryFileNameOf(const QString& fileName, const QString& tag);

// The identity of the file at path, links followed; nullopt when there is none.
std::optional<FileIdentity> fileIdentityOf(const QString& path);

// A lock on the name of a file that a run writes, held until release() or the object's end: a
// second run that asks for the same name is told at once that it is busy. The lock file beside
// the name is removed on release; one left by a killed run is no obstacle. The lock's record
// names the temporary files the run makes beside the name (newTemporary), which a later run
// clears away when this one dies, and which removeTemporaries() takes away through the folder
// the lock was taken in, wherever it has been moved since.
class OutputLock {
 public:
  using Outcome = FileLock::Outcome;

  Outcome take(const QString& path);
  void release() { lock_.release(); }
  bool held() const { return lock_.held(); }
  QString errorText() const { return QString::fromStdString(lock_.errorText()); }

  // A temporary name beside the locked name that names nothing yet, of the kind that
  // removeAbandonedFiles recognises, noted in the lock's record; it ends in the name's
  // extension. The lock must be held.
  QString newTemporary();
  // Notes in the lock's record a temporary file beside the locked name that another writer has
  // just made under a name of that kind (AtomicFile's). The lock must be held.
  void noteTemporary(const QString& path);
  // Removes every temporary file that newTemporary() named and that is still there.
  void removeTemporaries() { lock_.removeRecorded(); }

  // The lock file's path for path.
  static QString lockPathOf(const QString& path);

 private:
  FileLock lock_;
  QString path_;
};

// A temporary name beside path that names nothing yet, of the kind that removeAbandonedFiles
// recognises; the name ends in path's extension.
QString temporaryPathBeside(const QString& path);

// Removes from folder what runs of ours that died left there (removeAbandonedFiles); returns
// the names removed.
QStringList removeAbandonedFilesIn(const QString& folder);

}  // namespace ostrune
