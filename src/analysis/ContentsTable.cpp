#include "analysis/ContentsTable.h"

#include "analysis/ProgressDisplay.h"
#include "analysis/SharedState.h"
#include "platform/NativePath.h"
#include "platform/StableOrder.h"

namespace ostrune {

QString localPathOf(const QString& installDir, const QString& entry) {
  return withNativeSeparators(installDir + entry);
}

QStringList contentsCells(const QString& installDir, const QString& entry,
                          CaseInsensitivePaths& paths) {
  const QString local = localPathOf(installDir, entry);
  const QString file = extractFileName(local);
  const QString extension = extractFileExt(file);
  return {file.left(file.size() - extension.size()), extension.mid(1), extractFileDir(local),
          paths.isFile(local) ? QStringLiteral("Yes") : QStringLiteral("No")};
}

std::vector<QStringList> buildContentsRows(const SharedState& state, ProgressDisplay& progress) {
  const QStringList& entries = state.PackageList.items();
  progress.begin(QStringLiteral("Updating Custom List"), QStringLiteral("Updating file:"),
                 static_cast<int>(entries.size() / 10));
  std::vector<QStringList> rows;
  rows.reserve(static_cast<size_t>(entries.size()));
  CaseInsensitivePaths paths;
  for (qsizetype r = 0; r < entries.size(); ++r) {
    progress.step(entries.at(r), static_cast<int>(r / 10));
    rows.push_back(contentsCells(state.GameInstallDir, entries.at(r), paths));
  }
  return rows;
}

std::vector<QStringList> sortContentsRows(std::vector<QStringList> rows, int column) {
  QStringList cells;
  cells.reserve(static_cast<qsizetype>(rows.size()));
  for (const QStringList& row : rows) {
    cells.append(row.at(column));
  }
  const std::vector<int> order =
      stableOrder(collationRanks(cells, Qt::CaseSensitive), Qt::AscendingOrder);
  if (order.empty()) {
    return rows;
  }
  std::vector<QStringList> sorted;
  sorted.reserve(rows.size());
  for (const int row : order) {
    sorted.push_back(std::move(rows[static_cast<size_t>(row)]));
  }
  return sorted;
}

}  // namespace ostrune
