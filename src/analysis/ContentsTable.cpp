#include "analysis/ContentsTable.h"

#include <algorithm>

#include "analysis/ProgressDisplay.h"
#include "app/SharedState.h"
#include "platform/NativePath.h"
#include "platform/TextCollation.h"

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
  const TextCollation collation(Qt::CaseSensitive);
  std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
    return collation.compare(a.at(column), b.at(column)) < 0;
  });
  return rows;
}

}  // namespace ostrune
