#include "base/PlainList.h"

#include <algorithm>

#include "base/StableOrder.h"

namespace ostrune {

PlainList::PlainList() : PlainList(TextCollation(Qt::CaseInsensitive)) {}

PlainList::PlainList(const TextCollation& collation) : collation_(collation) {}

void PlainList::changed() {
  keysValid_ = false;
  orderValid_ = false;
}

void PlainList::append(const QString& entry) {
  entries_.append(entry);
  changed();
}

void PlainList::assign(const QStringList& entries) {
  entries_ = entries;
  changed();
}

void PlainList::clear() {
  entries_.clear();
  changed();
}

qsizetype PlainList::indexOf(QStringView name) const {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (collation_.equal(entries_.at(i), name)) {
      return i;
    }
  }
  return -1;
}

void PlainList::index() const {
  if (keysValid_) {
    return;
  }
  keys_.clear();
  exact_.clear();
  allKeyed_ = true;
  bool added = false;
  for (const QString& entry : entries_) {
    exact_.insert(ByteStringSet::bytesOf(entry), added);
    if (collation_.fastKey(entry, probe_)) {
      keys_.insert(probe_, added);
    } else {
      allKeyed_ = false;
    }
  }
  keysValid_ = true;
}

std::optional<bool> PlainList::containsByKey() const {
  if (keys_.indexOf(probe_) >= 0) {
    return true;
  }
  if (allKeyed_) {
    return false;  // equal keyed texts have equal keys
  }
  return std::nullopt;
}

bool PlainList::contains(QStringView name) const {
  index();
  // A name with a fast key is found by it: an entry spelled alike has the same key.
  if (collation_.fastKey(name, probe_)) {
    if (const std::optional<bool> found = containsByKey()) {
      return *found;
    }
  } else if (exact_.indexOf(ByteStringSet::bytesOf(name)) >= 0) {
    return true;  // spelled as an entry is
  }
  return containsByOrder(name);
}

bool PlainList::contains(QLatin1StringView name) const {
  index();
  if (collation_.fastKey(name, probe_)) {
    if (const std::optional<bool> found = containsByKey()) {
      return *found;
    }
  }
  return contains(QString(name));
}

bool PlainList::containsByOrder(QStringView name) const {
  if (!orderValid_) {
    const std::vector<QStringView> texts(entries_.begin(), entries_.end());
    order_ = collationOrder(collation_, texts);
    orderValid_ = true;
  }
  const auto it = std::lower_bound(order_.begin(), order_.end(), name,
                                   [this](qsizetype entry, QStringView value) {
                                     return collation_.compare(entries_.at(entry), value) < 0;
                                   });
  return it != order_.end() && collation_.equal(entries_.at(*it), name);
}

}  // namespace ostrune
