#pragma once

#include <QString>

#include "base/PlainList.h"
#include "base/SortedList.h"

namespace ostrune {

// The program-wide values and lists, owned by the main window (or by the command-line tool) and
// handed to every operation that needs them. Strings are empty until set.
struct SharedState {
  // The working directory when the program started; settings and stock lists are found there.
  QString AppDir;
  // The three directories of the settings file, without a final separator.
  QString GameInstallDir;
  QString DefaultMapDir;
  QString DefaultOutputDir;
  // The sky of the map being read.
  QString MapSky;
  // Full path of the file last handed to the preview.
  QString LastPreviewPath;
  // The include dialog's folder relative to GameInstallDir, with "/" separators ("" at the install
  // directory itself); kept from one use of the dialog to the next.
  QString IncludeDir;
  // The icon file chosen for "Other" in the self-extractor options; it outlives the dialog, so
  // that it is still set the next time the dialog opens.
  QString CustomIconPath;
  // The folder of the icon file last picked for "Other", where the next pick starts.
  QString IconDir;

  // The game's own skies, sounds and textures, in file order.
  PlainList StockSkies;
  PlainList StockSounds;
  PlainList StockTextures;
  // The sounds and textures of the map being read.
  SortedList MapSounds;
  SortedList MapTextures;
  // The package contents: paths relative to the game's install directory.
  SortedList PackageList;

  // Empties the six lists, as at start-up and when the main window closes.
  void clearLists() {
    StockSkies.clear();
    StockSounds.clear();
    StockTextures.clear();
    MapSounds.clear();
    MapTextures.clear();
    PackageList.clear();
  }
};

}  // namespace ostrune
