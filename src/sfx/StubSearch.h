#pragma once

#include <QString>
#include <QStringList>

namespace ostrune {

// The folders the self-extractor stub is looked for in.
struct StubSearchPlaces {
  QString appDir;        // the folder the program started in
  QString programDir;    // the running program's own folder
  QString dataDir;       // the installed program's data folder
  QString dllDirectory;  // the component's library folder; empty: not searched
};

// The name the stub is looked for under when the configured path does not name it.
inline const QString kStubFileName = QStringLiteral("SFXSTUB.BIN");

// The paths tried for the stub, in order: the configured path (when relative, in the start
// folder and then in the program's folder), then "SFXSTUB.BIN" in the start folder, the
// program's folder, the data folder and, when one is set, the library folder. Never the
// working directory: the folder pickers move it.
QStringList stubCandidates(const QString& sfxPath, const StubSearchPlaces& places);

// The first candidate that names an existing file (a folder does not count), spelled as on
// disk, its name found without regard to letter case; empty when there is none.
QString findStub(const QString& sfxPath, const StubSearchPlaces& places);

}  // namespace ostrune
