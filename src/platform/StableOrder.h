#pragma once

#include <QStringList>
#include <vector>

namespace ostrune {

// Sort keys of a column of texts by the user locale's collation: texts that compare equal share
// a key. Only the distinct texts are collated, which makes columns with many repeats
// (directories, "Yes"/"No") cheap, and a row sort then compares numbers instead of running the
// collator again and again.
std::vector<double> collationRanks(const QStringList& cells, Qt::CaseSensitivity caseSensitivity);

// The row order that sorts the keys stably: rows with equal keys keep their order, in either
// direction. Empty when the rows are in that order already.
std::vector<int> stableOrder(const std::vector<double>& keys, Qt::SortOrder order);

}  // namespace ostrune
