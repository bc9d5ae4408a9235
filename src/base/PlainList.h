#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "base/ByteStringSet.h"
#include "base/TextCollation.h"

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
  // Whether an entry equals name. Answered from the entries' fast keys (TextCollation), or from
  // an index in collation order where a key does not settle it; both are built on first use, so
  // that checking many names against a long list stays fast.
  bool contains(QStringView name) const;
  // The same for a Latin-1 name, looked up without being turned into UTF-16 where its key
  // settles it.
  bool contains(QLatin1StringView name) const;

 private:
  void changed();
  // Builds the sets of the entries' spellings and keys, when the entries have changed.
  void index() const;
  // Whether an entry equals the name whose fast key probe_ holds, where the keys settle it.
  std::optional<bool> containsByKey() const;
  // Whether an entry equals name, found through the entries' order (names without a fast key,
  // or lists with entries without one).
  bool containsByOrder(QStringView name) const;

  TextCollation collation_;
  QStringList entries_;
  mutable ByteStringSet exact_;   // the entries as they are spelled
  mutable ByteStringSet keys_;    // the fast keys of the entries that have one
  mutable bool allKeyed_ = true;  // whether every entry has one
  mutable QByteArray probe_;      // the key of the name looked up
  mutable bool keysValid_ = false;
  mutable std::vector<qsizetype> order_;  // indices of entries_ in collation order
  mutable bool orderValid_ = false;
};

}  // namespace ostrune
