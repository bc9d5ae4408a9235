#pragma once

#include <QLibrary>
#include <QString>

#include "zipengine/ZipEngineApi.h"

namespace ostrune {

// The zip engine library while the archive component has it loaded, with its two entry points.
class EngineLibrary {
 public:
  // The library's file name on this platform.
  static QString fileName();

  // Where the engine is loaded from: the library in dllDirectory when that folder holds it (a
  // relative folder is taken inside programDir), else the one next to the program in
  // programDir, else the one in the installed program's library folder (<prefix>/lib/ostrune),
  // else the bare file name for the system's own library search. Never the working directory,
  // which the folder pickers move.
  static QString location(const QString& dllDirectory, const QString& programDir);

  // Loads the library at path; false when it cannot be loaded (errorString() says why).
  bool load(const QString& path);
  bool isLoaded() const { return library_.isLoaded(); }
  QString errorString() const { return library_.errorString(); }

  // Looks the two entry points up; null when the library has none of that name.
  ZipEngineExecFn resolveExec();
  GetZipEngineVersionFn resolveVersion();
  // The optional entry point of an add that also writes a copy of its archive; null when the
  // engine has none.
  ZipEngineExecMirroredFn resolveExecMirrored();
  // The optional entry point of an add with extras (a mirror, records of what it passes over);
  // null when the engine has none.
  ZipEngineExecExFn resolveExecEx();

  // Unloads the library and forgets it and its entry points.
  void release();

 private:
  QLibrary library_;
};

}  // namespace ostrune
