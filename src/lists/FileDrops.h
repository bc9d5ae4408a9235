#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace ostrune {

// Files dropped onto the main window's lists (from a file manager), sorted into what each list
// takes and what it does not, with the reason.
struct DroppedFiles {
  QString listFile;     // the list file to load (a map list onto the map list, ...); empty for none
  QStringList entries;  // what joins the list: map file names, or include entries
  QStringList refused;  // "path: why", one a file, in the order dropped

  // The warning that names the refused files, or an empty text when none was.
  QString refusalText(const QString& listName) const;
};

// The path of file relative to folder, with "/" separators, when file lies below folder: as the
// paths are written, or else as they are once links are resolved. Empty when it lies elsewhere.
// A map of the map list lies in the map directory itself: its relative path is its file name.
QString relativePathBelow(const QFileInfo& file, const QString& folder);

// Onto the map list: a map list file (.kml) is loaded; compiled maps and map sources (.bsp,
// .map) that lie in mapDir join the list by their file names, as Add takes them from the map-open
// dialog; anything else is refused. Letter case of the extensions is ignored.
DroppedFiles sortMapListDrop(const QStringList& files, const QString& mapDir);

// Onto the include list: an include list file (.kil) is loaded; any other file below installDir
// joins the list as the include dialog makes its entry ("/main/pics/logo.pcx" for the file
// main/pics/logo.pcx of the install directory); anything else is refused.
DroppedFiles sortIncludeListDrop(const QStringList& files, const QString& installDir);

// Files given to the program to open (a file manager's "Open with", or its command line), sorted
// by the list that takes each, by extension, letter case ignored: map lists (.kml), compiled maps
// (.bsp) and map sources (.map) for the map list, include lists (.kil) for the include list. Each
// is then taken as a drop onto that list takes it; any other file is refused.
struct OpenedFiles {
  QStringList forMapList;
  QStringList forIncludeList;
  QStringList refused;  // "path: why", as DroppedFiles has them
};
OpenedFiles sortOpenedFiles(const QStringList& files);

}  // namespace ostrune
