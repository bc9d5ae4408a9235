#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <vector>

#include "base/ByteStringSet.h"
#include "base/TextCollation.h"

namespace ostrune {

// A list kept in ascending collation order (letter case ignored by default). Adding an entry
// equal to one already held leaves the list unchanged, so the spelling added first stays:
// the per-map results and the package contents.
//
// The list reads exactly as if every entry had been inserted at its place one at a time, but
// adding stays cheap however long it grows. While every entry has a fast key (TextCollation),
// entries are found by their keys in a hash index and put in order only when the list is next
// read, all at once. The first entry without a fast key moves the list into a balanced tree
// ordered by the collation, where it stays until cleared.
class SortedList {
 public:
  SortedList();
  explicit SortedList(const TextCollation& collation);

  // Inserts entry at its sorted place; returns false, changing nothing, when an equal entry is
  // held already.
  bool add(const QString& entry);
  // The same for a Latin-1 text, whose QString is made only when it is added.
  bool add(QLatin1StringView entry);
  // Removes the entry equal to name; returns whether there was one.
  bool remove(QStringView name);
  void removeAt(qsizetype index);
  void clear();

  // Index of the entry equal to name, or -1.
  qsizetype indexOf(QStringView name) const;
  bool contains(QStringView name) const;

  qsizetype size() const { return static_cast<qsizetype>(inTree_ ? tree_.size() : order_.size()); }
  bool isEmpty() const { return size() == 0; }
  const QString& at(qsizetype index) const { return items().at(index); }
  // The entries in order.
  const QStringList& items() const;
  // Calls visit(entry) for every entry in order, as items() holds them, without making that list.
  template <typename Visit>
  void forEachInOrder(Visit visit) const {
    if (inTree_) {
      forEachEntry(visit);
      return;
    }
    settle();
    // In order, the entries lie all over memory, and each visit waits first for the entry and
    // then for its characters. Both are asked for ahead: the entry some steps before its visit,
    // its characters half as many steps before.
    constexpr size_t ahead = 16;
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
      if (i + ahead < count) {
        prefetch(&entries_[static_cast<size_t>(order_[i + ahead])]);
      }
      if (i + ahead / 2 < count) {
        prefetch(entries_[static_cast<size_t>(order_[i + ahead / 2])].text.constData());
      }
      visit(entries_[static_cast<size_t>(order_[i])].text);
    }
  }
  // Calls visit(entry) for every entry, in no particular order: cheaper than items() for a list
  // that has just been filled, which then need not be put in order.
  template <typename Visit>
  void forEachEntry(Visit visit) const {
    if (inTree_) {
      for (const TreeEntry& entry : tree_) {
        visit(entry.text);
      }
    } else {
      for (const qint32 entry : order_) {
        visit(entries_[static_cast<size_t>(entry)].text);
      }
    }
  }
  QStringList::const_iterator begin() const { return items().cbegin(); }
  QStringList::const_iterator end() const { return items().cend(); }

 private:
  // Flat form: the entries in the order they were first added, numbered as their keys are in
  // keys_. A removed entry keeps its number and comes back under it when added again.
  struct FlatEntry {
    QString text;
    bool removed;
  };

  // Tree form.
  struct TreeEntry {
    QString text;
    QByteArray key;  // the fast key, when hasKey
    bool hasKey;
    qsizetype exact;  // the number of the text in exact_ (-1 in a text looked up)
  };
  struct Less {
    std::shared_ptr<const TextCollation> collation;
    int order(const TreeEntry& a, const TreeEntry& b) const;
    bool operator()(const TreeEntry& a, const TreeEntry& b) const { return order(a, b) < 0; }
  };

  QByteArrayView keyOf(qsizetype entry) const { return keys_.at(entry); }
  static void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
  }
  // Adds the entry that make() gives, whose fast key probe_ holds, to the flat form; false when
  // an equal entry is held.
  template <typename Make>
  bool addFlat(Make make);
  // The flat entry whose key is key, or -1.
  qsizetype flatEntryOf(QByteArrayView key) const;
  // Puts the entries added since the last read in their places in order_.
  void settle() const;
  // Position in order_ of the entry equal to text (whose fast key is key, if hasKey), or -1.
  qsizetype flatPosition(QStringView text, bool hasKey, QByteArrayView key) const;
  void removeFlat(qsizetype position);
  // Moves every entry into the tree (on the first entry without a fast key).
  void growTree();
  TreeEntry treeEntry(QStringView text) const;
  // The number of text in exact_, which it joins when new.
  qsizetype exactNumber(QStringView text);
  void changed() {
    itemsValid_ = false;
  }

  std::shared_ptr<const TextCollation> collation_;
  mutable QByteArray probe_;  // the key of the text being added or looked up

  std::vector<FlatEntry> entries_;
  ByteStringSet keys_;
  // entries_ indices of the entries held: [0, settled_) in order, the rest as added.
  mutable std::vector<qint32> order_;
  mutable size_t settled_ = 0;

  bool inTree_ = false;
  std::set<TreeEntry, Less> tree_;
  // The texts of the tree's entries, spelled exactly, so that adding a text held already (the
  // common case) needs no comparison at all; exactHeld_ tells which numbers are held now.
  ByteStringSet exact_;
  std::vector<bool> exactHeld_;

  // The texts in order, rebuilt when read after a change.
  mutable QStringList items_;
  mutable bool itemsValid_ = true;
};

}  // namespace ostrune
