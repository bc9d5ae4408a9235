#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "analysis/ScanMaps.h"

class QIODevice;

namespace ostrune {

struct SharedState;

// Where a file that a map of an archive needs was found.
enum class FoundIn { Archive, Stock, Missing };

// One file that a map of the archive needs.
struct CheckedFile {
  QString path;  // below the install directory, "/" between folders: "main/env/citybk.tga"
  MapFileKind kind;
  FoundIn where;
};

// One map of the archive and what it needs.
struct CheckedMap {
  QString name;  // the entry's name as the archive holds it, decoded
  // Each file once, in the scan's order: the compiled map (for a map source whose compiled
  // file the archive lacks, when options.bsp asks for it), the sky's images, the textures, the
  // sounds. A sky's reflection image is among them only when the archive holds it.
  std::vector<CheckedFile> files;
  // What kept the map from being read, or what its reader reported, each as one message that
  // begins with the map's name ("maps/city1.bsp: Invalid BSP file.").
  QStringList problems;
};

// An entry whose name the installer refuses, and the installer's reason.
struct RefusedEntry {
  QString name;
  QString reason;
};

// A file that the maps need, and the first of them that needs it.
struct NeededFile {
  CheckedFile file;
  qsizetype map;  // the index in ArchiveCheck::maps
};

struct ArchiveCheck {
  std::vector<CheckedMap> maps;       // in the archive's order
  std::vector<RefusedEntry> refused;  // in the archive's order
  // Every file that the maps need, once however many maps need it, in the order met. (A file
  // that maps in different folders of the archive look for in different places is there once
  // for each place where it was found, or not.)
  std::vector<NeededFile> files;
};

// Reads the zip archive in device (open for reading with random access: a zip, or a
// self-extracting program with the zip behind it, or any data in front of one) without
// extracting it, and checks each of its maps: every entry ending in ".bsp" or ".map" under
// "maps/" or "main/maps/", letter case ignored. Each map is inflated into memory, up to the
// size that the readers take of a file, and read as the scan reads a map file; what it needs is
// worked out as the scan works it out (the kinds that options ask for, the stock lists of state)
// and looked for in the archive below the folder that holds its "maps/": without regard to
// letter case, as the game finds files. A name that the installer refuses is no file of the
// archive. state's per-map results are left as the last map's reading left them.
// Throws formats::FormatError, whose text says why, when device holds no archive that can be
// read.
ArchiveCheck CheckArchive(QIODevice& device, SharedState& state, const ScanOptions& options);

}  // namespace ostrune
