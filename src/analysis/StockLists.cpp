#include "analysis/StockLists.h"

#include "base/TextLines.h"
#include "files/NativePath.h"
#include "files/RegularFile.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"

namespace ostrune {
namespace {

void loadStockList(const QString& appDir, const QString& fileName, PlainList& list,
                   Dialogs& dialogs) {
  const FileBytes contents = readRegularFile(joinNative(appDir, fileName));
  if (!contents.ok()) {
    // A folder, FIFO or device is a file that cannot be opened, with that warning as it stands.
    dialogs.warning(QStringLiteral("File %1 access error").arg(fileName) +
                    tooLargeReason(contents.failure));
    return;
  }
  list.assign(splitTextLines(contents.bytes));
}

}  // namespace

void LoadStockLists(SharedState& state, Dialogs& dialogs) {
  loadStockList(state.AppDir, QStringLiteral("skys.txt"), state.StockSkies, dialogs);
  loadStockList(state.AppDir, QStringLiteral("sounds.txt"), state.StockSounds, dialogs);
  loadStockList(state.AppDir, QStringLiteral("textures.txt"), state.StockTextures, dialogs);
}

}  // namespace ostrune
