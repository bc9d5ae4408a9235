#pragma once

#include <QString>

namespace ostrune {

class Dialogs;
struct SharedState;

// Fills StockSkies, StockSounds and StockTextures from skys.txt, sounds.txt and textures.txt in
// state.AppDir, in this order. A file that cannot be opened gives the warning
// "File <name> access error" and leaves its list empty; loading goes on with the next file.
void LoadStockLists(SharedState& state, Dialogs& dialogs);

}  // namespace ostrune
