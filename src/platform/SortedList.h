#pragma once

#include <QString>
#include <QStringList>

#include "platform/TextCollation.h"

namespace ostrune {

// A list kept in ascending collation order (letter case ignored by default). Adding an entry
// equal to one already held leaves the list unchanged, so the spelling added first stays:
// the per-map results and the package contents.
class SortedList {
 public:
  SortedList();
  explicit SortedList(const TextCollation& collation);

  // Inserts entry at its sorted place; returns false, changing nothing, when an equal entry is
  // held already.
  bool add(const QString& entry);
  // Removes the entry equal to name; returns whether there was one.
  bool remove(QStringView name);
  void removeAt(qsizetype index) { entries_.removeAt(index); }
  void clear() { entries_.clear(); }

  // Index of the entry equal to name, or -1 (a binary search).
  qsizetype indexOf(QStringView name) const;
  bool contains(QStringView name) const { return indexOf(name) >= 0; }

  qsizetype size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  const QString& at(qsizetype index) const { return entries_.at(index); }
  const QStringList& items() const { return entries_; }
  QStringList::const_iterator begin() const { return entries_.cbegin(); }
  QStringList::const_iterator end() const { return entries_.cend(); }

 private:
  // First index whose entry does not sort before name.
  qsizetype lowerBound(QStringView name) const;

  TextCollation collation_;
  QStringList entries_;
};

}  // namespace ostrune
