#include "platform/PlainList.h"

#include <algorithm>
#include <numeric>

namespace ostrune {

PlainList::PlainList() : PlainList(TextCollation(Qt::CaseInsensitive)) {}

PlainList::PlainList(const TextCollation& collation) : collation_(collation) {}

void PlainList::append(const QString& entry) {
  entries_.append(entry);
  orderValid_ = false;
}

void PlainList::assign(const QStringList& entries) {
  entries_ = entries;
  orderValid_ = false;
}

void PlainList::clear() {
  entries_.clear();
  orderValid_ = false;
}

qsizetype PlainList::indexOf(QStringView name) const {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (collation_.equal(entries_.at(i), name)) {
      return i;
    }
  }
  return -1;
}

bool PlainList::contains(QStringView name) const {
  if (!orderValid_) {
    order_.resize(static_cast<size_t>(entries_.size()));
    std::iota(order_.begin(), order_.end(), qsizetype{0});
    std::sort(order_.begin(), order_.end(), [this](qsizetype a, qsizetype b) {
      return collation_.compare(entries_.at(a), entries_.at(b)) < 0;
    });
    orderValid_ = true;
  }
  const auto it = std::lower_bound(order_.begin(), order_.end(), name,
                                   [this](qsizetype entry, QStringView value) {
                                     return collation_.compare(entries_.at(entry), value) < 0;
                                   });
  return it != order_.end() && collation_.equal(entries_.at(*it), name);
}

}  // namespace ostrune
