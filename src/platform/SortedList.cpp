#include "platform/SortedList.h"

namespace ostrune {

SortedList::SortedList() : SortedList(TextCollation(Qt::CaseInsensitive)) {}

SortedList::SortedList(const TextCollation& collation) : collation_(collation) {}

qsizetype SortedList::lowerBound(QStringView name) const {
  qsizetype low = 0;
  qsizetype high = entries_.size();
  while (low < high) {
    const qsizetype middle = low + (high - low) / 2;
    if (collation_.compare(entries_.at(middle), name) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

bool SortedList::add(const QString& entry) {
  const qsizetype at = lowerBound(entry);
  if (at < entries_.size() && collation_.equal(entries_.at(at), entry)) {
    return false;
  }
  entries_.insert(at, entry);
  return true;
}

bool SortedList::remove(QStringView name) {
  const qsizetype at = indexOf(name);
  if (at < 0) {
    return false;
  }
  entries_.removeAt(at);
  return true;
}

qsizetype SortedList::indexOf(QStringView name) const {
  const qsizetype at = lowerBound(name);
  if (at < entries_.size() && collation_.equal(entries_.at(at), name)) {
    return at;
  }
  return -1;
}

}  // namespace ostrune
