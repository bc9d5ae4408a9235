#include "analysis/ContentsTable.h"

#include <algorithm>

#include "analysis/ProgressDisplay.h"
#include "base/StableOrder.h"
#include "files/NativePath.h"
#include "state/SharedState.h"

namespace ostrune {

QString localPathOf(const QString& installDir, const QString& entry) {
  return withNativeSeparators(installDir + entry);
}

namespace {

// Makes the rows of one table. Entries of one folder follow one another in PackageList, so a
// row takes its directory and its type from the row before whenever they are the same text:
// one string then serves them all instead of one copy each.
class ContentsRows {
 public:
  ContentsRows(const QString& installDir, CaseInsensitivePaths& paths)
      : installDir_(installDir), paths_(paths) {}

  QStringList cellsOf(const QString& entry) {
    const QString local = localPathOf(installDir_, entry);
    const QStringView file = fileNameOf(local);
    const QStringView extension = fileExtOf(file);
    return {file.chopped(extension.size()).toString(), shared(extension.mid(1), lastType_),
            shared(fileDirOf(local), lastDirectory_),
            paths_.isFile(local) ? QStringLiteral("Yes") : QStringLiteral("No")};
  }

 private:
  static QString shared(QStringView text, QString& last) {
    if (text != last) {
      last = text.toString();
    }
    return last;
  }

  const QString& installDir_;
  CaseInsensitivePaths& paths_;
  QString lastType_;
  QString lastDirectory_;
};

}  // namespace

QStringList contentsCells(const QString& installDir, const QString& entry,
                          CaseInsensitivePaths& paths) {
  return ContentsRows(installDir, paths).cellsOf(entry);
}

std::vector<QStringList> buildContentsRows(const SharedState& state, ProgressDisplay& progress) {
  const QStringList& entries = state.PackageList.items();
  progress.begin(QStringLiteral("Updating Custom List"), QStringLiteral("Updating file:"),
                 static_cast<int>(entries.size() / 10));
  std::vector<QStringList> rows;
  rows.reserve(static_cast<size_t>(entries.size()));
  CaseInsensitivePaths paths;
  ContentsRows table(state.GameInstallDir, paths);
  for (qsizetype r = 0; r < entries.size(); ++r) {
    progress.step(entries.at(r), static_cast<int>(r / 10));
    rows.push_back(table.cellsOf(entries.at(r)));
  }
  return rows;
}

QString contentsCountText(const std::vector<QStringList>& rows) {
  const auto missing = std::count_if(rows.begin(), rows.end(), [](const QStringList& row) {
    return row.value(ContentsColumn::kExists) == QLatin1String("No");
  });
  QString text =
      rows.size() == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(rows.size());
  if (missing > 0) {
    text += QStringLiteral(", %1 missing").arg(missing);
  }
  return text;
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
