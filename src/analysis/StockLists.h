#pragma once

#include <QString>

namespace ostrune {

class Dialogs;
struct SharedState;

// Fills StockSkies, StockSounds and StockTextures from skys.txt, sounds.txt and textures.txt in
// state.AppDir, in this order. A file that cannot be opened gives the warning
// "File <name> access error" and leaves its list empty; loading goes on with the next file. Only
// a regular file is read (a FIFO is never waited on), and only up to 64 MB: for a larger one the
// warning goes on ": it is larger than 64 MB".
void LoadStockLists(SharedState& state, Dialogs& dialogs);

}  // namespace ostrune
