#pragma once

#include <QString>
#include <QStringList>

namespace ostrune::sample {

// A small tree that looks like an installed game, for trying the program without owning it:
// an empty Kingpin.exe; main/maps/ostrune1.bsp and main/maps/ostrune2.map, which use a custom
// sky, custom textures and sounds, stock sounds, a stock sky, and one texture that is missing on
// purpose; six of the sky's seven images and the textures as TGA pictures; the sounds as short
// WAV files; the first map's description text; and a text file and a PCX picture to pick for
// the include list.
namespace SampleFiles {
inline const QString kMapDir = QStringLiteral("main/maps");
inline const QString kCompiledMap = QStringLiteral("ostrune1.bsp");
inline const QString kMapSource = QStringLiteral("ostrune2.map");
inline const QString kSky = QStringLiteral("ostsky");
inline const QString kMissingTexture = QStringLiteral("ostrune/missing");
inline const QString kIncludeText = QStringLiteral("main/ostrune_readme.txt");
inline const QString kIncludePicture = QStringLiteral("main/pics/ostrune.pcx");
}  // namespace SampleFiles

// Writes the sample into dir, creating it; dir must be new or empty, so that no file that was
// there is replaced, and a new dir must lie in a folder that exists. Returns the files written,
// relative to dir with "/" separators. Throws UserError with a message that names the folder or
// file that could not be made.
QStringList writeSampleInstallation(const QString& dir);

}  // namespace ostrune::sample
