#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <utility>

#include "base/ByteStringSet.h"

namespace ostrune {

class SortedList;

// Adds names read from a map to one of the per-map result lists (MapSounds or MapTextures).
// Names are decoded by decodeText (UTF-8, or else Windows-1252). A map repeats the same names many
// times (every face of a brush, every texture record of a surface setting), so each exact byte
// string is decoded and inserted only the first time: a repeat could not change the sorted list,
// which already holds it or an entry equal to it.
class MapNameList {
 public:
  // suffix is appended to every name that add() adds (".tga" for textures).
  explicit MapNameList(SortedList& list, QString suffix = {})
      : list_(list), suffix_(std::move(suffix)) {}

  // Adds name followed by the suffix.
  void add(QByteArrayView name);
  // Adds the entries that stand for name (the digit texture set), in their order.
  void addExpanded(QByteArrayView name, const QStringList& entries);

 private:
  // True the first time these exact bytes are met.
  bool firstSighting(QByteArrayView name);
  // The name decoded, followed by the suffix.
  QString withSuffix(QByteArrayView name) const;

  SortedList& list_;
  QString suffix_;
  ByteStringSet seen_;
  qsizetype last_ = -1;  // the number in seen_ of the name looked up last
};

}  // namespace ostrune
