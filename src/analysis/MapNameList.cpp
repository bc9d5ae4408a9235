#include "analysis/MapNameList.h"

#include "platform/SortedList.h"
#include "platform/TextDecoding.h"

namespace ostrune {

bool MapNameList::firstSighting(QByteArrayView name) {
  // Neighbouring faces mostly share their texture: the last name is checked before the set.
  if (hasLast_ && name == last_) {
    return false;
  }
  last_.resize(0);
  last_.append(name);
  hasLast_ = true;
  // A raw-data key looks the name up without copying it.
  if (seen_.contains(QByteArray::fromRawData(name.data(), name.size()))) {
    return false;
  }
  seen_.insert(last_);
  return true;
}

void MapNameList::add(QByteArrayView name) {
  if (firstSighting(name)) {
    list_.add(decodeText(name) + suffix_);
  }
}

void MapNameList::addExpanded(QByteArrayView name, const QStringList& entries) {
  if (firstSighting(name)) {
    for (const QString& entry : entries) {
      list_.add(entry);
    }
  }
}

}  // namespace ostrune
