#include "platform/StableOrder.h"

#include <QHash>
#include <algorithm>
#include <numeric>

#include "platform/TextCollation.h"

namespace ostrune {

std::vector<double> collationRanks(const QStringList& cells, Qt::CaseSensitivity caseSensitivity) {
  QHash<QString, int> distinctIndex;
  std::vector<const QString*> distinct;
  std::vector<int> cellDistinct;
  cellDistinct.reserve(static_cast<size_t>(cells.size()));
  for (const QString& cell : cells) {
    auto it = distinctIndex.constFind(cell);
    if (it == distinctIndex.constEnd()) {
      it = distinctIndex.insert(cell, static_cast<int>(distinct.size()));
      distinct.push_back(&cell);
    }
    cellDistinct.push_back(*it);
  }

  const TextCollation collation(caseSensitivity);
  std::vector<int> byText(distinct.size());
  std::iota(byText.begin(), byText.end(), 0);
  std::sort(byText.begin(), byText.end(), [&](int a, int b) {
    return collation.compare(*distinct[static_cast<size_t>(a)], *distinct[static_cast<size_t>(b)]) <
           0;
  });
  std::vector<double> rank(distinct.size());
  double current = 0;
  for (size_t i = 0; i < byText.size(); ++i) {
    if (i > 0 && collation.compare(*distinct[static_cast<size_t>(byText[i - 1])],
                                   *distinct[static_cast<size_t>(byText[i])]) != 0) {
      ++current;
    }
    rank[static_cast<size_t>(byText[i])] = current;
  }

  std::vector<double> keys;
  keys.reserve(cellDistinct.size());
  for (const int d : cellDistinct) {
    keys.push_back(rank[static_cast<size_t>(d)]);
  }
  return keys;
}

std::vector<int> stableOrder(const std::vector<double>& keys, Qt::SortOrder order) {
  std::vector<int> rows(keys.size());
  std::iota(rows.begin(), rows.end(), 0);
  const auto key = [&](int row) { return keys[static_cast<size_t>(row)]; };
  if (order == Qt::AscendingOrder) {
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(a) < key(b); });
  } else {
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(b) < key(a); });
  }
  const bool unchanged = std::is_sorted(rows.begin(), rows.end());
  return unchanged ? std::vector<int>() : rows;
}

}  // namespace ostrune
