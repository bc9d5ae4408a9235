#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/TextCollation.h"

namespace ostrune {

// A list of strings in insertion order, repeats allowed. Entries are found by the collation's
// equality (letter case ignored by default): the stock lists.
class PlainList {
 public:
  PlainList();
  explicit PlainList(const TextCollation& collation);

  void append(const QString& entry);
  void assign(const QStringList& entries);
  void clear();

  qsizetype size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  const QString& at(qsizetype index) const { return entries_.at(index); }
  const QStringList& items() const { return entries_; }

  // Index of the first entry equal to name, or -1.
  qsizetype indexOf(QStringView name) const;
  // Whether an entry equals name. Answered from an index in collation order, built on first
  // use, so that checking many names against a long list stays fast.
  bool contains(QStringView name) const;

 private:
  TextCollation collation_;
  QStringList entries_;
  mutable std::vector<qsizetype> order_;  // indices of entries_ in collation order
  mutable bool orderValid_ = false;
};

}  // namespace ostrune
