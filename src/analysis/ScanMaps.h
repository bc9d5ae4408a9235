#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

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

// The suffixes of a sky's images, in the order they are added. The last one, the reflection
// image, is optional: many skies have none, and the game does without it.
extern const char* const kSkySuffixes[7];

// What a file that a map needs is to it.
enum class MapFileKind { CompiledMap, Sky, Texture, Sound };

// One file that the map just read needs, with its package entry as the scan makes it.
struct MapFile {
  QString entry;  // "/main/env/citybk.tga", "/main/textures/walls/brick1.tga", ...
  MapFileKind kind;
  bool stock;     // the stock lists name it (a sky's images: StockSkies names the sky)
  bool optional;  // the game does without it: a sky's reflection image
};

// The sky images, textures and sounds that the map just read needs (state.MapSky, MapTextures
// and MapSounds, as a reader without sinks fills them), of the kinds that options ask for, in the
// order the scan adds them, those that the stock lists name among them.
std::vector<MapFile> MapFiles(const SharedState& state, const ScanOptions& options);

}  // namespace ostrune
