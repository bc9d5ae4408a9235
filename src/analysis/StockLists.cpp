#include "analysis/StockLists.h"

#include <QFile>

#include "analysis/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/NativePath.h"
#include "platform/TextLines.h"

namespace ostrune {
namespace {

void loadStockList(const QString& appDir, const QString& fileName, PlainList& list,
                   Dialogs& dialogs) {
  QFile file(joinNative(appDir, fileName));
  if (!file.open(QIODevice::ReadOnly)) {
    dialogs.warning(QStringLiteral("File %1 access error").arg(fileName));
    return;
  }
  list.assign(splitTextLines(file.readAll()));
}

}  // namespace

void LoadStockLists(SharedState& state, Dialogs& dialogs) {
  loadStockList(state.AppDir, QStringLiteral("skys.txt"), state.StockSkies, dialogs);
  loadStockList(state.AppDir, QStringLiteral("sounds.txt"), state.StockSounds, dialogs);
  loadStockList(state.AppDir, QStringLiteral("textures.txt"), state.StockTextures, dialogs);
}

}  // namespace ostrune
