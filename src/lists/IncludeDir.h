#pragma once

#include <QString>
#include <optional>

namespace ostrune {

// The include dialog's folder relative to the game's install directory, with "/" separators:
// "" for the install directory itself, "/main/pics" for its folder main/pics. A folder counts as
// inside when its path begins with installDir (letter case counted), which is then removed once;
// so a sibling that shares the install directory's name as a prefix counts too (Kingpin2 for
// Kingpin gives "2"), and an install directory at a root gives names without a leading "/"
// ("main" for the root's folder main). nullopt for a folder outside, or for an empty installDir.
std::optional<QString> includeDirFor(const QString& folder, const QString& installDir);

// The include entry of a file picked in the include dialog: includeDir, "/" and the file name.
QString includeFileEntry(const QString& includeDir, const QString& fileName);

}  // namespace ostrune
