#include "analysis/MapNameList.h"

#include <algorithm>

#include "base/SortedList.h"
#include "base/TextDecoding.h"

namespace ostrune {

MapNameList::MapNameList(SortedList& list, QString suffix)
    : listSink_(std::make_unique<ListSink>(list, std::move(suffix))),
      sink_(*listSink_),
      seen_(sink_.seen_) {}

MapNameList::MapNameList(MapNameSink& sink) : sink_(sink), seen_(sink.seen_) {
  seen_.clear();  // a new map
}

void MapNameList::ListSink::addAscii(QByteArrayView name) {
  // The text is made at its full length at once.
  const char* const bytes = name.data();
  const qsizetype size = name.size();
  QString text(size + suffix_.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < size; ++i) {
    out[i] = QChar(static_cast<char16_t>(bytes[i]));
  }
  std::copy(suffix_.cbegin(), suffix_.cend(), out + size);
  list_.add(text);
}

void MapNameList::ListSink::addText(const QString& name) {
  list_.add(name + suffix_);
}

bool MapNameList::firstSighting(QByteArrayView name) {
  // Neighbouring faces mostly share their texture: the last name is checked before the set.
  if (last_ >= 0 && seen_.equalAt(last_, name)) {
    return false;
  }
  bool added = false;
  last_ = seen_.insert(name, added);
  return added;
}

void MapNameList::pass(QByteArrayView name) {
  // Names of ASCII characters alone (most are) decode to themselves.
  if (std::all_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    sink_.addAscii(name);
  } else {
    sink_.addText(decodeText(name));
  }
}

void MapNameList::add(QByteArrayView name) {
  if (firstSighting(name)) {
    pass(name);
  }
}

void MapNameList::addExpanded(QByteArrayView name, std::initializer_list<QByteArrayView> names) {
  if (firstSighting(name)) {
    for (const QByteArrayView entry : names) {
      pass(entry);
    }
  }
}

}  // namespace ostrune
