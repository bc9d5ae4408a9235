#include "analysis/MapNameList.h"

#include <algorithm>

#include "base/SortedList.h"
#include "base/TextDecoding.h"

namespace ostrune {

bool MapNameList::firstSighting(QByteArrayView name) {
  // Neighbouring faces mostly share their texture: the last name is checked before the set.
  if (last_ >= 0 && seen_.at(last_) == name) {
    return false;
  }
  bool added = false;
  last_ = seen_.insert(name, added);
  return added;
}

void MapNameList::add(QByteArrayView name) {
  if (firstSighting(name)) {
    list_.add(withSuffix(name));
  }
}

QString MapNameList::withSuffix(QByteArrayView name) const {
  // Names of ASCII characters alone (most are) decode to themselves: the text is made at its
  // full length at once.
  const char* const bytes = name.data();
  const qsizetype size = name.size();
  for (qsizetype i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
      return decodeText(name) + suffix_;
    }
  }
  QString text(size + suffix_.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < size; ++i) {
    out[i] = QChar(static_cast<char16_t>(bytes[i]));
  }
  std::copy(suffix_.cbegin(), suffix_.cend(), out + size);
  return text;
}

void MapNameList::addExpanded(QByteArrayView name, const QStringList& entries) {
  if (firstSighting(name)) {
    for (const QString& entry : entries) {
      list_.add(entry);
    }
  }
}

}  // namespace ostrune
