#pragma once

#include <string>

namespace ostrune::sfx {

// The folder to suggest when the package names none. The entries of a package are paths below
// the game's install folder (main/maps/...), so that folder, when the game is found: by the
// "Kingpin" entry of the installed programs (as the game's installer or a store records it,
// only read), else in its usual places; in either case only a folder that holds Kingpin.exe.
// Otherwise a new folder on the user's desktop named after the installer. Never the installer's
// own folder, which is usually Downloads. Empty when not even the desktop is known.
std::wstring suggestedFolder(const std::wstring& installerPath);

// The game's install folder, or empty when it is not found.
std::wstring findGameFolder();

}  // namespace ostrune::sfx
