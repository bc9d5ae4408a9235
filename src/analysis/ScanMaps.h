#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace ostrune {

class Dialogs;
class ProgressDisplay;
struct SharedState;

// What the scan collects, as the main window's check boxes say.
struct ScanOptions {
  bool sky = true;       // the seven images of a map's sky
  bool sounds = true;    // the map's sounds
  bool textures = true;  // the map's textures
  bool bsp = true;       // each map's compiled file
  bool map = false;      // each map's source file
  bool fileId = false;   // each map's description text
};

// What brought each package entry in, by the entry as PackageList holds it: the map list entry
// for a map's own files, sky, textures and sounds; the include list line for an include entry or
// a rule's expansion. An entry that two sources bring is the first one's, as its spelling is.
using PackageOrigins = QHash<QString, QString>;

// Rebuilds state.PackageList from nothing: for each map of mapList (file names in
// state.DefaultMapDir), its own files as options ask, then the sky, textures and sounds that the
// map uses and the stock lists do not name; then every include entry, a rule expanded for every
// map. Maps whose file does not exist are named in one information box and then taken off the
// map list through removeMissing (indices into mapList, ascending), before the rules expand.
// Readers' messages ("Invalid BSP file.", "File I/O error.") are shown as they occur.
// Returns the entries that were missing. origins, when given, is filled with what brought each
// entry in.
QStringList ScanMaps(SharedState& state, const QStringList& mapList, const QStringList& includeList,
                     const ScanOptions& options, Dialogs& dialogs, ProgressDisplay& progress,
                     const std::function<void(const QList<qsizetype>& missing)>& removeMissing,
                     PackageOrigins* origins = nullptr);

// The suffixes of a sky's images, in the order they are added.
extern const char* const kSkySuffixes[7];

}  // namespace ostrune
