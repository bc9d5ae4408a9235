#include "base/SortedList.h"

#include <algorithm>

#include "base/KeyOrder.h"

namespace ostrune {

int SortedList::Less::order(const TreeEntry& a, const TreeEntry& b) const {
  if (a.hasKey && b.hasKey) {
    return TextCollation::compareKeys(a.key, b.key);
  }
  return collation->compare(a.text, b.text);
}

SortedList::SortedList() : SortedList(TextCollation(Qt::CaseInsensitive)) {}

SortedList::SortedList(const TextCollation& collation)
    : collation_(std::make_shared<const TextCollation>(collation)), tree_(Less{collation_}) {}

qsizetype SortedList::flatEntryOf(QByteArrayView key) const {
  const qsizetype entry = keys_.indexOf(key);
  return entry >= 0 && !entries_[static_cast<size_t>(entry)].removed ? entry : -1;
}

void SortedList::settle() const {
  if (settled_ == order_.size()) {
    return;
  }
  // The entries added since the last read, in key order, then merged with the settled ones.
  std::vector<QByteArrayView> keys;
  keys.reserve(order_.size() - settled_);
  for (size_t i = settled_; i < order_.size(); ++i) {
    keys.push_back(keyOf(order_[i]));
  }
  const std::vector<qsizetype> byKey = orderOfKeys(keys);
  std::vector<qint32> added;
  added.reserve(byKey.size());
  for (const qsizetype i : byKey) {
    added.push_back(order_[settled_ + static_cast<size_t>(i)]);
  }
  std::copy(added.begin(), added.end(), order_.begin() + static_cast<qsizetype>(settled_));
  std::inplace_merge(
      order_.begin(), order_.begin() + static_cast<qsizetype>(settled_), order_.end(),
      [this](qint32 a, qint32 b) { return TextCollation::compareKeys(keyOf(a), keyOf(b)) < 0; });
  settled_ = order_.size();
}

qsizetype SortedList::flatPosition(QStringView text, bool hasKey, QByteArrayView key) const {
  settle();
  // Every entry held has a key; a text without one is compared by the collation.
  const auto order = [&](qint32 entry) {
    return hasKey ? TextCollation::compareKeys(keyOf(entry), key)
                  : collation_->compare(entries_[static_cast<size_t>(entry)].text, text);
  };
  const auto at = std::lower_bound(order_.begin(), order_.end(), 0,
                                   [&](qint32 entry, int) { return order(entry) < 0; });
  if (at == order_.end() || order(*at) != 0) {
    return -1;
  }
  return at - order_.begin();
}

void SortedList::growTree() {
  settle();
  for (const qint32 entry : order_) {
    const QByteArrayView key = keyOf(entry);
    const QString& text = entries_[static_cast<size_t>(entry)].text;
    const qsizetype exact = exactNumber(text);
    exactHeld_[static_cast<size_t>(exact)] = true;
    tree_.insert(tree_.end(), TreeEntry{text, QByteArray(key.data(), key.size()), true, exact});
  }
  entries_.clear();
  keys_.clear();
  order_.clear();
  settled_ = 0;
  inTree_ = true;
}

SortedList::TreeEntry SortedList::treeEntry(QStringView text) const {
  TreeEntry entry{text.toString(), {}, false, -1};
  entry.hasKey = collation_->fastKey(text, entry.key);
  return entry;
}

qsizetype SortedList::exactNumber(QStringView text) {
  bool added = false;
  const qsizetype number = exact_.insert(ByteStringSet::bytesOf(text), added);
  if (added) {
    exactHeld_.push_back(false);
  }
  return number;
}

template <typename Make>
bool SortedList::addFlat(Make make) {
  // Every entry held has a fast key, and equal keys mean equal entries.
  bool added = false;
  const qsizetype number = keys_.insert(probe_, added);
  if (added) {
    entries_.push_back(FlatEntry{make(), false});
  } else if (entries_[static_cast<size_t>(number)].removed) {
    entries_[static_cast<size_t>(number)] = FlatEntry{make(), false};
  } else {
    return false;
  }
  order_.push_back(static_cast<qint32>(number));
  changed();
  return true;
}

bool SortedList::add(QLatin1StringView entry) {
  if (!inTree_ && collation_->fastKey(entry, probe_)) {
    return addFlat([entry] { return QString(entry); });
  }
  return add(QString(entry));
}

bool SortedList::add(const QString& entry) {
  if (!inTree_) {
    if (collation_->fastKey(entry, probe_)) {
      return addFlat([&entry] { return entry; });
    }
    growTree();
  }
  const qsizetype exact = exactNumber(entry);
  if (exactHeld_[static_cast<size_t>(exact)]) {
    return false;
  }
  TreeEntry added = treeEntry(entry);
  added.exact = exact;
  if (!tree_.insert(std::move(added)).second) {
    return false;  // an equal entry of another spelling is held
  }
  exactHeld_[static_cast<size_t>(exact)] = true;
  changed();
  return true;
}

void SortedList::removeFlat(qsizetype position) {
  settle();
  const auto entry = static_cast<size_t>(order_[static_cast<size_t>(position)]);
  entries_[entry].removed = true;
  entries_[entry].text = QString();
  order_.erase(order_.begin() + position);
  settled_ = order_.size();
  changed();
}

bool SortedList::remove(QStringView name) {
  if (!inTree_) {
    const qsizetype at = indexOf(name);
    if (at < 0) {
      return false;
    }
    removeFlat(at);
    return true;
  }
  const auto it = tree_.find(treeEntry(name));
  if (it == tree_.end()) {
    return false;
  }
  exactHeld_[static_cast<size_t>(it->exact)] = false;
  tree_.erase(it);
  changed();
  return true;
}

void SortedList::removeAt(qsizetype index) {
  if (!inTree_) {
    removeFlat(index);
    return;
  }
  const auto it = std::next(tree_.begin(), index);
  exactHeld_[static_cast<size_t>(it->exact)] = false;
  tree_.erase(it);
  changed();
}

void SortedList::clear() {
  entries_.clear();
  keys_.clear();
  order_.clear();
  settled_ = 0;
  tree_.clear();
  exact_.clear();
  exactHeld_.clear();
  inTree_ = false;
  items_.clear();
  itemsValid_ = true;
}

qsizetype SortedList::indexOf(QStringView name) const {
  if (!inTree_) {
    const bool hasKey = collation_->fastKey(name, probe_);
    if (hasKey && flatEntryOf(probe_) < 0) {
      return -1;
    }
    return flatPosition(name, hasKey, probe_);
  }
  const auto it = tree_.find(treeEntry(name));
  return it == tree_.end() ? -1 : std::distance(tree_.begin(), it);
}

bool SortedList::contains(QStringView name) const {
  if (!inTree_) {
    if (collation_->fastKey(name, probe_)) {
      return flatEntryOf(probe_) >= 0;
    }
    return flatPosition(name, false, {}) >= 0;
  }
  const qsizetype exact = exact_.indexOf(ByteStringSet::bytesOf(name));
  if (exact >= 0 && exactHeld_[static_cast<size_t>(exact)]) {
    return true;
  }
  return tree_.find(treeEntry(name)) != tree_.end();
}

const QStringList& SortedList::items() const {
  if (!itemsValid_) {
    items_.clear();
    items_.reserve(size());
    if (inTree_) {
      for (const TreeEntry& entry : tree_) {
        items_.append(entry.text);
      }
    } else {
      settle();
      for (const qint32 entry : order_) {
        items_.append(entries_[static_cast<size_t>(entry)].text);
      }
    }
    itemsValid_ = true;
  }
  return items_;
}

}  // namespace ostrune
